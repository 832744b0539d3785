#pragma once
// A debug-level span around a piece of frame work: a record when it is
// entered and one when it is left, under the given target. Costs one level
// check when debug records are filtered out.
#include <string_view>

#include "base/log.hpp"

namespace kestrune {

class TraceSpan {
public:
  TraceSpan(std::string_view target, std::string_view name)
      : target_(target), name_(name), enabled_(base::log::enabled(target, base::log::Level::Debug)) {
    if (enabled_) base::log::write(target_, base::log::Level::Debug, std::string(name_) + " enter");
  }
  ~TraceSpan() {
    if (enabled_) base::log::write(target_, base::log::Level::Debug, std::string(name_) + " exit");
  }
  TraceSpan(const TraceSpan&) = delete;
  TraceSpan& operator=(const TraceSpan&) = delete;

private:
  std::string_view target_;
  std::string_view name_;
  bool enabled_;
};

}  // namespace kestrune
