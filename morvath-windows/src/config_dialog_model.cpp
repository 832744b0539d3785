/*
 * Describes the settings dialog as plain data and decides what each event does, while DialogWindow
 * does the work on screen. The layout function turns the stored settings into control specs, and
 * control ids come from the same Control enum, so handle can match a click to its control. Edits
 * stay in the window until OK: ok reads the ticks and the color text back, saves them through
 * save_ and only then sets result_. Cancel, Escape and closing stop the dialog with result_ as it
 * was.
 */
#include "morvath_windows/config_dialog_model.hpp"

#include <fmt/format.h>

#include "morvath/text.hpp"

namespace morvath::windows::config_dialog {

namespace dialog = platform::dialog;

std::string window_title(std::string_view product) { return fmt::format("{} Settings", product); }

std::vector<ControlSpec> layout(std::string_view version, std::string_view notice, const Settings& settings) {
  auto check_box = [](Control c, std::string text, Rect place, bool ticked) {
    return ControlSpec{c, ControlKind::CheckBox, std::move(text), place, ticked, ""};
  };
  auto label = [](Control c, std::string text, Rect place) {
    return ControlSpec{c, ControlKind::Label, std::move(text), place, false, ""};
  };
  auto button = [](Control c, std::string text, Rect place) {
    return ControlSpec{c, ControlKind::Button, std::move(text), place, false, ""};
  };
  std::string color_text = settings.background_color ? settings::format_color(*settings.background_color) : "";
  // An absent flag is shown as on, the faces' own default.
  std::vector<ControlSpec> controls{
      check_box(Control::Seconds, "Seconds", {24, 24, 318, 17}, settings.seconds.value_or(true)),
      check_box(Control::Glass, "Glass effect", {24, 48, 318, 17}, settings.glass.value_or(true)),
      label(Control::ColorLabel, "Background color:", {24, 76, 318, 15}),
      ControlSpec{
          Control::ColorText, ControlKind::TextInput, color_text, {24, 95, 100, 23}, false, std::string(kPlaceholder)},
      button(Control::Choose, "Choose...", {131, 95, 75, 23}),
      button(Control::Default, "Default", {213, 95, 75, 23}),
      label(Control::Version, fmt::format("Version {}", version), {24, 138, 154, 15}),
      label(Control::Notice, std::string(notice), {24, 153, 154, 15}),
      button(Control::Ok, "OK", {185, 138, 75, 23}),
      button(Control::Cancel, "Cancel", {267, 138, 75, 23}),
  };
  // The list is indexed by enum value, so the entries above must stand in the order of Control's
  // enumerators; otherwise the help text would land on the wrong control.
  for (Control c : {Control::ColorLabel, Control::ColorText, Control::Choose, Control::Default}) {
    controls[static_cast<std::size_t>(c)].help = std::string(kBackgroundHelp);
  }
  return controls;
}

dialog::ControlId control_id(Control control) { return static_cast<dialog::ControlId>(control); }

dialog::Reply Model::handle(const dialog::Event& event, DialogWindow& window) {
  switch (event.kind) {
    case dialog::EventKind::Enter: return ok(window);
    case dialog::EventKind::Escape:
    case dialog::EventKind::Closed: return dialog::Reply::Stop;
    case dialog::EventKind::Clicked: break;
  }
  if (event.control == control_id(Control::Choose)) {
    // The chooser starts from chosen_, which a pick updates but typing in the field does not. An
    // empty answer leaves both the text and chosen_ alone.
    if (auto color = window.choose_color(chosen_)) {
      chosen_ = *color;
      window.set_text(Control::ColorText, settings::format_color(*color));
    }
  } else if (event.control == control_id(Control::Default)) {
    // Blank text is how the field says "no color"; ok turns it back into an empty optional.
    window.set_text(Control::ColorText, "");
  } else if (event.control == control_id(Control::Ok)) {
    return ok(window);
  } else if (event.control == control_id(Control::Cancel)) {
    return dialog::Reply::Stop;
  }
  return dialog::Reply::Continue;
}

dialog::Reply Model::ok(DialogWindow& window) {
  std::string typed = window.text(Control::ColorText);
  std::optional<Rgb> color;
  // Text of nothing but spaces counts as blank and leaves color empty, while other text must parse
  // or the dialog stays open.
  if (!text::trim_unicode_space(typed).empty()) {
    color = settings::parse_color(typed);
    if (!color) {
      // The user can correct the text, press "Default" or cancel.
      window.show_error(kInvalidColorTitle, kInvalidColorText);
      return dialog::Reply::Continue;
    }
  }
  // Both flags are set here, so one that was absent and merely shown as on is stored as true after
  // OK.
  Settings edited{window.ticked(Control::Seconds), window.ticked(Control::Glass), color};
  // Without a save function the edits go straight to result_.
  if (save_) {
    if (auto saved = save_(edited); !saved) {
      window.show_error(kSaveFailedTitle, fmt::format(fmt::runtime(kSaveFailedText), saved.error()));
      return dialog::Reply::Continue;
    }
  }
  result_ = edited;
  return dialog::Reply::Stop;
}

}  // namespace morvath::windows::config_dialog
