/*
 * Drives the script-visible Sound and SoundCodec classes through script calls and checks what
 * scripts read back against what a fake host recorded. Apart from the codec test, each test builds
 * a SoundFixture and works inside mutate with an Activation whose number selects the SWF version.
 * Where playable audio is needed, it is registered with the host's backend before mutate is
 * entered. A sound has to be attached or loaded before start reaches the backend, and the owner
 * given at construction decides whose volume and playback a call touches.
 */
#include <gtest/gtest.h>

#include "system_fakes.hpp"
#include "base/log.hpp"
#include "core/avm1/globals/sound.hpp"
#include "geometry_calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;
using kestrune::testing::FakeSystemHost;

// The player keeps a pointer to this object's own host member, so the fixture must stay where it
// was built. A copy's player would still report to the original's host.
struct SoundFixture {
  Harness h;
  FakeSystemHost host;
  SoundFixture() { h.player.system_host = &host; }
};

// Without arguments the sound has no owner, and its calls act on the global transform. A clip, or
// a string naming one, ties it to that owner instead.
Value new_sound(Activation& act, std::vector<Value> args = {}) {
  return construct(act, global(act, "Sound"), std::move(args));
}

TEST(SoundClass, SoundCodecNamesTheTwoMicrophoneCodecsAndKeepsThem) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 10);
    EXPECT_EQ(text_of(act, path(act, "SoundCodec.NELLYMOSER")), "NellyMoser");
    EXPECT_EQ(text_of(act, path(act, "SoundCodec.SPEEX")), "Speex");
    const Object codec = global(act, "SoundCodec").as_object_unchecked();
    // The write reports success although the value stays "Speex", so a script that assigns to a
    // codec name sees no error. Only the delete answers false.
    EXPECT_TRUE(codec.set(act, interned(cx, "SPEEX"), Value(1)).has_value());
    EXPECT_FALSE(codec.delete_property(act, interned(cx, "SPEEX")));
    EXPECT_EQ(text_of(act, path(act, "SoundCodec.SPEEX")), "Speex");
    EXPECT_TRUE(codec.get_keys(act, false).empty());
  });
}

TEST(SoundClass, SetVolumeActsOnGlobalOwnerOrNothing) {
  SoundFixture f;
  f.h.mutate([&](Context& cx, TestRoot& root) {
    const auto clip = f.h.new_clip(cx, root, "a", f.h.level0(), 8);
    Activation act = make_activation(cx, f.h, 8);
    call_method(act, new_sound(act), "setVolume", {Value(50)});
    EXPECT_EQ(f.host.sounds.global_transform.volume, 50);
    // A sound owned by a clip changes that clip's own transform. The global volume must still read
    // 50 afterwards, which shows the two are stored apart.
    call_method(act, new_sound(act, {Value(*clip->object)}), "setVolume", {Value(30)});
    EXPECT_EQ(f.host.sound_transform(handle_of(clip)).volume, 30);
    EXPECT_EQ(f.host.sounds.global_transform.volume, 50);
    // A path that resolves to nothing does not fall back to the global owner: setVolume(10) is
    // dropped and getVolume answers undefined.
    const Value missing = new_sound(act, {s(act, "nowhere")});
    call_method(act, missing, "setVolume", {Value(10)});
    EXPECT_EQ(show(act, call_method(act, missing, "getVolume", {})), "undefined");
    EXPECT_EQ(show(act, call_method(act, new_sound(act, {s(act, "")}), "getVolume", {})), "undefined");
    EXPECT_EQ(f.host.sounds.global_transform.volume, 50);
    // 1e10 does not fit in 32 bits. It becomes the smallest int32, not the wrapped value
    // 1410065408, and volume is not limited to 0..100.
    call_method(act, new_sound(act), "setVolume", {Value(1e10)});
    EXPECT_EQ(f.host.sounds.global_transform.volume, std::numeric_limits<std::int32_t>::min());
  });
}

