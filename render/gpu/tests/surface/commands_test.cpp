/*
 * Checks how a CommandList becomes the chunks that a surface draws. The first tests call the
 * packing, snapping and blend helpers directly and need no device; the RecordingTest ones fill a
 * list, move it through chunk_blends and inspect the chunks. A draw chunk holds its commands
 * beside one block of packed transforms, and a command names its record there by byte offset,
 * which record_at reads back. std::get throws on a chunk or command of another kind, so a wrong
 * kind fails the test at that point.
 */
#include "render/gpu/surface/commands.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

using testing::translated;

// Raw 128 and 512 over 256 give multipliers of 0.5 and 2, so values above 1 are kept. The
// additions are divided by 255, which makes -51 into -0.2.
TEST(TransformPacking, TranslationInPixelsMultipliersAndAdditionsScaled) {
  swf::ColorTransform color;
  color.r_multiply = swf::Fixed8::from_raw(128);
  color.a_multiply = swf::Fixed8::from_raw(512);
  color.g_add = 255;
  color.b_add = -51;
  const TransformsRecord record = transforms_record(Matrix{2, 0.5f, -1, 3, swf::Twips(30), swf::Twips(-50)}, color);
  // The matrix is stored column by column with the translation in elements 12 and 13. At 20 twips
  // to a pixel, 30 and -50 become 1.5 and -2.5.
  EXPECT_EQ(record.world_matrix, (std::array<float, 16>{2, 0.5f, 0, 0, -1, 3, 0, 0, 0, 0, 1, 0, 1.5f, -2.5f, 0, 1}));
  EXPECT_EQ(record.mult_color, (std::array<float, 4>{0.5f, 1, 1, 2}));
  EXPECT_EQ(record.add_color, (std::array<float, 4>{0, 1, -0.2f, 0}));
}

TEST(TransformPacking, RectangleColoursBecomeEightEightMultipliers) {
  // The expected values match scaling by 256/255 and dropping the fraction: 255 gives 256/256, 128
  // gives 128.5 and so 128/256, and 1 gives 1/256.
  EXPECT_EQ(color_multiplier(swf::Color{255, 128, 0, 1}), (std::array<float, 4>{1.0f, 0.5f, 0.0f, 1.0f / 256.0f}));
}

TEST(PixelSnapping, HalvesRoundAwayFromZero) {
  struct Case {
    std::int32_t twips, snapped;
  };
  for (const Case c :
       {Case{30, 40}, Case{-30, -40}, Case{29, 20}, Case{-9, 0}, Case{0, 0}, Case{INT32_MAX, INT32_MAX - 7}}) {
    EXPECT_EQ(snap_to_pixel(c.twips), c.snapped) << c.twips;
  }
}

TEST(PixelSnapping, AutoSnapsOnlyNearlyUnscaledMatrices) {
  // 33 twips are 1.65 pixels and snap to 40; -47 are -2.35 and snap to -40.
  const Matrix near{1.0005f, 0, 0, 1, swf::Twips(33), swf::Twips(-47)};
  const Matrix snapped = snap_bitmap_matrix(near, PixelSnapping::Auto);
  // Auto also sets the scale to exactly 1, so the bitmap keeps its own size.
  EXPECT_EQ(snapped, (Matrix{1, 0, 0, 1, swf::Twips(40), swf::Twips(-40)}));
  const Matrix scaled{1.01f, 0, 0, 1, swf::Twips(33), swf::Twips(-47)};
  EXPECT_EQ(snap_bitmap_matrix(scaled, PixelSnapping::Auto), scaled);
  // Always snaps the position of a scaled matrix too, but keeps its scale of 1.01.
  EXPECT_EQ(snap_bitmap_matrix(scaled, PixelSnapping::Always),
            (Matrix{1.01f, 0, 0, 1, swf::Twips(40), swf::Twips(-40)}));
  EXPECT_EQ(snap_bitmap_matrix(near, PixelSnapping::Never), near);
}

TEST(LineAsRect, AHorizontalHairlineIsABandOnePixelHigh) {
  CommandList list;
  push_line_as_rect(list, swf::Color{1, 2, 3, 4}, 0, 0, 200, 0);
  ASSERT_EQ(list.commands().size(), 1u);
  const auto& rect = std::get<DrawRect>(list.commands()[0]);
  // 200 twips make a width of 10 pixels and the height of 0 becomes 1. The 10 twips of translation
  // are the half pixel that puts the band's start at a pixel centre.
  EXPECT_EQ(rect.matrix, (Matrix{10, 0, 0, 1, swf::Twips(10), swf::Twips(0)}));
  EXPECT_EQ(rect.color, (swf::Color{1, 2, 3, 4}));
}

