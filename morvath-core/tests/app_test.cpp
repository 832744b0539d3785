/*
 * Runs App against a fake event loop, fake renderer factories and a clock that moves only when a
 * test advances it. Tests call resumed first, which creates the window and the view, then feed
 * window events or about_to_wait and read back what the fakes recorded. They cover window setup,
 * input that ends a run, failures, and when the loop wakes or asks for a redraw. As time stands
 * still between steps, wake-up times are compared exactly.
 */
#include "morvath/app.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "support/fakes.hpp"

namespace morvath {
namespace {

using namespace std::chrono_literals;
using testing::FakeFactories;
using testing::FakeLoop;
namespace ev = platform::event;

constexpr std::string_view kTarget = "morvath_core::app";
const std::uint8_t kMovie[] = {'C', 'W', 'S', 7};

class AppTest : public ::testing::Test {
protected:
  // One flag sets both full screen and exit on input, so false gives the preview-like setup. The
  // movie content makes the view use the swf factory, whose renderer is there at once, without a
  // preparation.
  App make_app(bool exit_on_input) {
    App app(Content{content::SwfBytes{kMovie}}, 1000, clock_, factories_.make());
    app.set_full_screen(exit_on_input);
    app.set_exit_on_input(exit_on_input);
    return app;
  }
  // The wall clock starts 300 ms past a whole second, which the wake-up times expected below
  // depend on.
  base::ManualClock clock_{base::Clock::Wall(std::chrono::milliseconds(1'700'000'000'300))};
  FakeFactories factories_;
  FakeLoop loop_;
};

TEST_F(AppTest, FirstResumeMakesHiddenWindowRendersAndShowsIt) {
  App app = make_app(true);
  app.resumed(loop_);
  ASSERT_TRUE(loop_.attributes.has_value());
  EXPECT_EQ(loop_.attributes->title, "Morvath");
  EXPECT_EQ(loop_.attributes->width, 800u);
  EXPECT_EQ(loop_.attributes->height, 600u);
  // The window is created hidden and shown only after the first frame, as the later checks on
  // frames and visible confirm.
  EXPECT_FALSE(loop_.attributes->visible);
  EXPECT_TRUE(loop_.attributes->decorations);
  EXPECT_FALSE(loop_.attributes->parent.has_value());
  EXPECT_TRUE(loop_.window->fullscreen);
  EXPECT_EQ(factories_.swf_log->frames.size(), 1u);
  EXPECT_TRUE(loop_.window->visible);
  EXPECT_TRUE(app.window_shown());
  EXPECT_EQ(loop_.window->redraw_requests, 1);
  EXPECT_FALSE(loop_.exited);

  auto first = loop_.window;
  app.resumed(loop_);  // a second resume changes nothing
  EXPECT_EQ(loop_.window, first);
  EXPECT_EQ(factories_.swf_log->frames.size(), 1u);
}

TEST_F(AppTest, PreviewWindowIsAChildOfTheHostWindow) {
  App app = make_app(false);
  // The handle, 152 and 112 must reappear unchanged in the window attributes, with the size taken
  // as physical pixels.
  app.set_preview_parent(PreviewParent{platform::NativeWindowHandle{0x400007}, 152, 112});
  app.resumed(loop_);
  ASSERT_TRUE(loop_.attributes && loop_.attributes->parent);
  EXPECT_EQ(loop_.attributes->parent->value, 0x400007u);
  EXPECT_EQ(loop_.attributes->width, 152u);
  EXPECT_EQ(loop_.attributes->height, 112u);
  EXPECT_TRUE(loop_.attributes->size_is_physical);
  EXPECT_EQ(loop_.attributes->position, std::pair(0, 0));
  EXPECT_FALSE(loop_.attributes->decorations);
  EXPECT_FALSE(loop_.window->fullscreen);
}

TEST_F(AppTest, InvalidPreviewGivesADecoratedWindow) {
  App app = make_app(false);
  // A zero handle with a 1 by 1 size is not used as a parent; the window falls back to the
  // ordinary 800 by 600.
  app.set_preview_parent(PreviewParent{platform::NativeWindowHandle{0}, 1, 1});
  app.resumed(loop_);
  EXPECT_FALSE(loop_.attributes->parent.has_value());
  EXPECT_TRUE(loop_.attributes->decorations);
  EXPECT_EQ(loop_.attributes->width, 800u);
  EXPECT_FALSE(loop_.window->fullscreen);
}

TEST_F(AppTest, RendererCreationFailureEndsTheRunAsAFailure) {
  base::log::Capture capture("error");
  // An error of kind Other gets no message card, so creation fails and the window is never shown.
  factories_.swf_error = RendererError::other("no engine");
  App app = make_app(true);
  app.resumed(loop_);
  EXPECT_TRUE(loop_.exited);
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Error, "Renderer creation failed: no engine"));
  ASSERT_TRUE(app.failure().has_value());
  EXPECT_EQ(*app.failure(), (Error{ErrorKind::Renderer, "Renderer creation failed: no engine"}));
  EXPECT_FALSE(loop_.window->visible);
}

