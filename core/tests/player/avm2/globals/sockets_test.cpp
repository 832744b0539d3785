// flash.net.Socket in a real player: its state before a connection, the
// argument errors, the null navigator's ioError, the events and reads of a
// connection whose events the test reports, the buffer limit, and an echo
// over a real loopback connection.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "as3_calls.hpp"
#include "as3_listener.hpp"
#include "socket_world.hpp"
#include "core/amf/codec.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/reflection.hpp"
#include "core/avm2/socket_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "runtime/loopback_sockets.hpp"

namespace kestrune::avm2::socket_tests {
namespace {

using kestrune::testing::EchoServer;
using kestrune::testing::HoldingNavigator;
using kestrune::testing::LoopbackNavigator;

// Drives flash.net.Socket from C++ through a SocketWorld, whose navigator type decides what stands
// behind a connection. Script calls are made inside in_movie. Connection events reach the socket
// at a tick, where its listeners add one line each to the heard list. So a test usually calls,
// reports or waits, ticks, and then compares the lines, the bytes available and the entries still
// open. Most tests report the events themselves; a few use a real loopback connection.
constexpr const char* kMovie = "as3_embed/bin/as3_embed_classes.flex.swf";

// A global because record_event is a plain function that can carry no state. It is handed to each
// world so that events land in that world's heard list, and record_event writes through it
// unchecked, so a world must exist before an event fires.
std::vector<std::string>* g_heard = nullptr;

using kestrune::testing::as3::text_of;

// "type", then the counts of socketData and the errorID and text of ioError.
Result<Value> record_event(Context& cx, Value, std::span<const Value> args) {
  const Value event = args.empty() ? Value() : args[0];
  // Gives back a Result, so a property that fails to read ends record_event with that error.
  const auto property = [&](const char* name) { return event.get_property(cx.public_name(cx.intern(name)), cx); };
  std::string line = text_of(cx, OSTREL_TRY(property("type")));
  if (line == "socketData") {
    // Three bytes arriving give "socketData 3 0". The cast to an integer keeps decimals out of the
    // line.
    for (const char* count : {"bytesLoaded", "bytesTotal"})
      line += " " + std::to_string(static_cast<long long>(OSTREL_TRY(property(count)).as_f64(cx).value()));
  }
  if (line == "ioError")
    line += " " + std::to_string(OSTREL_TRY(property("errorID")).expect_i32()) + " " +
            text_of(cx, OSTREL_TRY(property("text")));
  // Added only once every property has been read, so a failed read leaves no half-finished line.
  g_heard->push_back(line);
  return Value();
}

// HoldingNavigator leaves the events to the test, NullNavigatorBackend fails each connect, and
// LoopbackNavigator opens real connections.
template <class Navigator>
using World = kestrune::testing::SocketWorld<Navigator>;

using kestrune::testing::as3::call;
using kestrune::testing::as3::make_named;

using kestrune::testing::as3::get;

// Returns the outcome instead of asserting on it, because several tests need the error a setter
// throws.
Result<void> put(Context& cx, Value receiver, const char* name, Value value) {
  return receiver.set_property(cx.public_name(cx.intern(name)), value, cx);
}

// The errorID of a thrown AS3 error; 0 for any other outcome.
template <class T>
std::int32_t error_id(Context& cx, const Result<T>& outcome) {
  if (outcome || outcome.error().is_internal()) return 0;
  return outcome.error().value().get_public_property(cx.intern("errorID"), cx).value().coerce_to_i32(cx).value();
}

// All four event types go to one recorder, so the heard list also shows the order between types.
Value new_socket(Context& cx) {
  const Value socket = make_named(cx, "flash.net.Socket");
  for (const char* type : {"connect", "close", "ioError", "socketData"})
    kestrune::testing::add_native_listener(cx, socket.as_object(), type, record_event);
  return socket;
}

// What a navigator would report for bytes that arrived. Nothing reaches the socket until it is
// passed to report and a tick has run.
SocketAction data(SocketHandle handle, std::vector<std::uint8_t> bytes) {
  return SocketAction{SocketAction::Kind::Data, handle, ConnectionState::Connected, std::move(bytes)};
}

SocketAction connected(SocketHandle handle) {
  return SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Connected, {}};
}

// Everything up to the last line of the lambda happens without a connection, so these are defaults
// and checks that need no peer.
TEST(Sockets, ANewSocketAndItsArgumentErrors) {
  World<HoldingNavigator> world{kMovie, g_heard};
  world.in_movie([&](Context& cx) {
    const Value socket = new_socket(cx);
    EXPECT_FALSE(get(cx, socket, "connected").value().coerce_to_boolean());
    EXPECT_EQ(get(cx, socket, "timeout").value().as_f64(cx).value(), 20000.0);
    EXPECT_EQ(text_of(cx, get(cx, socket, "endian").value()), "bigEndian");
    EXPECT_EQ(get(cx, socket, "objectEncoding").value().as_f64(cx).value(), 3.0);
    EXPECT_EQ(get(cx, socket, "bytesAvailable").value().as_f64(cx).value(), 0.0);
    EXPECT_EQ(get(cx, socket, "bytesPending").value().as_f64(cx).value(), 0.0);
    // Not connected: #2002 before any argument is looked at.
    EXPECT_EQ(error_id(cx, call(cx, socket, "readByte")), 2002);
    EXPECT_EQ(error_id(cx, call(cx, socket, "writeByte", {Value(1)})), 2002);
    // The state is checked before the argument: the same null gives 2007 on a connected socket.
    EXPECT_EQ(error_id(cx, call(cx, socket, "readBytes", {Value::null()})), 2002);
    EXPECT_EQ(error_id(cx, call(cx, socket, "close")), 2002);
    EXPECT_EQ(error_id(cx, call(cx, socket, "flush")), 2002);
    // Pairs of the value set and the value read back: anything under 250 is raised to 250, and 251
    // stays.
    const std::pair<double, double> timeouts[] = {{100, 250}, {250, 250}, {251, 251}, {0, 250}};
    for (const auto& [given, read] : timeouts) {
      ASSERT_TRUE(put(cx, socket, "timeout", Value(given)).has_value());
      EXPECT_EQ(get(cx, socket, "timeout").value().as_f64(cx).value(), read) << given;
    }
    EXPECT_EQ(error_id(cx, put(cx, socket, "endian", Value::null())), 2008);
    // The name is matched by case, so "BigEndian" is refused although "bigEndian" is the default.
    EXPECT_EQ(error_id(cx, put(cx, socket, "endian", Value(cx.intern("BigEndian")))), 2008);
    ASSERT_TRUE(put(cx, socket, "endian", Value(cx.intern("littleEndian"))).has_value());
    EXPECT_EQ(text_of(cx, get(cx, socket, "endian").value()), "littleEndian");
    EXPECT_EQ(error_id(cx, put(cx, socket, "objectEncoding", Value(1))), 2008);
    ASSERT_TRUE(put(cx, socket, "objectEncoding", Value(0)).has_value());
    EXPECT_EQ(get(cx, socket, "objectEncoding").value().as_f64(cx).value(), 0.0);
    // Ports run from 0 to 65535, so 70000 and -1 are both refused before the navigator hears of
    // them.
    EXPECT_EQ(error_id(cx, call(cx, socket, "connect", {Value(cx.intern("h")), Value(70000)})), 2003);
    EXPECT_EQ(error_id(cx, call(cx, socket, "connect", {Value(cx.intern("h")), Value(-1)})), 2003);
    EXPECT_TRUE(world.navigator().connects.empty());
    ASSERT_TRUE(call(cx, socket, "connect", {Value::null(), Value(0)}).has_value());
  });
  ASSERT_EQ(world.navigator().connects.size(), 1u);
  // A null host is no error: it is coerced to the text "null".
  EXPECT_EQ(world.navigator().connects[0].host, "null");
  EXPECT_EQ(world.navigator().connects[0].port, 0);
  // The last timeout set in the loop was 0, which became 250, and that is what the connection is
  // given.
  EXPECT_EQ(world.navigator().connects[0].timeout, std::chrono::milliseconds(250));
}

// With the null navigator: one ioError #2031 at the next tick, still not
// connected, and the failed entry gone.
TEST(Sockets, TheNullNavigatorGivesOneIoError) {
  World<NullNavigatorBackend> world{kMovie, g_heard};
  // Kept outside the lambda because the connect and the final check run in separate contexts.
  Value socket;
  world.in_movie([&](Context& cx) {
    socket = new_socket(cx);
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("example.org")), Value(80)}).has_value());
  });
  // The failure is not dispatched from inside connect: a script can still add its listeners after
  // the call.
  EXPECT_TRUE(world.heard.empty());
  world.tick();
  EXPECT_EQ(world.heard, (std::vector<std::string>{"ioError 2031 Error #2031: Socket Error."}));
  // A second tick shows that the error is not sent again.
  world.tick();
  EXPECT_EQ(world.heard.size(), 1u);
  EXPECT_EQ(world.entries(), 0u);
  world.in_movie([&](Context& cx) { EXPECT_FALSE(get(cx, socket, "connected").value().coerce_to_boolean()); });
}

