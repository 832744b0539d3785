// "ostrel /c" on a private X server: the dialog's window and the places of its
// controls as drawn, and OK, Cancel, the colour check and the colour chooser
// driven as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/display_harness.hpp"
#include "morvath_windows/config_dialog_model.hpp"
#include "morvath_windows/registry_settings.hpp"
#include "morvath_windows/shell.hpp"
#include "platform/registry.hpp"
#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;
namespace dialog = windows::config_dialog;
using dialog::Control;

constexpr int kDialogScreenWidth = 1024;
constexpr int kDialogScreenHeight = 768;
// Each wait is for a window or an exit; this only ends a hung test.
constexpr auto kHung = 60s;

class ConfigDialogDisplayTest : public XvfbTest<kDialogScreenWidth, kDialogScreenHeight> {
protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || config_home_.empty()) return;
    // The tests read and write the store of this folder too.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_home_ = old;
    setenv("XDG_CONFIG_HOME", config_home_.c_str(), 1);
  }
  void TearDown() override {
    if (!config_home_.empty()) {
      if (saved_home_) {
        setenv("XDG_CONFIG_HOME", saved_home_->c_str(), 1);
      } else {
        unsetenv("XDG_CONFIG_HOME");
      }
    }
    XvfbTest::TearDown();
  }

  // The dialog with a fixed theme, no desktop services and the store in the
  // test's own folder.
  std::optional<ChildProcess> start_dialog(std::map<std::string, std::string> extra = {}) {
    auto env = child_environment({{"GDK_BACKEND", "x11"},
                                  {"GTK_THEME", "Adwaita"},
                                  {"GSETTINGS_BACKEND", "memory"},
                                  {"NO_AT_BRIDGE", "1"},
                                  leak_suppressions(OSTREL_SOURCE_DIR)});
    for (auto& [k, v] : extra) env[k] = v;
    return ChildProcess::start(OSTREL_EXECUTABLE, {"/c"}, env);
  }

  std::optional<WindowInfo> wait_for(const std::string& title) {
    std::optional<WindowInfo> found;
    wait_until(
        [&] {
          found = find_window(x().display(), title);
          return found.has_value();
        },
        kHung);
    return found;
  }
  bool closed(const std::string& title) {
    return wait_until([&] { return !find_window(x().display(), title).has_value(); }, kHung);
  }
  // The window's picture once the toolkit has drawn it: something besides
  // the background, and the same picture again a moment later.
  std::optional<Image> drawn(const WindowInfo& window) {
    std::optional<Image> shot;
    const bool settled = wait_until(
        [&] {
          auto first = capture_window(x().display(), window.id);
          if (!first || !shows_anything(*first)) return false;
          std::this_thread::sleep_for(100ms);
          shot = capture_window(x().display(), window.id);
          return shot && shot->rgb == first->rgb;
        },
        kHung);
    return settled ? shot : std::nullopt;
  }
  static bool shows_anything(const Image& image) {
    const auto background = image.at(2, 2);
    for (unsigned y = 0; y < image.height; ++y) {
      for (unsigned x = 0; x < image.width; ++x) {
        if (image.at(x, y) != background) return true;
      }
    }
    return false;
  }

  // Clicks the middle of a control of the dialog at `window`.
  bool click(const WindowInfo& window, Control control) {
    auto place = dialog::layout("", "", Settings{})[dialog::control_id(control)].place;
    return x().xdotool({"mousemove", std::to_string(window.x + place.x + place.width / 2),
                        std::to_string(window.y + place.y + place.height / 2), "click", "1"});
  }

  std::filesystem::path store_file() const { return config_home_ / "Software" / "Morvath" / "Ostrel.reg"; }

  std::optional<std::string> saved_home_;
};

struct Box {
  int left, top, right, bottom;  // inclusive; left > right when empty
};

bool differs(const std::array<std::uint8_t, 3>& a, const std::array<std::uint8_t, 3>& b) {
  int d = 0;
  for (int i = 0; i < 3; ++i) d += std::abs(int(a[i]) - int(b[i]));
  return d > 24;
}

