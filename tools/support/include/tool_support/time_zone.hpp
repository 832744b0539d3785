#pragma once
// The local zone of a headless run: a fixed offset, or a named zone of the
// system's zone data whose offset follows its summer-time rules.
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

namespace tool_support {

class TimeZone {
public:
  // UTC.
  TimeZone();
  ~TimeZone();
  TimeZone(const TimeZone&);
  TimeZone& operator=(const TimeZone&);
  static TimeZone fixed(std::chrono::seconds offset);
  // A zone of the zone data, such as "Europe/Berlin"; none when unknown.
  static std::optional<TimeZone> named(std::string_view name);
  // "+HHMM" or "-HHMM" (hours up to 14, minutes below 60), else a zone name.
  static std::optional<TimeZone> from_option(std::string_view text);

  // The offset east of UTC in force at an instant.
  std::chrono::seconds offset_at(std::chrono::system_clock::time_point when) const;

private:
  struct Named;
  std::chrono::seconds fixed_{0};
  std::shared_ptr<const Named> named_;
};

}  // namespace tool_support
