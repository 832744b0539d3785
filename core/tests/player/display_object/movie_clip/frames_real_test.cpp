// Real movies played frame by frame through the player: the built-in clock
// face, and the timeline fixtures against their checked-in dumps (one line
// per frame: the root's frame, then depth:character for each child, a
// clip's frame after "@" and its own children in brackets).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/player/wiring/display_hooks.hpp"
#include "timeline_fixture.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace {

// Plays SWF files from disk and compares what the display list looks like after each step with a
// known text. The clock test swaps in a hook that notes the frame of each queued script, and
// follows one child by identity through the loop. The parameterized test turns a whole run into
// text with play and compares it with a golden file named after the fixture.
const std::filesystem::path golden_dir = std::string(OSTREL_TEST_DATA_DIR) +
                                         "/player/display_object/movie_clip/frames_golden";

// A file that cannot be opened yields an empty string, so a fixture without a golden fails in the
// comparison, which then prints the full dump.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Steps before it prints, so the first line describes the state after the first step, not the
// state before playing.
std::string play(test::TimelinePlayer& player, int frames) {
  std::string out;
  for (int i = 0; i < frames; ++i) {
    player.step();
    out += std::to_string(player.frame()) + ": " + player.tree() + "\n";
  }
  return out;
}

TEST(ClockFaceFramesTest, TheClockSpriteLoopsItsTwoFramesAndKeepsItsChildren) {
  const auto movie = test::load_movie(OSTREL_CLOCK_FACE_SWF);
  ASSERT_TRUE(movie);
  std::vector<std::uint16_t> action_frames;
  EngineHooks hooks;
  // The hook holds a reference to action_frames, which is declared before the player and so
  // outlives it.
  hooks.display.queue_avm1_action = [&](DisplayContext&, DisplayObject clip, const SwfSlice&) {
    action_frames.push_back(MovieClip::expect(clip).current_frame());
  };
  test::TimelinePlayer player(movie, [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
  std::vector<std::string> frames;
  std::optional<DisplayObject> hour_hand;
  for (int i = 0; i < 6; ++i) {
    player.step();
    player.with([&](UpdateContext& context) {
      const auto root = test::root_of(context).as_display_object();
      const auto clock = MovieClip::expect(*root.get().children->child_at_depth(1));
      frames.push_back(std::to_string(clock.current_frame()) + " " + test::depth_dump(clock.as_display_object()));
      const auto hand = clock.as_display_object().get().children->child_at_depth(11);
      ASSERT_TRUE(hand);
      // The hand seen in the first round becomes the reference for the later five, which cover two
      // jumps from frame 2 back to 1.
      if (!hour_hand) hour_hand = hand;
      EXPECT_EQ(*hand, *hour_hand) << "the loop keeps the hands";
      EXPECT_EQ(hand->get().base.name, test::w("hour_hand"));
    });
  }
  const std::string list = "1:1 2:2 3:3 4:4 5:30 6:8 7:9 8:21 9:22 10:23 11:40 12:41 13:14 14:42 15:43";
  EXPECT_EQ(frames,
            (std::vector<std::string>{"1 " + list, "2 " + list, "1 " + list, "2 " + list, "1 " + list, "2 " + list}));
  // Six steps visit frames 1, 2, 1, 2, 1, 2, and only the three visits to frame 1 queue a script.
  EXPECT_EQ(action_frames, (std::vector<std::uint16_t>{1, 1, 1})) << "the script runs every other frame";
  EXPECT_EQ(player.dump(), "1:50");
  EXPECT_FALSE(player.playing()) << "the one-frame root stops";
  EXPECT_EQ(player.with([](UpdateContext& c) { return c.stage.background_color; }),
            std::optional<swf::Color>(swf::Color{0x1f, 0x2a, 0x33, 255}));
}

class RealTimelineTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RealTimelineTest, PlaysItsCheckedInDump) {
  const auto path = test::real_fixtures / GetParam();
  const auto movie = test::load_movie(path);
  ASSERT_TRUE(movie) << path;
  test::TimelinePlayer player(movie);
  // Two steps past the last frame put the loop or stop at the end into the dump: 14 frames give 16
  // lines.
  const int frames = movie->header.header.num_frames + 2;
  const std::string dump = play(player, frames);
  const auto golden = golden_dir / (path.stem().string() + ".txt");
  // Only the presence of the variable counts, so setting it to 0 also rewrites. The temporary
  // stream closes at the end of its statement, so the comparison below reads the finished file.
  if (std::getenv("OSTREL_UPDATE_GOLDEN")) {
    std::ofstream(golden) << dump;
  }
  EXPECT_EQ(dump, read_file(golden)) << "set OSTREL_UPDATE_GOLDEN=1 to rewrite " << golden;
}

// The stem names both the test and its golden file, so stems must be unique across folders and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, RealTimelineTest,
                         ::testing::Values("timeline/timeline.swf", "scenes/scenes.swf",
                                           "morphshape_timeline/morphshape_timeline.swf"),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

}  // namespace
}  // namespace kestrune