TEST(BlendClassification, SwfCodesPickPipelineOrShaderBlends) {
  using swf::BlendMode;
  EXPECT_EQ(classify_blend(BlendMode::Normal), BlendClass(PipelineBlend::Normal));
  EXPECT_EQ(classify_blend(BlendMode::Layer), BlendClass(PipelineBlend::Normal));
  EXPECT_EQ(classify_blend(BlendMode::Add), BlendClass(PipelineBlend::Add));
  EXPECT_EQ(classify_blend(BlendMode::Screen), BlendClass(PipelineBlend::Screen));
  EXPECT_EQ(classify_blend(BlendMode::Subtract), BlendClass(PipelineBlend::Subtract));
  // Multiply, Erase and HardLight come back as ComplexBlend, which the recorder puts in chunks of
  // their own.
  EXPECT_EQ(classify_blend(BlendMode::Multiply), BlendClass(ComplexBlend::Multiply));
  EXPECT_EQ(classify_blend(BlendMode::Erase), BlendClass(ComplexBlend::Erase));
  EXPECT_EQ(classify_blend(BlendMode::HardLight), BlendClass(ComplexBlend::HardLight));
  // A code outside the enumeration falls back to Normal instead of failing.
  EXPECT_EQ(classify_blend(static_cast<BlendMode>(200)), BlendClass(PipelineBlend::Normal));
}

class RecordingTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    make_backend(64, 32);
  }

  // Takes the list by value because chunk_blends consumes it; a test that records twice builds two
  // lists. The size matches the backend made in SetUp.
  std::vector<Chunk> record(CommandList list, bool lines_as_rects = false) {
    DrawContext context = backend_->draw_context(backend_->texture_pool());
    return chunk_blends(std::move(list), context, {StageQuality::Low, 64, 32, lines_as_rects}, LayerParentNone{});
  }
  static TransformsRecord record_at(const DrawChunk& chunk, std::uint32_t offset) {
    TransformsRecord out;
    // Copies the bytes out, since the block is raw storage and not an array of records. The offset
    // has to come from a command of the same chunk.
    std::memcpy(&out, chunk.transforms.bytes().data() + offset, sizeof out);
    return out;
  }
  ShapeHandle square() { return solid_rect(0, 0, 8, 8, swf::Color{255, 0, 0, 255}); }
};

TEST_F(RecordingTest, AListWithoutMasksOrBlendsIsOneDrawChunkWithoutStencil) {
  CommandList list;
  const ShapeHandle shape = square();
  list.render_shape(shape, translated(1, 2));
  list.draw_rect(swf::Color{0, 0, 255, 255}, Matrix::create_box(4, 4, swf::Twips(0), swf::Twips(0)));
  const auto chunks = record(std::move(list));
  ASSERT_EQ(chunks.size(), 1u);
  const auto& draw = std::get<DrawChunk>(chunks[0]);
  EXPECT_FALSE(draw.needs_stencil);
  ASSERT_EQ(draw.draws.size(), 2u);
  const auto& first = std::get<recorded::RenderShape>(draw.draws[0]);
  const auto& second = std::get<recorded::DrawRect>(draw.draws[1]);
  EXPECT_EQ(first.transform, 0u);
  // Dynamic uniform offsets must be multiples of the device's alignment, so the second record may
  // start well past the end of the first, but never inside it.
  EXPECT_EQ(second.transform % descriptors().limits.min_uniform_buffer_offset_alignment, 0u);
  EXPECT_GE(second.transform, kTransformsSize);
  EXPECT_EQ(record_at(draw, first.transform).world_matrix[12], 1.0f);
  // A rectangle's colour travels as the multiplier of its record, here blue with full alpha.
  EXPECT_EQ(record_at(draw, second.transform).mult_color, (std::array<float, 4>{0, 0, 1, 1}));
}