// Starts each test with an open socket on a held connection, where every later event is one the
// test reports itself.
class ConnectedSocket : public ::testing::Test {
protected:
  // Connects, reports success under the handle the navigator was given, and ticks so that the
  // socket sees it. The "connect" line is then cleared, so tests find only their own events in
  // heard.
  void SetUp() override {
    world.in_movie([&](Context& cx) {
      socket = new_socket(cx);
      ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("example.org")), Value(80)}).has_value());
    });
    ASSERT_EQ(world.navigator().connects.size(), 1u);
    // The handle ties reports to this socket. After a reconnect it still names the first
    // connection, which some tests rely on.
    handle = world.navigator().connects[0].handle;
    world.report(connected(handle));
    world.tick();
    ASSERT_EQ(world.heard, (std::vector<std::string>{"connect"}));
    world.heard.clear();
  }
  // One report and one tick, so each call gives at most one socketData event.
  void receive(std::vector<std::uint8_t> bytes) {
    world.report(data(handle, std::move(bytes)));
    world.tick();
  }
  double available(Context& cx) { return get(cx, socket, "bytesAvailable").value().as_f64(cx).value(); }
  // What the connection was handed by flushes so far.
  std::vector<std::uint8_t> sent() {
    std::vector<std::uint8_t> all;
    // A wait of zero takes what is queued and ends at the first empty answer. Chunks are removed
    // as they are read, so each call shows only what was flushed since the one before.
    while (auto chunk = world.navigator().connects[0].outgoing->wait_next(std::chrono::milliseconds(0)))
      all.insert(all.end(), chunk->begin(), chunk->end());
    return all;
  }

  World<HoldingNavigator> world{kMovie, g_heard};
  Value socket;
  SocketHandle handle;
};

