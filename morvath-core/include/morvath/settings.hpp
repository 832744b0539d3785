#pragma once
// The user's settings for the clock, and their overrides from the command line.
// Every field may be absent: the user has not set it and the face uses its own default.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvath {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct Settings {
  std::optional<bool> seconds{};          // show the second hand
  std::optional<bool> glass{};            // draw the glass effect
  std::optional<Rgb> background_color{};  // absent: the face's own background
  bool operator==(const Settings&) const = default;

  // For each field, the override's value when it has one, else this one's.
  Settings overridden_by(const Settings& overrides) const;
};

namespace settings {

// Reads the colour text "#rrggbb": white space around it and any number of
// leading '#' are ignored; exactly six hexadecimal digits must remain.
std::optional<Rgb> parse_color(std::string_view text);
// "#rrggbb" with lower-case digits.
std::string format_color(Rgb color);

// "true" or "false" exactly; anything else (or no value) is absent, with the
// warning "{option} needs true or false".
std::optional<bool> parse_bool(std::string_view option, std::optional<std::string_view> value);

// The overrides "--seconds", "--glass" and "--background-color" found in the
// arguments (those after the program name). Other arguments are skipped.
Settings apply_command_line(std::span<const std::string> arguments);

}  // namespace settings
}  // namespace morvath
