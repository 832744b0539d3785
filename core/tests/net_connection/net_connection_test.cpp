// NetConnection and Responder in a player: local and remote connections and
// their status events, the queue of calls sent once per tick as one AMF
// packet, and the answers routed back to the responders, through a navigator
// whose replies the test scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/amf/remoting.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/net_connection/net_connections.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "as3_listener.hpp"
#include "player_fixture.hpp"
#include "runtime/scripted_navigator.hpp"
#include "short_tag_writer.hpp"

namespace kestrune::avm2 {
namespace {

namespace nc = globals::flash::net::net_connection;
// Used both as the address that connections open and as the key under which answer() scripts the
// replies. The two must match, or the post finds no reply and fails.
constexpr const char* kServer = "http://h.example/gateway";
std::string_view net_connection_target() { return kestrune::net_connection::kLogTarget; }
using kestrune::ResponderCallback;
namespace amf = kestrune::amf;

// What the listeners and responders heard, in order.
std::vector<std::string>* heard = nullptr;

std::string text(Context& cx, Value v) {
  if (v.is_null()) return "null";
  return v.coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string();
}

// Records the code found in the event's info object. An event whose code is empty is recorded as
// "status " with nothing behind it, so it still counts in the order of events.
Result<Value> on_status(Context& cx, Value, std::span<const Value> args) {
  const auto event = EventObject::from(args[0]);
  const Value info = Value(*event).get_public_property(cx.intern("info"), cx).value();
  heard->push_back("status " + text(cx, info.get_public_property(cx.intern("code"), cx).value()));
  return Value();
}

// The name is a template argument because a native method has no captured state to keep it in;
// each name yields a function of its own.
template <const char* Name>
Result<Value> responder_function(Context& cx, Value, std::span<const Value> args) {
  // A call without arguments is recorded as the name and a space, so it cannot be taken for an
  // answer.
  heard->push_back(std::string(Name) + " " + (args.empty() ? "" : text(cx, args[0])));
  return Value();
}
// Named arrays are needed here because a string literal cannot be a template argument.
constexpr char kResult1[] = "result1";
constexpr char kStatus1[] = "status1";
constexpr char kResult2[] = "result2";

// Wraps a native function as a script function object, the form in which the Responder constructor
// takes its callbacks. The scope chain is empty, since these functions look nothing up through it.
Object native_function(Context& cx, NativeMethod method) {
  const auto m = cx.mc.make<Method>("responder", method);
  return Object(function_from_method(cx, BoundMethod{m, std::nullopt, ScopeChain(), std::nullopt, std::nullopt}));
}

// Gives each test a player with a scripted navigator. Script-side work goes through in_player,
// tick() turns the queued calls into packets, and running the navigator's executor completes the
// posts and routes the answers. The steps must come in that order for a reply to reach its
// responder.
class NetConnectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The native callbacks reach the test only through this global pointer, so it must be set
    // before any event fires and cleared when the fixture goes.
    heard = &heard_;
    player_ = kestrune::testing::make_test_player([&](PlayerBuilder& b) {
      auto navigator = std::make_unique<kestrune::testing::ScriptedNavigator>();
      // The builder takes over the navigator. The raw pointer stays for scripting replies and
      // reading requests, and is valid for as long as the player lives.
      navigator_ = navigator.get();
      b.with_movie(test::one_frame_as3_movie(test::ShortTagWriter{}, "http://h.example/m.swf"))
          .with_navigator(std::move(navigator));
    });
  }
  void TearDown() override { heard = nullptr; }

