#pragma once
// A small native dialog window with controls at fixed places: check boxes,
// labels, a text input and push buttons, a colour chooser and message boxes
// owned by the window. Drawn by the dialog toolkit; it runs its own message
// loop on the calling thread until the event handler asks it to stop.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/error.hpp"
#include "platform/message_box.hpp"

namespace platform::dialog {

// Sizes and places in pixels at 96 dots per inch, relative to the window's
// content area; the window scales them (and the font) by the screen's
// resolution / 96.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Color&) const = default;
};

// The default font of every control: a family and a character height in pixels.
struct Font {
  std::string family;
  int pixel_height = 12;
};

// Controls are numbered in the order they were added, from 0.
using ControlId = std::size_t;

enum class EventKind {
  Clicked,  // a push button was clicked (or activated from the keyboard)
  Enter,    // Enter was pressed while no push button had the focus
  Escape,   // Escape was pressed
  Closed,   // the user closed the window
};

struct Event {
  EventKind kind;
  ControlId control = 0;  // the button of a Clicked event
};

enum class Reply { Continue, Stop };

class Window {
public:
  // Starts the toolkit when needed, sets `font` as its default and makes a
  // fixed-size window with a close box at `frame`, centred on the work area of
  // the monitor it falls on. Fails when the toolkit cannot start (no display).
  [[nodiscard]] static base::Result<Window, Error> create(std::string_view title, Rect frame, const Font& font);

  Window(Window&&) noexcept;
  Window& operator=(Window&&) noexcept;
  ~Window();  // destroys the window and its controls

  ControlId add_check_box(std::string_view text, Rect place, bool ticked);
  ControlId add_label(std::string_view text, Rect place);
  // A one-line text input; `placeholder` is shown while it is empty.
  ControlId add_text_input(std::string_view text, std::string_view placeholder, Rect place);
  ControlId add_button(std::string_view text, Rect place);
  // A help text shown when the pointer rests on the control.
  void set_help(ControlId control, std::string_view text);
  // The size of the content area.
  void set_size(int width, int height);

  bool ticked(ControlId check_box) const;
  std::string text(ControlId text_input) const;
  void set_text(ControlId text_input, std::string_view text);

  // Modal colour chooser owned by this window, opened on `start`: the confirmed
  // colour, or nothing when cancelled. Custom colours are kept by the toolkit's
  // chooser itself.
  std::optional<Color> choose_color(Color start);
  // Modal message box with one OK button, owned by this window.
  void show_message(std::string_view title, std::string_view text, MessageIcon icon);

  // Shows the window and runs the message loop until `handler` answers Stop.
  void run(const std::function<Reply(const Event&)>& handler);

private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::dialog
