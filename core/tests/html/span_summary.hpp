#pragma once
// Helpers of the formatted-text tests: engine strings from literals and a
// short summary of spans.
#include <string>
#include <string_view>

#include "core/html/text_format.hpp"

namespace kestrune::html::testing {

inline wstr::WStr w(std::string_view latin1) { return wstr::WStr::from_latin1(latin1); }
inline wstr::WString utf8(std::string_view text) { return wstr::WString::from_utf8_parts(text); }

// The text as UTF-8 with CR written "\r".
inline std::string text_of(const FormatSpans& fs) {
  std::string out;
  for (char c : std::string(fs.text.as_wstr().to_utf8_lossy().view())) {
    if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// "length" per span, joined by " ".
inline std::string lengths_of(const FormatSpans& fs) {
  std::string out;
  for (const TextSpan& s : fs.spans) {
    if (!out.empty()) out += ' ';
    out += std::to_string(s.span_length);
  }
  return out;
}

inline TextSpan span_with_font(std::uint32_t length, std::string_view face) {
  TextSpan span;
  span.span_length = length;
  span.font.font = SharedText(w(face));
  return span;
}

}  // namespace kestrune::html::testing
