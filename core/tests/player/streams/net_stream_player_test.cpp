// Net streams inside a player: the tick hook advances them, AVM1 status
// reports reach onStatus on the root clip, and MovieClip.attachAudio takes a
// NetStream object.
#include <gtest/gtest.h>

#include "../../avm1/harness.hpp"
#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/stream_host.hpp"
#include "flv_writer.hpp"
#include "one_frame_movie.hpp"
#include "player_fixture.hpp"

namespace kestrune {
namespace net_stream_player_tests {

using avm1::testing::Code;
using Op = swf::avm1::ActionCode;

// Each test builds its own fixture. Construction runs one frame, then wraps an engine stream in an
// AVM1 object stored as `ns` on the root clip. Scripts reach the stream by that name, and C++ code
// reaches the same one through `stream`.
struct StreamPlayer {
  StreamPlayer() {
    player = testing::make_test_player([&](PlayerBuilder& b) { b.with_movie(testing::one_frame_movie(12, 8)); });
    player.lock()->run_frame();
    // `ns` on the root clip: an AVM1 NetStream object over an engine stream.
    player.lock()->with_context([&](UpdateContext& update) {
      avm1::PlayerContext context(update);
      const avm1::DisplayHandle root{gc::Gc<gc::Object>(root_clip(update).node)};
      avm1::Activation activation = avm1::clip_activation(context.get(), "[test]", root, 8);
      avm1::Environment& env = context.get().avm1.environment(8);
      const NetStreamHandle created = net_stream::make(update.mc, std::monostate{});
      const avm1::Object object = avm1::Object::make(activation.strings(), avm1::Value(env.prototypes.object),
                                                     avm1::NativeObject(avm1::native::NetStream{created}));
      // Links the engine stream back to its script object. The object already holds the stream as
      // its native part, so the two refer to each other, and status reports need this direction to
      // find `onStatus`.
      NetStreamHandle::write(update.mc, created).script_object = Avm1ObjectHandle(object);
      const auto clip = avm1::Object::from_handle(*root_clip(update).get().avm1_object);
      // A failed assertion returns from this lambda only, not from the constructor, so `stream`
      // would stay empty and later uses of `*p.stream` would have no value.
      ASSERT_TRUE(clip.set(activation, update.strings.intern_wstr(update.mc, wstr::WStr::from_latin1("ns")),
                           avm1::Value(object)));
      stream = created;
    });
  }
  static DisplayObject root_clip(UpdateContext& update) {
    return *update.display_stage->get().children->child_at_depth(0);
  }
  // The code is only queued here and executes in the frame that follows, so every call also
  // advances the movie by a frame.
  void run(const Code& code) {
    testing::queue_avm1_on_root(player.handle, code.slice(8));
    player.lock()->run_frame();
  }
  // Takes the player lock and opens an update context for the closure, so it must not be called
  // from inside another `with_context`.
  template <class F>
  void streams(F&& f) {
    player.lock()->with_context(
        [&](UpdateContext& update) { streams_player::with_stream_context(update, std::forward<F>(f)); });
  }

