// The screensaver playing hostile movies as its face, on a private X server:
// whatever the movie asks for, a key ends the run, before any script meets
// its time limit, with exit status 0, and the process stays within the
// engine's memory budget plus the room the rest of the program takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/display_harness.hpp"
#include "support/swf_face.hpp"

#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

// What the program may hold besides the movie's budget: the software GPU
// driver, the window's buffers, the engine's code and tables (three times as
// much under the address sanitizer, whose shadow and quarantine count too).
constexpr long kRoomKib = static_cast<long>(200 * 1024 * (kSanitizerSlowdown > 1.0 ? 3 : 1));
// The player's default memory budget.
constexpr long kBudgetKib = 256 * 1024;

::swf::Point at_twips(int x, int y) { return ::swf::Point{::swf::Twips(x), ::swf::Twips(y)}; }

// One shape of one fill whose outline is a comb of `teeth` teeth (4 edges a
// tooth) across the stage, placed on the first frame.
std::vector<::swf::Tag> comb_shape(int teeth) {
  ::swf::DefineShape shape;
  shape.version = 3;
  shape.id = 1;
  const int width = 550 * 20, height = 400 * 20;
  shape.shape_bounds = ::swf::Rectangle{::swf::Twips(0), ::swf::Twips(width), ::swf::Twips(0), ::swf::Twips(height)};
  shape.edge_bounds = shape.shape_bounds;
  shape.styles.fill_styles.push_back(::swf::ColorFill{::swf::Color{200, 30, 30, 255}});
  ::swf::StyleChangeData start;
  start.move_to = at_twips(0, 0);
  start.fill_style_1 = 1;
  shape.shape_records.emplace_back(::swf::StyleChange(std::move(start)));
  const auto edge = [&](int dx, int dy) {
    shape.shape_records.emplace_back(::swf::StraightEdge{{::swf::Twips(dx), ::swf::Twips(dy)}});
  };
  // At least a twip wide and a twip apart; a comb wider than the stage runs
  // past its right edge, which changes nothing for the tessellator.
  const int pitch = std::max(2, width / teeth);
  for (int t = 0; t < teeth; ++t) {
    edge(0, height);
    edge(pitch / 2, 0);
    edge(0, -height);
    edge(pitch - pitch / 2, 0);
  }
  ::swf::PlaceObject place;
  place.version = 2;
  place.action = ::swf::PlaceObjectAction::place(1);
  place.depth = 1;
  return {::swf::Tag(std::move(shape)), ::swf::Tag(std::move(place))};
}

