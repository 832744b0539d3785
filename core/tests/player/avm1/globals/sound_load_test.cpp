// Sound.loadSound through the player's task and a scripted navigator, over
// the scripted audio backend: the tag and onID3 before onLoad, then a
// streaming sound's start; a start queued while loading; the recorded
// duration; a missing file.
#include <gtest/gtest.h>

#include "audio/scripted_audio.hpp"
#include "id3_tags.hpp"
#include "movie_clip_scene.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune::avm1::testing {
namespace {

using kestrune::testing::ScriptedAudioBackend;

// The slot of the first sound the backend registers (the scene has none of its own).
constexpr std::uint32_t kFirstSound = 1;

Bytes tagged_mp3() {
  Bytes file = kestrune::testing::Id3TagBuilder().text("TIT2", "Clip Song").bytes(0);
  for (int i = 0; i < 3; ++i) file.insert(file.end(), {0xFF, 0xFB, 0x90, 0x00});
  return file;
}

class SoundLoadScene {
public:
  SoundLoadScene()
      : scene_(8, {}, [this](PlayerBuilder& builder) {
          auto navigator = std::make_unique<kestrune::testing::ScriptedNavigator>();
          navigator_ = navigator.get();
          auto audio = std::make_unique<ScriptedAudioBackend>();
          audio_ = audio.get();
          builder.with_navigator(std::move(navigator)).with_audio(std::move(audio)).with_engine_hooks(EngineHooks{});
        }) {
    kestrune::testing::ScriptedResponse song;
    song.chunks = {tagged_mp3()};
    navigator_->script("song.mp3", std::move(song));
  }

  // Makes `s`, whose onID3 and onLoad trace, runs `more`, then the loads.
  Traces run(const std::function<void(Code&)>& more) {
    const auto& all = scene_.player().player.log->traces;
    const std::size_t before = all.size();
    scene_.run([&](Code& c) {
      set(c, "s", [](Code& k) { k.push_int(0).push_str("Sound").op(ActionCode::NewObject); });
      Code on_id3;
      on_id3.push_str("onID3 ");
      get_member(get_member(var("this"), "id3"), "songname")(on_id3);
      on_id3.op(ActionCode::Add2).op(ActionCode::Trace);
      set_member(c, var("s"), "onID3", function(on_id3));
      // onLoad also stops every sound: a start made before it is gone.
      Code on_load;
      on_load.push_str("onLoad ").push_str("v").op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
      run_stop(on_load);
      set_member(c, var("s"), "onLoad", [on_load](Code& k) { k.define_function("", {"v"}, on_load); });
      more(c);
    });
    navigator_->executor().run_until_stalled();
    scene_.player().step();
    scene_.run([](Code& c) { trace(c, get_member(var("s"), "duration")); });
    return Traces(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  std::size_t playing() {
    std::size_t n = 0;
    scene_.player().with([&](UpdateContext& context) { n = context.audio_manager.size(); });
    return n;
  }
  ScriptedAudioBackend& audio() { return *audio_; }
  bool stop_in_on_load = false;

private:
  void run_stop(Code& body) const {
    if (stop_in_on_load) testing::run(body, call(var("this"), "stop"));
  }

  kestrune::testing::ScriptedNavigator* navigator_ = nullptr;
  ScriptedAudioBackend* audio_ = nullptr;
  ClipScene scene_;
};

Arg load_sound(std::string url, bool streaming) {
  return call(var("s"), "loadSound", {s(std::move(url)), b(streaming)});
}

TEST(SoundLoad, AStreamingSoundHearsOnId3ThenOnLoadThenPlaysFromTheStart) {
  SoundLoadScene scene;
  scene.stop_in_on_load = true;
  scene.audio().durations[kFirstSound] = 2000.0;
  EXPECT_EQ(scene.run([](Code& c) { run(c, load_sound("song.mp3", true)); }),
            (Traces{"onID3 Clip Song", "onLoad true", "2000"}));
  ASSERT_EQ(scene.audio().sound_starts.size(), 1u);
  EXPECT_FALSE(scene.audio().sound_starts[0].second.in_sample.has_value());
  EXPECT_EQ(scene.audio().stop_alls, 1);  // onLoad's, before the start
  EXPECT_EQ(scene.playing(), 1u);
}

// Not streaming, nothing plays unless a start was asked while loading; that
// one starts when the sound attaches, before onLoad.
TEST(SoundLoad, ANonStreamingSoundPlaysOnlyAStartQueuedWhileLoading) {
  {
    SoundLoadScene scene;
    scene.run([](Code& c) { run(c, load_sound("song.mp3", false)); });
    EXPECT_TRUE(scene.audio().sound_starts.empty());
  }
  SoundLoadScene scene;
  scene.stop_in_on_load = true;
  scene.run([](Code& c) {
    run(c, load_sound("song.mp3", false));
    run(c, call(var("s"), "start"));
  });
  EXPECT_EQ(scene.audio().sound_starts.size(), 1u);
  EXPECT_EQ(scene.playing(), 0u);  // stopped by onLoad
}

TEST(SoundLoad, TheDurationIsRoundedHalvesAwayAndKeptWithinUnsigned32Bits) {
  const struct {
    double backend;
    std::string recorded;
  } cases[] = {{1234.5, "1235"}, {1234.4, "1234"}, {-3.0, "0"}, {1e12, "4294967295"}};
  for (const auto& c : cases) {
    SoundLoadScene scene;
    scene.audio().durations[kFirstSound] = c.backend;
    const Traces traces = scene.run([](Code& k) { run(k, load_sound("song.mp3", false)); });
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(traces.back(), c.recorded) << c.backend;
  }
}

// onLoad(false), then the streaming start runs on the record still loading:
// it waits in the queue, and nothing plays.
TEST(SoundLoad, AMissingStreamingFileGivesOnLoadFalseAndAStartThatWaits) {
  SoundLoadScene scene;
  EXPECT_EQ(scene.run([](Code& c) { run(c, load_sound("missing.mp3", true)); }), (Traces{"onLoad false", "undefined"}));
  EXPECT_TRUE(scene.audio().sound_starts.empty());
}

// A body the backend refuses: onLoad(false), the record keeps loading.
TEST(SoundLoad, ARefusedBodyGivesOnLoadFalse) {
  SoundLoadScene scene;
  scene.audio().register_error = "no MP3 frames";
  EXPECT_EQ(scene.run([](Code& c) { run(c, load_sound("song.mp3", true)); }), (Traces{"onLoad false", "undefined"}));
  EXPECT_TRUE(scene.audio().sound_starts.empty());
}

}  // namespace
}  // namespace kestrune::avm1::testing
