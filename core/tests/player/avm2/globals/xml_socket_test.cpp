// flash.net.XMLSocket in a real player: a round trip over a real loopback
// connection to an echo server, the cutting of received bytes at zero bytes,
// the events passed on from its socket (connect, close, ioError), the
// connection's host and time-out, and the errors of a socket not connected.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "as3_calls.hpp"
#include "as3_listener.hpp"
#include "socket_world.hpp"
#include "core/avm2/context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "runtime/loopback_sockets.hpp"

namespace kestrune::avm2::xml_socket_tests {
namespace {

using kestrune::testing::EchoServer;
using kestrune::testing::HoldingNavigator;
using kestrune::testing::LoopbackNavigator;
using kestrune::testing::as3::call;
using kestrune::testing::as3::get;
using kestrune::testing::as3::make_named;
using kestrune::testing::as3::text_of;

constexpr const char* kMovie = "as3_embed/bin/as3_embed_classes.flex.swf";

std::vector<std::string>* g_heard = nullptr;

// "type"; a data event adds its data and whether it is a DataEvent, an
// ioError its errorID and text.
Result<Value> record_event(Context& cx, Value, std::span<const Value> args) {
  const Value event = args.empty() ? Value() : args[0];
  const auto property = [&](const char* name) { return event.get_property(cx.public_name(cx.intern(name)), cx); };
  std::string line = text_of(cx, OSTREL_TRY(property("type")));
  if (line == "data") {
    const std::string printed = text_of(cx, OSTREL_TRY(call(cx, event, "toString")));
    line += (printed.starts_with("[DataEvent ") ? " DataEvent " : " other ") + text_of(cx, OSTREL_TRY(property("data")));
  }
  if (line == "ioError")
    line += " " + std::to_string(OSTREL_TRY(property("errorID")).expect_i32()) + " " +
            text_of(cx, OSTREL_TRY(property("text")));
  g_heard->push_back(line);
  return Value();
}

template <class Navigator>
using World = kestrune::testing::SocketWorld<Navigator>;

Value new_xml_socket(Context& cx) {
  const Value socket = make_named(cx, "flash.net.XMLSocket");
  for (const char* type : {"connect", "close", "ioError", "securityError", "data"})
    kestrune::testing::add_native_listener(cx, socket.as_object(), type, record_event);
  return socket;
}

bool is_connected(Context& cx, Value socket) { return get(cx, socket, "connected").value().coerce_to_boolean(); }

// The errorID of a thrown AS3 error; 0 for any other outcome.
std::int32_t error_id(Context& cx, const Result<Value>& outcome) {
  if (outcome || outcome.error().is_internal()) return 0;
  return outcome.error().value().get_public_property(cx.intern("errorID"), cx).value().coerce_to_i32(cx).value();
}

SocketAction connected(SocketHandle handle) {
  return SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Connected, {}};
}
SocketAction data(SocketHandle handle, std::string bytes) {
  return SocketAction{SocketAction::Kind::Data, handle, ConnectionState::Connected,
                      std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// Three messages out and back over a real connection: text, text beyond
// ASCII, and an XML value, which goes as its markup.
TEST(XmlSocket, ARoundTripOverLoopback) {
  EchoServer server;
  ASSERT_NE(server.port(), 0);
  World<LoopbackNavigator> world{kMovie, g_heard};
  Value socket;
  world.in_movie([&](Context& cx) {
    socket = new_xml_socket(cx);
    EXPECT_FALSE(is_connected(cx, socket));
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("127.0.0.1")), Value(server.port())}).has_value());
  });
  ASSERT_TRUE(world.tick_until([&] { return !world.heard.empty(); }));
  EXPECT_EQ(world.heard, (std::vector<std::string>{"connect"}));
  world.heard.clear();
  world.in_movie([&](Context& cx) {
    EXPECT_TRUE(is_connected(cx, socket));
    const Value xml = make_named(cx, "XML", {Value(cx.intern("<a><b>c</b></a>"))});
    for (const Value message : {Value(cx.intern("hello")), Value(AvmString::new_utf8(cx.mc, "w\xC3\xB6rld")), xml})
      ASSERT_TRUE(call(cx, socket, "send", {message}).has_value());
  });
  ASSERT_TRUE(world.tick_until([&] { return world.heard.size() >= 3; }));
  EXPECT_EQ(world.heard, (std::vector<std::string>{"data DataEvent hello", "data DataEvent w\xC3\xB6rld",
                                                   "data DataEvent <a>\n  <b>c</b>\n</a>"}));
  world.in_movie([&](Context& cx) {
    ASSERT_TRUE(call(cx, socket, "close").has_value());
    EXPECT_FALSE(is_connected(cx, socket));
  });
  EXPECT_EQ(world.entries(), 0u);
  world.navigator().stop();
  server.stop();
}

