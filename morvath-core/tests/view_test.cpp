/*
 * Exercises a View from the choice of its content to its redraws, along with the helpers for clock
 * delays, local time and content kinds. Views are built through a fixture whose fake factories
 * stand in for the renderers: a test plants an error or a preparation result, calls render or
 * resize, and reads the logs the fakes kept. Errors to be met during creation must be planted
 * before the view is made, while frame errors and preparation results are planted afterwards, on
 * objects that creation has put into the factories. Time moves when a test advances the manual
 * clock.
 */
#include "morvath/view.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/log.hpp"
#include "support/fakes.hpp"

namespace morvath {
namespace {

using namespace std::chrono_literals;
using testing::FakeFactories;
using testing::FakeWindow;

TEST(ClockSchedule, UpdatesFiveMillisecondsAfterTheNextWholeInterval) {
  // 12:00:00.300 on some day: 1000 - 300 + 5.
  const std::uint64_t noon = 1'700'000'000'000ull - 1'700'000'000'000ull % 86'400'000ull + 43'200'000ull;
  EXPECT_EQ(clock_update_delay(noon + 300, 1000), 705ms);
  EXPECT_EQ(clock_update_delay(noon, 1000), 1005ms);  // exactly on a second: a whole interval ahead
  EXPECT_EQ(clock_update_delay(noon + 999, 1000), 6ms);
  EXPECT_EQ(clock_update_delay(noon + 300, 0), 6ms);  // interval 0 counts as 1 ms
  EXPECT_EQ(clock_update_delay(noon + 59'999, 60'000), 6ms);
  // An absurd interval neither overflows nor turns negative.
  EXPECT_GT(clock_update_delay(5, std::numeric_limits<std::uint64_t>::max()), 0ms);
}

TEST(ClockSchedule, WallMillisecondsBeforeEpochAreZero) {
  // The result is unsigned, so a time before the epoch is held at 0 instead of wrapping to a huge
  // number.
  EXPECT_EQ(wall_milliseconds(base::Clock::Wall(-5s)), 0u);
  EXPECT_EQ(wall_milliseconds(base::Clock::Wall(1234567ms)), 1234567u);
}

TEST(ClockTimeTest, FromSecondsSinceMidnight) {
  struct Case {
    std::uint64_t seconds;
    ClockTime expected;
  };
  // The hour counts 0 to 11 and the last field turns 1 from noon on: 12:30:15 becomes hour 0 with
  // 1, 13:00:05 hour 1 with 1, and midnight is all zeros.
  const Case cases[] = {
      {12 * 3600 + 30 * 60 + 15, {0, 30, 15, 1}},
      {0, {0, 0, 0, 0}},
      {23 * 3600 + 59 * 60 + 59, {11, 59, 59, 1}},
      {11 * 3600 + 59 * 60 + 59, {11, 59, 59, 0}},
      {13 * 3600 + 5, {1, 0, 5, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(clock_time_from_seconds(c.seconds), c.expected) << c.seconds;
}

TEST(ClockTimeTest, LocalTimeAppliesTheTimeZone) {
  const char* old = std::getenv("TZ");
  // Copied before setenv runs, because a changed environment may invalidate the text getenv
  // pointed to; `old` is afterwards just compared with null.
  std::string saved = old != nullptr ? old : "";
  // A POSIX TZ offset is what must be added to local time to reach UTC, hence the minus sign for a
  // zone to the east.
  setenv("TZ", "UTC-2", 1);  // two hours east of UTC
  tzset();
  // 23:01:01 UTC on some day; two hours on, it is 01:01:01 of the next day, so the count starts
  // again from midnight: 3600 + 61 seconds.
  auto wall = base::Clock::Wall(std::chrono::seconds(86'400 * 20'000 + 3600 * 23 + 61));
  // EXPECT lets the test run on after a mismatch; an ASSERT would return here and leave the
  // changed zone to later tests.
  EXPECT_EQ(local_seconds_since_midnight(wall), 3600u + 61u);
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(ContentKindTest, FromPath) {
  struct Case {
    const char* path;
    std::optional<ContentKind> kind;
  };
  // The ending decides, in either case of letters: ".svg" alone is a face, while "svg" without its
  // dot and the empty path are refused.
  const Case cases[] = {
      {"face.svg", ContentKind::Svg},  {"/a/B/Face.SVG", ContentKind::Svg},
      {"x.swf", ContentKind::Swf},     {"x.SwF", ContentKind::Swf},
      {"a.json", ContentKind::Lottie}, {"a.lottie", ContentKind::Lottie},
      {"face.png", std::nullopt},      {".sv", std::nullopt},
      {"svg", std::nullopt},           {"", std::nullopt},
      {".svg", ContentKind::Svg},
  };
  for (const auto& c : cases) {
    auto kind = content_kind_from_path(c.path);
    if (c.kind) {
      ASSERT_TRUE(kind.has_value()) << c.path;
      EXPECT_EQ(*kind, *c.kind) << c.path;
    } else {
      ASSERT_FALSE(kind.has_value()) << c.path;
      EXPECT_EQ(kind.error(),
                (Error{ErrorKind::UnsupportedFormat,
                       fmt::format("Unsupported file format: {}. Supported: .svg, .swf, .json", c.path)}));
    }
  }
}

TEST(ContentKindTest, DisplayNames) {
  EXPECT_EQ(display_name(ContentKind::Svg), "SVG Clock (metadata-driven)");
  EXPECT_EQ(display_name(ContentKind::Swf), "SWF Animation (Kestrune)");
  EXPECT_EQ(display_name(ContentKind::Lottie), "Lottie JSON Animation");
  EXPECT_EQ(display_name(ContentKind::Native), "Native clock face");
}

// Builds views whose wall clock stands 300 ms past a whole second with an update interval of 1000
// ms, so the first clock update falls due after 705 ms. Renderers come from the fakes, which keep
// logs for the tests to read.
class ViewTest : public ::testing::Test {
protected:
  base::Result<View, RendererError> make(const Content& content, Settings settings = {},
                                         const ReadFile& read_file = read_text_file) {
    return View::create(content, window_, settings, 1000, clock_, factories_.make(), read_file);
  }
  base::ManualClock clock_{base::Clock::Wall(std::chrono::milliseconds(1'700'000'000'300))};
  std::shared_ptr<FakeWindow> window_ = std::make_shared<FakeWindow>();
  FakeFactories factories_;
  // Just the signature of a compressed SWF: enough for the fake renderer, and too little for the
  // real engine to load.
  const std::uint8_t bytes_[3] = {'C', 'W', 'S'};
};

TEST_F(ViewTest, ALottieFaceEndsTheRunWithItsText) {
  auto view = make(Content{content::LottieFile{"a.json"}});
  ASSERT_FALSE(view.has_value());
  EXPECT_EQ(view.error().kind, RendererError::Kind::Other);
  EXPECT_EQ(view.error().message, "Lottie format not yet implemented");
  EXPECT_FALSE(factories_.message_title.has_value());
}

TEST(ContentTest, AFileNameGivesTheFaceWithItsPath) {
  auto svg = Content::from_file("a/Face.SVG");
  ASSERT_TRUE(svg.has_value());
  ASSERT_TRUE(std::holds_alternative<content::SvgFile>(svg->face));
  EXPECT_EQ(std::get<content::SvgFile>(svg->face).path, "a/Face.SVG");
  EXPECT_EQ(svg->kind(), ContentKind::Svg);

  auto swf = Content::from_file("clock.swf");
  ASSERT_TRUE(swf.has_value());
  ASSERT_TRUE(std::holds_alternative<content::SwfFile>(swf->face));
  EXPECT_EQ(std::get<content::SwfFile>(swf->face).path, "clock.swf");

  auto lottie = Content::from_file("anim.lottie");
  ASSERT_TRUE(lottie.has_value());
  EXPECT_TRUE(std::holds_alternative<content::LottieFile>(lottie->face));

  auto refused = Content::from_file("face.png");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::UnsupportedFormat);
  EXPECT_EQ(Content::from_bytes({}).kind(), ContentKind::Swf);
}

TEST_F(ViewTest, DefaultFactoriesHandTheMovieToTheEngine) {
  const RendererFactories factories = default_renderer_factories();
  auto made = factories.swf(SwfInput(std::span<const std::uint8_t>(bytes_)), window_, {}, {});
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error().kind, RendererError::Kind::Unreadable);
  EXPECT_TRUE(made.error().message.starts_with("Failed to load embedded SWF: ")) << made.error().message;
}

TEST_F(ViewTest, AnUnreadableBuiltInFaceShowsTheMessageCardNamingWhy) {
  base::log::Capture capture("error");
  factories_.swf_error = RendererError::unreadable("Failed to load embedded SWF: the movie ends inside a tag");
  auto view = make(Content{content::SwfBytes{bytes_}});
  // An unreadable movie does not fail creation: the view goes on with a message renderer, which
  // does not ask to be drawn on every redraw.
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->always_render());
  EXPECT_EQ(factories_.message_title, "The clock face cannot be shown");
  EXPECT_EQ(factories_.message_details,
            (std::vector<std::string>{"Failed to load embedded SWF: the movie ends inside a tag",
                                      "Installing the screensaver again mends it."}));
  EXPECT_TRUE(capture.contains("morvath_core::view", base::log::Level::Error,
                               "Face unreadable, showing a message instead of the clock: Failed to load embedded SWF"));
}

TEST_F(ViewTest, NoAdapterShowsTheMessageCard) {
  base::log::Capture capture("error");
  factories_.swf_error = RendererError::no_adapter("Failed to find adapter: none");
  auto view = make(Content{content::SwfBytes{bytes_}});
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->always_render());
  EXPECT_EQ(factories_.message_title, "The screensaver cannot run on this computer");
  EXPECT_TRUE(capture.contains("morvath_core::view", base::log::Level::Error,
                               "No GPU, showing a message instead of the clock: Failed to find adapter: none"));
  view->render_frame();
  EXPECT_EQ(factories_.message_log->frames.size(), 1u);
}

// Unlike an unreadable movie or a missing adapter, an error of kind Other goes back to the caller
// and no card is made.
TEST_F(ViewTest, OtherRendererErrorsEndCreation) {
  factories_.swf_error = RendererError::other("Failed to create device: lost");
  auto view = make(Content{content::SwfBytes{bytes_}});
  ASSERT_FALSE(view.has_value());
  EXPECT_EQ(view.error().message, "Failed to create device: lost");
  EXPECT_FALSE(factories_.message_title.has_value());
}

TEST_F(ViewTest, SvgFileIsReadForThePreparation) {
  auto path = std::filesystem::temp_directory_path() / fmt::format("ostrel-view-{}.svg", ::getpid());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the view reads it.
  std::ofstream(path) << "<svg/>";
  auto view = make(Content{content::SvgFile{path.string()}});
  // Removed before the first ASSERT, which could leave the test early. Preparation needs the file
  // no longer: its text was read during creation.
  std::filesystem::remove(path);
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->preparing());
  EXPECT_EQ(factories_.last_svg_text, "<svg/>");

