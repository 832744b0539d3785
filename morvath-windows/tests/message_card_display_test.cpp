// The screensaver on a machine without a Vulkan driver: both face kinds show the
// message card, laid out for the screen and again for each new window size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/display_harness.hpp"
#include "support/screenshot.hpp"
#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kCardScreenWidth = 1920;
// The height is the shorter side here, so the logo takes 0.2 * 1080 = 216 pixels.
constexpr int kCardScreenHeight = 1080;

// Where the card puts the logo and the lines on a window of this size.
struct Expected {
  double logo_left, logo_top, logo_side, title_size, title_baseline, detail_size, first_detail_baseline;

  // The fields build on one another, so they are filled in from the logo down. For 1920x1080 the
  // logo is 216 wide with its corner at (852, 324), the title has size 34.56 and baseline 540 +
  // 76.032 = 616.032, and the details have size 24.192 with the first baseline at 679.968.
  static Expected for_size(double w, double h) {
    Expected e{};
    e.logo_side = 0.2 * std::min(w, h);
    // The logo's lower edge lies on the middle of the window, so the text begins in the lower
    // half.
    e.logo_top = 0.5 * h - e.logo_side;
    e.logo_left = (w - e.logo_side) / 2;
    // The floor of 12 takes over below a height of 375; the sizes tested here are all above it.
    e.title_size = std::max(0.032 * h, 12.0);
    e.title_baseline = e.logo_top + e.logo_side + 2.2 * e.title_size;
    e.detail_size = 0.7 * e.title_size;
    e.first_detail_baseline = e.title_baseline + 0.8 * e.title_size + 1.5 * e.detail_size;
    return e;
  }
  // Rows up to here hold the logo and none of the title: at 1080 high, 540 + 17.28 gives 557. The
  // next band ends at 629, which leaves room for the title's descenders and stops before the first
  // detail.
  int logo_band_end() const { return static_cast<int>(logo_top + logo_side + 0.5 * title_size); }
  int title_band_end() const { return static_cast<int>(title_baseline + 0.4 * title_size); }
};

// True when the shot holds the logo where the card puts it (within two pixels).
bool logo_in_place(const Screenshot& shot, const Expected& e) {
  // The box is left, top, right, bottom of the lit pixels. Stopping at the logo's band keeps the
  // wider title out of it. A black shot gives four zeros, which are far from the expected corner.
  auto box = shot.lit_box(0, e.logo_band_end());
  return std::abs(box[0] - e.logo_left) <= 2 && std::abs(box[1] - e.logo_top) <= 2 &&
         std::abs(box[2] - (e.logo_left + e.logo_side)) <= 2 && std::abs(box[3] - (e.logo_top + e.logo_side)) <= 2;
}

class MessageCardDisplayTest : public XvfbTest<kCardScreenWidth, kCardScreenHeight> {
protected:
  // The screensaver with no Vulkan driver to be found.
  std::optional<ChildProcess> run_without_vulkan(const std::vector<std::string>& arguments) {
    // The Vulkan loader takes its drivers from this variable instead of searching the system, so
    // naming a file that does not exist hides any driver the machine has.
    return ChildProcess::start(OSTREL_EXECUTABLE, arguments,
                               child_environment({{"VK_ICD_FILENAMES", (config_home_ / "no-such-driver.json").string()},
                                                  leak_suppressions(OSTREL_SOURCE_DIR)}));
  }
  // The screensaver's window once it shows the logo where a card of this size has it.
  std::optional<Screenshot> wait_for_card(unsigned width, unsigned height,
                                          std::optional<WindowInfo>* window = nullptr) {
    Expected expected = Expected::for_size(width, height);
    std::optional<Screenshot> shot;
    wait_until(
        [&] {
          // The window is looked up afresh at each try, because it may not be open yet or may
          // still have its old size.
          auto found = find_window(x().display(), "Morvath");
          if (!found || found->width != width || found->height != height) return false;
          if (window != nullptr) *window = found;
          shot = screenshot(x().display(), found->id);
          return shot && logo_in_place(*shot, expected);
        },
        60s);
    // After a timeout this is what the last capture gave, so a caller can still report where the
    // logo was. It is empty when no window of this size could be captured.
    return shot;
  }
};