TEST_F(AppTest, WindowCreationFailureEndsTheRunAsAFailure) {
  base::log::Capture capture("error");
  loop_.fail_window = true;
  App app = make_app(true);
  app.resumed(loop_);
  EXPECT_TRUE(loop_.exited);
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Error, "Window creation failed: no display"));
  EXPECT_TRUE(app.failure().has_value());
}

// One row of the input table. reason is the expected log text and may be null only where
// ends_full_screen is false, because it is read only when an exit is expected.
struct InputCase {
  const char* name;
  std::vector<platform::WindowEvent> events;
  bool ends_full_screen;
  const char* reason;
};

TEST_F(AppTest, InputEndsFullScreenRunsButNeverThePreview) {
  // Movement is the straight-line distance from the first cursor position and must exceed 10. From
  // 100,100 to 106,108 is exactly 10 and does not end the run. The diagonal ends at about 10.04
  // although neither axis passes 7.1. In the small steps, neighbouring points lie about 12.7 apart
  // but each is only 9 from the first, so the run goes on.
  const InputCase cases[] = {
      {"key down", {ev::KeyboardInput{true, false}}, true, "Exiting: key pressed"},
      {"key up", {ev::KeyboardInput{false, false}}, true, "Exiting: key pressed"},
      {"synthetic key", {ev::KeyboardInput{false, true}, ev::KeyboardInput{true, true}}, false, nullptr},
      {"button", {ev::MouseInput{true}}, true, "Exiting: mouse or touch input"},
      {"button release", {ev::MouseInput{false}}, true, "Exiting: mouse or touch input"},
      {"wheel", {ev::MouseWheel{}}, true, "Exiting: mouse or touch input"},
      {"touch", {ev::Touch{}}, true, "Exiting: mouse or touch input"},
      {"move 10", {ev::CursorMoved{100, 100}, ev::CursorMoved{106, 108}, ev::CursorMoved{110, 100}}, false, nullptr},
      {"move 10.01", {ev::CursorMoved{100, 100}, ev::CursorMoved{110.01, 100}}, true, "Exiting: mouse moved"},
      {"diagonal",
       {ev::CursorMoved{0, 0}, ev::CursorMoved{5, 5}, ev::CursorMoved{7.1, 7.1}},
       true,
       "Exiting: mouse moved"},
      {"small steps stay near the first point",
       {ev::CursorMoved{0, 0}, ev::CursorMoved{9, 0}, ev::CursorMoved{0, 9}, ev::CursorMoved{-9, 0}},
       false,
       nullptr},
      {"other", {ev::Other{}, ev::Resized{10, 10}}, false, nullptr},
      {"exposed", {ev::Exposed{}}, false, nullptr},
  };
  for (bool full_screen : {true, false}) {
    for (const auto& c : cases) {
      // Each case gets its own capture, loop and app, so neither an earlier exit nor an earlier
      // first cursor position carries over.
      base::log::Capture capture("info");
      FakeLoop loop;
      App app = make_app(full_screen);
      app.resumed(loop);
      for (const auto& e : c.events) app.window_event(loop, loop.window->id(), e);
      // The same events must leave a preview running, whatever the table says for full screen.
      bool expect_exit = full_screen && c.ends_full_screen;
      EXPECT_EQ(loop.exited, expect_exit) << c.name << (full_screen ? " (full screen)" : " (preview)");
      if (expect_exit) {
        EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Info, c.reason)) << c.name;
      }
      EXPECT_FALSE(app.failure().has_value());
    }
  }
}

