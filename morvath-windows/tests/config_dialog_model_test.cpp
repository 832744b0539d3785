// The settings dialog's logic against a scripted window, and what OK and Cancel
// leave in the settings store.
#include "morvath_windows/config_dialog_model.hpp"

#include <gtest/gtest.h>

#include "support/temp_config_home.hpp"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "morvath_windows/registry_settings.hpp"

namespace morvath::windows::config_dialog {
namespace {

namespace dialog = platform::dialog;

// A window whose controls hold what the layout put there, with a scripted user
// behind the colour chooser.
class FakeWindow final : public DialogWindow {
public:
  // Fills both maps from layout(), so a test starts from the state the real dialog would show for
  // these settings. The version and notice strings are mere fillers here.
  FakeWindow(const Settings& settings) {
    for (const auto& entry : layout("1.0", "notice", settings)) {
      ticked_[entry.control] = entry.ticked;
      texts_[entry.control] = entry.text;
    }
  }
  // The getters use at(), which throws for a control that layout() did not list, so a model that
  // asks for one fails the test instead of reading a made-up default.
  bool ticked(Control c) const override { return ticked_.at(c); }
  std::string text(Control c) const override { return texts_.at(c); }
  void set_text(Control c, std::string_view text) override { texts_[c] = std::string(text); }
  // The start colour is recorded before the answer is given, so a cancelled chooser leaves a
  // record too. An empty chooser_answer plays the user's cancel, and the answer stays in force for
  // later clicks until a test changes it.
  std::optional<Rgb> choose_color(Rgb start) override {
    chooser_starts.push_back(start);
    return chooser_answer;
  }
  void show_error(std::string_view title, std::string_view text) override {
    errors.emplace_back(std::string(title), std::string(text));
  }

  // The user's side of a check box. It is not part of DialogWindow, so the model cannot call it.
  void tick(Control c, bool on) { ticked_[c] = on; }

