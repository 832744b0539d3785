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
  FetchTask task = test.lock()->fetch(request_for("http://x/y"), 1);
  auto result = task();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "NullNavigatorBackend can't fetch non-local URL http://x/y");
  EXPECT_EQ(checks, (std::vector<std::pair<std::string, UrlRuleMode>>{{"http://x/y", UrlRuleMode::Request}}));
}

TEST(PlayerFetch, BlockedUrlResolvesToTheRulesError) {
  std::vector<std::pair<std::string, UrlRuleMode>> checks;
  auto test = make_test_player([&](PlayerBuilder& b) { b.with_engine_hooks(blocking_hooks(&checks)); });
  FetchTask task = test.lock()->fetch(request_for("http://blocked.example/a.swf"), 0);
  auto result = task();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().url, "http://blocked.example/a.swf");
  EXPECT_NE(result.error().message.find("blocked.example"), std::string::npos);
}

TEST(PlayerFetchDeathTest, BlockedTaskRunTwiceIsFatal) {
  std::vector<std::pair<std::string, UrlRuleMode>> checks;
  auto test = make_test_player([&](PlayerBuilder& b) { b.with_engine_hooks(blocking_hooks(&checks)); });
  FetchTask task = test.lock()->fetch(request_for("http://blocked.example/a.swf"), 0);
  (void)task();
  OSTREL_EXPECT_FATAL((void)task(), "a blocked fetch was run again after it resolved");
}

TEST(PlayerFetch, ResponseUrlIsCheckedAgainWhileThePlayerLives) {
  std::vector<std::pair<std::string, UrlRuleMode>> checks;
  const std::string folder = OSTREL_TEST_FOLDER;
  auto test = make_test_player([&](PlayerBuilder& b) {
    b.with_engine_hooks(blocking_hooks(&checks)).with_navigator(std::make_unique<NullNavigatorBackend>(folder));
  });
  FetchTask task = test.lock()->fetch(request_for("fetch_test.cpp"), 2);
  auto response = task();  // run outside the lock, as a task runner would
  ASSERT_TRUE(response) << response.error().message;
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[1].second, UrlRuleMode::Response);
  EXPECT_EQ(checks[1].first, response->url);

  // Once the player is gone the response comes back unchecked.
  FetchTask orphan = test.lock()->fetch(request_for("fetch_test.cpp"), 2);
  test.handle.reset();
  EXPECT_TRUE(orphan());
  EXPECT_EQ(checks.size(), 3u);
}

}  // namespace
}  // namespace kestrune
