#pragma once
// Named sets of URL rules that move a movie's requests to another host or
// refuse a host. The player keeps a copy of the host's rule sets; the fetch
// path applies them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

enum class UrlRuleMode : std::uint8_t { Request = 0, Response = 1 };

struct UrlRewriteRule {
  std::string host_pattern;
  std::string replacement_host;
  UrlRuleMode mode = UrlRuleMode::Request;
  std::uint8_t load_kind_mask = 0;  // one bit per load kind
};

struct UrlBlockRule {
  std::string host_pattern;
  std::uint8_t load_kind_mask = 0;
};

struct CompatibilityRuleSet {
  std::string name;
  std::vector<UrlRewriteRule> rewrites;
  std::vector<UrlBlockRule> blocks;
};

using CompatibilityRules = std::vector<CompatibilityRuleSet>;

// What the URL rule check decided: allowed (with the URL to use, rewritten or
// not), or blocked by the entry with this host pattern.
struct UrlCheck {
  bool blocked = false;
  std::string url;
  std::string blocking_pattern;
};

namespace compatibility_rules {

// Labels are compared from the right, ASCII case ignored. A leftmost "*" label
// matches any remaining host labels (none included); a "*" elsewhere matches
// only a literal "*".
bool host_matches(std::string_view pattern, std::string_view host);

// The rule sets applied to a load's URL, in `mode`, for the load kind whose
// mask bit is `load_kind` (below 8): rewrite entries of that mode move the
// URL to their host in order; in request mode the first matching blocking
// entry refuses it. A URL that does not parse as absolute passes unchanged.
UrlCheck check_url(const std::string& url, const CompatibilityRules& rules, UrlRuleMode mode,
                   std::uint8_t load_kind);

}  // namespace compatibility_rules

}  // namespace kestrune
