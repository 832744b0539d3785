/*
 * Drives the loader's asynchronous pieces by hand: tasks, their executor, the liveness token, the
 * collecting of a response and the scripted navigator that plays the network. A poll gives an
 * empty optional while work is pending and a value once it is done, so the tests can count polls
 * to pin down when something finishes.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "core/loader/collect_response.hpp"
#include "core/loader/task.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune::loader {
namespace {

using testing::ScriptedNavigator;
using testing::ScriptedResponse;

Request request_for(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

// Polls until the future answers, at most `limit` times.
template <class T>
std::optional<T> poll_until_ready(Future<T>& future, int limit, int* polls = nullptr) {
  // Counts from 1, so the poll that answers is included. When the limit runs out, polls is left
  // untouched.
  for (int i = 1; i <= limit; ++i) {
    if (auto out = future.poll()) {
      if (polls) *polls = i;
      return out;
    }
  }
  return std::nullopt;
}

TEST(LoaderTaskDeathTest, PollAfterCompletionIsFatal) {
  LoaderTask task = LoaderTask::ready(TaskResult{});
  // This poll takes the result and completes the task, which makes the next one the forbidden
  // second poll.
  ASSERT_TRUE(task.poll());
  OSTREL_EXPECT_FATAL((void)task.poll(), "a load step was polled after it completed");
}

TEST(LocalExecutor, RunsTasksUntilTheyEndAndLogsErrors) {
  LocalExecutor executor;
  int polls = 0;
  executor.spawner().spawn(log_task_errors(LoaderTask([&polls]() -> std::optional<TaskResult> {
    // Pending on polls 1 and 2, failed on poll 3.
    if (++polls < 3) return std::nullopt;
    return std::unexpected(Error::fetch_error("gone"));
  })));
  base::log::Capture capture("error");
  // The count returned is of tasks still left: 1 after the first poll, 1 after the stalled round
  // with the second, 0 once the third ends the task.
  EXPECT_EQ(executor.run_once(), 1u);
  // A round in which no task ends is where a host's turn stops.
  EXPECT_EQ(executor.run_until_stalled(), 1u);
  EXPECT_EQ(executor.run_once(), 0u);
  EXPECT_EQ(polls, 3);
  EXPECT_TRUE(capture.contains(kLogTarget, base::log::Level::Error, "Asynchronous error occurred: Could not fetch: gone"));
}

TEST(LocalExecutor, ATaskSpawnedWithoutAPoolIsDestroyedAtOnce) {
  LocalExecutor::Spawner spawner;
  {
    LocalExecutor pool;
    // The spawner outlives its pool, which dies at the end of this block.
    spawner = pool.spawner();
  }
  auto held = std::make_shared<int>(1);
  // The closure holds the sole strong reference, so an expired pointer proves that the task was
  // destroyed and not kept in some queue.
  std::weak_ptr<int> watch = held;
  bool polled = false;
  spawner.spawn(LoaderTask([held = std::move(held), &polled]() -> std::optional<TaskResult> {
    polled = true;
    return TaskResult{};
  }));
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(polled);
}

TEST(TaskLiveness, FollowsTheKeeper) {
  auto [token, keeper] = TaskLiveness::make();
  EXPECT_TRUE(token.alive());
  { auto gone = std::move(keeper); }
  EXPECT_FALSE(token.alive());
}

TEST(CollectResponse, WaitsForTheFetchAndTheWholeBody) {
  ScriptedNavigator navigator;
  navigator.script("http://h/a", ScriptedResponse{"http://h/b", 201, true, {{1, 2}, {3}}, 2, {}, {}, {}});
  auto collect = collect_response(navigator.fetch(request_for("http://h/a")));
  int polls = 0;
  auto collected = poll_until_ready(collect, 10, &polls);
  // The outer optional says that the future answered, the inner result that the load succeeded.
  ASSERT_TRUE(collected && *collected);
  EXPECT_EQ(polls, 5);  // two waits for the fetch, two for the body, then the answer
  EXPECT_EQ((*collected)->url, "http://h/b");
  EXPECT_EQ((*collected)->body, (Bytes{1, 2, 3}));
  EXPECT_EQ((*collected)->status, 201);
  EXPECT_TRUE((*collected)->redirected);
}

TEST(CollectResponse, FailuresNameTheirUrl) {
  ScriptedNavigator navigator;
  navigator.script("http://h/f",
                   ScriptedResponse{{}, 0, false, {}, 0, Error::http_not_ok("http://h/f", 500, false, 0), {}, {}});
  // The fetch succeeds here and the failure comes while the body is read, after a first chunk.
  navigator.script("http://h/b",
                   ScriptedResponse{"http://h/final", 200, false, {{1}}, 0, {}, Error::fetch_error("cut"), {}});
  auto failed = collect_response(navigator.fetch(request_for("http://h/f")));
  auto fetch_failure = poll_until_ready(failed, 3);
  ASSERT_TRUE(fetch_failure && !*fetch_failure);
  EXPECT_EQ(fetch_failure->error().error.kind(), ErrorKind::HttpNotOk);
  auto cut = collect_response(navigator.fetch(request_for("http://h/b")));
  auto body_failure = poll_until_ready(cut, 3);
  ASSERT_TRUE(body_failure && !*body_failure);
  EXPECT_EQ(body_failure->error().url, "http://h/final");
  EXPECT_EQ(body_failure->error().error.text(), "Could not fetch: cut");
}

TEST(ScriptedNavigator, StreamsChunksThenNone) {
  ScriptedNavigator navigator;
  navigator.script("u", ScriptedResponse{{}, 200, false, {{1, 2}, {3}}, 0, {}, {}, {}});
  // With no waits scripted the first poll already answers; the two dereferences unwrap the
  // optional and then the result.
  auto response = std::move(**navigator.fetch(request_for("u")).poll());
  EXPECT_EQ(response->length_hint().value(), 3u);
  EXPECT_EQ(response->read_chunk().poll()->value(), (Bytes{1, 2}));
  EXPECT_EQ(response->read_chunk().poll()->value(), (Bytes{3}));
  // The end of the body is a ready answer holding no chunk, which is different from a pending
  // poll.
  EXPECT_EQ(response->read_chunk().poll()->value(), std::nullopt);
}

}  // namespace
}  // namespace kestrune::loader
