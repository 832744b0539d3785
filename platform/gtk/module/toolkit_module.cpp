// The dialog toolkit module's entry: the toolkit's windows and message boxes
// behind the interface the executable knows. Only the entry is visible outside
// the module.
#include "platform/dialog_toolkit.hpp"

namespace platform::dialog {
namespace {

// Passes calls through virtual methods to a wrapped Window, so a caller needs only the abstract
// types. It gets the Toolkit from ostrel_dialog_toolkit, creates a window, adds controls and keeps
// their ids, then calls run, which blocks until the handler replies Stop. An id is a position in
// its own window's control list, so it means nothing to another window.
class GtkToolkitWindow final : public ToolkitWindow {
public:
  explicit GtkToolkitWindow(Window window) : window_(std::move(window)) {}

  ControlId add_check_box(std::string_view text, Rect place, bool ticked) override {
    return window_.add_check_box(text, place, ticked);
  }
  ControlId add_label(std::string_view text, Rect place) override { return window_.add_label(text, place); }
  ControlId add_text_input(std::string_view text, std::string_view placeholder, Rect place) override {
    return window_.add_text_input(text, placeholder, place);
  }
  ControlId add_button(std::string_view text, Rect place) override { return window_.add_button(text, place); }
  void set_help(ControlId control, std::string_view text) override { window_.set_help(control, text); }
  void set_size(int width, int height) override { window_.set_size(width, height); }
  bool ticked(ControlId check_box) const override { return window_.ticked(check_box); }
  std::string text(ControlId text_input) const override { return window_.text(text_input); }
  void set_text(ControlId text_input, std::string_view text) override { window_.set_text(text_input, text); }
  std::optional<Color> choose_color(Color start) override { return window_.choose_color(start); }
  void show_message(std::string_view title, std::string_view text, MessageIcon icon) override {
    window_.show_message(title, text, icon);
  }
  // Window::run keeps the handler's address, not a copy, and clears it once the loop ends.
  void run(const std::function<Reply(const Event&)>& handler) override { window_.run(handler); }

private:
  Window window_;
};

class GtkToolkit final : public Toolkit {
public:
  base::Result<std::unique_ptr<ToolkitWindow>, Error> create_window(std::string_view title, Rect frame,
                                                                    const Font& font) override {
    auto window = Window::create(title, frame, font);
    if (!window) return std::unexpected(std::move(window.error()));
    // Moving the Window moves only its pointer to Impl, so the Impl address given to the GTK
    // signals stays valid.
    return std::make_unique<GtkToolkitWindow>(std::move(*window));
  }
  base::Result<void, Error> show_message_box(std::string_view title, std::string_view text, MessageIcon icon) override {
    // Unqualified, the name would find this method and recurse.
    return platform::show_message_box(title, text, icon);
  }
};

}  // namespace
}  // namespace platform::dialog

// C linkage keeps the symbol name unmangled for lookup by name.
extern "C" __attribute__((visibility("default"))) platform::dialog::Toolkit* ostrel_dialog_toolkit() {
  // Built on the first call and shared by later ones; callers must not delete it.
  static platform::dialog::GtkToolkit toolkit;
  return &toolkit;
}
