// AS3 net streams inside a player: status reports arrive as NetStatusEvents
// on the stream's object, script data as calls on its client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/function.hpp"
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
  heard->push_back("cue " + text(cx, args.empty() ? Value() : args[0]));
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

}  // namespace net_stream_avm2_tests
}  // namespace kestrune::avm2
