#pragma once
// The options that fix a headless run's clock and random source, shared by
// the tools that play movies: --now, --tz and --seed.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tool_support/time_zone.hpp"

namespace tool_support {

struct ClockOptions {
  // The wall clock at the first frame, milliseconds since 1970 (UTC).
  std::int64_t now_ms = 0;
  // The local zone (UTC unless given).
  TimeZone zone;
  // The random source's first state; none: seeded from the clock.
  std::optional<std::uint32_t> seed;
};

// The whole text as a number, or none.
template <class T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "+HHMM" or "-HHMM", hours up to 14 and minutes below 60, in minutes.
std::optional<std::int32_t> parse_zone(std::string_view text);

// Whether `arg` is one of the clock options, each of which takes a value.
bool is_clock_option(std::string_view arg);
// Stores the option's value; the message that says what is wrong with it.
std::optional<std::string> read_clock_option(std::string_view arg, std::string_view value, ClockOptions& options);

// The usage lines of the three options.
extern const char* const kClockUsage;

}  // namespace tool_support
