#pragma once
// Spans of the logging facade: a named stretch of work, such as one call of a
// long operation. While a span lives, every record its thread writes carries
// the span's name before the message ("name: message"; nested spans joined by
// ':', outermost first), on the console and in a capture alike. A span whose
// level its target does not enable is not entered and costs one filter test.
#include <string_view>

#include "base/log.hpp"

namespace base::log {

class Span {
public:
  // `name` is a constant text that outlives the span.
  Span(std::string_view target, Level level, std::string_view name);
  ~Span();
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

  bool entered() const { return entered_; }

private:
  bool entered_;
};

}  // namespace base::log