  testing::TestPlayer player;
  std::optional<NetStreamHandle> stream;
};

// ns.onStatus = function (info) { trace(info.code + " " + info.level); };
Code trace_status() {
  Code handler;
  // Add2 joins the two topmost stack values: `info.code` with the space first, then that result
  // with `info.level`.
  handler.push_str("info").op(Op::GetVariable).push_str("code").op(Op::GetMember).push_str(" ").op(Op::Add2);
  handler.push_str("info").op(Op::GetVariable).push_str("level").op(Op::GetMember).op(Op::Add2).op(Op::Trace);
  Code code;
  // SetMember pops value, name and object, so they are pushed in the reverse order: `ns`,
  // "onStatus", the function.
  code.push_str("ns").op(Op::GetVariable).push_str("onStatus").define_function("", {"info"}, handler);
  return code.op(Op::SetMember).end();
}

// this.attachAudio(<value>), the value pushed by `push`.
template <class Push>
Code attach_audio(Push&& push) {
  Code code;
  push(code);
  // CallMethod pops the method name, the object, the argument count and then the arguments, which
  // is why `push` ran first. The final Pop discards the result.
  code.push_int(1).push_str("this").op(Op::GetVariable).push_str("attachAudio").op(Op::CallMethod).op(Op::Pop);
  return code.end();
}

TEST(NetStreamInPlayer, StatusReportsReachOnStatusOnTheRootClip) {
  StreamPlayer p;
  p.run(trace_status());
  // Nothing ticks after this call, so the start report has to arrive during `play` itself.
  p.streams([&](StreamContext& context) { net_stream::play(context, *p.stream, std::nullopt); });
  EXPECT_EQ(p.player.log->traces, (std::vector<std::string>{"NetStream.Play.Start status"}));
}

TEST(NetStreamInPlayer, AFailingSetOnTheInfoObjectSkipsThatPair) {
  // Object.prototype.addProperty("code", function () {}, function (v) { throw "no"; });
  Code getter;
  Code setter;
  setter.push_str("no").op(Op::Throw);
  Code code;
  // Arguments go on the stack last to first: setter, getter, then the name "code", followed by the
  // count 3.
  code.define_function("", {"v"}, setter).define_function("", {}, getter).push_str("code").push_int(3);
  code.push_str("Object").op(Op::GetVariable).push_str("prototype").op(Op::GetMember);
  code.push_str("addProperty").op(Op::CallMethod).op(Op::Pop);
  StreamPlayer p;
  p.run(code.end());
  // The throwing property is already on Object.prototype by now, so the info object built later
  // inherits it.
  p.run(trace_status());
  base::log::Capture log;
  p.streams([&](StreamContext& context) { net_stream::play(context, *p.stream, std::nullopt); });
  // Writing `code` hits the throwing setter, and reading it runs the empty getter, which gives
  // undefined. `level` still arrives, so one failed pair does not end the loop over the others.
  EXPECT_EQ(p.player.log->traces, (std::vector<std::string>{"undefined status"}));
  EXPECT_TRUE(log.contains(net_stream::kLogTarget, base::log::Level::Error, "Could not set code of a NetStream status"));
}

TEST(NetStreamInPlayer, ThePlayerTickAdvancesTheActiveStreams) {
  StreamPlayer p;
  p.run(trace_status());
  p.streams([&](StreamContext& context) {
    std::vector<std::uint8_t> bytes = testing::FlvWriter().video(0, 1, 4).video(500, 2, 4).bytes();
    net_stream::append_data(context, *p.stream, bytes);
    // Sets the flag directly instead of calling `play`, so the advance below comes from the player
    // tick.
    NetStreamHandle::write(context.mc, *p.stream).playing = true;
  });
  p.player.lock()->tick(100);
  EXPECT_EQ((*p.stream)->playback->stream_time, 100);
  // After 100 ms the video data at 0 has been reached and the data at 500 has not, so the id is
  // still 1.
  EXPECT_EQ((*p.stream)->playback->container->frame_id, 1u);
}

TEST(NetStreamInPlayer, AttachAudioTakesANetStreamAndFalseDetachesIt) {
  StreamPlayer p;
  // Reads both ends of the link, the clip's stream and the stream's clip, because attaching and
  // detaching must update them together.
  const auto attached = [&] {
    return p.player.lock()->with_context([&](UpdateContext& update) {
      const auto clip = MovieClip::from(StreamPlayer::root_clip(update));
      return std::pair(clip->data().attached_net_stream, (*p.stream)->attached_clip);
    });
  };
  p.run(attach_audio([](Code& c) { c.push_str("ns").op(Op::GetVariable); }));
  auto [stream, clip] = attached();
  ASSERT_TRUE(stream && clip);
  EXPECT_EQ(*stream, gc::Gc<gc::Object>(*p.stream));
  // Anything but false or a NetStream changes nothing.
  p.run(attach_audio([](Code& c) { c.push_int(0); }));
  // The number 0 is falsy but is not the boolean false, so the stream stays attached.
  EXPECT_TRUE(attached().first);
  p.run(attach_audio([](Code& c) { c.push_bool(false); }));
  std::tie(stream, clip) = attached();
  EXPECT_FALSE(stream);
  EXPECT_FALSE(clip);
}

}  // namespace net_stream_player_tests
}  // namespace kestrune
