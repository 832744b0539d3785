// Every morph shape of the real movies, interpolated at both ends and half way
// and registered with the recording backend.
#include <gtest/gtest.h>

#include <set>

#include "core/drawing/morph_shape_static.hpp"
#include "morph_fixtures.hpp"
#include "render/recording_backend.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace {

bool within(const swf::Rectangle& inner, const swf::Rectangle& outer) {
  return inner.x_min >= outer.x_min && inner.x_max <= outer.x_max && inner.y_min >= outer.y_min &&
         inner.y_max <= outer.y_max;
}

TEST(MorphFixturesTest, EveryMorphShapeRegistersAtBothEndsAndHalfWay) {
  const auto& shapes = testing::fixture_morph_shapes(OSTREL_FIXTURES_DIR);
  ASSERT_FALSE(shapes.empty());
  std::set<std::string> movies;
  render::testing::RecordingRenderBackend backend;
  render::EmptyBitmapSource library;
  for (const testing::FixtureMorphShape& fixture : shapes) {
    movies.insert(fixture.movie);
    MorphShapeStatic morph = MorphShapeStatic::from_swf_tag(fixture.morph, nullptr);
    for (std::uint16_t ratio : {0, 32768, 65535}) {
      const std::size_t before = backend.shapes().size();
      morph.render_handle(ratio, backend, library);
      ASSERT_EQ(backend.shapes().size(), before + 1) << fixture.movie << " id " << fixture.morph.id;
      const render::ShapePaths& paths = backend.shapes().back().paths;
      const swf::DefineShape& frame = morph.frame_at_ratio(ratio).shape;
      EXPECT_EQ(paths.paths.empty(), frame.shape_records.empty()) << fixture.movie << " id " << fixture.morph.id;
      const swf::MorphShapeState& side = ratio == 0 ? fixture.morph.start : fixture.morph.end;
      if (ratio != 32768 && !frame.shape_records.empty()) {
        // At either end the geometry lies within that end's declared bounds.
        EXPECT_TRUE(within(frame.shape_bounds, side.shape_bounds)) << fixture.movie << " id " << fixture.morph.id;
      }
    }
  }
  // The movies made to show morphing are among those read.
  for (const char* movie : {"morphshape/morphshape.swf", "morphshape_holes/morphshape_holes.swf",
                            "morphshape_timeline/morphshape_timeline.swf", "nested_masks/nested_masks.swf"}) {
    EXPECT_TRUE(movies.contains(movie)) << movie;
  }
}

}  // namespace
}  // namespace kestrune
