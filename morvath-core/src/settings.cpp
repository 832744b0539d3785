/*
 * Reads settings from text and command-line arguments and lays one set over another. An empty
 * field means "not given": apply_command_line fills in what it can read, and overridden_by
 * replaces a field only where the override has a value. A value that cannot be read is logged as a
 * warning and parsing goes on.
 */
#include "morvath/settings.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "morvath/text.hpp"

namespace morvath {
namespace {
constexpr std::string_view kSettingsLog = "morvath_core::settings";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Settings Settings::overridden_by(const Settings& overrides) const {
  Settings out = *this;
  if (overrides.seconds) out.seconds = overrides.seconds;
  if (overrides.glass) out.glass = overrides.glass;
  if (overrides.background_color) out.background_color = overrides.background_color;
  return out;
}

namespace settings {

std::optional<Rgb> parse_color(std::string_view text) {
  std::string_view rest = text::trim_unicode_space(text);
  while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  // Counted after all leading # signs are gone, so "##ff8000" is accepted and "#fff" is refused.
  if (rest.size() != 6) return std::nullopt;
  // The six characters are read as one unsigned hexadecimal number, which takes
  // a single leading plus sign.
  std::string_view digits = rest;
  // With a plus sign five digits remain: "+12345" reads as 0x012345, which is red 0x01, green 0x23
  // and blue 0x45.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    int digit = hex_value(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // The casts keep the low eight bits, which drops the channels above: 0xff8000 >> 8 is 0xff80 and
  // becomes 0x80.
  return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value)};
}

std::string format_color(Rgb color) { return fmt::format("#{:02x}{:02x}{:02x}", color.red, color.green, color.blue); }

std::optional<bool> parse_bool(std::string_view option, std::optional<std::string_view> value) {
  // An absent value equals neither word and so ends in the warning. The match is exact, so "True"
  // is refused.
  if (value == "true") return true;
  if (value == "false") return false;
  base::log::warn(kSettingsLog, "{} needs true or false", option);
  return std::nullopt;
}

Settings apply_command_line(std::span<const std::string> arguments) {
  Settings overrides;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::optional<std::string_view> next;
    if (i + 1 < arguments.size()) next = arguments[i + 1];
    if (argument == "--seconds" || argument == "--glass") {
      // The value is taken even when it looks like another option.
      auto value = parse_bool(argument, next);
      (argument == "--seconds" ? overrides.seconds : overrides.glass) = value;
      // Steps over the value: in "--seconds --glass true" the word --glass is used up as the value
      // of --seconds, and "true" is then ignored as an unknown argument.
      if (next) ++i;
    } else if (argument == "--background-color") {
      std::optional<Rgb> color;
      if (next) color = parse_color(*next);
      if (color) {
        overrides.background_color = color;
      } else {
        base::log::warn(kSettingsLog, "--background-color needs a value like #rrggbb");
      }
      if (next) ++i;
    }
  }
  return overrides;
}

}  // namespace settings
}  // namespace morvath
