/*
 * Checks the socket table, which links a script's connection to the navigator, and the channel
 * that carries socket actions back. Each connect stores an entry, returns a versioned handle and
 * passes host, timeout and an outgoing queue to a navigator that records them for the tests.
 * Closing or replacing an entry releases its owner, closes the queue and makes the handle stale.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/sockets.hpp"
#include "gc/arena.hpp"
#include "loopback_sockets.hpp"

namespace kestrune {
namespace {

struct Owner final : gc::Object {
  void trace(gc::Tracer&) const override {}
};

// The root set has to be traced, as it is what keeps the stashed owners alive.
struct Root {
  gc::DynamicRootSet roots;
  void trace(gc::Tracer& tracer) const { roots.trace(tracer); }
};


class SocketsTest : public ::testing::Test {
protected:
  // A connect for a fresh owner; `released` counts the owner's releases.
  SocketHandle connect(gc::Mutation& mc, Root& root, std::string_view host, std::uint32_t timeout_ms,
                       std::optional<SocketHandle> previous = std::nullopt) {
    // The new owner is stashed in the root set because the entry outlives this call.
    const gc::Gc<gc::Object> owner(mc.make<Owner>());
    return sockets.connect_avm1(mc, navigator,
                                SocketConnect{root.roots.stash(mc, owner), host, 1024, timeout_ms, previous,
                                              [this](gc::Mutation&) { ++released; }});
  }

  gc::Arena<Root> arena{[](gc::Mutation&) { return Root{}; }};
  testing::HoldingNavigator navigator;
  Sockets sockets;
  int released = 0;
};

TEST_F(SocketsTest, TimeOutReachesTheNavigatorAsSecondsAndNanoseconds) {
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    connect(mc, root, "h", 1500);
    connect(mc, root, "h", 0);
  });
  ASSERT_EQ(navigator.connects.size(), 2u);
  // 1500 ms splits into 1 second and 500,000,000 nanoseconds, and 0 stays 0.
  const auto timeout = navigator.connects[0].timeout;
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(timeout).count(), 1);
  EXPECT_EQ((timeout - std::chrono::seconds(1)).count(), 500'000'000);
  EXPECT_EQ(navigator.connects[1].timeout.count(), 0);
}

TEST_F(SocketsTest, HostIsCutAtItsFirstNul) {
  using namespace std::string_view_literals;
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    // The sv suffix keeps the whole literal; a plain C string would already end at the NUL and
    // test nothing.
    connect(mc, root, "example.org\0evil"sv, 100);
    connect(mc, root, "plain"sv, 100);
  });
  EXPECT_EQ(navigator.connects[0].host, "example.org");
  EXPECT_EQ(navigator.connects[1].host, "plain");
}

TEST_F(SocketsTest, ReconnectRemovesTheOldEntryAndItsChannel) {
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    const SocketHandle first = connect(mc, root, "h", 100);
    // Passing the first handle as the previous one removes its entry during the connect.
    const SocketHandle second = connect(mc, root, "h", 100, first);
    EXPECT_EQ(sockets.get(first), nullptr);
    EXPECT_NE(sockets.get(second), nullptr);
    // The replaced entry calls its release callback exactly once.
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(navigator.connects[0].outgoing->closed());
    EXPECT_FALSE(navigator.connects[1].outgoing->closed());
    // The freed slot comes back under a new generation: the old handle stays stale.
    sockets.close(mc, second);
    const SocketHandle third = connect(mc, root, "h", 100);
    EXPECT_EQ(third.key.index, second.key.index);
    EXPECT_NE(third.key.version, second.key.version);
    EXPECT_EQ(sockets.get(second), nullptr);
  });
}

TEST_F(SocketsTest, SendOffersBytesAndLogsOnlyAClosedChannel) {
  base::log::Capture capture("error");
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    const SocketHandle live = connect(mc, root, "h", 100);
    sockets.send(live, {1, 2});
    // A wait of zero is enough, because send has queued the bytes before it returns.
    EXPECT_EQ(navigator.connects[0].outgoing->wait_next(std::chrono::milliseconds(0)),
              (std::vector<std::uint8_t>{1, 2}));
    // A stale handle: dropped without a word.
    sockets.close(mc, live);
    sockets.send(live, {3});
    EXPECT_FALSE(capture.contains("kestrune_core::socket", base::log::Level::Error, "Failed to send data to socket"));
    // A connection that ended refuses the bytes.
    const SocketHandle ended = connect(mc, root, "h", 100);
    // Only the queue is closed here. The entry remains and its handle is still valid, which is why
    // this case is logged and the stale one is not.
    navigator.connects[1].outgoing->close();
    sockets.send(ended, {4});
  });
  EXPECT_TRUE(capture.contains("kestrune_core::socket", base::log::Level::Error, "Failed to send data to socket"));
}

TEST_F(SocketsTest, CloseAllReleasesEveryEntry) {
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    sockets.close_all(mc);  // none: nothing happens
    connect(mc, root, "a", 100);
    connect(mc, root, "b", 100);
    sockets.close_all(mc);
  });
  // One release for each of the two entries; the first close_all, on an empty table, added none.
  EXPECT_EQ(released, 2);
  EXPECT_EQ(sockets.size(), 0u);
  EXPECT_TRUE(navigator.connects[0].outgoing->closed());
}

TEST(SocketActionChannel, TakesEverythingInArrivalOrder) {
  SocketActionChannel channel;
  const auto sender = channel.sender();
  sender.send(SocketAction{SocketAction::Kind::Data, SocketHandle{SlotKey{0, 1}}, ConnectionState::Failed, {1}});
  sender.send(SocketAction{SocketAction::Kind::Close, SocketHandle{SlotKey{0, 1}}, ConnectionState::Failed, {}});
  const auto actions = channel.take_all();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].kind, SocketAction::Kind::Data);
  EXPECT_EQ(actions[1].kind, SocketAction::Kind::Close);
  // Taking the actions also empties the channel, so none is handled twice.
  EXPECT_TRUE(channel.take_all().empty());
}

}  // namespace
}  // namespace kestrune
