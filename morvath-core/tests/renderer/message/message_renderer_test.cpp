// The message card renderer: layout on creation and on size changes, presenting
// the finished pixels, and what it does when a step fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "support/fake_framebuffer.hpp"
#include "morvath/renderer/message/card_layout.hpp"
#include "morvath/renderer/message/card_painter.hpp"
#include "morvath/renderer/message/message_renderer.hpp"
#include "morvath/view.hpp"
#include "support/virtual_display.hpp"

namespace morvath::testing {
namespace {

using renderer::message::MessageRenderer;

// count() compares this with a record's target for equality, so captured lines from other parts of
// the program never add to the numbers the tests expect.
constexpr std::string_view kTarget = "morvath_core::renderer::message";

std::vector<std::string> details() { return {std::string(kNoGpuDetail1), std::string(kNoGpuDetail2)}; }

// Counts records that match on target, exact level and a fragment of the message. The level is no
// threshold: a Warn is not counted when Debug is asked for. The count covers the whole life of the
// capture, so a later expectation includes the earlier hits.
std::size_t count(const base::log::Capture& capture, base::log::Level level, std::string_view text) {
  auto records = capture.records();
  return std::count_if(records.begin(), records.end(), [&](const base::log::Record& r) {
    return r.target == kTarget && r.level == level && r.message.find(text) != std::string::npos;
  });
}

// Pixels lie row by row without padding, so width must be that of the card held in the vector. In
// a card 200 wide, (100, 60) is index 60 * 200 + 100 = 12100. Widening y first keeps the product
// out of 32-bit arithmetic.
std::uint32_t at(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  return pixels[std::size_t{y} * width + x];
}

TEST(MessageRenderer, LaysOutAtCreationAndPresentsEveryFrame) {
  auto framebuffer = std::make_shared<FakeFramebuffer>();
  auto renderer = MessageRenderer::create(framebuffer, {200, 150}, std::string(kNoGpuTitle), details());
  EXPECT_EQ(framebuffer->size(), (platform::PhysicalSize{200, 150}));
  ASSERT_EQ(renderer->pixels().size(), 200u * 150u);
  // Comparing with a direct paint_card call shows that the renderer keeps the painter's output
  // unchanged.
  EXPECT_EQ(renderer->pixels(), renderer::message::paint_card(200, 150, kNoGpuTitle, details()).value());
  EXPECT_FALSE(renderer->next_frame_time());
  EXPECT_EQ(framebuffer->presents, 0) << "nothing is shown before the first frame";

  EXPECT_TRUE(renderer->render({}));
  // A different clock time still presents the same card, and each call presents again although
  // nothing has changed.
  EXPECT_TRUE(renderer->render({1, 2, 3, 0}));
  EXPECT_EQ(framebuffer->presents, 2);
  EXPECT_EQ(framebuffer->presented, renderer->pixels());
  EXPECT_EQ(at(framebuffer->presented, 200, 0, 0), 0u) << "black background";
  // The logo spans x 85 to 115 and y 45 to 75, so (100, 60) is its centre.
  EXPECT_NE(at(framebuffer->presented, 200, 100, 60), 0u) << "the logo, 30 pixels a side from (85, 45)";
}

TEST(MessageRenderer, SameSizeLaysOutOnceAndZeroSizeKeepsTheCard) {
  // The capture has to exist before create(), because the one layout line counted below is logged
  // during creation, and at debug level.
  base::log::Capture capture("debug");
  auto framebuffer = std::make_shared<FakeFramebuffer>();
  auto renderer = MessageRenderer::create(framebuffer, {320, 240}, "title", {});
  renderer->resize(320, 240);
  renderer->resize(320, 240);
  EXPECT_EQ(count(capture, base::log::Level::Debug, "Laid out the message card at 320x240"), 1u);
  // The single resize is the one made by create(); the two repeated calls never reach the
  // framebuffer.
  EXPECT_EQ(framebuffer->resizes, 1);

  auto before = renderer->pixels();
  renderer->resize(0, 0);  // minimised
  // One zero side is enough for the size to be ignored, even when the other side is usable.
  renderer->resize(0, 100);
  EXPECT_EQ(renderer->pixels(), before);
  EXPECT_EQ(renderer->layout_size(), (platform::PhysicalSize{320, 240}));
  EXPECT_EQ(framebuffer->size(), (platform::PhysicalSize{320, 240}));

  // After the ignored sizes a real one is still taken, and card and framebuffer change together.
  renderer->resize(640, 480);
  EXPECT_EQ(renderer->pixels().size(), 640u * 480u);
  EXPECT_EQ(framebuffer->size(), (platform::PhysicalSize{640, 480}));
  EXPECT_TRUE(renderer->render({}));
  EXPECT_EQ(framebuffer->presented, renderer->pixels());
}

TEST(MessageRenderer, SurfaceThatRefusesTheSizeKeepsTheOldCard) {
  base::log::Capture capture("warn");
  auto framebuffer = std::make_shared<FakeFramebuffer>();
  auto renderer = MessageRenderer::create(framebuffer, {320, 240}, "title", {});
  auto before = renderer->pixels();
  // The shift gives 2147483648, one more than the largest signed 32-bit value. The unsigned
  // operand keeps the result positive.
  renderer->resize(std::uint32_t{1} << 31, 100);  // beyond a signed 32-bit number
  EXPECT_EQ(count(capture, base::log::Level::Warn, "Could not resize the message surface: refused size"), 1u);
  EXPECT_EQ(renderer->pixels(), before);
  EXPECT_EQ(renderer->layout_size(), (platform::PhysicalSize{320, 240}));
  EXPECT_TRUE(renderer->render({}));
  EXPECT_EQ(framebuffer->presented, before) << "the old card is still shown";

  // A refusal is not remembered: the same size is asked for again.
  framebuffer->fail_resize = true;
  // If the renderer recorded 400x300 here despite the refusal, the second call would count as an
  // unchanged size and be skipped, leaving the 320x240 card in place.
  renderer->resize(400, 300);
  framebuffer->fail_resize = false;
  renderer->resize(400, 300);
  EXPECT_EQ(renderer->pixels().size(), 400u * 300u);
}

TEST(MessageRenderer, CardImageThatFailedIsMadeAgainOnTheNextResize) {
  base::log::Capture capture("warn");
  auto framebuffer = std::make_shared<FakeFramebuffer>();
  // Creation still hands back a renderer when the image cannot be made; the failure shows only as
  // empty pixels and a warning.
  auto renderer = MessageRenderer::create(framebuffer, {40000, 10}, "title", {});
  EXPECT_TRUE(renderer->pixels().empty());
  EXPECT_EQ(count(capture, base::log::Level::Warn, "Could not make the message image"), 1u);
  // Having no card is not a presenting failure, so render() reports success while leaving the
  // framebuffer alone.
  EXPECT_TRUE(renderer->render({}));
  EXPECT_EQ(framebuffer->presents, 0) << "no card, nothing shown";

  // Not remembered as done: the same size is tried again.
  renderer->resize(40000, 10);
  // The total of two is one warning from creation and one from the repeated resize, which shows
  // that the same-size shortcut does not apply after a failed image.
  EXPECT_EQ(count(capture, base::log::Level::Warn, "Could not make the message image"), 2u);

  renderer->resize(200, 150);
  ASSERT_EQ(renderer->pixels().size(), 200u * 150u);
  EXPECT_TRUE(renderer->render({}));
  EXPECT_EQ(framebuffer->presents, 1);
  EXPECT_EQ(framebuffer->presented, renderer->pixels());
}

TEST(MessageRenderer, PresentingFailureIsLoggedAndTheNextFrameTriesAgain) {
  base::log::Capture capture("warn");
  auto framebuffer = std::make_shared<FakeFramebuffer>();
  auto renderer = MessageRenderer::create(framebuffer, {100, 100}, "title", {});
  // The switch is set after creation, so only the presenting step can fail here.
  framebuffer->fail_present = true;
  EXPECT_FALSE(renderer->render({}));
  EXPECT_EQ(count(capture, base::log::Level::Warn, "Could not show the message: window gone"), 1u);
  framebuffer->fail_present = false;
  EXPECT_TRUE(renderer->render({}));
  // Only the successful second attempt is counted; the card did not have to be laid out again for
  // it.
  EXPECT_EQ(framebuffer->presents, 1);
}

TEST(MessageRenderer, WindowWithoutFramebufferFailsCreation) {
  // This overload takes a window and has to obtain a framebuffer from it, so it returns a result
  // that can hold an error, unlike the overload above that is given a framebuffer and a size.
  auto made = MessageRenderer::create(std::make_shared<PlainWindow>(), "title", {});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind, RendererError::Kind::Other);
  EXPECT_EQ(made.error().message, "Failed to create the drawing surface: the window is not a toolkit window");
}

// The real framebuffer on a toolkit window: the card reaches the window's
// surface, and a resized window gets a card of its new size.
TEST(MessageRendererOnAWindow, CardReachesTheWindowAndFollowsItsSize) {
  // Declared before the window, so it is destroyed after it and the window never outlives its X
  // server.
  VirtualDisplay display(640, 480);
  if (!display.available()) GTEST_SKIP() << "no virtual X server";
  auto window = TestWindow::create(320, 240);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  auto made = MessageRenderer::create(window, "title", {});
  ASSERT_TRUE(made) << made.error().message;
  auto& renderer = *made;
  EXPECT_EQ(renderer->layout_size(), (platform::PhysicalSize{320, 240}));

  // Reads one window pixel as 0xRRGGBB, whatever channel order the surface uses. A missing surface
  // or a point outside it gives 0xdeadbeef, which three 8-bit channels can never form, so an
  // equality check with a card pixel fails.
  auto shown = [&](std::uint32_t x, std::uint32_t y) {
    // Fetched anew on each call, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl_window());
    if (surface == nullptr || x >= std::uint32_t(surface->w) || y >= std::uint32_t(surface->h)) return 0xdeadbeefu;
    std::uint32_t pixel = 0;
    SDL_LockSurface(surface);
    // Rows are pitch bytes apart, which can be more than the width times 4. The copy takes 4
    // bytes, so it relies on a 32-bit surface format.
    std::memcpy(&pixel, static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    SDL_UnlockSurface(surface);
    std::uint8_t r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
  };
  EXPECT_TRUE(renderer->render({}));
  // Two opposite corners test the background and the full extent. The other two points lie in the
  // logo, which is 48 pixels a side from (136, 72) at this size.
  for (auto [x, y] : {std::pair{0u, 0u}, std::pair{160u, 80u}, std::pair{150u, 110u}, std::pair{319u, 239u}}) {
    EXPECT_EQ(shown(x, y), at(renderer->pixels(), 320, x, y)) << x << "," << y;
  }

  SDL_SetWindowSize(window->sdl_window(), 500, 400);
  // Lets SDL process the window's pending events before the renderer draws at the new size.
  SDL_PumpEvents();
  renderer->resize(500, 400);
  EXPECT_TRUE(renderer->render({}));
  ASSERT_EQ(renderer->pixels().size(), 500u * 400u);
  // The logo is 80 pixels a side from (210, 120).
  EXPECT_NE(shown(250, 160), 0u);
  // This equality also rules out the 0xdeadbeef marker, which would pass the non-zero check before
  // it.
  EXPECT_EQ(shown(250, 160), at(renderer->pixels(), 500, 250, 160));
  // Five pixels left of the logo's edge at x 210 the background must be black, so a logo that is
  // too wide or shifted left is noticed.
  EXPECT_EQ(shown(205, 160), 0u);
}

}  // namespace
}  // namespace morvath::testing
