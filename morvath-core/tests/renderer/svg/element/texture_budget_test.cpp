/*
 * Checks a byte budget that charges four bytes a pixel and keeps one running total. A take that
 * would pass the limit returns an error and leaves the total as it was. Threads that share a
 * budget cannot together pass the limit.
 */
#include "morvath/renderer/svg/element/texture_budget.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace morvath::renderer::svg::element {
namespace {

TEST(TextureBudgetTest, TakesUpToTheLimitAndRefusesTheTextureThatPassesItNamingIt) {
  TextureBudget budget(1000 * 4);
  EXPECT_TRUE(budget.take(10, 50, "a"));
  EXPECT_TRUE(budget.take(10, 50, "b"));
  EXPECT_EQ(budget.used(), 4000u);
  auto refused = budget.take(1, 1, "hand Texture");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, RendererError::Kind::Other);
  EXPECT_NE(refused.error().message.find("(at \"hand Texture\")"), std::string::npos) << refused.error().message;
  EXPECT_EQ(budget.used(), 4000u) << "a refused texture takes nothing";
}

TEST(TextureBudgetTest, SidesWhoseProductOverflowsAreRefused) {
  TextureBudget budget;
  // The product of the two sides is just under 2^64, so 64 bits hold it, but the four bytes a
  // pixel then overflow.
  EXPECT_FALSE(budget.take(0xFFFFFFFFu, 0xFFFFFFFFu, "huge"));
  EXPECT_EQ(budget.used(), 0u);
}

TEST(TextureBudgetTest, RenderersOnSeveralThreadsNeverTakeMoreThanTheLimit) {
  TextureBudget budget(400 * 4);
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) taken += budget.take(1, 1, "x").has_value();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(taken.load(), 400);
  EXPECT_EQ(budget.used(), 1600u);
}

}  // namespace
}  // namespace morvath::renderer::svg::element
