/*
 * Checks XMLSocket against a fake player that records connects, sent bytes and closes instead of
 * using a network. Scripts drive the socket through its methods, and the tests then inspect the
 * player's lists. The order matters: data is passed on between connect and close, and dropped
 * before and after.
 */
#include <gtest/gtest.h>

#include "xml_calls.hpp"

namespace kestrune::avm1 {
namespace xml_socket_test {

using namespace testing;

Value new_socket(Activation& act) { return construct(act, global(act, "XMLSocket"), {}); }

TEST(XmlSocketClass, TimeoutIsStoredUnsigned) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value socket = new_socket(act);
    EXPECT_EQ(show(act, get(act, socket, "timeout")), "20000");
    set(act, socket, "timeout", Value(5000.9));
    // The fraction is dropped, not rounded.
    EXPECT_EQ(show(act, get(act, socket, "timeout")), "5000");
    set(act, socket, "timeout", Value(-1));
    // Stored in 32 unsigned bits, so -1 wraps to 2^32 - 1.
    EXPECT_EQ(show(act, get(act, socket, "timeout")), "4294967295");
  });
}

TEST(XmlSocketClass, ConnectSendAndClose) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value socket = new_socket(act);
    // Nothing is connected yet, so the message is dropped and not queued for later.
    call_method(act, socket, "send", {s(act, "early")});
    EXPECT_TRUE(h.player.sent.empty());
    set(act, socket, "timeout", Value(1500));
    EXPECT_EQ(show(act, call_method(act, socket, "connect", {s(act, "example.org"), Value(70000)})), "true");
    ASSERT_EQ(h.player.connects.size(), 1u);
    EXPECT_EQ(h.player.connects[0].host, "example.org");
    // The port is kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(h.player.connects[0].port, 4464);
    EXPECT_EQ(h.player.connects[0].timeout, std::chrono::milliseconds(1500));
    call_method(act, socket, "send", {s(act, "x")});
    // Each message is sent with a zero byte after it to mark its end.
    EXPECT_EQ(h.player.sent, (std::vector<std::vector<std::uint8_t>>{{'x', 0}}));
    call_method(act, socket, "close", {});
    EXPECT_EQ(h.player.closed.size(), 1u);
    // After close both calls have no effect: the counts stay at one.
    call_method(act, socket, "send", {s(act, "late")});
    call_method(act, socket, "close", {});
    EXPECT_EQ(h.player.sent.size(), 1u);
    EXPECT_EQ(h.player.closed.size(), 1u);

    // The members do nothing on an object without a socket.
    const Value proto = get(act, global(act, "XMLSocket"), "prototype");
    const Value plain = object_with(act, {});
    call(act, get(act, proto, "connect"), plain, {s(act, "h"), Value(1)});
    EXPECT_EQ(h.player.connects.size(), 1u);
  });
}

TEST(XmlSocketClass, DefaultOnDataHandsTheParsedMessageToOnXml) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value socket = new_socket(act);
    set(act, socket, "onXML", recorder(act));
    // The list is static and shared by the tests that use a recorder, so it must be emptied before
    // counting.
    recorded().clear();
    call_method(act, socket, "onData", {s(act, "<m a='1'/>")});
    ASSERT_EQ(recorded().size(), 1u);
    // The source had single quotes; double quotes here show that the handler got a parsed
    // document, not the raw text.
    EXPECT_EQ(recorded()[0], "<m a=\"1\" />");
  });
}

}  // namespace xml_socket_test
}  // namespace kestrune::avm1
