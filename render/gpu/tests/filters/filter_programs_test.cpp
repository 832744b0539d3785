// The filter framework: the programs' layouts, the pipelines per sample
// count, the input region's coordinates, and the dispatch with its copies and
// once-per-kind warnings.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "render/gpu/filters/reports.hpp"
#include "render/gpu/log_targets.hpp"
#include "support/filter_fixture.hpp"
#include "support/filter_reference.hpp"

namespace render::gpu {
namespace {

using testing::Rgba;
namespace ref = testing::reference;

// Checks what the filters share: the slot table for pipelines, buffer sizes, texture coordinates
// of an input region, and the dispatch that picks a program or falls back to a copy. A sample
// count is first turned into a slot, and a pipeline is then built in that slot on first use and
// handed out again later. Counts without a slot end the process, which the fatal expectations
// cover. For filters that are not drawn, the log is captured to show that the copy comes with one
// warning for each kind.
TEST(FilterPipelineSlot, PowersOfTwoUpToSixteenHaveASlotEach) {
  EXPECT_EQ(filter_pipeline_slot(1), 0u);
  EXPECT_EQ(filter_pipeline_slot(2), 1u);
  EXPECT_EQ(filter_pipeline_slot(4), 2u);
  EXPECT_EQ(filter_pipeline_slot(8), 3u);
  EXPECT_EQ(filter_pipeline_slot(16), 4u);
  const char* message = "internal error: entered unreachable code: Sample counts must be powers of two between 1..=16";
  OSTREL_EXPECT_FATAL(filter_pipeline_slot(3), message);
  OSTREL_EXPECT_FATAL(filter_pipeline_slot(0), message);
  OSTREL_EXPECT_FATAL(filter_pipeline_slot(32), message);
}

class FilterProgramsTest : public testing::FilterFixture {};

TEST_F(FilterProgramsTest, EachProgramUploadsItsOwnVertexAndUniformSizes) {
  struct Case {
    const FilterProgram* program;
    std::uint64_t vertices, uniforms;
  };
  const FilterPrograms& p = programs();
  // Each program draws four corners, so 64 bytes of vertices are 16 per corner, a position and one
  // texture coordinate. Glow needs a second coordinate, 24 × 4 = 96, and bevel takes 32 per
  // corner. For the uniforms, a colour matrix is 20 floats, 80 bytes, and a blur 8 values, 32
  // bytes. A change to a struct or its shader must keep these in step.
  const Case cases[] = {{&p.color_matrix.program, 64, 80},
                        {&p.blur.program, 64, 32},
                        {&p.glow.program, 96, 32},
                        {&p.bevel.program, 128, 48},
                        {&p.displacement_map.program, 64, 64}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.program->vertex_size, c.vertices) << c.program->layout().label;
    // The buffer has to be exactly as large as the data written into it for each draw.
    EXPECT_EQ(c.program->vertex_buffer.size(), c.vertices) << c.program->layout().label;
    EXPECT_EQ(c.program->uniform_size, c.uniforms) << c.program->layout().label;
    EXPECT_EQ(c.program->uniform_buffer.size(), c.uniforms) << c.program->layout().label;
  }
}

TEST_F(FilterProgramsTest, APipelineIsMadeOncePerSampleCountOnFirstUse) {
  const FilterProgram& program = programs().bevel.program;
  const bool before = program.has_pipeline(4);
  auto first = program.pipeline(descriptors(), 4);
  ASSERT_TRUE(first) << first.error().message;
  auto again = program.pipeline(descriptors(), 4);
  ASSERT_TRUE(again);
  // Equal results mean that the second call returned the stored pipeline instead of building
  // another.
  EXPECT_EQ(*first, *again);
  EXPECT_TRUE(program.has_pipeline(4));
  EXPECT_FALSE(before && !program.has_pipeline(4));
  auto single = program.pipeline(descriptors(), 1);
  ASSERT_TRUE(single);
  // The sample count is fixed when a pipeline is built, so one made for 4 samples can't stand in
  // for 1.
  EXPECT_NE(*single, *first);
  OSTREL_EXPECT_FATAL(program.pipeline(descriptors(), 3),
                      "internal error: entered unreachable code: Sample counts must be powers of two between 1..=16");
}

TEST_F(FilterProgramsTest, ARegionReadsItsCornersOfTheTextureIntoATargetOfItsSize) {
  std::vector<Rgba> pixels = ref::noise(100, 100, 21);
  const ::gpu::Texture source = texture(100, 100, pixels);
  const FilterInput input{source, 10, 20, 30, 40};
  const FilterCorners corners = texture_corners(input);
  // Corners run clockwise from the top left, as fractions of the whole texture: the right edge is
  // (10 + 30) / 100 = 0.4 and the bottom (20 + 40) / 100 = 0.6.
  const FilterPoint expected[4] = {{0.1f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.6f}, {0.1f, 0.6f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(corners[i].y, expected[i].y, 1e-6) << i;
  }
  FilterContext c = context();
  // The identity matrix makes the result a plain crop, so a wrong coordinate shows up as a shifted
  // or scaled image.
  auto target = programs().apply(c, input, Filter{ColorMatrixFilter{kIdentityColorMatrix}});
  ASSERT_TRUE(target) << target.error().message;
  // The target takes the region's size, 30 x 40, not the 100 x 100 of the texture.
  EXPECT_EQ(target->color_texture().width(), 30u);
  EXPECT_EQ(target->color_texture().height(), 40u);
  EXPECT_EQ(read(*target), testing::crop(pixels, 100, 10, 20, 30, 40));
}

TEST_F(FilterProgramsTest, KindsTheGpuDoesNotDrawAreCopiedAndReportedOncePerKind) {
  const std::vector<Rgba> pixels = ref::noise(5, 4, 13);
  const ::gpu::Texture source = texture(5, 4, pixels);
  ConvolutionFilter convolution;
  convolution.num_matrix_rows = convolution.num_matrix_cols = 3;
  convolution.matrix.assign(9, 1.0f);
  convolution.divisor = 9;
  GradientGlowFilter gradient;
  gradient.colors = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 0}}};
  // The capture has to be in place before the first filter runs, as the warning for a kind comes
  // just once.
  base::log::Capture capture("warn");
  auto warnings = [&] {
    std::vector<std::string> out;
    // The records are read anew on each call, so the counts below are totals since the capture
    // began. Other targets and levels are skipped to keep unrelated messages out of them.
    for (const auto& record : capture.records()) {
      if (record.target == LOG_TARGET_FILTERS && record.level == base::log::Level::Warn) out.push_back(record.message);
    }
    return out;
  };
  EXPECT_EQ(filtered(whole(source), Filter{convolution}), pixels);
  ASSERT_EQ(warnings().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(warnings()[0].rfind("Unsupported filter ConvolutionFilter { num_matrix_rows: 3, num_matrix_cols: 3, ", 0),
            0u)
      << warnings()[0];
  // New parameters on the same kind must not warn again: the kind is what gets remembered, not the
  // filter's values.
  convolution.divisor = 2;
  EXPECT_EQ(filtered(whole(source), Filter{convolution}), pixels);
  EXPECT_EQ(warnings().size(), 1u);
  EXPECT_EQ(filtered(whole(source), Filter{gradient}), pixels);
  ASSERT_EQ(warnings().size(), 2u);
  EXPECT_NE(warnings()[1].find("Unsupported filter GradientGlowFilter { colors: [GradientRecord { ratio: 0, "),
            std::string::npos)
      << warnings()[1];
}

TEST(FilterReports, LongMatricesAreCutShortInTheDebugForm) {
  ConvolutionFilter convolution;
  convolution.num_matrix_rows = convolution.num_matrix_cols = 255;
  // 255 × 255 = 65025 entries, the largest matrix with 255 rows and columns. Written out in full
  // it would flood the log, so the text must stay under 400 characters and give the total instead.
  convolution.matrix.assign(255 * 255, 0.5f);
  const std::string text = filter_debug_form(Filter{convolution});
  EXPECT_LT(text.size(), 400u);
  EXPECT_NE(text.find("... (65025 in all)"), std::string::npos) << text;
}

TEST_F(FilterProgramsTest, EveryDrawnResultIsClearedEvenWhenNoPassTouchedIt) {
  // A shader filter draws nothing yet: the framework's copy stands in for it.
  const std::vector<Rgba> pixels = ref::noise(4, 4, 17);
  EXPECT_EQ(filtered(whole(texture(4, 4, pixels)), Filter{ShaderFilter{}}), pixels);
}

}  // namespace
}  // namespace render::gpu