TEST(SoundClass, PanAndTransform) {
  SoundFixture f;
  f.h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, f.h, 8);
    const Value sound = new_sound(act);
    const Value fresh = call_method(act, sound, "getTransform", {});
    // Script code can observe the order in which keys are enumerated. Comparing with an object
    // filled in the order ll, lr, rr, rl checks the insertion order without fixing how the engine
    // enumerates.
    const Value in_order = object_with(act,
                                       {{"ll", Value(100)}, {"lr", Value(0)}, {"rr", Value(100)}, {"rl", Value(0)}});
    const auto keys = fresh.as_object_unchecked().get_keys(act, false);
    const auto expected = in_order.as_object_unchecked().get_keys(act, false);
    ASSERT_EQ(keys.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(text(keys[i]), text(expected[i]));
    // A pan lowers the opposite channel: -30 leaves left at 100 and sets right to 100 - 30 = 70.
    // getPan works the signed value out again from the transform.
    call_method(act, sound, "setPan", {Value(-30)});
    // Held by reference, so the later checks see the transform as each call leaves it.
    const auto& t = f.host.sounds.global_transform;
    EXPECT_EQ(t.left_to_left, 100);
    EXPECT_EQ(t.right_to_right, 70);
    EXPECT_EQ(show(act, call_method(act, sound, "getPan", {})), "-30");
    call_method(act, sound, "setPan", {Value(30)});
    EXPECT_EQ(show(act, call_method(act, sound, "getPan", {})), "30");
    // Only ll is supplied, so left becomes 50 while right, absent from the object, reads 100.
    call_method(act, sound, "setTransform", {object_with(act, {{"ll", Value(50)}})});
    EXPECT_EQ(t.left_to_left, 50);
    EXPECT_EQ(t.right_to_right, 100);
    const Value bad = object_with(act, {{"rr", Value(1)}});
    // Reading rr now runs a getter that throws. The exception must reach the caller, and right
    // must stay at 100.
    throwing_getter(act, bad, "rr");
    EXPECT_TRUE(throws(act, sound, "setTransform", {bad}));
    EXPECT_EQ(t.right_to_right, 100);
  });
}

TEST(SoundClass, StartNeedsALoadedSoundAndConvertsOffsetAndLoops) {
  SoundFixture f;
  const SoundHandle beep = f.host.audio_backend.add_sound(1000);
  f.host.exports["beep"] = beep;
  f.h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, f.h, 8);
    const Value sound = new_sound(act);
    {
      // The capture covers just the two refused calls: start with nothing attached, and
      // attachSound with a name the host does not export. Both warn and neither throws.
      base::log::Capture capture("warn");
      call_method(act, sound, "start", {});
      EXPECT_TRUE(capture.contains("kestrune_core::avm1::globals::sound", base::log::Level::Warn,
                                   "Ignoring Sound playback, because it's not loaded."));
      call_method(act, sound, "attachSound", {s(act, "missing")});
      EXPECT_TRUE(capture.contains("kestrune_core::avm1::globals::sound", base::log::Level::Warn,
                                   "Sound.attachSound: Sound 'missing' not found"));
    }
    EXPECT_TRUE(f.host.audio_backend.sound_starts.empty());
    call_method(act, sound, "attachSound", {s(act, "beep")});
    EXPECT_EQ(show(act, get(act, sound, "duration")), "1000");
    EXPECT_EQ(show(act, get(act, sound, "position")), "0");
    // duration and position are readable on the sound but hidden from enumeration.
    EXPECT_TRUE(sound.as_object_unchecked().get_keys(act, false).empty());
    // The offset is in seconds and becomes samples at 44100 per second: 1.5 * 44100 = 66150. A
    // loop count of 0 is raised to 1, so the sound still plays once.
    call_method(act, sound, "start", {Value(1.5), Value(0)});
    ASSERT_EQ(f.host.audio_backend.sound_starts.size(), 1u);
    EXPECT_EQ(f.host.audio_backend.sound_starts[0].second.in_sample, std::optional<std::uint32_t>(66150));
    EXPECT_EQ(f.host.audio_backend.sound_starts[0].second.num_loops, 1);
    EXPECT_EQ(f.host.sounds.size(), 1u);
  });
}

TEST(SoundClass, ThirtyThirdStartIsRefusedQuietlyAndBackendFailuresAreLogged) {
  SoundFixture f;
  f.host.exports["beep"] = f.host.audio_backend.add_sound(10);
  f.h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, f.h, 8);
    const Value sound = new_sound(act);
    call_method(act, sound, "attachSound", {s(act, "beep")});
    base::log::Capture capture("warn");
    // One more than the 32 sounds that may play at once. The extra start never reaches the backend
    // and logs nothing, so the record list must be empty before the failure case below adds to it.
    for (int i = 0; i < 33; ++i) call_method(act, sound, "start", {});
    EXPECT_EQ(f.host.audio_backend.sound_starts.size(), 32u);
    EXPECT_EQ(f.host.sounds.size(), 32u);
    EXPECT_TRUE(capture.records().empty());
    // With no owner and no name, stop ends everything through a single stop-all call, which also
    // frees the slots for the next start.
    call_method(act, sound, "stop", {});
    EXPECT_TRUE(f.host.sounds.sounds().empty());
    EXPECT_EQ(f.host.audio_backend.stop_alls, 1);
    // Makes the backend refuse the next start. The failure is logged as a warning, and no entry
    // may stay behind in the list of playing sounds.
    f.host.audio_backend.start_error = "no device";
    call_method(act, sound, "start", {});
    EXPECT_TRUE(
        capture.contains("kestrune_core::backend::audio", base::log::Level::Warn, "Cannot start sound: no device"));
    EXPECT_TRUE(f.host.sounds.sounds().empty());
  });
}

