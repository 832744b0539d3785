/*
 * Checks the shader sources, the pipeline sets and their caching, and the choice of samplers for
 * fills. Sets are asked for by sample count and format, and an equal request returns the same
 * object. Within a set, a family is made on its first use and then adds a pipeline for a mask
 * state when that state is first asked for. The tests follow this through pointer identity and
 * counts of built pipelines, so no pixels are compared.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/descriptors_fixture.hpp"

namespace render::gpu {
namespace {

using DescriptorsTest = testing::DescriptorsTest;
using ::gpu::TextureFormat;

TEST_F(DescriptorsTest, EveryShaderSourceStartsWithItsPrefix) {
  for (std::size_t i = 0; i < kShaderCount; ++i) {
    const std::string source = shader_source(static_cast<ShaderId>(i));
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // starts-with test.
    EXPECT_EQ(source.rfind("#version 450\n", 0), 0u) << shader_label(static_cast<ShaderId>(i));
    // The order of ShaderId carries meaning: color_matrix_filter and everything after it must
    // contain the filter vertex entry point, and everything before it must not. A new shader has
    // to be placed on the right side of that line.
    const bool filter = i >= static_cast<std::size_t>(ShaderId::color_matrix_filter);
    EXPECT_EQ(source.find("filter__main_vertex") != std::string::npos, filter)
        << shader_label(static_cast<ShaderId>(i));
  }
}

// Building a set checks every shader's bindings against the layouts: the
// validation layers must stay silent (the fixture fails the test otherwise).
TEST_F(DescriptorsTest, PipelineSetsBuildForOneAndFourSamples) {
  struct Case {
    std::uint32_t samples;
    TextureFormat format;
  };
  for (const Case c : {Case{1, TextureFormat::Rgba8Unorm}, Case{4, TextureFormat::Bgra8Unorm}}) {
    auto set = descriptors().pipelines(c.samples, c.format);
    ASSERT_TRUE(set) << set.error().message;
    const Pipelines& p = **set;
    auto built = p.build_all();
    ASSERT_TRUE(built) << built.error().message;
    // A fixed total, so adding or removing a pipeline in the set means changing it here.
    EXPECT_EQ(*built, 87u);
    // Collects the addresses of the implementations, so pipelines sharing one would collapse into
    // a single element and lower the count.
    std::set<const void*> distinct;
    for (std::size_t i = 0; i < kComplexBlendCount; ++i) {
      for (const ::gpu::RenderPipeline* pipeline : (*p.complex_blend(static_cast<ComplexBlend>(i)))->built()) {
        distinct.insert(pipeline->impl().get());
      }
    }
    EXPECT_EQ(distinct.size(), 45u);
    auto copy = descriptors().copy_pipeline(c.format, c.samples);
    ASSERT_TRUE(copy) << copy.error().message;
  }
}

TEST_F(DescriptorsTest, ASecondRequestForAKeyBuildsNothing) {
  auto first = descriptors().pipelines(4, TextureFormat::Bgra8Unorm);
  auto second = descriptors().pipelines(4, TextureFormat::Bgra8Unorm);
  // Differs from the first two in sample count alone, which shows that the format by itself is not
  // the key. Note that copy_pipeline takes the format first and the samples second, the reverse of
  // pipelines().
  auto other = descriptors().pipelines(1, TextureFormat::Bgra8Unorm);
  ASSERT_TRUE(first && second && other);
  EXPECT_EQ(first->get(), second->get());
  EXPECT_NE(first->get(), other->get());
  auto copy_a = descriptors().copy_pipeline(TextureFormat::Rgba8Unorm, 1);
  auto copy_b = descriptors().copy_pipeline(TextureFormat::Rgba8Unorm, 1);
  ASSERT_TRUE(copy_a && copy_b);
  EXPECT_EQ(copy_a->get(), copy_b->get());
}

TEST_F(DescriptorsTest, FamiliesAreBuiltOnFirstUseAndKept) {
  // Created directly and not through the descriptors' cache, so the count starts at zero whatever
  // has been requested there.
  auto set = Pipelines::create(device(), descriptors().shaders, TextureFormat::Rgba8Unorm, 1,
                               descriptors().bind_layouts);
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_EQ((*set)->built_pipeline_count(), 0u);
  auto color = (*set)->color();
  auto again = (*set)->color();
  ASSERT_TRUE(color && again);
  EXPECT_EQ(*color, *again);
  // A family starts with its stencilless pipeline; each mask state's comes
  // with the first pass drawn in that state, and is kept.
  EXPECT_EQ((*set)->built_pipeline_count(), 1u);
  auto masked = (*color)->for_mask_state(MaskState::DrawMaskStencil);
  auto masked_again = (*color)->for_mask_state(MaskState::DrawMaskStencil);
  ASSERT_TRUE(masked && masked_again) << masked.error().message;
  EXPECT_EQ(*masked, *masked_again);
  EXPECT_NE(*masked, &(*color)->stencilless());
  EXPECT_EQ((*set)->built_pipeline_count(), 2u);
  auto opaque = (*set)->bitmap_opaque();
  auto dummy = (*set)->bitmap_opaque_dummy_stencil();
  ASSERT_TRUE(opaque && dummy);
  EXPECT_NE(*opaque, *dummy);
  // Each of the two bitmap families adds its stencilless pipeline, taking the count from 2 to 4.
  EXPECT_EQ((*set)->built_pipeline_count(), 4u);
}

// The arguments are repeat and smoothing. Repeating fills use samplers 0 and 1, clamped ones 2 and
// 3, with the smoothed one first in each pair.
TEST_F(DescriptorsTest, FillSamplersFollowRepeatAndSmoothing) {
  const BitmapSamplers& s = descriptors().bitmap_samplers;
  EXPECT_EQ(s.for_fill(true, true), s.samplers[0]);
  EXPECT_EQ(s.for_fill(true, false), s.samplers[1]);
  EXPECT_EQ(s.for_fill(false, true), s.samplers[2]);
  EXPECT_EQ(s.for_fill(false, false), s.samplers[3]);
  EXPECT_EQ(s.anisotropic.size(), 16u);
}

}  // namespace
}  // namespace render::gpu