class ConnectedXmlSocket : public ::testing::Test {
protected:
  void SetUp() override {
    world.in_movie([&](Context& cx) {
      socket = new_xml_socket(cx);
      ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("example.org")), Value(80)}).has_value());
    });
    ASSERT_EQ(world.navigator().connects.size(), 1u);
    handle = world.navigator().connects[0].handle;
    world.report(connected(handle));
    world.tick();
    ASSERT_EQ(world.heard, (std::vector<std::string>{"connect"}));
    world.heard.clear();
  }
  void receive(SocketHandle to, std::string bytes) {
    world.report(data(to, std::move(bytes)));
    world.tick();
  }
  // What the connection was handed so far.
  std::string sent(std::size_t connection = 0) {
    std::string all;
    while (auto chunk = world.navigator().connects[connection].outgoing->wait_next(std::chrono::milliseconds(0)))
      all.append(chunk->begin(), chunk->end());
    return all;
  }

  World<HoldingNavigator> world{kMovie, g_heard};
  Value socket;
  SocketHandle handle;
};

// Messages end at zero bytes whatever the pieces the bytes came in; an empty
// message is a message, and bytes without their zero wait for it.
TEST_F(ConnectedXmlSocket, ReceivedBytesAreCutAtZeroBytes) {
  receive(handle, std::string("one\0tw", 6));
  EXPECT_EQ(world.heard, (std::vector<std::string>{"data DataEvent one"}));
  receive(handle, std::string("o\0\0thr", 6));
  receive(handle, "ee");
  EXPECT_EQ(world.heard, (std::vector<std::string>{"data DataEvent one", "data DataEvent two", "data DataEvent "}));
  receive(handle, std::string("\0", 1));
  EXPECT_EQ(world.heard.back(), "data DataEvent three");
}

// A listener that closes the socket hears no more of what came with the
// message; the connection is let go.
TEST_F(ConnectedXmlSocket, AListenerThatClosesEndsTheMessages) {
  static Value* closing = nullptr;
  closing = &socket;
  world.in_movie([&](Context& cx) {
    kestrune::testing::add_native_listener(cx, socket.as_object(), "data",
                                           [](Context& cx, Value, std::span<const Value>) -> Result<Value> {
                                             OSTREL_TRY(call(cx, *closing, "close"));
                                             return Value();
                                           });
  });
  receive(handle, std::string("a\0b\0", 4));
  EXPECT_EQ(world.heard, (std::vector<std::string>{"data DataEvent a"}));
  EXPECT_EQ(world.entries(), 0u);
  EXPECT_TRUE(world.navigator().connects[0].outgoing->closed());
  closing = nullptr;
}

TEST_F(ConnectedXmlSocket, SendEndsEachMessageWithAZeroByte) {
  world.in_movie([&](Context& cx) {
    ASSERT_TRUE(call(cx, socket, "send", {Value(cx.intern("ab"))}).has_value());
    ASSERT_TRUE(call(cx, socket, "send", {Value(12)}).has_value());
    ASSERT_TRUE(call(cx, socket, "send", {Value(cx.intern(""))}).has_value());
  });
  EXPECT_EQ(sent(), std::string("ab\0" "12\0" "\0", 7));
}