// A read either gets all the bytes its type needs or throws 2030 and leaves the buffer as it was.
TEST_F(ConnectedSocket, ReadsTakeFromTheFrontAndShortReadsTakeNothing) {
  receive({1, 2, 3});
  EXPECT_EQ(world.heard, (std::vector<std::string>{"socketData 3 0"}));
  world.in_movie([&](Context& cx) {
    EXPECT_TRUE(get(cx, socket, "connected").value().coerce_to_boolean());
    // An int needs four bytes and only three are there.
    EXPECT_EQ(error_id(cx, call(cx, socket, "readInt")), 2030);
    EXPECT_EQ(available(cx), 3.0);
    // Big-endian by default: 1 × 256 + 2 = 258.
    EXPECT_EQ(call(cx, socket, "readShort").value().as_f64(cx).value(), 258.0);
    EXPECT_EQ(available(cx), 1.0);
    EXPECT_EQ(error_id(cx, call(cx, socket, "readShort")), 2030);
    EXPECT_EQ(available(cx), 1.0);
    EXPECT_EQ(call(cx, socket, "readByte").value().as_f64(cx).value(), 3.0);
  });
  receive({1, 2, 0xFF, 0xFF, 0xFF, 0xFF});
  world.in_movie([&](Context& cx) {
    // The byte order is set after the bytes arrived, so it applies when they are read, not when
    // they are received.
    ASSERT_TRUE(put(cx, socket, "endian", Value(cx.intern("littleEndian"))).has_value());
    // The same bytes 1, 2 now read as 1 + 2 × 256 = 513.
    EXPECT_EQ(call(cx, socket, "readUnsignedShort").value().as_f64(cx).value(), 513.0);
    EXPECT_EQ(call(cx, socket, "readUnsignedInt").value().as_f64(cx).value(), 4294967295.0);
  });
}

