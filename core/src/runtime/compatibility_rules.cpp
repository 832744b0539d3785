#include "core/runtime/compatibility_rules.hpp"

#include <cctype>

namespace kestrune::compatibility_rules {

namespace {

// Takes the last "."-separated label off `text`; false when nothing is left.
bool pop_label(std::string_view& text, bool& exhausted, std::string_view& label) {
  if (exhausted) return false;
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    label = text;
    exhausted = true;
  } else {
    label = text.substr(dot + 1);
    text = text.substr(0, dot);
  }
  return true;
}

bool labels_equal(std::string_view pattern, std::string_view host) {
  if (pattern.size() != host.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto p = static_cast<unsigned char>(pattern[i]);
    const auto h = static_cast<unsigned char>(host[i]);
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    if (lower(p) != lower(h)) return false;
  }
  return true;
}

}  // namespace

bool host_matches(std::string_view pattern, std::string_view host) {
  bool pattern_done = false;
  bool host_done = false;
  std::string_view pattern_label;
  std::string_view host_label;
  while (pop_label(pattern, pattern_done, pattern_label)) {
    if (pattern_label == "*" && pattern_done) return true;
    if (!pop_label(host, host_done, host_label)) return false;
    if (!labels_equal(pattern_label, host_label)) return false;
  }
  return host_done;
}

}  // namespace kestrune::compatibility_rules