TEST_F(AppTest, ClosingEndsEveryRun) {
  // Unlike input, closing or destroying the window ends a preview too, and it does not count as a
  // failure.
  for (bool full_screen : {true, false}) {
    for (platform::WindowEvent e :
         {platform::WindowEvent(ev::CloseRequested{}), platform::WindowEvent(ev::Destroyed{})}) {
      base::log::Capture capture("info");
      FakeLoop loop;
      App app = make_app(full_screen);
      app.resumed(loop);
      app.window_event(loop, loop.window->id(), e);
      EXPECT_TRUE(loop.exited);
      EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Info, "Window closed"));
      EXPECT_FALSE(app.failure().has_value());
    }
  }
}

TEST_F(AppTest, ResizeReachesTheRenderer) {
  App app = make_app(true);
  app.resumed(loop_);
  // The swf renderer already exists after the first resume, so the size is passed on at once
  // instead of being held back.
  app.window_event(loop_, loop_.window->id(), ev::Resized{1920, 1080});
  ASSERT_EQ(factories_.swf_log->resizes.size(), 1u);
  EXPECT_EQ(factories_.swf_log->resizes[0], std::pair(1920u, 1080u));
}

TEST_F(AppTest, AnExposedWindowTellsTheRendererItsPictureIsLost) {
  App app = make_app(true);
  app.resumed(loop_);
  // The first frame must not count as a lost picture, so the one reported below comes from the
  // event.
  ASSERT_EQ(factories_.swf_log->pictures_lost, 0);
  app.window_event(loop_, loop_.window->id(), ev::Exposed{});
  EXPECT_EQ(factories_.swf_log->pictures_lost, 1);
  EXPECT_FALSE(loop_.exited);
}

// The message card has no frame time of its own: the loop sleeps until the next
// clock update, 5 ms after the next whole second of wall-clock time.
TEST_F(AppTest, IdleFaceSleepsUntilTheNextClockUpdate) {
  // A missing adapter makes the view swap in the message card and stop drawing on every call,
  // which gives a face that can idle.
  factories_.swf_error = RendererError::no_adapter("none");
  App app = make_app(true);
  app.resumed(loop_);
  int redraws = loop_.window->redraw_requests;
  app.about_to_wait(loop_);
  ASSERT_TRUE(loop_.wait_until.has_value());
  // The wall clock is 300 ms past the second: 700 ms to the next second plus 5.
  EXPECT_EQ(*loop_.wait_until, clock_.now() + 705ms);
  EXPECT_EQ(loop_.window->redraw_requests, redraws);

  clock_.advance(705ms);
  app.about_to_wait(loop_);
  EXPECT_EQ(loop_.window->redraw_requests, redraws + 1);  // due: redraw, no new wake-up
  // about_to_wait only asks for a redraw; the frame is drawn when the event arrives. It is the
  // second, after the one drawn on resume.
  app.window_event(loop_, loop_.window->id(), ev::RedrawRequested{});
  EXPECT_EQ(factories_.message_log->frames.size(), 2u);
  loop_.wait_until.reset();
  app.about_to_wait(loop_);
  // The clock is now 5 ms past a second, so the next update is 995 plus 5 ms away.
  EXPECT_EQ(*loop_.wait_until, clock_.now() + 1000ms);
}

TEST_F(AppTest, RendererFrameTimeWakesTheLoop) {
  App app = make_app(true);
  app.resumed(loop_);
  int redraws = loop_.window->redraw_requests;
  // This time comes before the next clock update, so it decides the wake-up. No redraw is asked
  // for until it has been reached.
  factories_.swf_log->next_frame = clock_.now() + 20ms;
  app.about_to_wait(loop_);
  EXPECT_EQ(loop_.wait_until, clock_.now() + 20ms);
  EXPECT_EQ(loop_.window->redraw_requests, redraws);
  clock_.advance(20ms);
  app.about_to_wait(loop_);
  EXPECT_EQ(loop_.window->redraw_requests, redraws + 1);
}