  template <class F>
  void in_player(F&& body) {
    // The player stays locked while the body runs. tick() takes the same lock, so the tests call
    // it after in_player has returned.
    player_.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      body(cx, update);
    });
  }
  static ClassObject flash_net_class(Context& cx, std::string_view name) {
    const Namespace package = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("flash.net"), kMaxApiVersion);
    const Value cls =
        Domain::get_defined_value(cx, *cx.avm2.builtins_domain, Multiname::qualified(package, cx.intern(name))).value();
    return *ClassObject::from(cls);
  }
  static Object new_connection(Context& cx) {
    const Object connection = ClassObject::construct(cx, flash_net_class(cx, "NetConnection"), {}).value().as_object();
    // The listener is attached before any connect, so that the events sent during the connect call
    // are recorded too.
    kestrune::testing::add_native_listener(cx, connection, "netStatus", on_status);
    return connection;
  }
  static Value new_responder(Context& cx, NativeMethod result, std::optional<NativeMethod> status = std::nullopt) {
    // A missing status callback is passed as null, which makes a responder that hears results
    // only.
    const Value args[] = {Value(native_function(cx, result)),
                          status ? Value(native_function(cx, *status)) : Value::null()};
    return ClassObject::construct(cx, flash_net_class(cx, "Responder"), args).value();
  }
  static Value str(Context& cx, std::string_view s) { return Value(AvmString::new_utf8(cx.mc, s)); }
  static Result<Value> connect(Context& cx, Object connection, Value command) {
    const Value args[] = {command};
    // Calls the native method directly, so a script error comes back as a result that the test can
    // inspect.
    return nc::connect(cx, Value(connection), args);
  }
  static Result<Value> call(Context& cx, Object connection, std::string_view command, Value responder, Value arg) {
    const Value args[] = {str(cx, command), responder, arg};
    return nc::call(cx, Value(connection), args);
  }
  static std::int32_t error_id(Context& cx, const Result<Value>& v) {
    // Gives 0 both for success and for an internal error, so a nonzero id proves that an error
    // object visible to scripts was thrown.
    if (v || v.error().is_internal()) return 0;
    return v.error().value().get_public_property(cx.intern("errorID"), cx).value().coerce_to_i32(cx).value();
  }
  // The packets posted so far, read back.
  std::vector<amf::RemotingPacket> posted() const {
    std::vector<amf::RemotingPacket> out;
    // Reading the packets back also checks that each request is a POST with the AMF content type.
    for (const Request& r : navigator_->requests()) {
      EXPECT_EQ(r.method, NavigationMethod::Post);
      EXPECT_EQ(r.body->second, "application/x-amf");
      out.push_back(amf::read_packet(r.body->first).value());
    }
    return out;
  }
  void tick() { player_.lock()->tick(0.0); }
  void answer(std::vector<std::string> targets) {
    amf::RemotingPacket reply;
    // The messages carry the same content, so only the target decides which responder hears one.
    // The reply has to be scripted before the executor runs the post.
    for (auto& target : targets) reply.messages.push_back({target, "", amf::string("answer")});
    navigator_->script(kServer, {.chunks = {amf::write_packet(reply).value()}});
  }

  std::vector<std::string> heard_;
  kestrune::testing::TestPlayer player_;
  kestrune::testing::ScriptedNavigator* navigator_ = nullptr;
};

TEST_F(NetConnectionTest, ALocalConnectionReportsClosedBeforeSuccessAndAnswersItsGetters) {
  in_player([&](Context& cx, UpdateContext&) {
    const Object connection = new_connection(cx);
    // A null command makes a local connection, which reports success during the call itself.
    // Connecting again closes the old one first, so Closed comes before the second Success.
    ASSERT_TRUE(connect(cx, connection, Value::null()));
    EXPECT_EQ(heard_, std::vector<std::string>{"status NetConnection.Connect.Success"});
    ASSERT_TRUE(connect(cx, connection, Value::null()));
    EXPECT_EQ(heard_, (std::vector<std::string>{"status NetConnection.Connect.Success",
                                                "status NetConnection.Connect.Closed",
                                                "status NetConnection.Connect.Success"}));
    EXPECT_TRUE(nc::get_connected(cx, Value(connection), {})->as_bool());
    EXPECT_EQ(text(cx, *nc::get_uri(cx, Value(connection), {})), "null");
    EXPECT_EQ(text(cx, *nc::get_protocol(cx, Value(connection), {})), "rtmp");
    EXPECT_EQ(text(cx, *nc::get_far_nonce(cx, Value(connection), {})), std::string(64, '0'));
    ASSERT_TRUE(nc::close(cx, Value(connection), {}));
    EXPECT_TRUE(nc::get_uri(cx, Value(connection), {})->is_null());
    // After the close the getters differ: the URI is simply null, while the protocol raises error
    // 2126, as does a call.
    EXPECT_EQ(error_id(cx, nc::get_protocol(cx, Value(connection), {})), 2126);
    EXPECT_EQ(error_id(cx, call(cx, connection, "f", Value::null(), Value(1.0))), 2126);
  });
}

