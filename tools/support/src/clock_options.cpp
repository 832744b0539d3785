/*
 * Parses the values of the clock options into a ClockOptions. A tool asks is_clock_option about an
 * argument first and then hands it with its value to read_clock_option, which returns a message on
 * failure and nothing on success. Zone text goes through TimeZone::from_option, which comes back
 * to parse_zone for signed offsets.
 */
#include "tool_support/clock_options.hpp"

#include <fmt/format.h>

namespace tool_support {

const char* const kClockUsage =
    "  --now T      the wall clock at the start, in milliseconds since 1970 UTC (default 0)\n"
    "  --tz ZONE    the local time zone (default UTC): a fixed offset from UTC as +HHMM or\n"
    "               -HHMM, up to 14 hours, or a zone name of the system's zone data such as\n"
    "               Europe/Berlin, whose offset follows its summer time as the clock moves\n"
    "  --seed S     the first state of the random source (default: seeded from the clock)\n";

std::optional<std::int32_t> parse_zone(std::string_view text) {
  // The length check comes first, so both two-character pieces below exist.
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const auto hours = parse_number<std::int32_t>(text.substr(1, 2));
  const auto minutes = parse_number<std::int32_t>(text.substr(3, 2));
  if (!hours || !minutes || *hours > 14 || *minutes > 59) return std::nullopt;
  // "-0330" gives 3 * 60 + 30 = 210, returned as -210.
  const std::int32_t total = *hours * 60 + *minutes;
  return text[0] == '-' ? -total : total;
}

bool is_clock_option(std::string_view arg) { return arg == "--now" || arg == "--tz" || arg == "--seed"; }

// The last branch takes whatever is not --now or --tz as --seed, so call this only for names
// is_clock_option accepts.
std::optional<std::string> read_clock_option(std::string_view arg, std::string_view value, ClockOptions& options) {
  if (arg == "--now") {
    const auto now = parse_number<std::int64_t>(value);
    if (!now) return fmt::format("--now: not a time in milliseconds: {}", value);
    options.now_ms = *now;
  } else if (arg == "--tz") {
    const auto zone = TimeZone::from_option(value);
    if (!zone) return fmt::format("--tz: not an offset of the form +HHMM or a known zone name: {}", value);
    options.zone = *zone;
  } else {
    // Stored before the check, so a bad value leaves the seed empty; a bad --now or --tz leaves
    // its old value.
    options.seed = parse_number<std::uint32_t>(value);
    if (!options.seed) return fmt::format("--seed: not a 32-bit number: {}", value);
  }
  return std::nullopt;
}

}  // namespace tool_support
