/*
 * Applies compatibility rules to a URL before it is loaded, either rewriting its host or blocking
 * it. The URL is parsed once, and each rule set then runs its rewrites followed, for requests
 * only, by its blocks. Rewrites change the parsed URL in place, so later rules, blocks included,
 * match against the new host.
 */
#include "core/runtime/compatibility_rules.hpp"

#include <cctype>

#include "base/log.hpp"
#include "common/url.hpp"

namespace kestrune::compatibility_rules {

namespace {

// Takes the last "."-separated label off `text`; false when nothing is left.
bool pop_label(std::string_view& text, bool& exhausted, std::string_view& label) {
  // The flag is set together with the last label, so the caller still receives that label and gets
  // false on the next call.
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

// Labels are compared from the right. "*.example.com" matches "a.example.com" and also
// "example.com", since the star is tested before another host label is taken. A star that is not
// the leftmost label is compared as plain text.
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

UrlCheck check_url(const std::string& text, const CompatibilityRules& rules, UrlRuleMode mode,
                   std::uint8_t load_kind) {
  constexpr std::string_view kTarget = "kestrune_core::compatibility_rules";
  auto parsed = url::parse_absolute(text);
  if (!parsed) {
    // A relative URL is expected here and passes unchanged without a warning.
    if (parsed.error() != url::kRelativeWithoutBase) {
      base::log::warn(kTarget, "Couldn't rewrite swf url {}: {}", text, parsed.error());
    }
    return UrlCheck{false, text, {}};
  }
  // Load kind 3 gives the mask 8. A kind of 8 or more gives an empty mask, which no rule matches.
  const std::uint8_t bit = load_kind < 8 ? static_cast<std::uint8_t>(1u << load_kind) : 0;
  bool rewritten = false;
  for (const CompatibilityRuleSet& set : rules) {
    for (const UrlRewriteRule& rule : set.rewrites) {
      if (rule.mode != mode || (rule.load_kind_mask & bit) == 0) continue;
      if (!parsed->has_authority || parsed->host.empty() || !host_matches(rule.host_pattern, parsed->host)) continue;
      base::log::info(kTarget, "Rewriting swf url due to compatibility ruleset '{}'", set.name);
      if (auto changed = parsed->set_host(rule.replacement_host); !changed) {
        base::log::warn(kTarget, "Couldn't rewrite swf host to {}: {}", rule.replacement_host, changed.error());
        continue;
      }
      rewritten = true;
    }
    if (mode != UrlRuleMode::Request) continue;
    for (const UrlBlockRule& rule : set.blocks) {
      if ((rule.load_kind_mask & bit) == 0) continue;
      if (!parsed->has_authority || parsed->host.empty() || !host_matches(rule.host_pattern, parsed->host)) continue;
      base::log::info(kTarget, "Blocking url due to compatibility ruleset '{}'", set.name);
      // The first matching block ends the check and returns the URL as it was given, without the
      // rewrites made so far.
      return UrlCheck{true, text, rule.host_pattern};
    }
  }
  // Without a rewrite the given text is returned, not the parser's own spelling of it.
  return UrlCheck{false, rewritten ? parsed->text() : text, {}};
}

}  // namespace kestrune::compatibility_rules