  auto missing = make(Content{content::SvgFile{"/nonexistent/face.svg"}});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "Failed to load SVG: /nonexistent/face.svg: No such file or directory");
}

// A face that is a folder or a link to an endless device is refused by name
// before anything is read.
TEST_F(ViewTest, SvgFaceThatIsNotARegularFileIsRefusedByName) {
  auto folder = std::filesystem::temp_directory_path() / fmt::format("ostrel-view-dir-{}.svg", ::getpid());
  auto link = std::filesystem::temp_directory_path() / fmt::format("ostrel-view-zero-{}.svg", ::getpid());
  std::filesystem::create_directory(folder);
  // Reading this link would never end, so the check has to follow it to its target and refuse
  // before the first read.
  std::filesystem::create_symlink("/dev/zero", link);
  auto as_folder = make(Content{content::SvgFile{folder.string()}});
  auto as_device = make(Content{content::SvgFile{link.string()}});
  std::filesystem::remove(folder);
  std::filesystem::remove(link);
  ASSERT_FALSE(as_folder.has_value());
  EXPECT_EQ(as_folder.error().message,
            fmt::format("Failed to load SVG: {}: is a directory, not a regular file", folder.string()));
  ASSERT_FALSE(as_device.has_value());
  EXPECT_EQ(as_device.error().message,
            fmt::format("Failed to load SVG: {}: is a device, not a regular file", link.string()));
}

