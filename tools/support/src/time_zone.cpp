/*
 * Gives the offset from UTC at an instant, either a constant or one looked up in a zone loaded
 * through Abseil. from_option picks the kind from the text, and offset_at tells them apart by
 * whether named_ is set.
 */
#include "tool_support/time_zone.hpp"

#include <absl/time/time.h>

#include <string>

#include "tool_support/clock_options.hpp"

namespace tool_support {

// Defined here so that users of the header need no Abseil. Copies of a TimeZone share one Named,
// which is const.
struct TimeZone::Named {
  absl::TimeZone zone;
};

TimeZone::TimeZone() = default;
TimeZone::~TimeZone() = default;
TimeZone::TimeZone(const TimeZone&) = default;
TimeZone& TimeZone::operator=(const TimeZone&) = default;

TimeZone TimeZone::fixed(std::chrono::seconds offset) {
  TimeZone zone;
  zone.fixed_ = offset;
  return zone;
}

std::optional<TimeZone> TimeZone::named(std::string_view name) {
  absl::TimeZone loaded;
  if (name.empty() || !absl::LoadTimeZone(std::string(name), &loaded)) return std::nullopt;
  TimeZone zone;
  zone.named_ = std::make_shared<const Named>(Named{loaded});
  return zone;
}

std::optional<TimeZone> TimeZone::from_option(std::string_view text) {
  // A leading sign settles it: "+9999" fails as an offset and is not tried as a zone name.
  if (text.starts_with('+') || text.starts_with('-')) {
    const auto minutes = parse_zone(text);
    if (!minutes) return std::nullopt;
    return fixed(std::chrono::minutes(*minutes));
  }
  return named(text);
}

std::chrono::seconds TimeZone::offset_at(std::chrono::system_clock::time_point when) const {
  if (!named_) return fixed_;
  return std::chrono::seconds(named_->zone.At(absl::FromChrono(when)).offset);
}

}  // namespace tool_support
