/*
 * Checks how gradients and tessellated shapes become GPU data. The ramp and record tests call
 * plain functions and need no device. The mesh tests share a fixture that makes a backend over a
 * small headless target, passes hand-made draws through build_mesh and compares byte ranges,
 * offsets and draw types with sizes worked out by hand. Bitmaps reach a mesh through a source
 * object, so small fake sources decide which ids exist and whose handles they return. The last
 * test sends shapes from real movies through register_shape instead.
 */
#include "render/gpu/mesh.hpp"

#include <gtest/gtest.h>

#include <set>

#include "base/log.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/texture.hpp"
#include "render/real_movies.hpp"
#include "support/descriptors_fixture.hpp"
#include "support/headless_target.hpp"

namespace render::gpu {
namespace {

using tessellator::GradientType;

// The ratio is the stop's place on the ramp, 0 to 255, and so also the index of the texel it falls
// on. Alpha is opaque unless a test gives it.
swf::GradientRecord record(std::uint8_t ratio, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return {ratio, swf::Color{r, g, b, a}};
}

// Sets the records only; a test that needs another interpolation changes it on the result.
tessellator::Gradient gradient_of(std::vector<swf::GradientRecord> records) {
  tessellator::Gradient g;
  g.records = std::move(records);
  return g;
}

// A ramp is 256 texels of four RGBA bytes, so t must stay below 256: texel 255 reads bytes 1020 to
// 1023.
std::array<std::uint8_t, 4> texel(const std::array<std::uint8_t, 1024>& ramp, std::size_t t) {
  return {ramp[t * 4], ramp[t * 4 + 1], ramp[t * 4 + 2], ramp[t * 4 + 3]};
}

TEST(GradientRamp, BlackToWhiteRunsEvenly) {
  const auto ramp = gradient_ramp(gradient_of({record(0, 0, 0, 0), record(255, 255, 255, 255)}));
  EXPECT_EQ(texel(ramp, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(texel(ramp, 128), (std::array<std::uint8_t, 4>{128, 128, 128, 255}));
  EXPECT_EQ(texel(ramp, 255), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST(GradientRamp, ASegmentWithoutWidthIsSkippedOneTexelLate) {
  // A at 0, B and C at 100, D at 255.
  const auto ramp = gradient_ramp(
      gradient_of({record(0, 0, 0, 0), record(100, 100, 0, 0), record(100, 0, 100, 0), record(255, 0, 100, 255)}));
  // Texel 101 is already 1/155 into the segment from C to D, yet it still holds B. The switch to
  // C's segment shows from texel 102, where blue is 2/155 of 255, about 3.29, cut to 3.
  EXPECT_EQ(texel(ramp, 100), (std::array<std::uint8_t, 4>{100, 0, 0, 255}));
  EXPECT_EQ(texel(ramp, 101), (std::array<std::uint8_t, 4>{100, 0, 0, 255}));
  // C + 2/155 (D - C): only blue moves (0 to 255).
  EXPECT_EQ(texel(ramp, 102),
            (std::array<std::uint8_t, 4>{0, 100, static_cast<std::uint8_t>(2.0f / 155.0f * 255.0f), 255}));
}

TEST(GradientRamp, OneRecordFillsEveryTexelAndNoneGivesZeros) {
  // The only stop sits at 40, so texels on both sides of it must take its colour, its alpha of 40
  // included.
  const auto one = gradient_ramp(gradient_of({record(40, 10, 20, 30, 40)}));
  for (std::size_t t : {0u, 40u, 200u, 255u}) EXPECT_EQ(texel(one, t), (std::array<std::uint8_t, 4>{10, 20, 30, 40}));
  const auto none = gradient_ramp(gradient_of({}));
  EXPECT_EQ(texel(none, 100), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(GradientRamp, LinearRgbRampsMixInLinearLightAndHoldSrgb) {
  auto g = gradient_of({record(0, 0, 0, 0, 0), record(255, 255, 255, 255)});
  g.interpolation = swf::GradientInterpolation::LinearRgb;
  const auto ramp = gradient_ramp(g);
  // Half way is half the light, sRGB 188 (not 128); the stops stay as they
  // are, and alpha is never converted.
  EXPECT_EQ(texel(ramp, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  // 128/255 is 0.502 of full light, which encodes to about 187.9 in sRGB and rounds to 188. Alpha
  // is mixed directly, so it gives 128.
  EXPECT_EQ(texel(ramp, 128), (std::array<std::uint8_t, 4>{188, 188, 188, 128}));
  EXPECT_EQ(texel(ramp, 255), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  // A dark ramp keeps sRGB precision: every step from 0 to 64 is there;
  // mixed light cut to whole bytes of linear light would leave 14 of them
  // (and 42 half way).
  auto dark = gradient_of({record(0, 0, 0, 0), record(255, 64, 64, 64)});
  dark.interpolation = swf::GradientInterpolation::LinearRgb;
  const auto dark_ramp = gradient_ramp(dark);
  // sRGB 64 is about 0.051 in linear light; 128/255 of that encodes to about 44.5, rounded to 45.
  // Mixing the sRGB bytes directly would give 32.
  EXPECT_EQ(texel(dark_ramp, 128)[0], 45);
  std::set<std::uint8_t> steps;
  for (std::size_t t = 0; t < 256; ++t) steps.insert(texel(dark_ramp, t)[0]);
  EXPECT_EQ(steps.size(), 65u);
  // A translucent stop keeps its colour: the ramp is not premultiplied.
  EXPECT_EQ(texel(gradient_ramp(gradient_of({record(0, 128, 64, 32, 128)})), 0),
            (std::array<std::uint8_t, 4>{128, 64, 32, 128}));
}

TEST(GradientRecord, FieldsFollowTheGradient) {
  tessellator::Gradient g;
  g.gradient_type = GradientType::Focal;
  // Raw 255 is 255/256, just inside the circle's edge, and the -300 below lies past -1. Both are
  // held to 0.98 from the centre, with the sign kept.
  g.focal_point = swf::Fixed8::from_raw(255);
  g.repeat_mode = swf::GradientSpread::Reflect;
  g.interpolation = swf::GradientInterpolation::LinearRgb;
  EXPECT_EQ(gradient_record(g), (Gradient{0.98f, 3, 2, 0}));
  g.focal_point = swf::Fixed8::from_raw(-300);
  EXPECT_FLOAT_EQ(gradient_record(g).focal_point, -0.98f);
}

// A bitmap source with one bitmap, #7, of the given handle.
class OneBitmap final : public BitmapSource {
public:
  explicit OneBitmap(BitmapHandle handle) : handle_(std::move(handle)) {}
  std::optional<BitmapSize> bitmap_size(std::uint16_t id) const override {
    // The size matches the texture that the fixture's bitmap() makes. Any id but 7 gives nullopt
    // here and in bitmap_handle, which is how a test asks for a missing bitmap.
    return id == 7 ? std::optional<BitmapSize>(BitmapSize{4, 4}) : std::nullopt;
  }
  std::optional<BitmapHandle> bitmap_handle(std::uint16_t id, RenderBackend&) override {
    return id == 7 ? std::optional<BitmapHandle>(handle_) : std::nullopt;
  }

private:
  BitmapHandle handle_;
};

// A valid bitmap handle whose type is not this backend's Texture, for the test that passes it to
// build_mesh.
class ForeignBitmap final : public TypedHandle<ForeignBitmap, BitmapHandleImpl> {
public:
  std::string debug() const override { return "foreign"; }
};

// Three vertices, with indices that run 0, 1, 2 over and over. A larger index_count therefore
// grows the index data while the vertex data stays the same, which the buffer limit test relies
// on. All the indices count as mask indices.
tessellator::Draw triangle(tessellator::DrawType type, std::size_t index_count = 3) {
  tessellator::Draw d{std::move(type), {{0, 0, 0xFF0000FFu}, {10, 0, 0x80FFFFFFu}, {0, 10, 0}}, {}, 0};
  for (std::size_t i = 0; i < index_count; ++i) d.indices.push_back(static_cast<std::uint32_t>(i % 3));
  d.mask_index_count = static_cast<std::uint32_t>(index_count);
  return d;
}

class MeshTest : public testing::DescriptorsTest {
protected:
  void SetUp() override {
    testing::DescriptorsTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before the descriptors are used.
    if (HasFatalFailure()) return;
    auto made = GpuRenderBackend::create(
        shared_descriptors(), std::make_unique<testing::HeadlessTarget>(16, 16, ::gpu::TextureFormat::Rgba8Unorm));
    ASSERT_TRUE(made) << made.error();
    backend_ = std::move(*made);
  }
  void TearDown() override {
    // Released before the base fixture tears down, the reverse of the order in SetUp.
    backend_.reset();
    testing::DescriptorsTest::TearDown();
  }

  // The default limit of 1 MiB is far above what these few triangles need, so only a test that
  // passes its own limit runs into it.
  std::shared_ptr<Mesh> build(const tessellator::Mesh& shape, BitmapSource& source, std::uint64_t limit = 1 << 20) {
    return build_mesh(descriptors(), shape, source, *backend_, limit);
  }
  // No pixels are uploaded, as the tests look only at the mesh and never draw with it.
  BitmapHandle bitmap() {
    ::gpu::Texture texture = OSTREL_GPU_OK(device().create_texture({"bitmap",
                                                                    {4, 4, 1},
                                                                    1,
                                                                    1,
                                                                    ::gpu::TextureDimension::D2,
                                                                    ::gpu::TextureFormat::Rgba8Unorm,
                                                                    ::gpu::TextureUsage::TextureBinding,
                                                                    {}}));
    return std::make_shared<Texture>(texture);
  }

  std::unique_ptr<GpuRenderBackend> backend_;
  EmptyBitmapSource no_bitmaps_;
};

TEST_F(MeshTest, SolidFillsGiveColourVerticesAndNoUniforms) {
  tessellator::Mesh shape;
  shape.draws.push_back(triangle(tessellator::ColorDraw{}));
  auto mesh = build(shape, no_bitmaps_);
  ASSERT_EQ(mesh->draws.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<draw_type::Color>(mesh->draws[0].draw_type));
  EXPECT_EQ(mesh->uniform_size, 0u);
  // Three vertices of 24 bytes: 8 for the position and 16 for the colour. The three indices take 4
  // bytes each, 12 in all.
  EXPECT_EQ(mesh->draws[0].vertices, (ByteRange{0, 72}));
  EXPECT_EQ(mesh->draws[0].indices, (ByteRange{0, 12}));
  EXPECT_EQ(mesh->draws[0].num_indices, 3u);
  ASSERT_TRUE(mesh->vertex_buffer);
  EXPECT_EQ(mesh->vertex_buffer->size(), 72u);
}

TEST_F(MeshTest, TwoDrawsOfOneGradientShareItsRampAndRecord) {
  tessellator::Mesh shape;
  shape.gradients.push_back(gradient_of({record(0, 0, 0, 0), record(255, 255, 255, 255)}));
  // Both draws name gradient 0 but have different matrices, so the ramp and record can be shared
  // while each draw needs transforms of its own.
  shape.draws.push_back(triangle(tessellator::GradientDraw{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 0}));
  shape.draws.push_back(triangle(tessellator::GradientDraw{{2, 0, 0, 0, 2, 0, 0, 0, 1}, 0}));
  auto mesh = build(shape, no_bitmaps_);
  ASSERT_EQ(mesh->draws.size(), 2u);
  EXPECT_EQ(mesh->gradient_ramps.size(), 1u);
  const Draw& a = mesh->draws[0];
  const Draw& b = mesh->draws[1];
  EXPECT_EQ(a.gradient_offset, b.gradient_offset);
  ASSERT_TRUE(a.texture_transforms_offset && b.texture_transforms_offset);
  EXPECT_NE(*a.texture_transforms_offset, *b.texture_transforms_offset);
  // A uniform buffer offset must be a multiple of the device's minimum alignment, so the
  // transforms can't simply be packed one after another.
  const std::uint64_t align = descriptors().limits.min_uniform_buffer_offset_alignment;
  EXPECT_EQ(*a.texture_transforms_offset % align, 0u);
  EXPECT_TRUE(std::holds_alternative<draw_type::Gradient>(a.draw_type));
  // Position-only vertices.
  EXPECT_EQ(a.vertices.size(), 24u);
}

TEST_F(MeshTest, ABitmapTheSourceLacksDropsItsDraw) {
  tessellator::Mesh shape;
  shape.draws.push_back(triangle(tessellator::BitmapDraw{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 7, true, false}));
  // The source has no bitmap 8. The draws on either side check that only this one is dropped and
  // that their order stays.
  shape.draws.push_back(triangle(tessellator::BitmapDraw{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 8, true, false}));
  shape.draws.push_back(triangle(tessellator::ColorDraw{}));
  OneBitmap source(bitmap());
  auto mesh = build(shape, source);
  ASSERT_EQ(mesh->draws.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<draw_type::Bitmap>(mesh->draws[0].draw_type));
  EXPECT_TRUE(std::holds_alternative<draw_type::Color>(mesh->draws[1].draw_type));
  // The kept bitmap draw takes 3 x 8 = 24 bytes. A start of 48 would mean the dropped draw had
  // left its vertices behind.
  EXPECT_EQ(mesh->draws[1].vertices.start, 24u);
}

TEST_F(MeshTest, ABitmapOfAnotherBackendIsFatal) {
  tessellator::Mesh shape;
  shape.draws.push_back(triangle(tessellator::BitmapDraw{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 7, true, false}));
  OneBitmap source(std::make_shared<ForeignBitmap>());
  // The mismatch ends the process instead of returning an error, so the build runs in a death
  // test, which also matches the message.
  EXPECT_DEATH(build(shape, source), "Handle of another backend");
}

TEST_F(MeshTest, DataAboveTheBufferLimitGivesAMeshWithoutDraws) {
  struct Case {
    const char* message;
    bool color;
    std::size_t indices;
    std::uint64_t limit;
  };
  // Gradient records come first, then each draw's vertices, indices and transforms.
  for (const Case c :
       {Case{"Mesh vertex buffer was too large!", true, 3, 50}, Case{"Mesh index buffer was too large!", false, 9, 30},
        Case{"Mesh uniform buffer was too large!", false, 3, 40}}) {
    tessellator::Mesh shape;
    shape.gradients.push_back(gradient_of({record(0, 1, 2, 3)}));
    shape.draws.push_back(c.color ? triangle(tessellator::ColorDraw{}, c.indices)
                                  : triangle(tessellator::GradientDraw{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 0}, c.indices));
    // Has to exist before the build, since the error is logged while the mesh is made.
    base::log::Capture capture("error");
    auto mesh = build(shape, no_bitmaps_, c.limit);
    EXPECT_TRUE(capture.contains(LOG_TARGET_BACKEND, base::log::Level::Error, c.message)) << c.message;
    EXPECT_TRUE(mesh->draws.empty()) << c.message;
    EXPECT_FALSE(mesh->vertex_buffer) << c.message;
  }
}

TEST_F(MeshTest, AShapeWithoutDrawsMakesNoBuffers) {
  auto mesh = build(tessellator::Mesh{}, no_bitmaps_);
  EXPECT_TRUE(mesh->draws.empty());
  EXPECT_FALSE(mesh->vertex_buffer);
  EXPECT_FALSE(mesh->index_buffer);
}

TEST_F(MeshTest, EveryShapeOfTheRealMoviesRegisters) {
  base::log::Capture capture("error");
  const auto& movies = render::testing::real_movies();
  // With no shapes the loop below would check nothing and the test would still say little.
  ASSERT_FALSE(movies.shapes.empty());
  std::size_t with_draws = 0;
  for (const render::testing::RealShape& real : movies.shapes) {
    ShapeHandle handle = backend_->register_shape(ShapePaths::from_swf_shape(real.shape), no_bitmaps_);
    ASSERT_TRUE(handle) << real.movie;
    // A handle alone doesn't show that anything was built, so the mesh behind it is opened to
    // count those with draws.
    const Mesh& mesh = downcast_handle<Mesh>(*handle);
    if (!mesh.draws.empty()) ++with_draws;
  }
  // Not every shape must have draws: one whose fills all need bitmaps the source lacks ends up
  // with none.
  EXPECT_GT(with_draws, movies.shapes.size() / 2);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(capture.records().empty()) << capture.records().front().message;
}

}  // namespace
}  // namespace render::gpu