TEST_F(ConnectedSocket, TextReads) {
  // Sends the bytes, makes one read and returns its text. The buffer must be empty afterwards,
  // which shows that bytes missing from the text were consumed too, and lets the next case start
  // clean.
  const auto read = [&](std::vector<std::uint8_t> bytes, const char* method, std::vector<Value> args) {
    receive(std::move(bytes));
    std::string text;
    world.in_movie([&](Context& cx) {
      text = text_of(cx, call(cx, socket, method, args).value());
      EXPECT_EQ(available(cx), 0.0) << method;
    });
    return text;
  };
  world.in_movie([&](Context&) {});
  // The byte order mark counts towards the five bytes but is left out of the text.
  EXPECT_EQ(read({0xEF, 0xBB, 0xBF, 'A', 'B'}, "readUTFBytes", {Value(5)}), "AB");
  // The text ends at the zero byte, yet all five bytes are taken from the buffer.
  EXPECT_EQ(read({'A', 0, 'B', 'C', 'D'}, "readUTFBytes", {Value(5)}), "A");
  // The first two bytes are the length, 2, so no count is passed.
  EXPECT_EQ(read({0, 2, 'h', 'i'}, "readUTF", {}), "hi");
  Value utf8, utf16;
  world.in_movie([&](Context& cx) {
    utf8 = Value(cx.intern("utf-8"));
    utf16 = Value(cx.intern("utf-16le"));
  });
  EXPECT_EQ(read({'A', 0, 'B'}, "readMultiByte", {Value(3), utf8}), "A");
  // The cut comes before the decoding: the one byte left is no UTF-16 unit.
  EXPECT_EQ(read({'A', 0, 'B'}, "readMultiByte", {Value(3), utf16}), "\xEF\xBF\xBD");
  // The bytes are valid UTF-16 for "AB", but the cut at the first zero leaves only 'A', half a
  // unit, which decodes to the replacement character.
  EXPECT_EQ(read({'A', 0, 'B', 0}, "readMultiByte", {Value(4), utf16}), "\xEF\xBF\xBD");
  // No zero byte, so nothing is cut: 68 69 gives U+6968, E2 82 gives U+82E2, and the lone AC
  // becomes the replacement character.
  EXPECT_EQ(read({'h', 'i', 0xE2, 0x82, 0xAC}, "readMultiByte", {Value(5), utf16}),
            "\xE6\xA5\xA8\xE8\x8B\xA2\xEF\xBF\xBD");
  // A mark chooses the encoding; a null label is an unknown one, so UTF-8.
  EXPECT_EQ(read({0xEF, 0xBB, 0xBF, 'h', 'i'}, "readMultiByte", {Value(5), utf16}), "hi");
  EXPECT_EQ(read({'h', 'i', 0xE2, 0x82, 0xAC}, "readMultiByte", {Value(5), Value::null()}), "hi\xE2\x82\xAC");
}