TEST_F(NetConnectionTest, AnUpperCaseHttpCommandIsRemoteAndAnRtmpOneIsAStub) {
  in_player([&](Context& cx, UpdateContext& update) {
    const Object connection = new_connection(cx);
    EXPECT_EQ(error_id(cx, call(cx, connection, "f", Value::null(), Value(1.0))), 2126);
    // The scheme is matched without regard to case, and the URI keeps its spelling. A remote
    // connect sends no event and does not count as connected, so the protocol getter still raises
    // an error.
    ASSERT_TRUE(connect(cx, connection, str(cx, "HTTP://x.example/")));
    EXPECT_TRUE(heard_.empty());
    EXPECT_FALSE(nc::get_connected(cx, Value(connection), {})->as_bool());
    EXPECT_EQ(text(cx, *nc::get_uri(cx, Value(connection), {})), "HTTP://x.example/");
    EXPECT_EQ(error_id(cx, nc::get_protocol(cx, Value(connection), {})), 2126);
    // The RTMP connect succeeds for the script but only registers one more stub. It leaves the
    // earlier connection alone.
    const std::size_t stubs = update.stub_tracker.size();
    ASSERT_TRUE(connect(cx, connection, str(cx, "rtmp://x.example/")));
    EXPECT_EQ(update.stub_tracker.size(), stubs + 1);
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(text(cx, *nc::get_uri(cx, Value(connection), {})), "HTTP://x.example/");  // kept
  });
}

TEST_F(NetConnectionTest, AnExplicitCloseOfARemoteConnectionGivesTwoEventsAReconnectOne) {
  in_player([&](Context& cx, UpdateContext& update) {
    const Object connection = new_connection(cx);
    ASSERT_TRUE(connect(cx, connection, str(cx, kServer)));
    // The key names the first connection made in this fresh player. It is read before the
    // reconnect, which closes that connection.
    const auto first = update.net_connections.uri(SlotKey{1, 1});
    EXPECT_EQ(first, std::optional<std::string>(kServer));
    ASSERT_TRUE(connect(cx, connection, str(cx, kServer)));
    EXPECT_EQ(heard_, std::vector<std::string>{"status NetConnection.Connect.Closed"});
    // The old handle stays stale though its slot is taken again.
    ASSERT_TRUE(nc::close(cx, Value(connection), {}));
    ASSERT_TRUE(connect(cx, new_connection(cx), Value::null()));
    EXPECT_EQ(update.net_connections.uri(SlotKey{1, 1}), std::nullopt);
    // The first Closed comes from the reconnect. The explicit close adds the second one and an
    // event with an empty code, and Success belongs to the new local connection.
    EXPECT_EQ(heard_, (std::vector<std::string>{"status NetConnection.Connect.Closed",
                                                "status NetConnection.Connect.Closed", "status ",
                                                "status NetConnection.Connect.Success"}));
  });
}