  std::optional<Rgb> chooser_answer;
  std::vector<Rgb> chooser_starts;
  std::vector<std::pair<std::string, std::string>> errors;

private:
  std::map<Control, bool> ticked_;
  std::map<Control, std::string> texts_;
};

dialog::Event click(Control c) { return dialog::Event{dialog::EventKind::Clicked, control_id(c)}; }

TEST(ConfigDialogLayout, ControlsInCreationOrderWithTheirPlaces) {
  auto controls = layout("2.2.0-3", "A notice.", Settings{});
  // Fatal on a mismatch, because the checks below index up to controls[9].
  ASSERT_EQ(controls.size(), 10u);
  // The id of a control is its position in the layout. click() builds its events from that id, and
  // the tests that index controls by number rely on the same order.
  for (std::size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(control_id(controls[i].control), i);
  EXPECT_EQ(window_title("Ostrel"), "Ostrel Settings");
  EXPECT_EQ(controls[0].text, "Seconds");
  EXPECT_EQ(controls[0].place, (Rect{24, 24, 318, 17}));
  EXPECT_EQ(controls[3].kind, ControlKind::TextInput);
  EXPECT_EQ(controls[3].place, (Rect{24, 95, 100, 23}));
  EXPECT_EQ(controls[3].placeholder, "Clock default");
  EXPECT_EQ(controls[6].text, "Version 2.2.0-3");
  EXPECT_EQ(controls[7].text, "A notice.");
  EXPECT_EQ(controls[9].text, "Cancel");
  EXPECT_EQ(controls[9].place, (Rect{267, 138, 75, 23}));
}

TEST(ConfigDialogLayout, TheBackgroundColourControlsSayItIsForSwfFaces) {
  for (const auto& entry : layout("1", "n", Settings{})) {
    const bool colour = entry.control == Control::ColorLabel || entry.control == Control::ColorText ||
                        entry.control == Control::Choose || entry.control == Control::Default;
    // Compared for every entry, so a colour control without the help text fails, and so does any
    // other control that carries it.
    EXPECT_EQ(entry.help, colour ? std::string(kBackgroundHelp) : std::string()) << entry.text;
  }
  EXPECT_NE(kBackgroundHelp.find("SWF faces"), std::string_view::npos);
}

TEST(ConfigDialogLayout, FirstStatesFollowTheSettings) {
  struct Case {
    Settings settings;
    bool seconds, glass;
    std::string color_text;
  };
  // The second case also fixes the text form of a colour: lower-case digits, with the leading zero
  // of 0x0c kept, hence "#ab0cef".
  const Case cases[] = {
      {Settings{}, true, true, ""},  // absent counts as on, and no colour
      {Settings{false, true, Rgb{0xab, 0x0c, 0xef}}, false, true, "#ab0cef"},
      {Settings{true, false, std::nullopt}, true, false, ""},
  };
  for (const auto& c : cases) {
    auto controls = layout("v", "n", c.settings);
    EXPECT_EQ(controls[0].ticked, c.seconds);
    EXPECT_EQ(controls[1].ticked, c.glass);
    EXPECT_EQ(controls[3].text, c.color_text);
  }
}

TEST(ConfigDialogModel, OkReadsTheControls) {
  struct Case {
    std::string typed;
    std::optional<Rgb> color;
  };
  // The accepted spellings: blanks around the value are dropped, the no-break space among them,
  // more than one leading # is allowed, and digits may be upper case.
  const Case cases[] = {
      {"", std::nullopt},
      {" \t\u00a0", std::nullopt},  // white space only: the face's own colour
      {"##ABCDEF", Rgb{0xab, 0xcd, 0xef}},
      {" #102030 ", Rgb{0x10, 0x20, 0x30}},
  };
  for (const auto& c : cases) {
    FakeWindow window(Settings{});
    window.set_text(Control::ColorText, c.typed);
    // Differs from what layout() ticked, so the false expected below can only come from reading
    // the window. Seconds is left alone and must come out as true.
    window.tick(Control::Glass, false);
    Model model;
    EXPECT_EQ(model.handle(click(Control::Ok), window), dialog::Reply::Stop) << c.typed;
    ASSERT_TRUE(model.result().has_value()) << c.typed;
    EXPECT_EQ(*model.result(), (Settings{true, false, c.color})) << c.typed;
    EXPECT_TRUE(window.errors.empty());
  }
}

TEST(ConfigDialogModel, InvalidColourShowsTheMessageAndStaysOpen) {
  // Five digits, seven digits, no hex digits, and a blank inside. The last has six characters
  // after the #, so a count alone would not reject it, and inner blanks are not dropped as outer
  // ones are.
  for (std::string typed : {"#12345", "#1234567", "red", "#12 456"}) {
    FakeWindow window(Settings{});
    window.set_text(Control::ColorText, typed);
    Model model;
    EXPECT_EQ(model.handle(click(Control::Ok), window), dialog::Reply::Continue) << typed;
    // Enter goes the same way as OK and reports again, which is why two errors are expected below.
    EXPECT_EQ(model.handle(dialog::Event{dialog::EventKind::Enter}, window), dialog::Reply::Continue) << typed;
    ASSERT_EQ(window.errors.size(), 2u) << typed;
    EXPECT_EQ(window.errors[0].first, "Background color");
    EXPECT_EQ(window.errors[0].second, "Enter the color as #rrggbb, for example #202020.");
    EXPECT_FALSE(model.result().has_value());
    EXPECT_EQ(window.text(Control::ColorText), typed);  // nothing else changes

    // Corrected, the same run finishes.
    window.set_text(Control::ColorText, "#123456");
    EXPECT_EQ(model.handle(click(Control::Ok), window), dialog::Reply::Stop);
    EXPECT_EQ(model.result()->background_color, (Rgb{0x12, 0x34, 0x56}));
  }
}

TEST(ConfigDialogModel, EnterIsOkAndEscapeCloseAndCancelGiveNoResult) {
  // The model is built without these settings, so the result must come from the window: the colour
  // makes the trip through the field's text and back.
  FakeWindow window(Settings{true, true, Rgb{1, 2, 3}});
  Model ok_by_enter;
  EXPECT_EQ(ok_by_enter.handle(dialog::Event{dialog::EventKind::Enter}, window), dialog::Reply::Stop);
  EXPECT_EQ(ok_by_enter.result(), (Settings{true, true, Rgb{1, 2, 3}}));

  // Each event gets a fresh model. The window still holds a valid colour, so an empty result is
  // due to the event and not to a rejected field.
  for (auto event :
       {click(Control::Cancel), dialog::Event{dialog::EventKind::Escape}, dialog::Event{dialog::EventKind::Closed}}) {
    Model model;
    EXPECT_EQ(model.handle(event, window), dialog::Reply::Stop);
    EXPECT_FALSE(model.result().has_value());
  }
}

TEST(ConfigDialogModel, ChooserOpensOnTheLastChosenColourAndDefaultEmptiesTheField) {
  // The field starts with the colour 9, 9, 9, yet the first chooser is expected to open on black:
  // the start comes from what the model remembers of earlier choices, not from the field.
  FakeWindow window(Settings{std::nullopt, std::nullopt, Rgb{9, 9, 9}});
  Model model;
  window.chooser_answer = Rgb{0xff, 0, 0};
  EXPECT_EQ(model.handle(click(Control::Choose), window), dialog::Reply::Continue);
  EXPECT_EQ(window.text(Control::ColorText), "#ff0000");

  window.chooser_answer = std::nullopt;  // cancelled: the field stays
  EXPECT_EQ(model.handle(click(Control::Choose), window), dialog::Reply::Continue);
  EXPECT_EQ(window.text(Control::ColorText), "#ff0000");
  window.chooser_answer = Rgb{0x00, 0x80, 0x0a};
  model.handle(click(Control::Choose), window);
  EXPECT_EQ(window.text(Control::ColorText), "#00800a");
  // Black at first, then the last confirmed colour; a cancel remembers nothing.
  EXPECT_EQ(window.chooser_starts, (std::vector<Rgb>{Rgb{0, 0, 0}, Rgb{0xff, 0, 0}, Rgb{0xff, 0, 0}}));

  EXPECT_EQ(model.handle(click(Control::Default), window), dialog::Reply::Continue);
  EXPECT_EQ(window.text(Control::ColorText), "");
  // An empty field is valid and means no colour. The flags were absent in the settings given to
  // the window, but layout() ticked them, so they come back as true and not as absent.
  EXPECT_EQ(model.handle(click(Control::Ok), window), dialog::Reply::Stop);
  EXPECT_EQ(model.result(), (Settings{true, true, std::nullopt}));
}

TEST(ConfigDialogModel, AFailedSaveIsShownAndTheDialogStaysOpenWithTheEdits) {
  std::vector<Settings> asked;
  bool fail = true;
  // The model calls this on OK with the settings read from the window. An error becomes a message
  // and keeps the dialog open; success lets it stop. The flag is captured by reference, so the
  // test can change the outcome between two clicks on the same model.
  Model model([&](const Settings& settings) -> Result<void> {
    asked.push_back(settings);
    if (fail) return std::unexpected(Error{ErrorKind::Settings, "/home/u/.config/Software: Not a directory"});
    return {};
  });
  FakeWindow window(Settings{});
  window.tick(Control::Glass, false);
  window.set_text(Control::ColorText, "#102030");
  EXPECT_EQ(model.handle(click(Control::Ok), window), dialog::Reply::Continue);
  ASSERT_EQ(window.errors.size(), 1u);
  EXPECT_EQ(window.errors[0].first, "Settings not saved");
  EXPECT_EQ(window.errors[0].second, "The settings could not be saved: /home/u/.config/Software: Not a directory");
  // The settings themselves were valid; the failed save alone keeps the result empty, so a caller
  // cannot take them for stored.
  EXPECT_FALSE(model.result());
  EXPECT_FALSE(window.ticked(Control::Glass));
  EXPECT_EQ(window.text(Control::ColorText), "#102030");

  fail = false;
  EXPECT_EQ(model.handle(click(Control::Ok), window), dialog::Reply::Stop);
  const Settings edited{true, false, Rgb{0x10, 0x20, 0x30}};
  EXPECT_EQ(model.result(), edited);
  // The saver ran once per click with equal settings: the failure altered no control, and the
  // second OK tried the save again.
  EXPECT_EQ(asked, (std::vector<Settings>{edited, edited}));
}

// The store lives under a temporary XDG_CONFIG_HOME, never the real home.
class ConfigDialogStoreTest : public ::testing::Test {
protected:
  // Reads the raw value beneath load_settings, so that type and bytes can be checked. A missing
  // key and a missing value both come back as empty.
  std::optional<platform::registry::RawValue> stored(std::string_view name) {
    auto key = platform::registry::Key::open("Software\\Morvath\\Ostrel", platform::registry::Access::Read);
    if (!key) return std::nullopt;
    auto value = key->query(name);
    if (!value) return std::nullopt;
    return *value;
  }
  // One run of the dialog as its caller does it: load, edit, save on OK.
  void run_dialog(const std::vector<dialog::Event>& events, const std::function<void(FakeWindow&)>& user = {}) {
    // The model has no saver here, so saving is left to the end of this function and happens only
    // when there is a result. Events after the first Stop are not delivered.
    Settings loaded = load_settings("Ostrel");
    FakeWindow window(loaded);
    // Runs once, before the first event, so edits and the chooser's answer are in place when the
    // clicks arrive.
    if (user) user(window);
    Model model;
    for (const auto& event : events) {
      if (model.handle(event, window) == dialog::Reply::Stop) break;
    }
    if (model.result()) {
      // A failed ASSERT returns from this helper only; the calling test goes on.
      ASSERT_TRUE(save_settings("Ostrel", *model.result()).has_value());
    }
  }
  morvath::testing::TempConfigHome home_;
  // Must stay declared after home_: members are initialised in declaration order, and this one is
  // bound through home_.
  const std::filesystem::path& root_ = home_.path();
};

TEST_F(ConfigDialogStoreTest, OkWithDefaultsWritesBothFlagsAndDeletesTheColour) {
  // Stores a colour first so that there is one to delete, and leaves both flags absent so that
  // their later presence comes from the dialog.
  ASSERT_TRUE(save_settings("Ostrel", Settings{std::nullopt, std::nullopt, Rgb{1, 2, 3}}).has_value());
  run_dialog({click(Control::Default), click(Control::Ok)});
  ASSERT_TRUE(stored("Seconds").has_value());
  // Registry type 4 is REG_DWORD: four bytes, lowest first, so {1, 0, 0, 0} is 1, a flag that is
  // on.
  EXPECT_EQ(stored("Seconds")->type, 4u);
  EXPECT_EQ(stored("Seconds")->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  ASSERT_TRUE(stored("Glass").has_value());
  EXPECT_EQ(stored("Glass")->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_FALSE(stored("BackgroundColor").has_value());

  // From an empty store as well.
  std::filesystem::remove_all(root_ / "Software");
  run_dialog({click(Control::Ok)});
  EXPECT_EQ(load_settings("Ostrel"), (Settings{true, true, std::nullopt}));
}

TEST_F(ConfigDialogStoreTest, InvalidColourThenCancelWritesNothing) {
  // The first OK is refused with Continue, so the loop goes on to Cancel. No result means no save,
  // and the folder's absence also shows that loading creates nothing.
  run_dialog({click(Control::Ok), click(Control::Cancel)},
             [](FakeWindow& window) { window.set_text(Control::ColorText, "#12345"); });
  EXPECT_FALSE(std::filesystem::exists(root_ / "Software"));

  ASSERT_TRUE(save_settings("Ostrel", Settings{false, true, Rgb{0x20, 0x20, 0x20}}).has_value());
  // Both edits differ from the stored values, so a write on Escape would show in the settings
  // loaded afterwards.
  run_dialog({dialog::Event{dialog::EventKind::Escape}}, [](FakeWindow& window) {
    window.tick(Control::Seconds, true);
    window.set_text(Control::ColorText, "");
  });
  EXPECT_EQ(load_settings("Ostrel"), (Settings{false, true, Rgb{0x20, 0x20, 0x20}}));
}

TEST_F(ConfigDialogStoreTest, OkSavesWhatTheUserChose) {
  // Choose puts the answer into the text field, and OK reads it from there. Glass is not touched:
  // the empty store shows it ticked, so it is saved as true.
  run_dialog({click(Control::Choose), click(Control::Ok)}, [](FakeWindow& window) {
    window.tick(Control::Seconds, false);
    window.chooser_answer = Rgb{0xff, 0, 0};
  });
  EXPECT_EQ(load_settings("Ostrel"), (Settings{false, true, Rgb{0xff, 0, 0}}));
  // Off is written as an explicit zero. Removing the value would not do, since an absent flag
  // counts as on.
  EXPECT_EQ(stored("Seconds")->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace morvath::windows::config_dialog