TEST_F(MessageCardDisplayTest, FullScreenCardHasTheLayoutsGeometry) {
  auto process = run_without_vulkan({"/s"});
  ASSERT_TRUE(process.has_value());
  auto shot = wait_for_card(kCardScreenWidth, kCardScreenHeight);
  ASSERT_TRUE(shot.has_value()) << process->output();
  Expected e = Expected::for_size(kCardScreenWidth, kCardScreenHeight);
  // Ties the formulas above to the plain numbers below: if the layout rule in for_size changes,
  // this stops the test before the literals mislead.
  ASSERT_DOUBLE_EQ(e.logo_side, 216);

  auto logo = shot->lit_box(0, e.logo_band_end());
  EXPECT_NEAR(logo[0], 852, 2);
  EXPECT_NEAR(logo[1], 324, 2);
  EXPECT_NEAR(logo[2] - logo[0], 216, 2);
  EXPECT_NEAR(logo[3] - logo[1], 216, 2);

  // The letters of the title stand on 616.032, those of the details on their baselines.
  EXPECT_NEAR(shot->baseline_row(e.logo_band_end(), e.title_band_end()) + 1, 616.032, 2);
  // This band reaches below the baseline, so the box's bottom edge shows how far the descenders
  // hang: about 0.2 * 34.56 = 6.9 pixels, give or take 3.5.
  auto title = shot->lit_box(e.logo_band_end(), e.title_band_end());
  EXPECT_NEAR((title[0] + title[2]) / 2.0, 960, 3);
  EXPECT_NEAR(title[3] - e.title_baseline, 0.2 * e.title_size, 0.1 * e.title_size) << "descenders under the baseline";
  // The two detail lines are 1.5 * 24.192 = 36.288 apart, with baselines at 679.968 and 716.256.
  // For the first, rows 655 to 687 are searched, which leaves out its neighbours.
  for (int i = 0; i < 2; ++i) {
    double baseline = e.first_detail_baseline + i * 1.5 * e.detail_size;
    int row = shot->baseline_row(static_cast<int>(baseline - e.detail_size),
                                 static_cast<int>(baseline + 0.3 * e.detail_size));
    EXPECT_NEAR(row + 1, baseline, 2) << "detail " << i;
  }
  EXPECT_EQ(shot->at(10, 10), 0u);
  // The search starts at row 728, some 12 pixels under the second baseline, so that line's own
  // descenders do not count.
  EXPECT_EQ(shot->lit_box(static_cast<int>(e.first_detail_baseline + 2 * e.detail_size), kCardScreenHeight),
            (std::array<int, 4>{0, 0, 0, 0}))
      << "nothing under the last line";

  std::string output = process->output();
  EXPECT_NE(output.find("No adapter on the primary backends (Failed to find adapter: "), std::string::npos) << output;
  EXPECT_NE(output.find("No GPU, showing a message instead of the clock: Failed to find adapter: "), std::string::npos)
      << output;
  // The output is read again after the key, since the line about exiting cannot be there while the
  // window is still up.
  end_with_key(*process);
  EXPECT_NE(process->output().find("Exiting: key pressed"), std::string::npos) << process->output();
}

TEST_F(MessageCardDisplayTest, ResizedWindowGetsACardOfItsNewSize) {
  auto process = run_without_vulkan({"/s"});
  ASSERT_TRUE(process.has_value());
  std::optional<WindowInfo> window;
  ASSERT_TRUE(wait_for_card(kCardScreenWidth, kCardScreenHeight, &window)) << process->output();
  ASSERT_TRUE(window.has_value());

  // One wide and one tall window: the logo side comes from the height in the first (144) and from
  // the width in the second (140), so a card that used a fixed side would fail.
  for (auto [width, height] : {std::pair{1280u, 720u}, std::pair{700u, 900u}}) {
    ASSERT_TRUE(x().xdotool({"windowsize", std::to_string(window->id), std::to_string(width), std::to_string(height)}));
    // Waits for both the new window size and the logo at its new place, as the window can have the
    // new size before the card is drawn again.
    auto shot = wait_for_card(width, height);
    ASSERT_TRUE(shot.has_value()) << process->output();
    Expected e = Expected::for_size(width, height);
    auto logo = shot->lit_box(0, e.logo_band_end());
    EXPECT_TRUE(logo_in_place(*shot, e)) << width << "x" << height << ": logo at " << logo[0] << "," << logo[1]
                                         << " to " << logo[2] << "," << logo[3];
    EXPECT_NEAR(shot->baseline_row(e.logo_band_end(), e.title_band_end()) + 1, e.title_baseline, 2)
        << width << "x" << height;
  }
  end_with_key(*process);
}

TEST_F(MessageCardDisplayTest, SvgFaceShowsTheCardToo) {
  auto face = config_home_ / "face.svg";
  {
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the program is started on it.
    std::ofstream(face)
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><circle cx="50" cy="50" r="40"/></svg>)";
  }
  auto process = run_without_vulkan({face.string()});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_card(kCardScreenWidth, kCardScreenHeight)) << process->output();
  EXPECT_NE(process->output().find("No GPU, showing a message instead of the clock: Failed to find adapter: "),
            std::string::npos)
      << process->output();
  end_with_key(*process);
}

}  // namespace
}  // namespace morvath::testing
