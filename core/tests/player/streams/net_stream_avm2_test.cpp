// AS3 net streams inside a player: status reports arrive as NetStatusEvents
// on the stream's object, script data as calls on its client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/net_stream_object.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/render.hpp"
#include "core/avm2/globals/date.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/stream_host.hpp"
#include "as3_listener.hpp"
#include "flv_writer.hpp"
#include "player_fixture.hpp"
#include "render_fixture.hpp"
#include "short_tag_writer.hpp"

namespace kestrune::avm2 {
namespace net_stream_avm2_tests {

// The listener and the client method are plain functions with no access to the fixture, so they
// reach the running test's log through this pointer. It is valid only between SetUp and TearDown.
std::vector<std::string>* heard = nullptr;

std::string text(Context& cx, Value v) { return v.coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string(); }

// Joins the code, level and description of the event's info object with spaces, in that order, and
// skips undefined ones. A report without a description gives "NetStream.Play.Start status".
Result<Value> on_status(Context& cx, Value, std::span<const Value> args) {
  const Value info = Value(*EventObject::from(args[0])).get_public_property(cx.intern("info"), cx).value();
  std::string line;
  for (const char* key : {"code", "level", "description"}) {
    const Value value = info.get_public_property(cx.intern(key), cx).value();
    if (!value.is_undefined()) line += std::string(line.empty() ? "" : " ") + text(cx, value);
  }
  heard->push_back(line);
  return Value();
}

// Logs the two shapes of cue the tests send: a plain value becomes "cue go", while an object is
// taken apart into its name, times and date.
Result<Value> on_cue_point(Context& cx, Value, std::span<const Value> args) {
  const Value cue = args.empty() ? Value() : args[0];
  if (cue.is_object()) {
    // A cue point object: its name, its list of times and its date.
    const Value name = cue.get_public_property(cx.intern("name"), cx).value();
    const Value times = cue.get_public_property(cx.intern("times"), cx).value();
    const auto at = DateObject::from(cue.get_public_property(cx.intern("at"), cx).value());
    const std::string when = at && at->date_time() ? std::to_string(at->date_time()->time_ms()) : "no date";
    // The kind is checked separately because an array coerced to a string reads "1,2.5", just as a
    // string with that content would.
    heard->push_back("cue object " + text(cx, name) + " " + (times.is_kind(ObjectKind::ArrayObject) ? "array " : "") +
                     text(cx, times) + " " + when);
    return Value();
  }
  heard->push_back("cue " + text(cx, cue));
  return Value();
}

class NetStreamAvm2Test : public ::testing::Test {
protected:
  // Builds the script side by hand: a plain EventDispatcher stands in for the stream's AS3 object
  // and receives the status events, while a separate object serves as the client for script data.
  void SetUp() override {
    // Set before the player exists, so that no listener can run without a log.
    heard = &heard_;
    player_ = kestrune::testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(test::one_frame_as3_movie(test::ShortTagWriter{}, "http://h.example/m.swf"));
    });
    player_.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      // Any event dispatcher will do here, since the test needs only something that netStatus can
      // be dispatched on.
      const Object dispatcher = ClassObject::construct(cx, cx.avm2.classes().event_dispatcher, {}).value().as_object();
      kestrune::testing::add_native_listener(cx, dispatcher, "netStatus", on_status);
      stream_ = net_stream::make(update.mc, std::monostate{});
      // The stream is made without a script object and linked to the dispatcher afterwards; its
      // reports are heard through the listener added above.
      net_stream::set_avm2_object(update.mc, *stream_, dispatcher);
      // A client of its own with an onCuePoint method.
      const Object client = ScriptObject::new_object(cx);
      const auto method = cx.mc.make<Method>("onCuePoint", on_cue_point);
      const Object function(
          function_from_method(cx, BoundMethod{method, std::nullopt, ScopeChain(), std::nullopt, std::nullopt}));
      // The method is set as a public property under the same name that the tests write into the
      // script data, which is how the call finds it.
      ASSERT_TRUE(Value(client).set_property(cx.public_name(cx.intern("onCuePoint")), Value(function), cx));
      NetStreamHandle::write(update.mc, *stream_).avm2_client = client;
    });
  }
  // The log is a member of the fixture, so the pointer must not outlive it.
  void TearDown() override { heard = nullptr; }

  template <class F>
  void streams(F&& f) {
    // Wraps the update context in a stream context and passes the fixture's stream along, so that
    // a test can call the net_stream functions directly.
    player_.lock()->with_context([&](UpdateContext& update) {
      streams_player::with_stream_context(update, [&](StreamContext& context) { f(context, *stream_); });
    });
  }

  std::vector<std::string> heard_;
  kestrune::testing::TestPlayer player_;
  std::optional<NetStreamHandle> stream_;
};

TEST_F(NetStreamAvm2Test, ReportsArriveAsNetStatusEventsAndScriptDataAsClientCalls) {
  streams([](StreamContext& context, NetStreamHandle stream) {
    std::vector<std::uint8_t> bytes =
        kestrune::testing::FlvWriter().script(0, {{"onCuePoint", kestrune::testing::flv_string("go")}}).bytes();
    // The data is appended before play, so it is already there when playback starts.
    net_stream::append_data(context, stream, bytes);
    net_stream::play(context, stream, std::nullopt);
    net_stream::tick(context, stream, 100);
    net_stream::seek(context, stream, 0);
  });
  // The order matters as much as the content: the buffer is reported full before the start, the
  // cue comes only after both, and the two seek reports close the list. Only the last one carries
  // a description.
  EXPECT_EQ(heard_, (std::vector<std::string>{"NetStream.Buffer.Full status", "NetStream.Play.Start status",
                                              "cue go", "NetStream.Buffer.Flush status",
                                              "NetStream.Buffer.Empty status", "NetStream.Seek.Notify status",
                                              "NetStream.Seek.Complete status Seek Complete -1"}));
}