// Writes gather in the socket's own buffer, and the connection gets them in order at a flush.
TEST_F(ConnectedSocket, WritesCollectUntilFlush) {
  world.in_movie([&](Context& cx) {
    // Null is written as the four letters "null", with no length before them.
    ASSERT_TRUE(call(cx, socket, "writeUTFBytes", {Value::null()}).has_value());
    ASSERT_TRUE(call(cx, socket, "writeShort", {Value(258)}).has_value());
    ASSERT_TRUE(call(cx, socket, "writeUTF", {Value(cx.intern("ok"))}).has_value());
    ASSERT_TRUE(call(cx, socket, "writeBoolean", {Value(true)}).has_value());
    // UTF-16 labels write UTF-8 on a socket.
    ASSERT_TRUE(call(cx, socket, "writeMultiByte",
                     {Value(AvmString::new_utf8(cx.mc, "\xC3\xA9")), Value(cx.intern("utf-16be"))})
                    .has_value());
    ASSERT_TRUE(call(cx, socket, "writeFloat", {Value(1.5)}).has_value());
  });
  EXPECT_TRUE(sent().empty());
  world.in_movie([&](Context& cx) { ASSERT_TRUE(call(cx, socket, "flush").has_value()); });
  // After "null" come 1 2 for 258, then 0 2 and "ok", 1 for true, two bytes of UTF-8, and 3F C0 00
  // 00 for 1.5.
  EXPECT_EQ(sent(),
            (std::vector<std::uint8_t>{'n', 'u', 'l', 'l', 1, 2, 0, 2, 'o', 'k', 1, 0xC3, 0xA9, 0x3F, 0xC0, 0, 0}));
  world.in_movie([&](Context& cx) { ASSERT_TRUE(call(cx, socket, "flush").has_value()); });
  // A flush with nothing written hands over nothing, and the earlier bytes are not sent twice.
  EXPECT_TRUE(sent().empty());
  world.in_movie([&](Context& cx) {
    const Value bytes = make_named(cx, "flash.utils.ByteArray");
    ASSERT_TRUE(call(cx, bytes, "writeUTFBytes", {Value(cx.intern("abcd"))}).has_value());
    // From "abcd", offset 1 and length 2 give "bc". The next call leaves the length out, which
    // means up to the end, and gives "d".
    ASSERT_TRUE(call(cx, socket, "writeBytes", {bytes, Value(1), Value(2)}).has_value());
    ASSERT_TRUE(call(cx, socket, "writeBytes", {bytes, Value(3)}).has_value());
    // Offset 5 lies past the four bytes; below, offset 2 plus length 3 also reaches 5.
    EXPECT_EQ(error_id(cx, call(cx, socket, "writeBytes", {bytes, Value(5)})), 2030);
    EXPECT_EQ(error_id(cx, call(cx, socket, "writeBytes", {bytes, Value(2), Value(3)})), 2030);
    EXPECT_EQ(error_id(cx, call(cx, socket, "writeBytes", {Value::null()})), 2007);
    ASSERT_TRUE(call(cx, socket, "flush").has_value());
  });
  // Only the two accepted writes appear, so the refused ones left nothing behind in the buffer.
  EXPECT_EQ(sent(), (std::vector<std::uint8_t>{'b', 'c', 'd'}));
}

// A refused readBytes loses no byte; a good one grows the target
// zero-filled and keeps its position.
TEST_F(ConnectedSocket, ReadBytesChecksBeforeItTakes) {
  receive({7, 8, 9});
  world.in_movie([&](Context& cx) {
    const Value bytes = make_named(cx, "flash.utils.ByteArray");
    EXPECT_EQ(error_id(cx, call(cx, socket, "readBytes", {Value::null()})), 2007);
    // Offset 4294967295 plus length 2 does not fit in 32 bits, so the range is refused with 2006
    // before the target grows.
    EXPECT_EQ(error_id(cx, call(cx, socket, "readBytes", {bytes, Value(4294967295.0), Value(2)})), 2006);
    EXPECT_EQ(available(cx), 3.0);
    // Four bytes are asked for and three are there, so the read fails as a whole.
    EXPECT_EQ(error_id(cx, call(cx, socket, "readBytes", {bytes, Value(0), Value(4)})), 2030);
    EXPECT_EQ(available(cx), 3.0);
    ASSERT_TRUE(call(cx, socket, "readBytes", {bytes, Value(2), Value(1)}).has_value());
    // With no length it takes everything left: 8 and 9 go to offsets 3 and 4, after the 7 already
    // at 2.
    ASSERT_TRUE(call(cx, socket, "readBytes", {bytes, Value(3)}).has_value());
    EXPECT_EQ(available(cx), 0.0);
    const auto storage = ByteArrayObject::as_bytearray(bytes.as_object()).value()->storage().borrow();
    EXPECT_EQ(storage->bytes, (std::vector<std::uint8_t>{0, 0, 7, 8, 9}));
    EXPECT_EQ(storage->position, 0u);
  });
}

TEST_F(ConnectedSocket, ReadObjectTakesOneValue) {
  // AMF3 integer 5, then string "hi", then half an integer.
  receive({0x04, 0x05, 0x06, 0x05, 'h', 'i', 0x04});
  world.in_movie([&](Context& cx) {
    // An integer is a marker and its value, two bytes here, so 5 of the 7 remain.
    EXPECT_EQ(call(cx, socket, "readObject").value().as_f64(cx).value(), 5.0);
    EXPECT_EQ(available(cx), 5.0);
    // The string's length byte 0x05 is 2 shifted left by one, with the low bit set for a string
    // written in full.
    EXPECT_EQ(text_of(cx, call(cx, socket, "readObject").value()), "hi");
    const auto broken = call(cx, socket, "readObject");
    ASSERT_FALSE(broken);
    // The failure is internal, not an AS3 error with an id, so error_id would give 0 for it.
    ASSERT_TRUE(broken.error().is_internal());
    EXPECT_EQ(broken.error().internal_message(), "Error: Invalid object");
    // The failed read puts nothing out of place: the lone marker is still in the buffer.
    EXPECT_EQ(available(cx), 1.0);
  });
}

