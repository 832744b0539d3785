// The frame's sweep of finished sounds, over a movie that exports one sound
// and a script that starts it with an onSoundComplete handler.
#include <gtest/gtest.h>

#include "../../avm1/harness.hpp"
#include "player_fixture.hpp"
#include "scripted_audio.hpp"
#include "short_tag_writer.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "as3_listener.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "one_frame_movie.hpp"

namespace kestrune {
namespace {

using avm1::testing::Code;
using Op = swf::avm1::ActionCode;
using testing::ScriptedAudioBackend;

// One frame: DefineSound 4 (one 8-bit sample) exported as "beep".
std::shared_ptr<const SwfMovie> beep_movie() {
  test::ShortTagWriter w;
  // DefineSound's fields are little-endian: id 4 as {4, 0}, a format byte of 0, a 32-bit sample
  // count of 1, then the single sample byte.
  w.tag(14, {4, 0, 0x00, 1, 0, 0, 0, 0});
  // ExportAssets carries one entry, whose id must match the 4 above, since attachSound finds the
  // sound by its exported name.
  w.tag(56, {1, 0, 4, 0, 'b', 'e', 'e', 'p', 0});
  w.tag(1, {});
  w.tag(0, {});
  auto movie = std::make_shared<SwfMovie>();
  movie->data = w.bytes;
  movie->header.header.version = 8;
  movie->header.header.num_frames = 1;
  // The rate is 8.8 fixed point, so 12 frames a second is stored as 12 * 256.
  movie->header.header.frame_rate = swf::Fixed8::from_raw(12 * 256);
  movie->url = "file:///beep.swf";
  return movie;
}

// snd = new Sound(); snd.attachSound("beep");
// snd.onSoundComplete = function () { trace("complete " + this.position); };
// snd.start();
Code start_beep() {
  // The handler's body is built first because define_function embeds finished code in the outer
  // block.
  Code handler;
  handler.push_str("complete ").push_str("this").op(Op::GetVariable).push_str("position").op(Op::GetMember);
  handler.op(Op::Add2).op(Op::Trace);
  Code code;
  // "snd" is pushed before the construction and stays under it on the stack, so SetVariable finds
  // the name below the new object. Calls push their arguments first, then the count, the object
  // and the method name.
  code.push_str("snd").push_int(0).push_str("Sound").op(Op::NewObject).op(Op::SetVariable);
  code.push_str("beep").push_int(1).push_str("snd").op(Op::GetVariable).push_str("attachSound");
  code.op(Op::CallMethod).op(Op::Pop);
  code.push_str("snd").op(Op::GetVariable).push_str("onSoundComplete").define_function("", {}, handler);
  code.op(Op::SetMember);
  code.push_int(0).push_str("snd").op(Op::GetVariable).push_str("start").op(Op::CallMethod).op(Op::Pop);
  return code.end();
}

// trace("position " + snd.position);
Code trace_position() {
  Code code;
  code.push_str("position ").push_str("snd").op(Op::GetVariable).push_str("position").op(Op::GetMember);
  return code.op(Op::Add2).op(Op::Trace).end();
}

struct BeepPlayer {
  BeepPlayer() {
    auto backend = std::make_unique<ScriptedAudioBackend>();
    // The raw pointer is taken before the backend is moved into the builder. It lets a test script
    // the backend afterwards and must not be used once the player is gone.
    audio = backend.get();
    player = testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(beep_movie());
      b.with_audio(std::move(backend));
    });
  }
  // Queued code runs within a whole frame, so each call also sweeps the sounds once, just as
  // frame() does.
  void run(const Code& code) {
    testing::queue_avm1_on_root(player.handle, code.slice(8));
    player.lock()->run_frame();
  }
  void frame() { player.lock()->run_frame(); }
  const std::vector<std::string>& traces() const { return player.log->traces; }
  std::size_t listed() {
    return player.lock()->with_context([](UpdateContext& context) { return context.audio_manager.size(); });
  }

  testing::TestPlayer player;
  ScriptedAudioBackend* audio = nullptr;
};