TEST_F(NetConnectionTest, CallsOfOneTickGoOutAsOnePacketAndTheNextTickStartsAgainAtOne) {
  // Filled in the first in_player block and used again in the second, after a tick.
  std::optional<Object> connection;  // kept alive by the connection table
  in_player([&](Context& cx, UpdateContext&) {
    connection = new_connection(cx);
    ASSERT_TRUE(connect(cx, *connection, str(cx, kServer)));
    const Value headers[] = {str(cx, "Credentials"), Value(false), str(cx, "old")};
    ASSERT_TRUE(nc::add_header(cx, Value(*connection), headers));
    // Header names match without regard to case, so this one replaces the first completely: the
    // packet holds one header with the new spelling, flag and value.
    const Value again[] = {str(cx, "credentials"), Value(true), str(cx, "new")};
    ASSERT_TRUE(nc::add_header(cx, Value(*connection), again));
    for (const char* command : {"a", "b", "c"}) ASSERT_TRUE(call(cx, *connection, command, Value::null(), Value(2.0)));
  });
  // The first tick packs a, b and c, answered under /1 to /3. The call made after it goes into a
  // packet of its own, where numbering starts again at /1.
  tick();
  in_player([&](Context& cx, UpdateContext&) { ASSERT_TRUE(call(cx, *connection, "d", Value::null(), Value(1.0))); });
  tick();
  base::log::Capture capture;
  // Both packets are already queued when the executor first runs, so neither post's failure can
  // influence how the other was built.
  navigator_->executor().run_until_stalled();

  const auto packets = posted();
  ASSERT_EQ(packets.size(), 2u);
  ASSERT_EQ(packets[0].messages.size(), 3u);
  EXPECT_EQ(packets[0].messages[0].target_uri, "a");
  EXPECT_EQ(packets[0].messages[2].target_uri, "c");
  EXPECT_EQ(packets[0].messages[0].response_uri, "/1");
  EXPECT_EQ(packets[0].messages[1].response_uri, "/2");
  EXPECT_EQ(packets[0].messages[2].response_uri, "/3");
  EXPECT_TRUE(amf::equal(packets[0].messages[0].contents, amf::make(amf::StrictArray{0, {amf::number(2)}})));
  ASSERT_EQ(packets[0].headers.size(), 1u);
  EXPECT_EQ(packets[0].headers[0].name, "credentials");
  EXPECT_TRUE(packets[0].headers[0].must_understand);
  EXPECT_EQ(packets[0].headers[0].value->as<amf::String>()->value, "new");
  ASSERT_EQ(packets[1].messages.size(), 1u);
  EXPECT_EQ(packets[1].messages[0].response_uri, "/1");
  // The gateway was not scripted: both posts fail, one event each.
  EXPECT_EQ(heard_, (std::vector<std::string>{"status NetConnection.Call.Failed", "status NetConnection.Call.Failed"}));
  EXPECT_TRUE(capture.contains(net_connection_target(), base::log::Level::Error, "Couldn't submit AMF Packet to"));
}

TEST_F(NetConnectionTest, AnswersReachTheResponderTheirTargetNames) {
  std::optional<Object> connection;
  in_player([&](Context& cx, UpdateContext&) {
    connection = new_connection(cx);
    ASSERT_TRUE(connect(cx, *connection, str(cx, kServer)));
    ASSERT_TRUE(call(cx, *connection, "f1", new_responder(cx, responder_function<kResult1>, responder_function<kStatus1>),
                     Value(1.0)));
    ASSERT_TRUE(call(cx, *connection, "f2", new_responder(cx, responder_function<kResult2>), Value(2.0)));
    ASSERT_TRUE(call(cx, *connection, "f3", Value::null(), Value(3.0)));
  });
  // Calls 1, 2 and 3 are f1, f2 and f3. The first two targets both reach f2's responder, as a plus
  // sign is accepted and an answer does not use the responder up. The next eight are dropped: call
  // 0 does not exist, call 3 has no responder, and the others have a bad number, no leading slash,
  // the wrong case or no callback name. The last two reach f1's status and then its result.
  answer({"/2/onResult", "/+2/onResult", "/0/onResult", "/-2/onResult", "/x/onResult", "2/onResult", "/2/ONRESULT",
          "/3/onResult", "/2", "/99999999999999999999/onResult", "/1/onStatus", "/1/onResult"});
  tick();
  navigator_->executor().run_until_stalled();
  EXPECT_EQ(heard_, (std::vector<std::string>{"result2 answer", "result2 answer", "status1 answer", "result1 answer"}));
}