TEST_F(ViewTest, FaceFilesComeFromTheCallersReader) {
  std::vector<std::string> asked;
  ReadFile reader = [&](const std::string& path) -> Result<std::string> {
    asked.push_back(path);
    if (path == "gone.svg") return std::unexpected(Error{ErrorKind::Io, "Permission denied"});
    return std::string("<svg id='from-reader'/>");
  };
  auto view = make(Content{content::SvgFile{"face.svg"}}, {}, reader);
  ASSERT_TRUE(view.has_value()) << view.error().message;
  EXPECT_EQ(factories_.last_svg_text, "<svg id='from-reader'/>");

  auto refused = make(Content{content::SvgFile{"gone.svg"}}, {}, reader);
  ASSERT_FALSE(refused.has_value());
  // The view adds its prefix and nothing else, so a path appears in the text just when the reader
  // puts it there, as the default one does.
  EXPECT_EQ(refused.error().message, "Failed to load SVG: Permission denied");

  // Kinds that fail before any file is needed, and SWF files, which their renderer opens itself.
  EXPECT_FALSE(make(Content{content::LottieFile{"a.json"}}, {}, reader).has_value());
  EXPECT_TRUE(make(Content{content::SwfFile{"clock.swf"}}, {}, reader).has_value());
  EXPECT_EQ(asked, (std::vector<std::string>{"face.svg", "gone.svg"}));
}