TEST_F(AppTest, PreparingFaceWakesForTheLoadingIndicator) {
  // SVG text needs a preparation, so after resuming there is a view but no renderer yet.
  App app(Content{content::SvgText{"<svg/>"}}, 1000, clock_, factories_.make());
  app.resumed(loop_);
  ASSERT_TRUE(app.view() && app.view()->preparing());
  int redraws = loop_.window->redraw_requests;
  app.about_to_wait(loop_);
  EXPECT_EQ(loop_.wait_until, clock_.now());  // no indicator frame yet
  EXPECT_EQ(loop_.window->redraw_requests, redraws + 1);
  // The last indicator frame was 4 ms ago and the wake-up is 12 ms ahead, which makes 16 ms
  // between indicator frames.
  factories_.preparation->indicator_frame = clock_.now() - 4ms;
  app.about_to_wait(loop_);
  EXPECT_EQ(loop_.wait_until, clock_.now() + 12ms);
}

TEST_F(AppTest, HiddenWindowPollsEvery100MsAndIsShownAfterASecond) {
  // The failed creation has already asked the loop to exit, but the fake loop lets the test go on
  // calling the app.
  factories_.swf_error = RendererError::other("no engine");  // the window stays hidden
  App app = make_app(true);
  app.resumed(loop_);
  ASSERT_FALSE(app.window_shown());
  app.about_to_wait(loop_);
  EXPECT_EQ(loop_.wait_until, clock_.now() + 100ms);
  // Exactly 1000 ms is not enough; the extra millisecond below shows the window.
  clock_.advance(1s);
  app.about_to_wait(loop_);
  EXPECT_FALSE(app.window_shown());  // strictly more than a second
  EXPECT_EQ(loop_.wait_until, clock_.now() + 100ms);
  clock_.advance(1ms);
  loop_.wait_until.reset();
  app.about_to_wait(loop_);
  EXPECT_TRUE(app.window_shown());
  // Once the window is shown, the 100 ms polling stops.
  EXPECT_FALSE(loop_.wait_until.has_value());
}

TEST_F(AppTest, AScriptHoldingTheFirstFrameShowsTheWindowAfterASecondSoInputCanReachIt) {
  App app = make_app(true);
  std::vector<bool> shown_during;
  // The hook runs inside the first frame, while resumed has not returned. Only the run_end
  // callback handed to the swf factory can show the window at that point.
  factories_.swf_log->during_frame = [&] {
    // The face's script asks whether to stop, 1 s and then 1.001 s after the start.
    for (auto step : {1000ms, 1ms}) {
      clock_.advance(step);
      ASSERT_TRUE(factories_.run_end);
      // False means that the run goes on: time has passed, but no input has arrived.
      EXPECT_FALSE(factories_.run_end());
      shown_during.push_back(loop_.window->visible);
    }
  };
  app.resumed(loop_);
  // Still hidden at 1000 ms and visible at 1001 ms, the same limit as for a window polled by the
  // loop.
  EXPECT_EQ(shown_during, (std::vector<bool>{false, true}));
}

TEST_F(AppTest, PreparationFailureOnRedrawEndsTheRun) {
  App app(Content{content::SvgText{"<svg/>"}}, 1000, clock_, factories_.make());
  app.resumed(loop_);
  // The result is set after the first resume, so the redraw below is the poll that finds it.
  factories_.preparation->result = RendererError::other("Renderer preparation panicked");
  app.window_event(loop_, loop_.window->id(), ev::RedrawRequested{});
  EXPECT_TRUE(loop_.exited);
  // Inline SVG text has no file path, so the message contains only the prefix and the error
  // itself.
  EXPECT_EQ(app.failure(), (Error{ErrorKind::Renderer, "Renderer preparation failed: Renderer preparation panicked"}));
}

}  // namespace
}  // namespace morvath
