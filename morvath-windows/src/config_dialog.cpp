/*
 * Shows the settings dialog through the platform toolkit and hands back what the user confirmed.
 * The window is created and filled from the layout, then its event loop passes events to the
 * model, which reads and changes the controls through an adapter that turns control names into
 * toolkit ids and colours from one type into the other. Opening the toolkit or creating the window
 * can fail; both errors are returned before a control is made.
 */
#include "morvath_windows/config_dialog.hpp"

#include "morvath_windows/config_dialog_model.hpp"
#include "platform/dialog_toolkit.hpp"

namespace morvath::windows::config_dialog {
namespace {

namespace dialog = platform::dialog;

// The toolkit window as the dialog logic sees it.
class ToolkitWindow final : public DialogWindow {
public:
  explicit ToolkitWindow(dialog::ToolkitWindow& window) : window_(window) {}

  bool ticked(Control check_box) const override { return window_.ticked(control_id(check_box)); }
  std::string text(Control text_input) const override { return window_.text(control_id(text_input)); }
  void set_text(Control text_input, std::string_view text) override { window_.set_text(control_id(text_input), text); }
  std::optional<Rgb> choose_color(Rgb start) override {
    auto chosen = window_.choose_color(dialog::Color{start.red, start.green, start.blue});
    if (!chosen) return std::nullopt;
    return Rgb{chosen->red, chosen->green, chosen->blue};
  }
  void show_error(std::string_view title, std::string_view text) override {
    window_.show_message(title, text, platform::MessageIcon::Error);
  }

private:
  dialog::ToolkitWindow& window_;
};

dialog::ControlId add_control(dialog::ToolkitWindow& window, const ControlSpec& entry) {
  switch (entry.kind) {
    case ControlKind::CheckBox: return window.add_check_box(entry.text, entry.place, entry.ticked);
    case ControlKind::Label: return window.add_label(entry.text, entry.place);
    case ControlKind::TextInput: return window.add_text_input(entry.text, entry.placeholder, entry.place);
    // Buttons leave the switch for the return below, which also gives the function a value on the
    // path after the switch.
    case ControlKind::Button: break;
  }
  return window.add_button(entry.text, entry.place);
}

}  // namespace

Result<std::optional<Settings>> run(std::string_view product, std::string_view version, std::string_view notice,
                                    const Settings& settings, Save save) {
  // The toolkit scales by the display's own factor; there is no process-wide
  // DPI switch to set first here.
  // The toolkit is opened only here: the screensaver itself never needs it.
  auto toolkit = dialog::load_toolkit();
  if (!toolkit) return std::unexpected(Error::from_platform(toolkit.error()));
  auto created = (*toolkit)->create_window(window_title(product), kInitialFrame,
                                           dialog::Font{std::string(kFontFamily), kFontPixelHeight});
  if (!created) return std::unexpected(Error::from_platform(created.error()));
  // Still owned by `created`, which was declared after `toolkit` and is therefore destroyed before
  // it.
  dialog::ToolkitWindow& window = **created;
  // Made in layout order: control_id gives a control's position in that order, so another order
  // would send reads to the wrong control.
  for (const ControlSpec& entry : layout(version, notice, settings)) {
    dialog::ControlId id = add_control(window, entry);
    if (!entry.help.empty()) window.set_help(id, entry.help);
  }
  window.set_size(kWidth, kHeight);

  Model model(std::move(save));
  ToolkitWindow controls(window);
  window.run([&](const dialog::Event& event) { return model.handle(event, controls); });
  return model.result();
}

}  // namespace morvath::windows::config_dialog
