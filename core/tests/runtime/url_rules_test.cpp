/*
 * Runs check_url against a small rule set and checks the resulting URL, the blocked flag and the
 * log. A rule applies when its host pattern, its mode and the bit for the load kind all fit.
 * Rewrites run in list order, each on the result of the one before. A URL that can't be parsed or
 * rewritten comes back unchanged and not blocked.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/runtime/compatibility_rules.hpp"

namespace kestrune {
namespace {

using compatibility_rules::check_url;
constexpr std::string_view kTarget = "kestrune_core::compatibility_rules";
// The kinds are bit positions, while the rules hold masks. A mask of 0b01 covers kMovie but not
// kDataLoad, and 0b11 covers both.
constexpr std::uint8_t kMovie = 0;       // bit 0
constexpr std::uint8_t kDataLoad = 1;    // bit 1

CompatibilityRules rules() {
  CompatibilityRuleSet set;
  set.name = "moved";
  // The first two entries form a chain: the second matches only the host that the first one
  // writes. Swapping them would leave a movie request at mid.example.
  set.rewrites = {{"old.example", "mid.example", UrlRuleMode::Request, 0b01},
                  {"mid.example", "new.example", UrlRuleMode::Request, 0b01},
                  {"cdn.example", "other.example", UrlRuleMode::Response, 0b11}};
  set.blocks = {{"*.ads.example", 0b01}};
  return {set};
}

TEST(UrlRules, RelativeUrlsPassSilently) {
  base::log::Capture capture("trace");
  const UrlCheck check = check_url("movie.swf", rules(), UrlRuleMode::Request, kMovie);
  EXPECT_FALSE(check.blocked);
  EXPECT_EQ(check.url, "movie.swf");
  // Capturing from trace level would also pick up quieter records, but only a warning is ruled out
  // here.
  EXPECT_FALSE(capture.contains(kTarget, base::log::Level::Warn, "Couldn't rewrite swf url movie.swf: relative URL without a base"));
}

TEST(UrlRules, UnparsableUrlWarnsAndPasses) {
  base::log::Capture capture("warn");
  // The host matches the first rewrite, but 99999 is above 65535, the highest port, so parsing
  // fails before a rule can apply.
  const UrlCheck check = check_url("http://old.example:99999/a", rules(), UrlRuleMode::Request, kMovie);
  EXPECT_FALSE(check.blocked);
  EXPECT_EQ(check.url, "http://old.example:99999/a");
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Warn,
                               "Couldn't rewrite swf url http://old.example:99999/a: invalid port number"));
}

TEST(UrlRules, RewritesApplyInOrder) {
  base::log::Capture capture("info");
  // The upper-case host still matches. It goes from old.example to mid.example to new.example,
  // while path and query are kept.
  const UrlCheck check = check_url("http://OLD.example/a.swf?x=1", rules(), UrlRuleMode::Request, kMovie);
  EXPECT_FALSE(check.blocked);
  EXPECT_EQ(check.url, "http://new.example/a.swf?x=1");
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Info, "Rewriting swf url due to compatibility ruleset 'moved'"));
  // Another load kind is not rewritten.
  EXPECT_EQ(check_url("http://old.example/a.swf", rules(), UrlRuleMode::Request, kDataLoad).url,
            "http://old.example/a.swf");
}

TEST(UrlRules, BlockingByModeAndKind) {
  base::log::Capture capture("info");
  const UrlCheck blocked = check_url("http://x.ads.example/b.swf", rules(), UrlRuleMode::Request, kMovie);
  EXPECT_TRUE(blocked.blocked);
  // A blocked URL is returned as it was given, together with the pattern that matched, so the
  // caller can report both.
  EXPECT_EQ(blocked.url, "http://x.ads.example/b.swf");
  EXPECT_EQ(blocked.blocking_pattern, "*.ads.example");
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Info, "Blocking url due to compatibility ruleset 'moved'"));
  // A mask without the kind's bit does not block; the response mode never does.
  EXPECT_FALSE(check_url("http://x.ads.example/b.swf", rules(), UrlRuleMode::Request, kDataLoad).blocked);
  // This rewrite has the Response mode and changes the host alone; the same text as a blocked host
  // stays untouched in the path.
  const UrlCheck response = check_url("http://cdn.example/x.ads.example", rules(), UrlRuleMode::Response, kMovie);
  EXPECT_FALSE(check_url("http://x.ads.example/b.swf", rules(), UrlRuleMode::Response, kMovie).blocked);
  EXPECT_EQ(response.url, "http://other.example/x.ads.example");
}

TEST(UrlRules, RefusedHostLeavesTheUrl) {
  CompatibilityRuleSet set;
  set.name = "bad";
  // The mask 0xFF covers both kinds used here, so the rule does match. It is the space in the new
  // host that makes the URL refuse it.
  set.rewrites = {{"old.example", "bad host", UrlRuleMode::Request, 0xFF}};
  base::log::Capture capture("warn");
  EXPECT_EQ(check_url("http://old.example/a", {set}, UrlRuleMode::Request, kMovie).url, "http://old.example/a");
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Warn,
                               "Couldn't rewrite swf host to bad host: invalid domain character"));
}

}  // namespace
}  // namespace kestrune
