// Real movies' frames drawn through the player: the command list of the
// first frames of movies made by the authoring tools, compared with golden
// texts reviewed against the movies' placement records.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/file.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "player_fixture.hpp"
#include "render/recording_backend.hpp"
#include "real_movie.hpp"
#include "swf/container.hpp"
#include "../../display_object/tree_fixture.hpp"

namespace kestrune {
namespace {

using testing::real_movie;

// The frames' command lists, one after the other.
std::string frames_drawn(const std::string& path, int frames) {
  const auto movie = real_movie(path);
  if (!movie) return "unreadable";
  render::testing::RecordingRenderBackend backend({550, 400, 1.0});
  auto player = testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(movie).with_viewport_dimensions(550, 400, 1.0).with_renderer(display_object::render_seam(backend));
  });
  for (int frame = 0; frame < frames; ++frame) {
    player.lock()->run_frame();
    player.lock()->render();
  }
  std::string out;
  for (std::size_t i = 0; i < backend.frames().size(); ++i)
    out += "frame " + std::to_string(i + 1) + "\n" + backend.frames()[i].commands;
  return out;
}

TEST(RealRenderTest, NestedMasksDrawTheirMasksAroundTheContent) {
  test::expect_golden("real_nested_masks", frames_drawn("nested_masks/nested_masks.swf", 2));
}

// Timelines that place, move, replace and morph their content frame by frame,
// and a movie of several scenes: each frame's list follows its timeline.
TEST(RealRenderTest, TimelinesDrawWhatEachFramePlaces) {
  const struct {
    const char* golden;
    const char* movie;
    int frames;
  } cases[] = {
      {"real_timeline", "timeline/timeline.swf", 3},
      {"real_scenes", "scenes/scenes.swf", 3},
      {"real_morphshape_timeline", "morphshape_timeline/morphshape_timeline.swf", 3},
  };
  for (const auto& c : cases) test::expect_golden(c.golden, frames_drawn(c.movie, c.frames));
}

}  // namespace
}  // namespace kestrune