// A script's Video attached to a script's NetStream holds the stream (the
// only reference left after a collection, also after attaching null) and
// draws its latest frame.
TEST_F(NetStreamAvm2Test, AVideoKeepsAndDrawsTheStreamAttachedToIt) {
  // A root that outlives the single context call, since the video is created in one call and
  // examined in another after the collection.
  std::optional<gc::DynamicRoot<DisplayObjectNode>> kept;
  player_.lock()->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    // Looks up a built-in class by package and name in the builtins domain, as a script's
    // qualified name would.
    const auto class_named = [&](const char* package, const char* name) {
      const Namespace ns = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern(package), kMaxApiVersion);
      return Domain::get_defined_value(cx, *cx.avm2.builtins_domain, Multiname::qualified(ns, cx.intern(name)));
    };
    const auto connection = class_named("flash.net", "NetConnection")->construct({}, cx);
    ASSERT_TRUE(connection.has_value());
    const Value stream_args[] = {*connection};
    const auto stream = class_named("flash.net", "NetStream")->construct(stream_args, cx);
    ASSERT_TRUE(stream.has_value());
    ASSERT_TRUE(NetStreamObject::from(*stream));
    const Value size[] = {Value(32), Value(24)};
    const auto video = class_named("flash.media", "Video")->construct(size, cx);
    ASSERT_TRUE(video.has_value());
    const Value attach[] = {*stream};
    ASSERT_TRUE(video->call_public_method(cx.intern("attachNetStream"), attach, cx).has_value());
    // Null is a reported stub that keeps the stream.
    const Value none[] = {Value::null()};
    // Checks only that the call succeeds; that the stream is still attached shows after the
    // collection, when the video's net_stream is read.
    ASSERT_TRUE(video->call_public_method(cx.intern("attachNetStream"), none, cx).has_value());
    const auto object = StageObject::display_object_of(*video);
    ASSERT_TRUE(object);
    // Only the display object is kept: the stream lives on through it.
    kept = update.dynamic_roots.stash(update.mc, object->node);
  });
  ASSERT_TRUE(kept);
  // By now the script values from the block above are out of scope, so a stream that the video did
  // not hold would be collected here.
  player_.lock()->collect_all();
  player_.lock()->with_context([&](UpdateContext& update) {
    const auto node = update.dynamic_roots.fetch(update.mc, *kept);
    // The root stores only the node, so the display object is put together again from the node and
    // the kind it records.
    const DisplayObject object{node->kind, node};
    ASSERT_TRUE(object.get().video && object.get().video->net_stream);
    // The video holds its stream without the concrete type, so it is cast back before the frame
    // can be set.
    const NetStreamHandle stream = object.get().video->net_stream->cast<kestrune::NetStream>();
    *stream->last_frame.borrow_mut(update.mc, stream) = std::make_shared<const DecodedVideoFrame>(
        DecodedVideoFrame{.width = 16, .height = 12, .rgba = std::vector<std::uint8_t>(16 * 12 * 4, 0xFF)});
    kestrune::test::RenderFixture render;
    kestrune::display_object::render(object, render.context, {});
    const auto bitmaps = render.bitmap_draws();
    ASSERT_EQ(bitmaps.size(), 1u) << render.dump();
    // The video is 32 by 24 and the frame 16 by 12, so the bitmap is scaled by 32 / 16 = 2 across
    // and 24 / 12 = 2 down.
    EXPECT_EQ(bitmaps[0].transform.matrix.a, 2.0f);
    EXPECT_EQ(bitmaps[0].transform.matrix.d, 2.0f);
  });
}

// Objects, arrays and dates of script data reach the client as AS3 values.
TEST_F(NetStreamAvm2Test, ScriptDataObjectsArriveAsScriptObjects) {
  streams([](StreamContext& context, NetStreamHandle stream) {
    // A date of one day after 1970 (its zone offset is not used).
    const kestrune::testing::FlvValue date = {11, 0x41, 0x94, 0x99, 0x70, 0, 0, 0, 0, 0xFF, 0x88};
    // The member names are those on_cue_point reads; the list mixes a whole number and a fraction
    // to show how both come out as text.
    const kestrune::testing::FlvValue cue = kestrune::testing::flv_object(
        {{"name", kestrune::testing::flv_string("go")},
         {"times", kestrune::testing::flv_strict_array({kestrune::testing::flv_number(1),
                                                         kestrune::testing::flv_number(2.5)})},
         {"at", date}});
    std::vector<std::uint8_t> bytes = kestrune::testing::FlvWriter().script(0, {{"onCuePoint", cue}}).bytes();
    net_stream::append_data(context, stream, bytes);
    net_stream::play(context, stream, std::nullopt);
    net_stream::tick(context, stream, 100);
  });
  // Guards the index below: the cue is the third entry, after the reports for the full buffer and
  // the start.
  ASSERT_GE(heard_.size(), 3u);
  // One day is 24 * 60 * 60 * 1000 = 86400000 milliseconds, with nothing added or taken off for
  // the zone.
  EXPECT_EQ(heard_[2], "cue object go array 1,2.5 86400000");
}

}  // namespace net_stream_avm2_tests
}  // namespace kestrune::avm2