TEST_F(ConnectedSocket, CloseEmptiesTheBuffersAndASecondCloseFails) {
  receive({1, 2});
  world.heard.clear();
  world.in_movie([&](Context& cx) {
    // Leaves a byte unflushed, so close meets data waiting in both directions.
    ASSERT_TRUE(call(cx, socket, "writeByte", {Value(1)}).has_value());
    ASSERT_TRUE(call(cx, socket, "close").has_value());
    EXPECT_EQ(available(cx), 0.0);
    EXPECT_FALSE(get(cx, socket, "connected").value().coerce_to_boolean());
    EXPECT_EQ(error_id(cx, call(cx, socket, "close")), 2002);
  });
  // Closing the outgoing queue is how the connection's side learns that no more bytes will come.
  EXPECT_TRUE(world.navigator().connects[0].outgoing->closed());
  // No event follows the script's own close, nor any for the old handle.
  receive({3});
  // The late report used the old handle, which no longer leads to a socket.
  EXPECT_TRUE(world.heard.empty());
  EXPECT_EQ(world.entries(), 0u);
}

// Connecting again on an open socket replaces the connection at once, inside the call and before
// any tick.
TEST_F(ConnectedSocket, AReconnectDropsTheOldConnectionAndBuffers) {
  receive({1, 2});
  world.in_movie([&](Context& cx) {
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("example.org")), Value(81)}).has_value());
    EXPECT_EQ(available(cx), 0.0);
    EXPECT_FALSE(get(cx, socket, "connected").value().coerce_to_boolean());
  });
  world.heard.clear();
  // Sent under the first connection's handle, as is the close below. Neither may reach the socket,
  // which now belongs to another handle.
  receive({3});
  world.report(SocketAction{SocketAction::Kind::Close, handle, ConnectionState::Failed, {}});
  world.tick();
  EXPECT_TRUE(world.heard.empty());
  // The one entry is the new connection, still waiting for its answer.
  EXPECT_EQ(world.entries(), 1u);
}

TEST_F(ConnectedSocket, APeerCloseDispatchesCloseAndEmptiesTheBuffers) {
  receive({1, 2});
  world.heard.clear();
  world.report(SocketAction{SocketAction::Kind::Close, handle, ConnectionState::Failed, {}});
  world.tick();
  // A close from the peer is announced to the script, unlike one the script makes itself.
  EXPECT_EQ(world.heard, (std::vector<std::string>{"close"}));
  world.in_movie([&](Context& cx) {
    EXPECT_EQ(available(cx), 0.0);
    EXPECT_FALSE(get(cx, socket, "connected").value().coerce_to_boolean());
  });
}

// A socket never read cannot buffer without bound.
TEST_F(ConnectedSocket, ABufferOverTheLimitClosesTheSocket) {
  // Sixteen reports of 1,048,576 bytes make 16,777,216, which is still accepted. All of them are
  // handled in one tick, with an event each.
  for (int i = 0; i < 16; ++i) world.report(data(handle, std::vector<std::uint8_t>(1 << 20, 7)));
  world.tick();
  EXPECT_EQ(world.heard.size(), 16u);
  EXPECT_EQ(world.entries(), 1u);
  world.heard.clear();
  receive({7});
  // The byte over the limit is announced first and the close follows. The count of 1 is that
  // report's own size, not the total in the buffer.
  EXPECT_EQ(world.heard, (std::vector<std::string>{"socketData 1 0", "close"}));
  EXPECT_EQ(world.entries(), 0u);
  world.in_movie([&](Context& cx) { EXPECT_EQ(available(cx), 0.0); });
}