// A peer that never sends a zero byte cannot make the socket keep its bytes
// without bound: past the limit the socket closes as if the peer had.
TEST_F(ConnectedXmlSocket, BytesWithoutAZeroAreBounded) {
  for (int i = 0; i < 16; ++i) receive(handle, std::string(std::size_t{1} << 20, 'x'));
  EXPECT_TRUE(world.heard.empty());
  EXPECT_EQ(world.entries(), 1u);
  receive(handle, "x");
  EXPECT_EQ(world.heard, (std::vector<std::string>{"close"}));
  EXPECT_EQ(world.entries(), 0u);
  world.in_movie([&](Context& cx) { EXPECT_FALSE(is_connected(cx, socket)); });
}

// The peer's close is passed on, and the socket is no longer connected.
TEST_F(ConnectedXmlSocket, APeerCloseIsPassedOn) {
  world.report(SocketAction{SocketAction::Kind::Close, handle, ConnectionState::Failed, {}});
  world.tick();
  EXPECT_EQ(world.heard, (std::vector<std::string>{"close"}));
  world.in_movie([&](Context& cx) {
    EXPECT_FALSE(is_connected(cx, socket));
    EXPECT_EQ(error_id(cx, call(cx, socket, "send", {Value(cx.intern("x"))})), 2002);
  });
}

// A second connect drops the first connection: what it still reports is
// not heard, and when it connects after all it is closed at once.
TEST_F(ConnectedXmlSocket, AReconnectIgnoresTheOldConnection) {
  world.in_movie([&](Context& cx) {
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("example.org")), Value(81)}).has_value());
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("example.org")), Value(82)}).has_value());
  });
  ASSERT_EQ(world.navigator().connects.size(), 3u);
  EXPECT_TRUE(world.navigator().connects[0].outgoing->closed());
  receive(handle, std::string("old\0", 4));
  // The second connection answers late.
  world.report(connected(world.navigator().connects[1].handle));
  world.tick();
  EXPECT_TRUE(world.heard.empty());
  EXPECT_TRUE(world.navigator().connects[1].outgoing->closed());
  world.report(connected(world.navigator().connects[2].handle));
  receive(world.navigator().connects[2].handle, std::string("new\0", 4));
  EXPECT_EQ(world.heard, (std::vector<std::string>{"connect", "data DataEvent new"}));
  EXPECT_EQ(world.entries(), 1u);
}

// The time-out goes to the connection; a null host is the movie's domain,
// "localhost" for a movie read from a file. A refused connection is an
// ioError #2031, passed on.
TEST(XmlSocket, HostTimeoutAndAFailedConnect) {
  World<HoldingNavigator> world{kMovie, g_heard};
  Value socket;
  world.in_movie([&](Context& cx) {
    socket = new_xml_socket(cx);
    EXPECT_EQ(get(cx, socket, "timeout").value().coerce_to_i32(cx).value(), 20000);
    ASSERT_TRUE(socket.set_property(cx.public_name(cx.intern("timeout")), Value(5000), cx).has_value());
    EXPECT_EQ(get(cx, socket, "timeout").value().coerce_to_i32(cx).value(), 5000);
    EXPECT_EQ(error_id(cx, call(cx, socket, "send", {Value(cx.intern("x"))})), 2002);
    EXPECT_EQ(error_id(cx, call(cx, socket, "connect", {Value(cx.intern("h")), Value(70000)})), 2003);
    ASSERT_TRUE(call(cx, socket, "connect", {Value::null(), Value(1024)}).has_value());
    EXPECT_FALSE(is_connected(cx, socket));
    EXPECT_EQ(error_id(cx, call(cx, socket, "send", {Value(cx.intern("x"))})), 2002);
  });
  ASSERT_EQ(world.navigator().connects.size(), 1u);
  EXPECT_EQ(world.navigator().connects[0].host, "localhost");
  EXPECT_EQ(world.navigator().connects[0].port, 1024);
  EXPECT_EQ(world.navigator().connects[0].timeout, std::chrono::milliseconds(5000));
  world.report(SocketAction{SocketAction::Kind::Connect, world.navigator().connects[0].handle,
                            ConnectionState::Failed, {}});
  world.tick();
  EXPECT_EQ(world.heard, (std::vector<std::string>{"ioError 2031 Error #2031: Socket Error."}));
  world.in_movie([&](Context& cx) { EXPECT_FALSE(is_connected(cx, socket)); });
}

}  // namespace
}  // namespace kestrune::avm2::xml_socket_tests
