#pragma once
// The dialog toolkit as a module opened at run time: a full-screen or preview
// run never loads it (nor the toolkit's own libraries), only the settings
// dialog does. The module sits beside the executable; a machine without the
// toolkit's libraries still runs the screensaver, and the dialog says why it
// cannot open.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/error.hpp"
#include "platform/dialog.hpp"
#include "platform/message_box.hpp"

namespace platform::dialog {

// The module's file name, looked for in the executable's folder.
inline constexpr std::string_view kToolkitModule = "ostrel_dialog_toolkit.so";
// The module's one entry: a function without arguments that returns the Toolkit.
inline constexpr const char* kToolkitEntry = "ostrel_dialog_toolkit";

// A dialog window of the toolkit, as platform::dialog::Window describes it.
class ToolkitWindow {
public:
  virtual ~ToolkitWindow() = default;
  virtual ControlId add_check_box(std::string_view text, Rect place, bool ticked) = 0;
  virtual ControlId add_label(std::string_view text, Rect place) = 0;
  virtual ControlId add_text_input(std::string_view text, std::string_view placeholder, Rect place) = 0;
  virtual ControlId add_button(std::string_view text, Rect place) = 0;
  virtual void set_help(ControlId control, std::string_view text) = 0;
  virtual void set_size(int width, int height) = 0;
  virtual bool ticked(ControlId check_box) const = 0;
  virtual std::string text(ControlId text_input) const = 0;
  virtual void set_text(ControlId text_input, std::string_view text) = 0;
  virtual std::optional<Color> choose_color(Color start) = 0;
  virtual void show_message(std::string_view title, std::string_view text, MessageIcon icon) = 0;
  virtual void run(const std::function<Reply(const Event&)>& handler) = 0;
};

class Toolkit {
public:
  virtual ~Toolkit() = default;
  // As Window::create.
  [[nodiscard]] virtual base::Result<std::unique_ptr<ToolkitWindow>, Error> create_window(std::string_view title,
                                                                                          Rect frame,
                                                                                          const Font& font) = 0;
  // As show_message_box.
  [[nodiscard]] virtual base::Result<void, Error> show_message_box(std::string_view title, std::string_view text,
                                                                   MessageIcon icon) = 0;
};

// Opens the module once and answers its toolkit (kept for the process's
// life), or why it cannot be opened ("Cannot load the dialog toolkit {path}: {why}").
[[nodiscard]] base::Result<Toolkit*, Error> load_toolkit();

}  // namespace platform::dialog