class HostileFaceDisplayTest : public XvfbTest<320, 240> {
protected:
  // With a cache folder of the test's own.
  std::map<std::string, std::string> movie_environment() {
    return child_environment({{"XDG_CACHE_HOME", (config_home_ / "cache").string()}, kNoLeakCheck});
  }
  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = config_home_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Plays `movie` until the log says `ready` and its window is shown (a key
  // pressed before that goes to no window of ours), and then until its main
  // thread has been busy for `busy_ms` more of processor time (work under
  // way), presses a key and checks how the run ends; `output`, when given,
  // receives what the run logged.
  void expect_answers_a_key(const std::filesystem::path& movie, std::string* output = nullptr,
                            const std::string& ready = "Startup: total", double busy_ms = 0) {
    const auto environment = movie_environment();
    auto process = ChildProcess::start(OSTREL_EXECUTABLE, {movie.string()}, environment);
    ASSERT_TRUE(process.has_value());
    // From the moment the movie starts to play: a script that holds the first
    // frame must not keep the key from being answered either.
    ASSERT_TRUE(wait_until([&] { return process->output().find(ready) != std::string::npos; }, 120s))
        << process->output();
    ASSERT_TRUE(wait_until([&] { return find_window(x().display(), "Morvath").has_value(); }, 120s))
        << process->output();
    ASSERT_TRUE(process->running()) << process->output();
    if (busy_ms > 0) {
      const std::string main_thread = "/proc/" + std::to_string(process->pid()) + "/task/" +
                                      std::to_string(process->pid()) + "/stat";
      const auto from = cpu_milliseconds(main_thread);
      ASSERT_TRUE(from.has_value());
      ASSERT_TRUE(wait_until(
          [&] {
            const auto now = cpu_milliseconds(main_thread);
            return now && *now - *from >= busy_ms;
          },
          120s))
          << process->output();
    }
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(x().xdotool({"key", "a"}));
    auto status = process->wait(120s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    ASSERT_TRUE(status.has_value()) << process->output();
    EXPECT_EQ(*status, 0) << process->output();
    EXPECT_NE(process->output().find("Exiting: key pressed"), std::string::npos) << process->output();
    const std::string& out = process->output();
    if (output) *output = out;
    const auto first = out.find("First frame rendered");
    std::printf("%s: %s; ended %.2f s after the key, peak %ld MiB\n", movie.filename().c_str(),
                first == std::string::npos ? "no frame" : out.substr(first, out.find('\n', first) - first).c_str(),
                seconds, process->peak_kib().value_or(0) / 1024);
    // Answered within a fraction of a second when the machine is idle (the
    // line above prints it). A script that kept the key waiting would run on
    // to its time limit, which cuts it off with this line before the key is
    // seen; the machine's load decides the time, not whether the line comes.
    EXPECT_EQ(out.find("has taken too long to execute"), std::string::npos) << out;
    ASSERT_TRUE(process->peak_kib().has_value());
    EXPECT_LT(*process->peak_kib(), kBudgetKib + kRoomKib);
  }
};

TEST_F(HostileFaceDisplayTest, MoviesWhoseScriptsNeverStopAskingForMore) {
  // Two frames that jump to each other; a clip attaching itself inside itself;
  // an array nested a million deep turned into a string; an AS3 document
  // constructor that never returns.
  for (const char* name : {"ping_pong.swf", "self_attach.swf", "nested_arrays.swf", "ConstructorLoop.swf"}) {
    SCOPED_TRACE(name);
    // The window is shown with the background before a script holds the
    // first frame; the key comes once it is there.
    expect_answers_a_key(std::filesystem::path(OSTREL_HOSTILE_MOVIES) / name);
  }
}

// A document constructor that holds the first frame for eight seconds, short
// of the time limit: the window is shown at once with the movie's background
// (white), before the script runs, and a key pressed while it runs ends the
// run. How soon both came is printed; the bounds only tell an answer from
// none, so that a loaded machine cannot fail a run that answered.
TEST_F(HostileFaceDisplayTest, AWindowWithTheBackgroundBeforeALongFirstFrame) {
  const auto environment = movie_environment();
  const auto started = std::chrono::steady_clock::now();
  auto process = ChildProcess::start(
      OSTREL_EXECUTABLE, {(std::filesystem::path(OSTREL_HOSTILE_MOVIES) / "LongFirstFrame.swf").string()},
      environment);
  ASSERT_TRUE(process.has_value());
  // The whole window white: the background, not the server's pattern that an
  // unpainted window shows.
  const auto shows_background = [&] {
    const auto window = find_window(x().display(), "Morvath");
    if (!window) return false;
    const auto image = capture_window(x().display(), window->id);
    if (!image || image->width < 2 || image->height < 2) return false;
    const std::array<std::uint8_t, 3> white{255, 255, 255};
    for (unsigned row : {0u, image->height / 2, image->height - 1}) {
      for (unsigned column : {0u, image->width / 2, image->width - 1}) {
        if (image->at(column, row) != white) return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(wait_until(shows_background, 120s, 10ms)) << process->output();
  const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Seen while the script still holds the first frame.
  EXPECT_EQ(process->output().find("First frame rendered"), std::string::npos) << process->output();
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(x().xdotool({"key", "a"}));
  const auto status = process->wait(120s);
  const double answered = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  ASSERT_TRUE(status.has_value()) << process->output();
  const std::string out = process->output();
  std::printf("background shown %.2f s after start; ended %.2f s after the key\n", shown, answered);
  EXPECT_EQ(*status, 0) << out;
  EXPECT_NE(out.find("Exiting: key pressed"), std::string::npos) << out;
  // The key ended the script that held the first frame.
  EXPECT_NE(out.find("A script in this movie was stopped at the host's request."), std::string::npos) << out;
  EXPECT_LT(shown, 30.0 * kSanitizerSlowdown) << out;
  EXPECT_LT(answered, 15.0 * kSanitizerSlowdown) << out;
}

TEST_F(HostileFaceDisplayTest, AShapeOfOneFillWithAHundredThousandEdges) {
  const auto movie = write("comb.swf", write_movie({.frames = 1, .first_frame_tags = comb_shape(25000)}));
  expect_answers_a_key(movie);
}

// One shape of `fills` fills, each a star polygon of 181 points joining
// every 90th, whose edges cross one another 16,109 times: each fill is
// within the tessellator's crossing budget, and takes it a good part of a
// second.
std::vector<::swf::Tag> crossing_stars(int fills) {
  constexpr int kPoints = 181, kStep = 90;
  ::swf::DefineShape shape;
  shape.version = 3;
  shape.id = 1;
  const int width = 550 * 20, height = 400 * 20, radius = 3500;
  shape.shape_bounds = ::swf::Rectangle{::swf::Twips(0), ::swf::Twips(width), ::swf::Twips(0), ::swf::Twips(height)};
  shape.edge_bounds = shape.shape_bounds;
  for (int f = 0; f < fills; ++f) {
    shape.styles.fill_styles.push_back(
        ::swf::ColorFill{::swf::Color{static_cast<std::uint8_t>(6 * f), 30, 30, 255}});
  }
  const auto point = [&](int j) {
    const double angle = 2 * M_PI * (static_cast<long>(j) * kStep % kPoints) / kPoints;
    return at_twips(width / 2 + static_cast<int>(std::lround(radius * std::cos(angle))),
                    height / 2 + static_cast<int>(std::lround(radius * std::sin(angle))));
  };
  for (int f = 0; f < fills; ++f) {
    ::swf::StyleChangeData start;
    start.move_to = point(0);
    start.fill_style_1 = static_cast<std::uint32_t>(f + 1);
    shape.shape_records.emplace_back(::swf::StyleChange(std::move(start)));
    for (int j = 1; j <= kPoints; ++j) {
      const ::swf::Point from = point(j - 1), to = point(j);
      shape.shape_records.emplace_back(
          ::swf::StraightEdge{{::swf::Twips(to.x.value - from.x.value), ::swf::Twips(to.y.value - from.y.value)}});
    }
  }
  // On the second frame of a clip, so that the window is shown (after the
  // first frame) before the shape is drawn.
  const auto place = [](std::uint16_t id) {
    ::swf::PlaceObject p;
    p.version = 2;
    p.action = ::swf::PlaceObjectAction::place(id);
    p.depth = 1;
    return ::swf::Tag(std::move(p));
  };
  ::swf::DefineSprite clip;
  clip.id = 2;
  clip.num_frames = 2;
  clip.tags = {::swf::Tag(::swf::ShowFrame{}), place(1), ::swf::Tag(::swf::ShowFrame{})};
  return {::swf::Tag(std::move(shape)), ::swf::Tag(std::move(clip)), place(2)};
}

// Sixty such fills in one shape take the tessellator several seconds: a key
// pressed while they are drawn (the main thread busy after the first frame,
// which draws nothing) stops the tessellation between two fills, and the run
// ends.
TEST_F(HostileFaceDisplayTest, AKeyDuringALongTessellation) {
  const auto movie = write("stars.swf", write_movie({.frames = 1, .first_frame_tags = crossing_stars(60)}));
  std::string output;
  expect_answers_a_key(movie, &output, "First frame drawn and presented", 300);
  EXPECT_NE(output.find("Tessellation stopped by the host: the shape is drawn in part"), std::string::npos)
      << "the key came after the shapes were drawn: the test did not press it during their tessellation\n"
      << output;
}

}  // namespace
}  // namespace morvath::testing