// A file that cannot be opened gives an empty vector, so callers should check the size before
// relying on the content.
std::vector<std::uint8_t> read_fixture(const std::string& path) {
  std::ifstream in(std::string(OSTREL_FIXTURES_DIR) + "/real/" + path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A real connection: connects to the echo server, writes, flushes, reads
// the echo and closes.
TEST(Sockets, EchoOverLoopback) {
  EchoServer server;
  ASSERT_NE(server.port(), 0);
  World<LoopbackNavigator> world{kMovie, g_heard};
  Value socket;
  world.in_movie([&](Context& cx) {
    socket = new_socket(cx);
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("127.0.0.1")), Value(server.port())}).has_value());
  });
  // A real connection answers in its own time, so the test ticks until an event arrives instead of
  // counting ticks.
  ASSERT_TRUE(world.tick_until([&] { return !world.heard.empty(); }));
  EXPECT_EQ(world.heard, (std::vector<std::string>{"connect"}));
  world.in_movie([&](Context& cx) {
    ASSERT_TRUE(call(cx, socket, "writeUTF", {Value(cx.intern("hello"))}).has_value());
    ASSERT_TRUE(call(cx, socket, "flush").has_value());
  });
  double available = 0;
  ASSERT_TRUE(world.tick_until([&] {
    world.in_movie([&](Context& cx) { available = get(cx, socket, "bytesAvailable").value().as_f64(cx).value(); });
    // writeUTF puts a two-byte length before the five letters of "hello", so the whole echo is 7
    // bytes. Reading earlier could find only part of it.
    return available >= 7;
  }));
  world.in_movie([&](Context& cx) {
    EXPECT_EQ(text_of(cx, call(cx, socket, "readUTF").value()), "hello");
    ASSERT_TRUE(call(cx, socket, "close").has_value());
  });
  EXPECT_EQ(world.entries(), 0u);
  world.navigator().stop();
  server.stop();
}

// Other hosts fail at once, without a connection.
TEST(Sockets, TheLoopbackNavigatorRefusesOtherHosts) {
  World<LoopbackNavigator> world{kMovie, g_heard};
  world.in_movie([&](Context& cx) {
    const Value socket = new_socket(cx);
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("localhost")), Value(1)}).has_value());
  });
  world.tick();
  EXPECT_EQ(world.heard, (std::vector<std::string>{"ioError 2031 Error #2031: Socket Error."}));
}

// A real movie file sent back in pieces of 100 bytes: the socketData counts
// add up to its size and readBytes gives it exactly.
TEST(Sockets, ARealFileArrivesWhole) {
  const std::vector<std::uint8_t> file = read_fixture("load_movies/external.swf");
  // Catches a missing or changed file here, where the cause is plain, since 596 is also the total
  // waited for below.
  ASSERT_EQ(file.size(), 596u);
  EchoServer server(file, 100);
  World<LoopbackNavigator> world{kMovie, g_heard};
  Value socket;
  world.in_movie([&](Context& cx) {
    socket = new_socket(cx);
    ASSERT_TRUE(call(cx, socket, "connect", {Value(cx.intern("127.0.0.1")), Value(server.port())}).has_value());
  });
  long long total = 0;
  // Adds up from zero on each call because it is polled: a running total would count the same
  // lines again.
  const auto sum = [&] {
    total = 0;
    for (const std::string& line : world.heard)
      if (line.starts_with("socketData ")) total += std::stoll(line.substr(11));
    // The prefix with its space is 11 characters long, and stoll stops at the next space, so only
    // the first count is added.
    return total;
  };
  ASSERT_TRUE(world.tick_until([&] { return sum() >= 596; }));
  // The wait ends at 596 or more; this checks that not a byte too many was counted.
  EXPECT_EQ(total, 596);
  EXPECT_EQ(world.heard.front(), "connect");
  world.in_movie([&](Context& cx) {
    const Value bytes = make_named(cx, "flash.utils.ByteArray");
    // With neither offset nor length, one call takes the whole buffer, so the pieces must have
    // been joined in order.
    ASSERT_TRUE(call(cx, socket, "readBytes", {bytes}).has_value());
    EXPECT_EQ(ByteArrayObject::as_bytearray(bytes.as_object()).value()->storage().borrow()->bytes, file);
  });
  world.navigator().stop();
  server.stop();
}

}  // namespace
}  // namespace kestrune::avm2::socket_tests
