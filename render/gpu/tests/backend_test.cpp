/*
 * Checks the GPU render backend on a headless target: size limits, surface format and sample
 * count, the counter that batches offscreen work, and the making of 3D contexts. The fixture
 * builds a backend from its shared descriptors and hands ownership of a fresh target to it. Size
 * expectations are read from the device limits, so the tests hold on adapters with different
 * maximum texture sizes.
 */
#include "render/gpu/backend.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "render/gpu/context3d.hpp"
#include "support/descriptors_fixture.hpp"
#include "support/headless_target.hpp"

namespace render::gpu {
namespace {

using ::gpu::TextureFormat;
using testing::HeadlessTarget;

class BackendTest : public testing::DescriptorsTest {
protected:
  std::uint32_t max_dimension() { return static_cast<std::uint32_t>(descriptors().limits.max_texture_dimension_2d); }

  // Returns null when creation fails. The failure is recorded with EXPECT because ASSERT macros
  // return void and cannot be used in a function with a result, so callers check the pointer
  // before using it.
  std::unique_ptr<GpuRenderBackend> make(std::uint32_t width, std::uint32_t height,
                                         TextureFormat format = TextureFormat::Rgba8Unorm) {
    auto backend = GpuRenderBackend::create(shared_descriptors(),
                                            std::make_unique<HeadlessTarget>(width, height, format));
    EXPECT_TRUE(backend) << (backend ? "" : backend.error());
    return backend ? std::move(*backend) : nullptr;
  }
};

TEST_F(BackendTest, ATargetAsWideAsTheDeviceAllowsIsAcceptedOneMoreIsRefused) {
  const std::uint32_t max = max_dimension();
  EXPECT_TRUE(make(max, 16));
  // Calls the factory directly, since make() would record the expected refusal as a test failure.
  auto refused = GpuRenderBackend::create(shared_descriptors(),
                                          std::make_unique<HeadlessTarget>(max + 1, 16, TextureFormat::Rgba8Unorm));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), fmt::format("Render target texture cannot be larger than {}px on either dimension "
                                         "(requested {} x 16)",
                                         max, max + 1));
}

TEST_F(BackendTest, ViewportsAreClampedToOneAndTheMaximum) {
  auto backend = make(64, 32);
  ASSERT_TRUE(backend);
  const std::uint32_t max = max_dimension();
  // Width 0 rises to 1 and max + 100 falls to max, while 2.0 passes through unchanged. The surface
  // must follow the clamped size, not the requested one.
  backend->set_viewport_dimensions({0, max + 100, 2.0});
  EXPECT_EQ(backend->viewport_dimensions(), (ViewportDimensions{1, max, 2.0}));
  EXPECT_EQ(backend->surface().size(), (::gpu::Extent3d{1, max, 1}));
}

TEST_F(BackendTest, AFreshBackendDrawsAtLowQualityWithOneSample) {
  auto backend = make(800, 600);
  ASSERT_TRUE(backend);
  const std::string info = backend->debug_info();
  // rfind with a start position of 0 can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(info.rfind("Renderer: weft\n", 0), 0u) << info;
  EXPECT_NE(info.find("\nSurface quality: low\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\nSurface samples: 1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\nSurface size: (800, 600, 1)"), std::string::npos) << info;
  EXPECT_NE(info.find("\nAdapter Backend: "), std::string::npos) << info;
  EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 11);
  EXPECT_EQ(backend->name().size(), 4u);
}

TEST_F(BackendTest, ASrgbTargetGivesALinearSurface) {
  auto backend = make(8, 8, TextureFormat::Bgra8UnormSrgb);
  ASSERT_TRUE(backend);
  // The channel order stays the same; only the sRGB encoding is dropped.
  EXPECT_EQ(backend->surface().format(), TextureFormat::Bgra8Unorm);
}

// Lavapipe multisamples colour targets 1 or 4 times only.
TEST_F(BackendTest, QualitiesPickTheSampleCountsTheAdapterHas) {
  auto backend = make(8, 8);
  ASSERT_TRUE(backend);
  struct Case {
    StageQuality quality;
    std::uint32_t samples;
  };
  for (const Case c : {Case{StageQuality::Low, 1}, Case{StageQuality::Medium, 1}, Case{StageQuality::Best, 4},
                       Case{StageQuality::High16x16, 4}}) {
    backend->set_quality(c.quality);
    EXPECT_EQ(backend->surface().sample_count(), c.samples) << stage_quality_name(c.quality);
    // The surface reports the requested quality even where the adapter forced a lower sample
    // count.
    EXPECT_EQ(backend->surface().quality(), c.quality);
  }
}

TEST_F(BackendTest, SampleCountsHalveWhileUnsupported) {
  ::gpu::TextureFormatFeatures only_two{::gpu::TextureUsage::None, ::gpu::TextureFormatFeatureFlags::MultisampleX2};
  // Halving from a higher count stops at 2 here. With no flags set it runs down to 1, which needs
  // no feature flag.
  EXPECT_EQ(sample_count_for(StageQuality::High16x16, only_two), 2u);
  EXPECT_EQ(sample_count_for(StageQuality::Best, {}), 1u);
  EXPECT_EQ(sample_count_for(StageQuality::Low, {}), 1u);
}

TEST_F(BackendTest, TheHundredAndFirstOffscreenOperationSubmits) {
  auto backend = make(8, 8);
  ASSERT_TRUE(backend);
  // One hundred operations stay pending and nothing is submitted. The next one submits the batch
  // and resets the count to 0, not to 1.
  for (int i = 0; i < 100; ++i) backend->count_offscreen_operation();
  EXPECT_EQ(backend->pending_count(), 100u);
  EXPECT_FALSE(backend->last_submission());
  backend->count_offscreen_operation();
  EXPECT_EQ(backend->pending_count(), 0u);
  ASSERT_TRUE(backend->last_submission());
  const auto first = *backend->last_submission();
  // Counting restarted at 0, so a second submission again takes 101 operations, and its index must
  // be greater than the first.
  for (int i = 0; i < 101; ++i) backend->count_offscreen_operation();
  EXPECT_GT(*backend->last_submission(), first);
}

TEST_F(BackendTest, MakesStage3DContextsOfTheGivenProfile) {
  auto backend = make(8, 8);
  ASSERT_TRUE(backend);
  auto context = backend->create_context3d(Context3DProfile::Standard);
  ASSERT_TRUE(context) << context.error().message();
  EXPECT_EQ((*context)->type_id(), type_id_of<GpuContext3D>());
  EXPECT_EQ((*context)->profile(), Context3DProfile::Standard);
  // No back buffer has been configured yet, so there is nothing to render.
  EXPECT_FALSE((*context)->should_render());
  EXPECT_TRUE(backend->is_offscreen_supported());
}

}  // namespace
}  // namespace render::gpu