TEST_F(ViewTest, FrameThatFailsIsLoggedAndTheScheduleGoesOn) {
  base::log::Capture capture("debug");
  auto view = make(Content{content::SwfBytes{bytes_}});
  ASSERT_TRUE(view.has_value());
  // The log exists once the view is made. The fake counts a frame even when it fails it, so 1
  // below means tried, not drawn.
  factories_.swf_log->frame_error = RendererError::other("surface lost");
  view->render_frame();
  EXPECT_EQ(factories_.swf_log->frames.size(), 1u);
  EXPECT_TRUE(capture.contains("morvath_core::view", base::log::Level::Debug, "Frame not drawn: surface lost"));
  factories_.swf_log->frame_error.reset();
  view->render_frame();
  EXPECT_EQ(factories_.swf_log->frames.size(), 2u) << "the next frame is drawn as before";
  EXPECT_TRUE(view->render().has_value()) << "a failed frame does not end the run";
}

TEST_F(ViewTest, ClockDrivenRendererDrawsOnFirstFrameAndWhenDue) {
  // The message card: no frame time of its own, frames only as the clock changes.
  factories_.swf_error = RendererError::no_adapter("none");
  auto view = make(Content{content::SwfBytes{bytes_}});
  ASSERT_TRUE(view.has_value());
  auto& frames = factories_.message_log->frames;
  view->render_frame();
  ASSERT_EQ(frames.size(), 1u);  // first frame, although nothing is due
  EXPECT_EQ(view->next_clock_update(), clock_.now() + 705ms);
  clock_.advance(700ms);
  view->render_frame();
  EXPECT_EQ(frames.size(), 1u);
  clock_.advance(5ms);
  view->render_frame();
  EXPECT_EQ(frames.size(), 2u);
  // The wall clock now stands 5 ms past a second: 1000 - 5 + 5 gives 1000 ms, so updates keep
  // their place just after the second.
  EXPECT_EQ(view->next_clock_update(), clock_.now() + 1000ms);
}