TEST(SoundClass, StopByNameReachesEveryOwner) {
  SoundFixture f;
  f.host.exports["beep"] = f.host.audio_backend.add_sound(10);
  f.host.exports["other"] = f.host.audio_backend.add_sound(10);
  f.h.mutate([&](Context& cx, TestRoot& root) {
    const auto a = f.h.new_clip(cx, root, "a", f.h.level0(), 8);
    const auto b = f.h.new_clip(cx, root, "b", f.h.level0(), 8);
    Activation act = make_activation(cx, f.h, 8);
    const Value on_a = new_sound(act, {Value(*a->object)});
    const Value on_b = new_sound(act, {Value(*b->object)});
    const Value other = new_sound(act);
    call_method(act, on_a, "attachSound", {s(act, "beep")});
    call_method(act, on_b, "attachSound", {s(act, "beep")});
    call_method(act, other, "attachSound", {s(act, "other")});
    for (const Value& sound : {on_a, on_b, other}) call_method(act, sound, "start", {});
    // A name selects by exported sound, not by owner. Called on an ownerless sound, it stops
    // "beep" on both clips and leaves "other" playing, hence one sound left and two stops.
    call_method(act, other, "stop", {s(act, "beep")});
    ASSERT_EQ(f.host.sounds.size(), 1u);
    EXPECT_EQ(f.host.audio_backend.stopped.size(), 2u);
    call_method(act, on_b, "start", {});
    // Without a name, stop on an owned sound ends that owner's sounds only, so "other" survives
    // again.
    call_method(act, on_b, "stop", {});
    EXPECT_EQ(f.host.sounds.size(), 1u);
  });
}

TEST(SoundClass, Swf5HidesTheLaterMembers) {
  SoundFixture f;
  f.h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, f.h, 5);
    const Value proto = path(act, "Sound.prototype");
    for (const char* name :
         {"getDuration", "setDuration", "getPosition", "setPosition", "loadSound", "getBytesLoaded", "getBytesTotal"})
      EXPECT_TRUE(get(act, proto, name).is_undefined()) << name;
    EXPECT_TRUE(get(act, proto, "start").is_object());
    // Both activations share one player, so the members exist on the prototype and the calling
    // version decides whether they can be seen. getBytesTotal answers 1 though nothing was loaded.
    Activation act8 = make_activation(cx, f.h, 8);
    EXPECT_EQ(show(act8, call_method(act8, new_sound(act8), "getBytesTotal", {})), "1");
  });
}

TEST(SoundClass, StartsWhileLoadingWaitForTheLoad) {
  SoundFixture f;
  // The fractional length shows that duration drops the fraction: 2500.4 reads as 2500.
  const SoundHandle file = f.host.audio_backend.add_sound(2500.4);
  f.h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, f.h, 8);
    const Value sound = new_sound(act);
    call_method(act, sound, "loadSound", {s(act, "song.mp3"), Value(false)});
    ASSERT_EQ(f.host.loads.size(), 1u);
    EXPECT_EQ(f.host.loads[0].first, "song.mp3");
    // The fake host only records the load, so this start has to be held back. It must keep its
    // arguments, because the loop count of 2 is checked once the load ends.
    call_method(act, sound, "start", {Value(0), Value(2)});
    EXPECT_TRUE(f.host.audio_backend.sound_starts.empty());
    // Stands in for the loader finishing: it hands over the sound handle, and the waiting start
    // then runs without another script call.
    ASSERT_TRUE(globals::sound::load_completed(act, sound.as_object_unchecked(), file, {}, false).has_value());
    ASSERT_EQ(f.host.audio_backend.sound_starts.size(), 1u);
    EXPECT_EQ(f.host.audio_backend.sound_starts[0].second.num_loops, 2);
    EXPECT_EQ(show(act, get(act, sound, "duration")), "2500");
  });
}

}  // namespace
}  // namespace kestrune::avm1
