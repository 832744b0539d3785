// Content sniffing, URL parsing and joining, and the URL rule check on any
// bytes. The input is split at its first NUL: a base URL before it, a
// reference after it. Invariants: a parsed URL's text form parses again to
// the same text, a path's file URL parses, and a URL the rules rewrite
// still parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "common/content_type.hpp"
#include "common/url.hpp"
#include "core/runtime/compatibility_rules.hpp"

namespace {

void check_round_trip(const kestrune::url::Url& parsed) {
  const std::string text = parsed.text();
  auto again = kestrune::url::parse_absolute(text);
  if (!again || again->text() != text) std::abort();
}

const kestrune::CompatibilityRules& rules() {
  static const kestrune::CompatibilityRules sets = {
      {"fuzz",
       {{"*.example", "moved.example", kestrune::UrlRuleMode::Request, 0xFF},
        {"moved.example", "[::1]", kestrune::UrlRuleMode::Response, 0xFF}},
       {{"*.blocked", 0x0F}}}};
  return sets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kestrune::sniff_content_type(std::span(data, size));
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view base = input.substr(0, nul);
  const std::string_view reference = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  if (auto parsed = kestrune::url::parse_absolute(base)) {
    check_round_trip(*parsed);
    (void)kestrune::url::to_file_path(*parsed);
    (void)kestrune::url::parse_form_pairs(parsed->query.value_or(""));
  }
  if (auto joined = kestrune::url::join(base, reference)) check_round_trip(*joined);
  // A file URL keeps the path's dot segments; parsing it removes them.
  if (auto file = kestrune::url::from_file_path(base)) {
    auto parsed = kestrune::url::parse_absolute(file->text());
    if (!parsed) std::abort();
    check_round_trip(*parsed);
  }
  for (const auto mode : {kestrune::UrlRuleMode::Request, kestrune::UrlRuleMode::Response}) {
    const auto check = kestrune::compatibility_rules::check_url(std::string(base), rules(), mode,
                                                                static_cast<std::uint8_t>(size % 9));
    if (!check.blocked && check.url != base && !kestrune::url::parse_absolute(check.url)) std::abort();
  }
  return 0;
}