TEST_F(ViewTest, RendererFrameTimeDrawsWithoutMovingTheClockUpdate) {
  factories_.swf_error = RendererError::no_adapter("none");  // a renderer that does not always render
  auto view = make(Content{content::SwfBytes{bytes_}});
  ASSERT_TRUE(view.has_value());
  auto log = factories_.message_log;
  view->render_frame();
  auto update = view->next_clock_update();
  // The renderer asks for a frame in 16 ms, long before the clock update at 705 ms: at 10 ms
  // nothing is drawn, at 16 ms one frame is, and the update stays where it was.
  log->next_frame = clock_.now() + 16ms;
  clock_.advance(10ms);
  view->render_frame();
  EXPECT_EQ(log->frames.size(), 1u);
  clock_.advance(6ms);
  view->render_frame();
  EXPECT_EQ(log->frames.size(), 2u);
  EXPECT_EQ(view->next_clock_update(), update);
}

TEST_F(ViewTest, SwfFaceDrawsOnEveryRedraw) {
  auto view = make(Content{content::SwfBytes{bytes_}});
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->always_render());
  // The clock stands still here, so after the first frame no clock update is due; the further
  // frames come from always_render.
  for (int i = 0; i < 3; ++i) view->render_frame();
  EXPECT_EQ(factories_.swf_log->frames.size(), 3u);
}

TEST_F(ViewTest, ResizeWhilePreparingIsAppliedOnceBeforeTheFirstFrame) {
  auto view = make(Content{content::SvgText{"<svg/>"}});
  ASSERT_TRUE(view.has_value());
  ASSERT_TRUE(view->preparing());
  // No renderer exists yet to take a size, so the view keeps the latest one and 640 x 480 is
  // dropped.
  view->resize(640, 480);
  view->resize(1024, 768);
  ASSERT_TRUE(view->render().has_value());  // not ready yet
  EXPECT_TRUE(view->preparing());

  auto log = std::make_shared<testing::RendererLog>();
  // Planting a result ends the preparation: the next render takes over the renderer, gives it the
  // kept size and then draws, all in one call.
  factories_.preparation->result = std::make_unique<testing::FakeRenderer>(log);
  ASSERT_TRUE(view->render().has_value());
  EXPECT_FALSE(view->preparing());
  ASSERT_EQ(log->resizes.size(), 1u);
  EXPECT_EQ(log->resizes[0], std::pair(1024u, 768u));
  EXPECT_EQ(log->frames.size(), 1u);
  EXPECT_TRUE(view->render());
  EXPECT_EQ(log->resizes.size(), 1u);
  view->resize(10, 10);
  EXPECT_EQ(log->resizes.size(), 2u);  // a ready view resizes at once
}

TEST_F(ViewTest, PreparationErrorIsLoggedAndReturned) {
  base::log::Capture capture("error");
  auto view = make(Content{content::SvgText{"<svg/>"}});
  ASSERT_TRUE(view.has_value());
  factories_.preparation->result = RendererError::other("Failed to parse SVG: bad");
  auto rendered = view->render();
  // A frame error is swallowed, but a failed preparation leaves no renderer to go on with, so
  // render passes the error on.
  ASSERT_FALSE(rendered.has_value());
  EXPECT_EQ(rendered.error().message, "Failed to parse SVG: bad");
  EXPECT_TRUE(capture.contains("morvath_core::view", base::log::Level::Error,
                               "Renderer preparation failed: Failed to parse SVG: bad"));
}

TEST_F(ViewTest, PreparationErrorsOfAFaceFileNameTheFile) {
  ReadFile reader = [](const std::string&) -> Result<std::string> { return std::string("<svg/>"); };
  auto view = make(Content{content::SvgFile{"faces/many.svg"}}, {}, reader);
  ASSERT_TRUE(view.has_value());
  factories_.preparation->result = RendererError::other("The face has 20000 clock elements; at most 512 are played");
  auto rendered = view->render();
  ASSERT_FALSE(rendered.has_value());
  // The view remembers which file the text came from and puts its path first; text given directly,
  // as in the test before, gets no such prefix.
  EXPECT_EQ(rendered.error().message, "faces/many.svg: The face has 20000 clock elements; at most 512 are played");
}

}  // namespace
}  // namespace morvath