TEST_F(NetConnectionTest, ALocalCallReleasesItsResponderAtOnce) {
  in_player([&](Context& cx, UpdateContext& update) {
    const Object connection = new_connection(cx);
    ASSERT_TRUE(connect(cx, connection, Value::null()));
    // A responder waiting for an answer has to be rooted against collection. A local call expects
    // none, so the count must be the same after it.
    const std::size_t roots = update.dynamic_roots.size();
    ASSERT_TRUE(call(cx, connection, "f", new_responder(cx, responder_function<kResult1>), Value(1.0)));
    EXPECT_EQ(update.dynamic_roots.size(), roots);
  });
  tick();
  EXPECT_TRUE(navigator_->requests().empty());
}

TEST_F(NetConnectionTest, APacketThatCannotBeWrittenIsNotSentAndReportsAFailedCall) {
  std::optional<Object> connection;
  in_player([&](Context& cx, UpdateContext&) {
    connection = new_connection(cx);
    ASSERT_TRUE(connect(cx, *connection, str(cx, kServer)));
    // AMF writes a header name behind a 16-bit length, so at most 65535 bytes fit and 70000 do
    // not. Adding the header still succeeds; the failure shows up when the packet is written, and
    // is reported with the same event as a failed post.
    const Value header[] = {str(cx, std::string(70000, 'h')), Value(false), Value(1.0)};
    ASSERT_TRUE(nc::add_header(cx, Value(*connection), header));
    ASSERT_TRUE(call(cx, *connection, "f", Value::null(), Value(1.0)));
  });
  tick();
  navigator_->executor().run_until_stalled();
  EXPECT_TRUE(navigator_->requests().empty());
  EXPECT_EQ(heard_, std::vector<std::string>{"status NetConnection.Call.Failed"});
}

TEST(NetConnectionReplyTarget, ReadsOnlyANumberedResultOrStatus) {
  using kestrune::net_connection::parse_reply_target;
  // This is the largest 64-bit value, 2^64 - 1, and must still be read exactly.
  EXPECT_EQ(parse_reply_target("/18446744073709551615/onStatus"),
            std::pair(std::uint64_t{18446744073709551615u}, ResponderCallback::Status));
  // The first number is one above that limit and must be refused, not wrapped to 0. The others
  // lack digits or the number, or have a space before the digit or text after the callback name.
  for (const char* bad : {"/18446744073709551616/onResult", "/+/onResult", "/onResult", "/ 1/onResult", "/1/onResultx"})
    EXPECT_EQ(parse_reply_target(bad), std::nullopt) << bad;
}

// The builder gets no navigator here, so the player uses its default. A remote connect and a
// queued call must still succeed for the script.
TEST(NetConnectionNullNavigator, SendsNothingAndLogsNothing) {
  auto player = kestrune::testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(test::one_frame_as3_movie(test::ShortTagWriter{}, "http://h.example/m.swf"));
  });
  base::log::Capture capture;
  player.lock()->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    const Namespace package = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("flash.net"), kMaxApiVersion);
    const ClassObject cls = *ClassObject::from(
        Domain::get_defined_value(cx, *cx.avm2.builtins_domain, Multiname::qualified(package, cx.intern("NetConnection")))
            .value());
    const Object connection = ClassObject::construct(cx, cls, {}).value().as_object();
    const Value url[] = {Value(AvmString::new_utf8(cx.mc, kServer))};
    ASSERT_TRUE(nc::connect(cx, Value(connection), url));
    const Value args[] = {Value(AvmString::new_utf8(cx.mc, "f")), Value::null(), Value(1.0)};
    ASSERT_TRUE(nc::call(cx, Value(connection), args));
  });
  // The tick would send the queued call, so this is where an error could be logged. Only records
  // under the connection's own target count, as other parts of the player may log too.
  player.lock()->tick(0.0);
  for (const auto& r : capture.records()) EXPECT_NE(r.target, net_connection_target()) << r.message;
}

}  // namespace
}  // namespace kestrune::avm2
