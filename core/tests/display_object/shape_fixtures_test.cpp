// Every shape, morph shape and bitmap of the real movies, instantiated from
// its library and drawn into a recording backend: shapes at two scales, morph
// shapes at both ends and half way, bitmaps as two instances of their symbol.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "display_fixture.hpp"
#include "real_tags.hpp"
#include "render_fixture.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace {

namespace d = display_object;

// The totals run over all movies and are checked at the end, so that the test cannot pass because
// nothing was found to draw. The movie names form a set since one movie may hold several morph
// shapes.
struct Counts {
  std::size_t shapes = 0;
  std::size_t morph_shapes = 0;
  std::size_t bitmaps = 0;
  std::set<std::string> movies_with_morphs;
};

// The comparison yields a bool, which adds 1 for a shape command and 0 for another kind.
std::size_t shape_commands(const render::CommandList& commands) {
  std::size_t count = 0;
  for (const auto& command : commands.commands()) count += command.is<render::RenderShape>();
  return count;
}

// A failed ASSERT returns from this function only, so the caller goes on with the next id. An id
// without a character is skipped without a failure.
void draw_every_character(gc::Mutation& mc, test::RenderFixture& render, const MovieLibrary& library, std::uint16_t id,
                          const std::string& movie, Counts& counts) {
  const Character* character = library.character_by_id(id);
  if (!character) return;
  const std::string where = movie + " id " + std::to_string(id);
  switch (character->tag) {
    case CharacterTag::Graphic: {
      const auto shape = library.instantiate_by_id(mc, id);
      ASSERT_TRUE(shape && shape->get().graphic) << where;
      for (float scale : {1.0f, 2.5f}) {
        // The command list keeps growing over the whole movie, so the count is taken before each
        // draw and compared as a difference. Each scale must add exactly one shape command.
        const std::size_t before = shape_commands(render.commands);
        shape->write(mc).base.matrix = render::Matrix{scale, 0, 0, scale, {}, {}};
        render.draw(*shape);
        EXPECT_EQ(shape_commands(render.commands), before + 1) << where;
      }
      ++counts.shapes;
      break;
    }
    case CharacterTag::MorphShape: {
      const auto morph = library.instantiate_by_id(mc, id);
      ASSERT_TRUE(morph && morph->get().morph_shape) << where;
      // The ratio runs from 0 at the start shape to 65535 at the end shape, with 32768 about half
      // way. Each new ratio must register one more shape with the backend, as the geometry differs
      // between them.
      for (std::uint16_t ratio : {0, 32768, 65535}) {
        const std::size_t registered = render.backend.shapes().size();
        morph->write(mc).base.ratio = ratio;
        render.draw(*morph);
        EXPECT_EQ(render.backend.shapes().size(), registered + 1) << where << " ratio " << ratio;
      }
      ++counts.morph_shapes;
      counts.movies_with_morphs.insert(movie);
      break;
    }
    case CharacterTag::Bitmap: {
      const auto first = library.instantiate_by_id(mc, id);
      const auto second = library.instantiate_by_id(mc, id);
      if (!first || !second) return;  // undecodable bitmaps are the decoders' tests' business
      const BitmapDataWrapper a = first->get().bitmap->bitmap_data;
      const BitmapDataWrapper b = second->get().bitmap->bitmap_data;
      // Two instances of one symbol must not share their pixel data, and each piece of data lists
      // just the one instance that shows it.
      EXPECT_FALSE(a == b) << where;
      EXPECT_EQ(a.read()->display_objects().size(), 1u) << where;
      EXPECT_EQ(b.read()->display_objects().size(), 1u) << where;
      const std::size_t before = render.commands.commands().size();
      render.draw(*first);
      // A bitmap with a zero width or height is valid but must draw nothing, so the expected
      // number of new commands is 0 in that case and 1 otherwise.
      const bool has_pixels = a.read()->width() != 0 && a.read()->height() != 0;
      EXPECT_EQ(render.commands.commands().size(), before + (has_pixels ? 1 : 0)) << where;
      ++counts.bitmaps;
      break;
    }
    default: break;
  }
}

TEST(ShapeFixturesTest, EveryShapeMorphShapeAndBitmapDraws) {
  // Capturing starts before the first movie is read, so errors from parsing, preloading and
  // drawing are all examined after the loop.
  base::log::Capture errors("error");
  Counts counts;
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR)) {
    auto movie = SwfMovie::from_data(fixture.file, fixture.path.string());
    // A file that cannot be read as a movie is passed over here; the minimum counts below notice
    // if too many drop out.
    if (!movie) continue;
    const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
    const std::string& name = fixture.name;
    // Arena and renderer are made anew for each movie, so no library entry, registered shape or
    // command carries over to the next.
    test::DisplayArena fx;
    test::RenderFixture render;
    render.context.offscreen = true;  // each object is drawn, wherever it would sit
    fx.run([&](DisplayContext& ctx) {
      PreloadContext preload{ctx.mc, render.library, base::SystemClock::instance(),
                             base::SystemClock::instance().now()};
      // With no limit on the budget, one call is meant to get through the movie. Preloading has to
      // come before the loop over the ids, since it fills the library that the loop reads.
      auto budget = PreloadBudget::unlimited();
      movie_clip::preload(preload, movie_clip::new_root_with_loader_info(ctx.mc, shared, {}), budget);
      MovieLibrary& library = render.library.library_for_movie_mut(shared);
      // The counter is wider than an id on purpose. A 16-bit counter would wrap from 65535 to 0
      // and the loop would never end.
      for (std::uint32_t id = 0; id <= 0xFFFF; ++id)
        draw_every_character(ctx.mc, render, library, static_cast<std::uint16_t>(id), name, counts);
    });
  }
  for (const auto& record : errors.records()) {
    // Text fields laid out at preload report the device fonts they cannot have.
    if (record.target == "kestrune_core::html::layout") continue;
    ADD_FAILURE() << record.target << ": " << record.message;
  }
  // These are lower limits, not exact totals, so adding movies does not break the test while
  // losing most of them does.
  EXPECT_GT(counts.shapes, 100u);
  EXPECT_GT(counts.morph_shapes, 5u);
  EXPECT_GT(counts.bitmaps, 0u);
  // The named movies must each have contributed a morph shape, which the total alone would not
  // show.
  for (const char* movie : {"morphshape/morphshape.swf", "morphshape_holes/morphshape_holes.swf",
                            "morphshape_timeline/morphshape_timeline.swf", "nested_masks/nested_masks.swf"}) {
    EXPECT_TRUE(counts.movies_with_morphs.contains(movie)) << movie;
  }
  std::cout << counts.shapes << " shapes, " << counts.morph_shapes << " morph shapes, " << counts.bitmaps
            << " bitmaps\n";
}

}  // namespace
}  // namespace kestrune
