#pragma once
// What the settings dialog is, without the toolkit that draws it: its window,
// its controls with their texts, places and first states, and the logic of its
// buttons and keys (the colour text's check, what OK returns).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvath/error.hpp"
#include "morvath/settings.hpp"
#include "platform/dialog.hpp"

namespace morvath::windows::config_dialog {

using platform::dialog::Rect;

// The window is made at this place and size, centred, and then given its final
// size once its controls exist.
inline constexpr Rect kInitialFrame{300, 300, 366, 300};
inline constexpr int kWidth = 366;
inline constexpr int kHeight = 192;
inline constexpr std::string_view kFontFamily = "Segoe UI";
inline constexpr int kFontPixelHeight = 12;

inline constexpr std::string_view kPlaceholder = "Clock default";
inline constexpr std::string_view kInvalidColorTitle = "Background color";
inline constexpr std::string_view kInvalidColorText = "Enter the color as #rrggbb, for example #202020.";
// The help of the background colour's controls: SVG faces draw their own.
inline constexpr std::string_view kBackgroundHelp =
    "The background color is used by SWF faces; SVG faces keep the background they draw.";
inline constexpr std::string_view kSaveFailedTitle = "Settings not saved";
// Followed by why; the dialog stays open with the user's edits.
inline constexpr std::string_view kSaveFailedText = "The settings could not be saved: {}";

// Saves what OK returns, or says why it could not.
using Save = std::function<Result<void>(const Settings&)>;

std::string window_title(std::string_view product);

// The controls in the order they are made; a control's index in that order is
// its id in the window.
enum class Control { Seconds, Glass, ColorLabel, ColorText, Choose, Default, Version, Notice, Ok, Cancel };
enum class ControlKind { CheckBox, Label, TextInput, Button };

struct ControlSpec {
  Control control;
  ControlKind kind;
  std::string text;  // the caption, or the first text of the text input
  Rect place;
  bool ticked = false;      // check boxes
  std::string placeholder;  // the text input
  std::string help{};       // shown when the pointer rests on it; empty for none
};

std::vector<ControlSpec> layout(std::string_view version, std::string_view notice, const Settings& settings);
platform::dialog::ControlId control_id(Control control);

// What the logic needs of the window that shows it.
class DialogWindow {
public:
  virtual ~DialogWindow() = default;
  virtual bool ticked(Control check_box) const = 0;
  virtual std::string text(Control text_input) const = 0;
  virtual void set_text(Control text_input, std::string_view text) = 0;
  // The modal colour chooser opened on `start`: the confirmed colour, or nothing.
  virtual std::optional<Rgb> choose_color(Rgb start) = 0;
  virtual void show_error(std::string_view title, std::string_view text) = 0;
};

// One run of the dialog: the colour chooser's memory and the result slot.
class Model {
public:
  // With `save`, OK saves first and closes only when that succeeded; a failure
  // is shown and the dialog stays open as the user left it.
  explicit Model(Save save = {}) : save_(std::move(save)) {}
  // Answers one event of the window; Stop closes the dialog.
  platform::dialog::Reply handle(const platform::dialog::Event& event, DialogWindow& window);
  // The edited settings once OK has succeeded; nothing otherwise.
  const std::optional<Settings>& result() const { return result_; }

private:
  platform::dialog::Reply ok(DialogWindow& window);

  Save save_;
  Rgb chosen_{};  // the chooser opens on the last confirmed colour, black at first
  std::optional<Settings> result_;
};

}  // namespace morvath::windows::config_dialog