TEST_F(RecordingTest, AMultiplyBetweenTwoShapesGivesDrawBlendDraw) {
  CommandList inner;
  inner.render_shape(square(), Transform{});
  CommandList list;
  list.render_shape(square(), Transform{});
  list.blend(std::move(inner), swf::BlendMode::Multiply);
  list.render_shape(square(), Transform{});
  const auto chunks = record(std::move(list));
  // Multiply has to read what was drawn beneath it, so the draws before and after it land in
  // separate chunks.
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<DrawChunk>(chunks[0]));
  const auto& blend = std::get<BlendChunk>(chunks[1]);
  EXPECT_EQ(blend.blend, ComplexBlend::Multiply);
  EXPECT_FALSE(blend.in_mask);
  // The nested layer is as wide as the target, 64 pixels, not as wide as the square of 8.
  EXPECT_EQ(blend.texture.texture().width(), 64u);
  EXPECT_TRUE(std::holds_alternative<DrawChunk>(chunks[2]));
}

TEST_F(RecordingTest, AnAddBlendIsARenderTextureInTheSameChunk) {
  CommandList inner;
  inner.render_shape(square(), Transform{});
  CommandList list;
  list.render_shape(square(), Transform{});
  list.blend(std::move(inner), swf::BlendMode::Add);
  const auto chunks = record(std::move(list));
  // Add is a pipeline blend, so the nested list becomes a texture drawn in place and the chunk is
  // not split.
  ASSERT_EQ(chunks.size(), 1u);
  const auto& draw = std::get<DrawChunk>(chunks[0]);
  ASSERT_EQ(draw.draws.size(), 2u);
  const auto& texture = std::get<recorded::RenderTexture>(draw.draws[1]);
  EXPECT_EQ(texture.blend, PipelineBlend::Add);
  // The nested texture covers the whole target.
  EXPECT_EQ(record_at(draw, texture.transform).world_matrix,
            (std::array<float, 16>{64, 0, 0, 0, 0, 32, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST_F(RecordingTest, AutoSnappedBitmapsDrawAtTheirExactSizeOnWholePixels) {
  const BitmapHandle bitmap = rgba_bitmap(4, 2, std::vector<std::uint8_t>(32, 255));
  struct Case {
    float a;
    std::array<float, 16> world;
  };
  // Scale 1.0005 snaps to 1, which keeps the width at exactly 4, and the 33 and 12 twips go to 2
  // pixels and 1. Scale 1.01 is left alone, so the translation stays at 1.65 and 0.6.
  for (const Case& c : {Case{1.0005f, {4, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 2, 1, 0, 1}},
                        Case{1.01f, {4 * 1.01f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 1.65f, 0.6f, 0, 1}}}) {
    CommandList list;
    Transform t;
    t.matrix = Matrix{c.a, 0, 0, 1, swf::Twips(33), swf::Twips(12)};
    list.render_bitmap(bitmap, t, true, PixelSnapping::Auto);
    const auto chunks = record(std::move(list));
    const auto& draw = std::get<DrawChunk>(chunks.at(0));
    const auto& command = std::get<recorded::RenderBitmap>(draw.draws.at(0));
    EXPECT_TRUE(command.smoothing);
    // The draw is not marked opaque even though all of the bitmap's bytes are 255.
    EXPECT_FALSE(command.opaque);
    EXPECT_EQ(record_at(draw, command.transform).world_matrix, c.world) << c.a;
  }
}

TEST_F(RecordingTest, LinesAsRectanglesTurnAHairlineIntoARectangle) {
  CommandList list;
  list.draw_line(swf::Color{0, 255, 0, 255}, Matrix::create_box(10, 0, swf::Twips(0), swf::Twips(0)));
  const auto chunks = record(std::move(list), true);
  const auto& draw = std::get<DrawChunk>(chunks.at(0));
  ASSERT_EQ(draw.draws.size(), 1u);
  const auto& rect = std::get<recorded::DrawRect>(draw.draws[0]);
  // The band covers y from 0 to 1, around the 0.5 where the plain line below runs. The sign of
  // -0.0f does not matter, since it compares equal to 0.
  EXPECT_EQ(record_at(draw, rect.transform).world_matrix,
            (std::array<float, 16>{10, 0, 0, 0, -0.0f, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1}));

  CommandList hairline;
  hairline.draw_line(swf::Color{0, 255, 0, 255}, Matrix::create_box(10, 0, swf::Twips(0), swf::Twips(0)));
  const auto plain = record(std::move(hairline));
  const auto& line_chunk = std::get<DrawChunk>(plain.at(0));
  const auto& line = std::get<recorded::DrawLine>(line_chunk.draws.at(0));
  // Half a pixel in, through the pixel centres.
  EXPECT_EQ(record_at(line_chunk, line.transform).world_matrix[12], 0.5f);
  EXPECT_EQ(record_at(line_chunk, line.transform).world_matrix[13], 0.5f);
}

TEST_F(RecordingTest, AFullUniformBufferEndsTheChunk) {
  const std::uint64_t align = descriptors().limits.min_uniform_buffer_offset_alignment;
  // Rounds a record up to the alignment: a record of 96 bytes with an alignment of 256 takes 256.
  const std::uint64_t stride = (kTransformsSize + align - 1) / align * align;
  // Made here just to learn the size of the buffer.
  const DynamicTransforms transforms = OSTREL_GPU_OK(DynamicTransforms::create(descriptors()));
  // The last record needs its own size and not a full stride: 1024 bytes with records of 96 and a
  // stride of 256 hold (1024 - 96) / 256 + 1 = 4.
  const std::uint64_t per_chunk = (transforms.buffer.size() - kTransformsSize) / stride + 1;
  CommandList list;
  // One rectangle more than fits, so exactly one is left for the second chunk.
  for (std::uint64_t i = 0; i < per_chunk + 1; ++i) {
    list.draw_rect(swf::Color{}, Matrix::create_box(1, 1, swf::Twips(0), swf::Twips(0)));
  }
  const auto chunks = record(std::move(list));
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(std::get<DrawChunk>(chunks[0]).draws.size(), per_chunk);
  EXPECT_EQ(std::get<DrawChunk>(chunks[1]).draws.size(), 1u);
  // Offsets start again at 0 in the new chunk, which has a transform block of its own.
  EXPECT_EQ(std::get<recorded::DrawRect>(std::get<DrawChunk>(chunks[1]).draws[0]).transform, 0u);
}

TEST_F(RecordingTest, MasksNeedTheStencilInLaterChunks) {
  CommandList inner;
  inner.render_shape(square(), Transform{});
  CommandList list;
  list.push_mask();
  list.render_shape(square(), Transform{});
  list.activate_mask();
  // Difference splits the list while the mask is still active, so the mask's state has to carry
  // across the chunk boundary.
  list.blend(std::move(inner), swf::BlendMode::Difference);
  list.render_shape(square(), Transform{});
  const auto chunks = record(std::move(list));
  ASSERT_EQ(chunks.size(), 3u);
  const auto& first = std::get<DrawChunk>(chunks[0]);
  EXPECT_TRUE(first.needs_stencil);
  ASSERT_EQ(first.draws.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<recorded::PushMask>(first.draws[0]));
  EXPECT_TRUE(std::get<BlendChunk>(chunks[1]).in_mask);
  // This chunk holds no mask command of its own; it needs the stencil because the mask pushed in
  // the first chunk still applies.
  EXPECT_TRUE(std::get<DrawChunk>(chunks[2]).needs_stencil);
}

// The recorder only carries the shader to the chunk; it never looks inside.
class RecordedShader final : public TypedHandle<RecordedShader, PixelBenderShaderHandleImpl> {
public:
  std::string debug() const override { return "RecordedShader"; }
};

TEST_F(RecordingTest, AShaderBlendIsAChunkOfItsOwnOutsideMasksAndNormalInside) {
  const PixelBenderShaderHandle shader = std::make_shared<RecordedShader>();
  // Builds a new nested list for each blend, as the list is handed over to it.
  auto layer = [&] {
    CommandList inner;
    inner.render_shape(square(), Transform{});
    return inner;
  };
  CommandList list;
  list.render_shape(square(), Transform{});
  list.blend(layer(), shader);
  list.push_mask();
  list.render_shape(square(), Transform{});
  list.activate_mask();
  // Inside a mask the shader blend becomes a normal texture draw in the running chunk, unlike the
  // Difference blend above, which keeps a chunk of its own there.
  list.blend(layer(), shader);
  const auto chunks = record(std::move(list));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<DrawChunk>(chunks[0]));
  const auto& blend = std::get<ShaderBlendChunk>(chunks[1]);
  EXPECT_EQ(blend.shader, shader);
  EXPECT_EQ(blend.texture.texture().width(), 64u);
  const auto& masked = std::get<DrawChunk>(chunks[2]);
  // Push, shape, activation and the nested texture, in that order.
  ASSERT_EQ(masked.draws.size(), 4u);
  const auto& normal = std::get<recorded::RenderTexture>(masked.draws[3]);
  EXPECT_EQ(normal.blend, PipelineBlend::Normal);
}

}  // namespace
}  // namespace render::gpu
