#include "morvath_windows/command_line.hpp"

#include <sys/stat.h>

#include "morvath/text.hpp"

namespace morvath::windows {

bool path_exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

ModeChoice choose_mode(const std::optional<std::string>& first_argument,
                       const std::function<bool(const std::string&)>& exists) {
  if (!first_argument) return {Mode::FullScreen, {}};
  const std::string& argument = *first_argument;
  // The host may append ":<window handle>" to the switch; it is not used.
  std::string_view kept = std::string_view(argument).substr(0, argument.find(':'));
  std::string lower = text::to_lower(kept);
  if (lower.size() == 2) {
    if (lower == "/s" || lower == "-s") return {Mode::FullScreen, {}};
    if (lower == "/c" || lower == "-c") return {Mode::Settings, {}};
    if (lower == "/p" || lower == "-p") return {Mode::Preview, {}};
  }
  std::string_view whole = argument;
  // The extension test is exact; an existing file of any name is played too, and
  // its kind is then found without regard to case.
  if ((whole.size() >= 4 && (whole.ends_with(".svg") || whole.ends_with(".swf"))) || exists(argument)) {
    return {Mode::File, argument};
  }
  return {Mode::FullScreen, {}};
}

std::optional<std::uint64_t> parse_window_handle(std::string_view text) {
  std::string_view digits = text::trim_unicode_space(text);
  if (digits.empty() || digits == "+" || digits == "-") return std::nullopt;
  if (digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace morvath::windows
