// The SWF face on the software Vulkan driver: the machine's GPU set-up on a
// real window draws the movie's frames, and follows the window's size.
#include <gtest/gtest.h>

#include "core/player/player.hpp"
#include "gpu/device.hpp"
#include "morvath/renderer/swf/swf_renderer.hpp"
#include "support/renderer_error_printer.hpp"
#include "support/swf_face.hpp"
#include "support/virtual_display.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

class SwfRendererWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay(320, 240); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!display_->available()) GTEST_SKIP() << "no virtual X server";
    window_ = TestWindow::create(160, 120);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  static VirtualDisplay* display_;
  std::shared_ptr<TestWindow> window_;
};
VirtualDisplay* SwfRendererWindowTest::display_ = nullptr;

TEST_F(SwfRendererWindowTest, TheMovieIsPlayedIntoTheWindow) {
  const auto bytes = write_movie({.background = ::swf::Color{0, 0, 255, 255}, .frames = 2});
  base::ManualClock clock;
  const std::uint64_t messages_before = gpu::validation_message_count();
  {
    auto renderer = renderer::swf::SwfRenderer::create(std::span<const std::uint8_t>(bytes), window_,
                                                       {.background_color = Rgb{10, 20, 30}},
                                                       renderer::swf::window_gpu(), clock);
    ASSERT_TRUE(renderer) << renderer.error().message;
    for (int frame = 0; frame < 4; ++frame) {
      clock.advance(20ms);
      ASSERT_TRUE((*renderer)->render({}));
      if (frame == 1) (*renderer)->resize(200, 100);
    }
    auto player = kestrune::lock_player_or_die(*(*renderer)->player());
    EXPECT_EQ(player->viewport_dimensions().width, 200u);
    // The first call runs the movie's first frame at once, then each 20 ms
    // tick one more: five frames of a two-frame movie end on its first.
    EXPECT_EQ(player->current_frame(), std::optional<std::uint16_t>(1));
  }
  EXPECT_EQ(gpu::validation_message_count(), messages_before);
}

}  // namespace
}  // namespace morvath::testing
