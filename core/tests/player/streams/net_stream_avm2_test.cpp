// AS3 net streams inside a player: status reports arrive as NetStatusEvents
// on the stream's object, script data as calls on its client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/date.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/stream_host.hpp"
#include "as3_listener.hpp"
#include "flv_writer.hpp"
#include "player_fixture.hpp"
#include "short_tag_writer.hpp"

namespace kestrune::avm2 {
namespace net_stream_avm2_tests {

std::vector<std::string>* heard = nullptr;

std::string text(Context& cx, Value v) { return v.coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string(); }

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

Result<Value> on_cue_point(Context& cx, Value, std::span<const Value> args) {
  const Value cue = args.empty() ? Value() : args[0];
  if (cue.is_object()) {
    // A cue point object: its name, its list of times and its date.
    const Value name = cue.get_public_property(cx.intern("name"), cx).value();
    const Value times = cue.get_public_property(cx.intern("times"), cx).value();
    const auto at = DateObject::from(cue.get_public_property(cx.intern("at"), cx).value());
    const std::string when = at && at->date_time() ? std::to_string(at->date_time()->time_ms()) : "no date";
    heard->push_back("cue object " + text(cx, name) + " " + (times.is_kind(ObjectKind::ArrayObject) ? "array " : "") +
                     text(cx, times) + " " + when);
    return Value();
  }
  heard->push_back("cue " + text(cx, cue));
  return Value();
}

class NetStreamAvm2Test : public ::testing::Test {
protected:
  void SetUp() override {
    heard = &heard_;
    player_ = kestrune::testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(test::one_frame_as3_movie(test::ShortTagWriter{}, "http://h.example/m.swf"));
    });
    player_.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      const Object dispatcher = ClassObject::construct(cx, cx.avm2.classes().event_dispatcher, {}).value().as_object();
      kestrune::testing::add_native_listener(cx, dispatcher, "netStatus", on_status);
      stream_ = net_stream::make(update.mc, std::monostate{});
      net_stream::set_avm2_object(update.mc, *stream_, dispatcher);
      // A client of its own with an onCuePoint method.
      const Object client = ScriptObject::new_object(cx);
      const auto method = cx.mc.make<Method>("onCuePoint", on_cue_point);
      const Object function(
          function_from_method(cx, BoundMethod{method, std::nullopt, ScopeChain(), std::nullopt, std::nullopt}));
      ASSERT_TRUE(Value(client).set_property(cx.public_name(cx.intern("onCuePoint")), Value(function), cx));
      NetStreamHandle::write(update.mc, *stream_).avm2_client = client;
    });
  }
  void TearDown() override { heard = nullptr; }

  template <class F>
  void streams(F&& f) {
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
    net_stream::append_data(context, stream, bytes);
    net_stream::play(context, stream, std::nullopt);
    net_stream::tick(context, stream, 100);
    net_stream::seek(context, stream, 0);
  });
  EXPECT_EQ(heard_, (std::vector<std::string>{"NetStream.Buffer.Full status", "NetStream.Play.Start status",
                                              "cue go", "NetStream.Buffer.Flush status",
                                              "NetStream.Buffer.Empty status", "NetStream.Seek.Notify status",
                                              "NetStream.Seek.Complete status Seek Complete -1"}));
}

// Objects, arrays and dates of script data reach the client as AS3 values.
TEST_F(NetStreamAvm2Test, ScriptDataObjectsArriveAsScriptObjects) {
  streams([](StreamContext& context, NetStreamHandle stream) {
    // A date of one day after 1970 (its zone offset is not used).
    const kestrune::testing::FlvValue date = {11, 0x41, 0x94, 0x99, 0x70, 0, 0, 0, 0, 0xFF, 0x88};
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
  ASSERT_GE(heard_.size(), 3u);
  EXPECT_EQ(heard_[2], "cue object go array 1,2.5 86400000");
}

}  // namespace net_stream_avm2_tests
}  // namespace kestrune::avm2