// The bounding box of what is drawn (differs from the window's background)
// inside the area.
Box drawn_box(const Image& image, const std::array<std::uint8_t, 3>& background, int left, int top, int right,
              int bottom) {
  Box box{right + 1, bottom + 1, left - 1, top - 1};
  for (int y = std::max(top, 0); y <= std::min(bottom, int(image.height) - 1); ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, int(image.width) - 1); ++x) {
      if (!differs(image.at(x, y), background)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST_F(ConfigDialogDisplayTest, WindowAndControlsAreWhereTheLayoutPutsThem) {
  auto process = start_dialog();
  ASSERT_TRUE(process.has_value());
  auto window = wait_for("Ostrel Settings");
  ASSERT_TRUE(window.has_value()) << process->output();
  EXPECT_EQ(window->width, 366u);
  EXPECT_EQ(window->height, 192u);
  // Centred on the screen with the size it was made with (366 by 300), then
  // shortened to its final height.
  EXPECT_EQ(window->x, (kDialogScreenWidth - 366) / 2);
  EXPECT_EQ(window->y, (kDialogScreenHeight - 300) / 2);

  auto image = drawn(*window);
  ASSERT_TRUE(image.has_value());
  auto background = image->at(2, 2);
  constexpr int kTolerance = 2;
  std::vector<bool> covered(image->width * image->height, false);
  for (const auto& entry : dialog::layout(windows::kVersionText, windows::kNoticeText, Settings{})) {
    const auto& p = entry.place;
    SCOPED_TRACE(entry.text);
    if (entry.kind == dialog::ControlKind::Button || entry.kind == dialog::ControlKind::TextInput) {
      // A framed control fills its place.
      Box box = drawn_box(*image, background, p.x - 4, p.y - 4, p.x + p.width + 3, p.y + p.height + 3);
      ASSERT_LE(box.left, box.right) << "nothing drawn";
      EXPECT_NEAR(box.left, p.x, kTolerance);
      EXPECT_NEAR(box.top, p.y, kTolerance);
      EXPECT_NEAR(box.right, p.x + p.width - 1, kTolerance);
      EXPECT_NEAR(box.bottom, p.y + p.height - 1, kTolerance);
    } else {
      // A check box or a text starts at the left of its place and stays inside
      // it. (The two lines of text at the bottom touch: only their own rows.)
      Box box = drawn_box(*image, background, p.x - 4, p.y, p.x + p.width + 3, p.y + p.height - 1);
      ASSERT_LE(box.left, box.right) << "nothing drawn";
      EXPECT_NEAR(box.left, p.x, kTolerance + 1);
      EXPECT_LE(box.right, p.x + p.width - 1 + kTolerance);
    }
    for (int y = p.y - 3; y < p.y + p.height + 3; ++y) {
      for (int x = p.x - 3; x < p.x + p.width + 3; ++x) {
        if (x >= 0 && y >= 0 && x < int(image->width) && y < int(image->height)) covered[y * image->width + x] = true;
      }
    }
  }
  // Nothing is drawn outside the controls' places.
  int stray = 0;
  for (unsigned y = 0; y < image->height; ++y) {
    for (unsigned x = 0; x < image->width; ++x) {
      if (!covered[y * image->width + x] && differs(image->at(x, y), background)) ++stray;
    }
  }
  EXPECT_EQ(stray, 0);

  // Escape closes it without touching the store.
  ASSERT_TRUE(x().xdotool({"windowfocus", "--sync", std::to_string(window->id), "key", "Escape"}));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  EXPECT_FALSE(std::filesystem::exists(config_home_ / "Software"));
}

TEST_F(ConfigDialogDisplayTest, PlacesScaleWithTheScreenResolution) {
  auto process = start_dialog({{"GDK_DPI_SCALE", "1.5"}});  // 144 dots per inch
  ASSERT_TRUE(process.has_value());
  auto window = wait_for("Ostrel Settings");
  ASSERT_TRUE(window.has_value()) << process->output();
  EXPECT_EQ(window->width, 549u);
  EXPECT_EQ(window->height, 288u);
  auto image = drawn(*window);
  ASSERT_TRUE(image.has_value());
  // "OK": 75 by 23 at 185, 138 becomes 113 by 35 at 278, 207.
  Box ok = drawn_box(*image, image->at(2, 2), 272, 201, 396, 247);
  EXPECT_NEAR(ok.left, 278, 2);
  EXPECT_NEAR(ok.top, 207, 2);
  EXPECT_NEAR(ok.right, 278 + 113 - 1, 2);
  EXPECT_NEAR(ok.bottom, 207 + 35 - 1, 2);
  ASSERT_TRUE(x().xdotool({"windowfocus", "--sync", std::to_string(window->id), "key", "Escape"}));
  EXPECT_TRUE(process->wait(kHung).has_value());
}

TEST_F(ConfigDialogDisplayTest, OkWithDefaultsSavesBothFlagsAndDeletesTheColour) {
  ASSERT_TRUE(windows::save_settings("Ostrel", Settings{std::nullopt, false, Rgb{1, 2, 3}}).has_value());
  auto process = start_dialog();
  ASSERT_TRUE(process.has_value());
  auto window = wait_for("Ostrel Settings");
  ASSERT_TRUE(window.has_value()) << process->output();
  ASSERT_TRUE(click(*window, Control::Glass));    // was off
  ASSERT_TRUE(click(*window, Control::Default));  // back to the clock's own colour
  ASSERT_TRUE(click(*window, Control::Ok));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  EXPECT_EQ(windows::load_settings("Ostrel"), (Settings{true, true, std::nullopt}));
  auto key = platform::registry::Key::open("Software\\Morvath\\Ostrel", platform::registry::Access::Read);
  ASSERT_TRUE(key.has_value());
  EXPECT_FALSE(key->query("BackgroundColor").has_value());
}

TEST_F(ConfigDialogDisplayTest, InvalidColourShowsTheMessageAndTheDialogStaysOpen) {
  auto process = start_dialog();
  ASSERT_TRUE(process.has_value());
  auto window = wait_for("Ostrel Settings");
  ASSERT_TRUE(window.has_value()) << process->output();
  ASSERT_TRUE(click(*window, Control::ColorText));
  ASSERT_TRUE(x().xdotool({"type", "#12345"}));
  ASSERT_TRUE(x().xdotool({"key", "Return"}));
  auto box = wait_for("Background color");
  ASSERT_TRUE(box.has_value()) << process->output();
  EXPECT_TRUE(process->running());
  ASSERT_TRUE(x().xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"}));
  ASSERT_TRUE(closed("Background color"));
  EXPECT_TRUE(process->running());
  EXPECT_TRUE(find_window(x().display(), "Ostrel Settings").has_value());
  EXPECT_FALSE(std::filesystem::exists(store_file()));

  // Corrected, Enter in the field closes the dialog with the settings.
  ASSERT_TRUE(click(*window, Control::Seconds));
  ASSERT_TRUE(click(*window, Control::ColorText));
  ASSERT_TRUE(x().xdotool({"key", "ctrl+a", "type", "##ABCDEF"}));
  ASSERT_TRUE(x().xdotool({"key", "Return"}));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  EXPECT_EQ(windows::load_settings("Ostrel"), (Settings{false, true, Rgb{0xab, 0xcd, 0xef}}));
}

TEST_F(ConfigDialogDisplayTest, AFailedSaveSaysWhyAndKeepsTheDialogOpenWithTheEdits) {
  // A file where the store's folder must go: the key cannot be created.
  std::ofstream(config_home_ / "Software") << "in the way";
  auto process = start_dialog();
  ASSERT_TRUE(process.has_value());
  auto window = wait_for("Ostrel Settings");
  ASSERT_TRUE(window.has_value()) << process->output();
  ASSERT_TRUE(click(*window, Control::Seconds));  // now off
  ASSERT_TRUE(click(*window, Control::Ok));
  auto box = wait_for("Settings not saved");
  ASSERT_TRUE(box.has_value()) << process->output();
  EXPECT_TRUE(process->running());
  ASSERT_TRUE(x().xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"}));
  ASSERT_TRUE(closed("Settings not saved"));
  EXPECT_TRUE(process->running());
  EXPECT_TRUE(find_window(x().display(), "Ostrel Settings").has_value());

  // The edit is still there: with the way cleared, OK saves it.
  std::filesystem::remove(config_home_ / "Software");
  ASSERT_TRUE(click(*window, Control::Ok));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  EXPECT_EQ(windows::load_settings("Ostrel"), (Settings{false, true, std::nullopt}));
  EXPECT_NE(process->output().find("Cannot save settings: "), std::string::npos) << process->output();
}

TEST_F(ConfigDialogDisplayTest, ChooserOpensOnBlackAndItsColourFillsTheField) {
  auto process = start_dialog();
  ASSERT_TRUE(process.has_value());
  auto window = wait_for("Ostrel Settings");
  ASSERT_TRUE(window.has_value()) << process->output();
  ASSERT_TRUE(click(*window, Control::Choose));
  auto chooser = wait_for("Color");
  ASSERT_TRUE(chooser.has_value()) << process->output();
  // Confirming at once ("_Select") takes the colour it opened on.
  ASSERT_TRUE(x().xdotool({"windowfocus", "--sync", std::to_string(chooser->id), "key", "alt+s"}));
  ASSERT_TRUE(closed("Color"));
  ASSERT_TRUE(click(*window, Control::Ok));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  EXPECT_EQ(windows::load_settings("Ostrel"), (Settings{true, true, Rgb{0, 0, 0}})) << process->output();
}

TEST_F(ConfigDialogDisplayTest, EnterOnAFocusedButtonIsItsClickAndClosingGivesNoResult) {
  auto process = start_dialog();
  ASSERT_TRUE(process.has_value());
  auto window = wait_for("Ostrel Settings");
  ASSERT_TRUE(window.has_value()) << process->output();
  ASSERT_TRUE(click(*window, Control::ColorText));
  ASSERT_TRUE(x().xdotool({"key", "Tab", "Return"}));  // the focus moves on to "Choose..."
  auto chooser = wait_for("Color");
  ASSERT_TRUE(chooser.has_value()) << process->output();
  ASSERT_TRUE(x().xdotool({"windowfocus", "--sync", std::to_string(chooser->id), "key", "Escape"}));
  ASSERT_TRUE(closed("Color"));
  EXPECT_TRUE(process->running());

  ASSERT_TRUE(request_close(x().display(), window->id));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  EXPECT_FALSE(std::filesystem::exists(config_home_ / "Software"));
}

TEST_F(ConfigDialogDisplayTest, WithoutADisplayTheFailureIsLoggedAndNothingSaved) {
  auto process = start_dialog({{"DISPLAY", ""}});
  ASSERT_TRUE(process.has_value());
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_NE(process->output().find("Cannot show settings dialog: cannot start the dialog toolkit"), std::string::npos)
      << process->output();
  EXPECT_FALSE(std::filesystem::exists(config_home_ / "Software"));
}

}  // namespace
}  // namespace morvath::testing