// Both values are rounded to whole milliseconds: 1234.4 reads as 1234 and 2500.5 as 2501. The
// handler already sees the duration as the position, so that value must be stored before the
// handler runs.
TEST(SoundCompletion, AnEndedSoundReadsItsDurationAndCallsOnSoundCompleteOnce) {
  BeepPlayer p;
  p.frame();
  p.run(start_beep());
  // These are assertions because the next line indexes the first start.
  ASSERT_EQ(p.audio->sound_starts.size(), 1u);
  ASSERT_EQ(p.listed(), 1u);
  const SoundHandle beep = p.audio->sound_starts[0].first;
  p.audio->durations[beep.key.index] = 2500.5;
  p.audio->positions[0] = 1234.4;
  p.frame();  // the frame's sweep brings the position
  p.run(trace_position());
  // An empty position is how the scripted backend says that the instance has ended.
  p.audio->positions[0] = std::nullopt;
  p.frame();
  // A second frame after the end would trace "complete" again if the sound were still listed.
  p.frame();
  p.run(trace_position());
  EXPECT_EQ(p.traces(), (std::vector<std::string>{"position 1234", "complete 2501", "position 2501"}));
  EXPECT_EQ(p.listed(), 0u);
}

TEST(SoundCompletion, WithoutALevelZeroTheSoundEndsUnheard) {
  BeepPlayer p;
  p.frame();
  p.run(start_beep());
  // The end is scripted before the root is removed and no frame runs in between, so the first
  // sweep that sees the ended sound already has no level zero. The handler stays silent, yet the
  // sound must still leave the list.
  p.audio->positions[0] = std::nullopt;
  p.player.lock()->with_context([](UpdateContext& context) {
    DisplayContext display = display_object::display_context(context);
    const DisplayObject root = *context.display_stage->get().children->child_at_depth(0);
    display_object::remove_child(display, *context.display_stage, root);
  });
  p.frame();
  EXPECT_TRUE(p.traces().empty());
  EXPECT_EQ(p.listed(), 0u);
}

TEST(SoundCompletion, ASoundThatKeepsPlayingNeverCompletes) {
  BeepPlayer p;
  p.frame();
  p.run(start_beep());
  // No position is scripted here, so the sound goes on playing at 0 through these five frames and
  // the one that run() adds.
  for (int i = 0; i < 5; ++i) p.frame();
  p.run(trace_position());
  EXPECT_EQ(p.traces(), std::vector<std::string>{"position 0"});
  EXPECT_EQ(p.listed(), 1u);
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

// Native listeners are plain functions that capture nothing, so they record into this shared list.
// The test clears it before use.
std::vector<std::string> completions;

avm2::Result<avm2::Value> first_heard(avm2::Context&, avm2::Value, std::span<const avm2::Value>) {
  completions.emplace_back("first");
  return avm2::Value();
}
avm2::Result<avm2::Value> second_heard(avm2::Context&, avm2::Value, std::span<const avm2::Value>) {
  completions.emplace_back("second");
  return avm2::Value();
}

TEST(SoundCompletion, ChannelsThatEndInOneFrameHearSoundCompleteInListOrder) {
  completions.clear();
  auto backend = std::make_unique<ScriptedAudioBackend>();
  ScriptedAudioBackend* audio = backend.get();
  auto player = testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(testing::one_frame_movie(12.0, 10, true));
    b.with_audio(std::move(backend));
  });
  player.lock()->run_frame();
  player.lock()->with_context([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    // Listed second, then first; a third channel keeps playing.
    for (const avm2::NativeMethod listener : {second_heard, first_heard, first_heard}) {
      const auto channel = avm2::ClassObject::construct(cx, cx.avm2.classes().sound_channel, {});
      ASSERT_TRUE(channel.has_value());
      testing::add_native_listener(cx, *channel->object(), "soundComplete", listener);
      // The size is read before the append, so the instances are numbered 0, 1 and 2 in list
      // order. That is what lets positions[0] and positions[1] below end the first two.
      const auto n = static_cast<std::uint32_t>(context.audio_manager.size());
      context.audio_manager.append(
          SoundInstance{.instance = ScriptedAudioBackend::instance(n), .avm2_channel = Avm2ObjectHandle(*channel->object())});
    }
  });
  audio->positions[0] = std::nullopt;
  audio->positions[1] = std::nullopt;
  // The test holds no reference to the channels after the block above, so the listed handles have
  // to keep them and their listeners alive through this collection.
  player.lock()->collect_all();
  player.lock()->run_frame();
  EXPECT_EQ(completions, (std::vector<std::string>{"second", "first"}));
  // Another frame must add nothing: the two ended channels have been heard, and the third is still
  // playing.
  player.lock()->run_frame();
  EXPECT_EQ(completions.size(), 2u);
}

}  // namespace
}  // namespace kestrune
