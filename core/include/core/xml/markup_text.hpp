#pragma once
// Small tests on the raw bytes of the pull parser's events, shared by the
// readers of the legacy XML documents of both script machines.
#include <string_view>

namespace kestrune::xml {

constexpr bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Text of white space only (or none).
constexpr bool is_blank(std::string_view text) {
  for (const char c : text)
    if (!is_xml_space(c)) return false;
  return true;
}

// Whether `text` starts with `upper_prefix` (upper-case ASCII), letters compared without case.
constexpr bool starts_with_ignore_case(std::string_view text, std::string_view upper_prefix) {
  if (text.size() < upper_prefix.size()) return false;
  for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper_prefix[i]) return false;
  }
  return true;
}

// A processing instruction's content that makes it the XML declaration: "xml",
// alone or followed by white space.
constexpr bool is_xml_declaration(std::string_view content) {
  return content.starts_with("xml") && (content.size() == 3 || is_xml_space(content[3]));
}

}  // namespace kestrune::xml
