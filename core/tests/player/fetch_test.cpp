/*
 * Checks how the player's fetch combines the URL rule hook with the navigator. A request URL
 * passes the hook first: a blocked one resolves to an error, an allowed one goes on to the
 * navigator. When a response arrives, its URL passes the hook again in response mode, and a
 * rewritten URL is stored in it. That second check needs the player, so futures are polled without
 * holding its lock, and a response that outlives the player skips the check.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "player_fixture.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace {

using testing::make_test_player;

Request request_for(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

// Blocks every URL of the host "blocked.example" in request mode.
EngineHooks blocking_hooks(std::vector<std::pair<std::string, UrlRuleMode>>* checks) {
  EngineHooks hooks;
  // The hook keeps a pointer to the caller's list, which therefore has to outlive the player.
  // Every call is noted, blocked or not, so the tests can count the checks as well as see their
  // order.
  hooks.check_url = [checks](const std::string& url, const CompatibilityRules&, UrlRuleMode mode, std::uint8_t) {
    checks->emplace_back(url, mode);
    const bool blocked = mode == UrlRuleMode::Request && url.find("blocked.example") != std::string::npos;
    return UrlCheck{blocked, url, blocked ? "blocked.example" : ""};
  };
  return hooks;
}

TEST(PlayerFetch, AllowedRequestsGoToTheNavigator) {
  std::vector<std::pair<std::string, UrlRuleMode>> checks;
  auto test = make_test_player([&](PlayerBuilder& b) { b.with_engine_hooks(blocking_hooks(&checks)); });
  FetchFuture fetch = test.lock()->fetch(request_for("http://x/y"), 1);
  auto result = *fetch.poll();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().error.text(), "Could not fetch: NullNavigatorBackend can't fetch non-local URL http://x/y");
  // The navigator fails without a response, so there is no response URL to check and the request's
  // entry stays the only one.
  EXPECT_EQ(checks, (std::vector<std::pair<std::string, UrlRuleMode>>{{"http://x/y", UrlRuleMode::Request}}));
}

TEST(PlayerFetchDeathTest, BlockedUrlResolvesOnceToTheRulesError) {
  std::vector<std::pair<std::string, UrlRuleMode>> checks;
  auto test = make_test_player([&](PlayerBuilder& b) { b.with_engine_hooks(blocking_hooks(&checks)); });
  FetchFuture fetch = test.lock()->fetch(request_for("http://blocked.example/a.swf"), 0);
  auto result = *fetch.poll();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().url, "http://blocked.example/a.swf");
  EXPECT_EQ(result.error().error.text(), "Blocked host: http://blocked.example/a.swf");
  // A future hands out its result once. The first poll took the error, so polling again is a fatal
  // mistake of the caller and not a second error value.
  OSTREL_EXPECT_FATAL((void)fetch.poll(), "a load step was polled after it completed");
}

TEST(PlayerFetch, ResponseUrlIsCheckedAgainWhileThePlayerLives) {
  std::vector<std::pair<std::string, UrlRuleMode>> checks;
  const std::string folder = OSTREL_TEST_FOLDER;
  auto test = make_test_player([&](PlayerBuilder& b) {
    b.with_engine_hooks(blocking_hooks(&checks)).with_navigator(std::make_unique<NullNavigatorBackend>(folder));
  });
  FetchFuture fetch = test.lock()->fetch(request_for("fetch_test.cpp"), 2);
  auto response = *fetch.poll();  // run outside the lock, as a task runner would
  ASSERT_TRUE(response) << response.error().error.text();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[1].second, UrlRuleMode::Response);
  EXPECT_EQ(checks[1].first, (*response)->url());

  // Once the player is gone the response comes back unchecked.
  FetchFuture orphan = test.lock()->fetch(request_for("fetch_test.cpp"), 2);
  test.handle.reset();
  EXPECT_TRUE(*orphan.poll());
  // Two checks came from the first fetch and the third is the request check of this one. A fourth
  // would mean that the response had been checked without a player.
  EXPECT_EQ(checks.size(), 3u);
}

TEST(PlayerFetch, ResponseRewriteIsStoredInTheResponse) {
  EngineHooks hooks;
  hooks.check_url = [](const std::string& url, const CompatibilityRules&, UrlRuleMode mode, std::uint8_t) {
    // Only the response URL is changed. Rewriting the request as well would make the navigator
    // look for another file name.
    return UrlCheck{false, mode == UrlRuleMode::Response ? url + "?seen" : url, {}};
  };
  const std::string folder = OSTREL_TEST_FOLDER;
  auto test = make_test_player([&](PlayerBuilder& b) {
    b.with_engine_hooks(std::move(hooks)).with_navigator(std::make_unique<NullNavigatorBackend>(folder));
  });
  FetchFuture fetch = test.lock()->fetch(request_for("fetch_test.cpp"), 2);
  auto response = *fetch.poll();  // polled unlocked: the response's check locks the player
  ASSERT_TRUE(response);
  EXPECT_TRUE((*response)->url().ends_with("/fetch_test.cpp?seen"));
}

}  // namespace
}  // namespace kestrune
