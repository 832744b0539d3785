// Sound and SoundChannel objects in a real player over the scripted audio
// backend and navigator: plays queued while loading and started at load,
// plays past the duration, a channel's transform and stop asked before its
// instance exists, the load events, the body the backend refuses, every
// order of the ways a sound gets its data, and the real movie's class bound
// to its sound character.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/scripted_audio.hpp"
#include "base/log.hpp"
#include "core/audio/sound_instance.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/reflection.hpp"
#include "core/avm2/sound_object.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "id3_tags.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune::avm2 {
namespace {

using kestrune::testing::ScriptedAudioBackend;

// A real AS3 movie whose classes include one bound to its DefineSound (id 12).
constexpr const char* kSoundMovie = "as3_embed/bin/as3_embed_classes.flex.swf";
constexpr std::uint16_t kSoundCharacter = 12;

// The tag's title is what makes the player send "id3". The tests take the byte count from this
// function's result instead of writing it down, so the file can change without touching the
// expected "progress" lines.
std::vector<std::uint8_t> tagged_song_file() {
  auto file = kestrune::testing::Id3TagBuilder().text("TIT2", "Loaded Song").bytes(0);
  for (int i = 0; i < 3; ++i) file.insert(file.end(), {0xFF, 0xFB, 0x90, 0x00});
  return file;
}

// What the listeners heard, with how many sounds had started by then.
std::vector<std::string>* g_sound_events = nullptr;
// Both pointers are globals because the listener is a plain native function with nowhere to keep
// state. SoundWorld sets them and clears them again, so only one world may be alive at a time.
const ScriptedAudioBackend* g_sound_audio = nullptr;

// Turns one event into one line of text, so that a whole run compares as a list of strings. The
// start count at the end shows how events and plays interleave: "open after 32 starts" means that
// all 32 queued plays had reached the backend before the script heard "open".
Result<Value> record_sound_event(Context& cx, Value, std::span<const Value> args) {
  const Value event = args.empty() ? Value() : args[0];
  std::string line = OSTREL_TRY(event.get_property(cx.public_name(cx.intern("type")), cx).value().coerce_to_string(cx))
                         .as_wstr()
                         .to_utf8_lossy()
                         .into_string();
  // The counts arrive as Numbers; the cast to an integer keeps std::to_string from adding decimals
  // to the expected text.
  if (line == "progress") {
    for (const char* count : {"bytesLoaded", "bytesTotal"}) {
      const Value v = OSTREL_TRY(event.get_property(cx.public_name(cx.intern(count)), cx));
      line += " " + std::to_string(static_cast<long long>(v.expect_f64()));
    }
  }
  if (line == "ioError") {
    const Value id = OSTREL_TRY(event.get_property(cx.public_name(cx.intern("errorID")), cx));
    line += " " + std::to_string(id.expect_i32());
  }
  line += " after " + std::to_string(g_sound_audio->sound_starts.size()) + " starts";
  g_sound_events->push_back(line);
  return Value();
}

// A player running the real sound movie, with a scripted audio backend and a scripted navigator.
// Script work goes through in_movie, while loads move only when run_loads is called, which lets a
// test act between asking for a load and receiving its data.
class SoundWorld {
public:
  SoundWorld() {
    movie_ = kestrune::testing::real_movie(kSoundMovie);
    auto audio = std::make_unique<ScriptedAudioBackend>();
    // The raw pointer is taken before the backend moves into the player, which owns it from then
    // on. The same holds for the navigator below.
    audio_ = audio.get();
    auto navigator = std::make_unique<kestrune::testing::ScriptedNavigator>();
    navigator_ = navigator.get();
    player_ = kestrune::testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(movie_).with_audio(std::move(audio)).with_navigator(std::move(navigator));
    });
    player_.lock()->run_frame();
    // The listeners append to this world's own list, so the object must stay at its address while
    // it lives.
    g_sound_events = &heard;
    g_sound_audio = audio_;
    kestrune::testing::ScriptedResponse song;
    // The whole file comes as one chunk, so a load reports "progress" once, with loaded and total
    // equal.
    song.chunks = {tagged_song_file()};
    navigator_->script("song.mp3", std::move(song));
  }
  ~SoundWorld() {
    g_sound_events = nullptr;
    g_sound_audio = nullptr;
  }

  // Runs the body in the domain of the movie, where its own classes such as
  // embed_classes.TestSound can be found by name. The player stays locked for as long as the body
  // runs, so loads and collections are run between bodies.
  void in_movie(const std::function<void(Context&, UpdateContext&)>& body) {
    player_.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, movie_domain(update.avm2, movie_));
      body(cx, update);
    });
  }
  // Drives the navigator's tasks until none can go further. A fetch asked for by a script delivers
  // nothing before this call.
  void run_loads() { navigator_->executor().run_until_stalled(); }
  void collect() { player_.lock()->collect_all(); }

  ScriptedAudioBackend& audio() { return *audio_; }
  const std::shared_ptr<const SwfMovie>& movie() const { return movie_; }
  std::vector<std::string> heard;

private:
  std::shared_ptr<const SwfMovie> movie_;
  // This pointer and the next borrow objects owned by the player. The player is declared last and
  // so is destroyed first, while the movie and the list of heard events still exist.
  ScriptedAudioBackend* audio_ = nullptr;
  kestrune::testing::ScriptedNavigator* navigator_ = nullptr;
  kestrune::testing::TestPlayer player_;
};

// Finds the class by its qualified name in the domain of the context and constructs it as a script
// would. A constructor that throws fails the test under that name and yields undefined.
Value make_named(Context& cx, const std::string& name, std::span<const Value> args = {}) {
  const Value qualified(AvmString::new_utf8(cx.mc, name));
  const Value cls = globals::flash::utils::get_definition_by_name(cx, Value(), std::span(&qualified, 1)).value();
  auto made = cls.construct(args, cx);
  EXPECT_TRUE(made.has_value()) << name;
  return made ? *made : Value();
}

SoundObject new_sound(Context& cx, std::span<const Value> args = {}) {
  return *SoundObject::from(make_named(cx, "flash.media.Sound", args));
}

// Hands back the script's result or its thrown error untouched, so that a test can check the
// error's id.
Result<Value> call_named(Context& cx, Value receiver, std::string_view method, std::vector<Value> args = {}) {
  return receiver.call_public_method(cx.intern(method), args, cx);
}

// Registers one native function for all the types; it reads the type from the event it gets.
void listen_to_sound(Context& cx, SoundObject sound) {
  const auto method = cx.mc.make<Method>("listener", record_sound_event);
  const Object function(
      function_from_method(cx, BoundMethod{method, std::nullopt, ScopeChain(), std::nullopt, std::nullopt}));
  // None of the expected lists contains "httpStatus". Listening for it means that a stray one
  // would show up as an extra line and fail the comparison.
  for (const char* type : {"open", "progress", "id3", "complete", "ioError", "httpStatus"}) {
    ASSERT_TRUE(
        call_named(cx, Value(sound), "addEventListener", {Value(cx.intern(type)), Value(function)}).has_value());
  }
}

// Requires that load does not throw. Tests that expect a refusal call "load" themselves and look
// at the error.
void load_url(Context& cx, SoundObject sound, std::string_view url) {
  const Value request = make_named(cx, "flash.net.URLRequest", std::vector{Value(cx.intern(url))});
  ASSERT_TRUE(call_named(cx, Value(sound), "load", {request}).has_value());
}

TEST(SoundObjects, TheMoviesSoundClassIsBoundToItsSoundCharacter) {
  SoundWorld world;
  world.in_movie([&](Context& cx, UpdateContext& update) {
    const auto sound = SoundObject::from(make_named(cx, "embed_classes.TestSound"));
    ASSERT_TRUE(sound);
    // The handle is compared with the one in the movie's library, which shows that the class uses
    // the sound already registered for the character rather than a second copy.
    const Character* character = update.library.library_for_movie(world.movie())->character_by_id(kSoundCharacter);
    ASSERT_TRUE(character && character->tag == CharacterTag::Sound && character->sound_handle);
    EXPECT_EQ(sound->handle(), character->sound_handle);
    EXPECT_EQ((*sound)->load_state(), SoundLoadState::Loaded);
    const auto played = call_named(cx, Value(*sound), "play");
    ASSERT_TRUE(played && SoundChannelObject::from(*played));
    // A class-linked sound is loaded from construction, so its play starts at once instead of
    // waiting in the queue.
    EXPECT_EQ(world.audio().sound_starts.size(), 1u);
  });
}

// 32 plays wait and start in the order asked, before "open"; the 33rd is
// refused at once.
TEST(SoundObjects, PlaysWhileLoadingStartInOrderWhenTheDataArrives) {
  SoundWorld world;
  // The loaded file lasts a minute, whatever index the backend gives it.
  for (std::uint32_t i = 0; i < 4; ++i) world.audio().durations[i] = 60000.0;
  std::vector<SoundChannelObject> channels;
  base::log::Capture log("warn");
  world.in_movie([&](Context& cx, UpdateContext&) {
    const SoundObject sound = new_sound(cx);
    listen_to_sound(cx, sound);
    load_url(cx, sound, "song.mp3");
    // The start positions are 0, 10, 20 and so on up to 320 ms. Each is different, so the starts
    // recorded later reveal both the order and the position that was kept for each play.
    for (int i = 0; i < 33; ++i) {
      const Value played = call_named(cx, Value(sound), "play", {Value(i * 10.0)}).value();
      // A refused play returns something other than a channel. Only the last, number 32 counting
      // from zero, may do so.
      if (auto channel = SoundChannelObject::from(played)) channels.push_back(*channel);
      else EXPECT_EQ(i, 32) << "play " << i << " refused";
    }
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm2::object::sound_object", base::log::Level::Warn,
                           "Sound.play: too many unloaded sounds queued"));
  ASSERT_EQ(channels.size(), 32u);
  EXPECT_TRUE(world.audio().sound_starts.empty());
  // Only the load's task holds the sound now, and the sound its channels.
  world.collect();
  world.run_loads();
  const std::string n = std::to_string(tagged_song_file().size());
  EXPECT_EQ(world.heard,
            (std::vector<std::string>{"open after 32 starts", "progress " + n + " " + n + " after 32 starts",
                                      "id3 after 32 starts", "complete after 32 starts"}));
  ASSERT_EQ(world.audio().sound_starts.size(), 32u);
  // A play from position 0 carries no start sample at all, rather than a sample of 0.
  EXPECT_FALSE(world.audio().sound_starts[0].second.in_sample.has_value());
  EXPECT_EQ(world.audio().sound_starts[1].second.in_sample, 441u);  // 10 ms
  // Positions become samples at 44100 per second: play 31 was asked at 310 ms, and 310 * 44.1 =
  // 13671.
  EXPECT_EQ(world.audio().sound_starts[31].second.in_sample, 13671u);
  // Channel i holds instance i, so every channel got the instance of its own play, in the order of
  // asking.
  for (std::size_t i = 0; i < channels.size(); ++i)
    EXPECT_EQ(channels[i].instance(), ScriptedAudioBackend::instance(static_cast<std::uint32_t>(i))) << i;
  world.in_movie([&](Context&, UpdateContext& update) {
    ASSERT_EQ(update.audio_manager.size(), 32u);
    // The link also runs the other way: the audio manager's entry leads back to the channel that
    // the script holds.
    const SoundInstance& first = update.audio_manager.sounds()[0];
    ASSERT_TRUE(first.avm2_channel);
    EXPECT_EQ(Object::from_handle(*first.avm2_channel), Object(channels[0]));
  });
}

TEST(SoundObjects, APlayPastTheDurationIsRefusedWithTheLogAndOneAtItPlays) {
  SoundWorld world;
  base::log::Capture log("error");
  world.in_movie([&](Context& cx, UpdateContext&) {
    const SoundObject sound = new_sound(cx);
    // Gives the sound its data directly, without a load. The argument is the duration in
    // milliseconds that the checks below are measured against.
    sound.set_sound(cx, world.audio().add_sound(2000));
    // 3000 is past the 2000 ms duration and gives null. Exactly 2000 is still accepted, so the
    // comparison is strictly greater.
    EXPECT_TRUE(call_named(cx, Value(sound), "play", {Value(3000.0)}).value().is_null());
    EXPECT_TRUE(SoundChannelObject::from(call_named(cx, Value(sound), "play", {Value(2000.0)}).value()));
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm2::object::sound_object", base::log::Level::Error,
                           "Sound.play: position=3000 is greater than duration=2000"));
  ASSERT_EQ(world.audio().sound_starts.size(), 1u);
  // The one recorded start is the accepted play: 2000 ms * 44.1 = 88200 samples.
  EXPECT_EQ(world.audio().sound_starts[0].second.in_sample, 88200u);
}

// The transform and the stop wait for the instance: it starts, takes the
// transform and is stopped at once; the other channel keeps its transform.
TEST(SoundObjects, ATransformAndAStopAskedBeforeTheLoadApplyWhenTheInstanceStarts) {
  SoundWorld world;
  world.audio().positions[0] = std::nullopt;  // the stopped instance has no position
  world.audio().positions[1] = 250.0;
  world.in_movie([&](Context& cx, UpdateContext& update) {
    const SoundObject sound = new_sound(cx);
    // The sound has no data yet, so both plays wait in its queue and return channels without an
    // instance.
    const Value stopped = call_named(cx, Value(sound), "play").value();
    const Value kept = call_named(cx, Value(sound), "play").value();
    const Value half = make_named(cx, "flash.media.SoundTransform", std::vector{Value(0.5)});
    ASSERT_TRUE(stopped.set_property(cx.public_name(cx.intern("soundTransform")), half, cx).has_value());
    ASSERT_TRUE(call_named(cx, stopped, "stop").has_value());
    const Value quarter = make_named(cx, "flash.media.SoundTransform", std::vector{Value(0.25)});
    ASSERT_TRUE(kept.set_property(cx.public_name(cx.intern("soundTransform")), quarter, cx).has_value());
    // Cleared here so that the check below proves that applying the waiting transforms raised the
    // flag, not something earlier.
    update.audio_manager.transforms_changed = false;

    // Setting the data starts the queued plays before the call returns. Both reach the backend,
    // then the stop that was waiting takes instance 0 out, which leaves one entry in the manager.
    sound.set_sound(cx, world.audio().add_sound(1000));
    EXPECT_EQ(world.audio().sound_starts.size(), 2u);
    EXPECT_EQ(world.audio().stopped, std::vector{ScriptedAudioBackend::instance(0)});
    ASSERT_EQ(update.audio_manager.size(), 1u);
    EXPECT_EQ(update.audio_manager.sounds()[0].instance, ScriptedAudioBackend::instance(1));
    // The transform's 0.25 is held as a percentage, 25. A mix-up between the two channels would
    // show 50 here.
    EXPECT_EQ(update.audio_manager.sounds()[0].transform.volume, 25);
    EXPECT_TRUE(update.audio_manager.transforms_changed);
    const auto position = [&](Value channel) {
      return channel.get_public_property(cx.intern("position"), cx).value().expect_f64();
    };
    // No position was ever known for the stopped channel, so it reads as 0.
    EXPECT_EQ(position(stopped), 0.0);
    EXPECT_EQ(position(kept), 250.0);
    // The last known position stays once the backend knows none.
    world.audio().positions[1] = std::nullopt;
    EXPECT_EQ(position(kept), 250.0);
  });
}

// The backend refuses the body: the script hears "ioError" #2032 as for a
// failed fetch, the sound stays loading and a second load is out of sequence.
TEST(SoundObjects, ABodyTheBackendRefusesEndsInIoErrorAndTheSoundStaysLoading) {
  SoundWorld world;
  // The fetch itself succeeds; only registering the sound with the audio backend fails.
  world.audio().register_error = "no MP3 frames";
  std::optional<SoundObject> sound;
  world.in_movie([&](Context& cx, UpdateContext&) {
    sound = new_sound(cx);
    listen_to_sound(cx, *sound);
    load_url(cx, *sound, "song.mp3");
    // This play waits in the queue and must never start, which the "0 starts" in the expected line
    // confirms.
    ASSERT_TRUE(call_named(cx, Value(*sound), "play").has_value());
  });
  world.run_loads();
  // The error is the only event. "open", "progress" and "id3" are not sent for a body that could
  // not be registered.
  EXPECT_EQ(world.heard, std::vector<std::string>{"ioError 2032 after 0 starts"});
  world.in_movie([&](Context& cx, UpdateContext&) {
    EXPECT_EQ((*sound)->load_state(), SoundLoadState::Loading);
    EXPECT_FALSE(sound->handle());
    const Value request = make_named(cx, "flash.net.URLRequest", std::vector{Value(cx.intern("song.mp3"))});
    const auto again = call_named(cx, Value(*sound), "load", {request});
    // Checked before the error is read, since a successful result holds none.
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ((*ErrorObject::from(again.error().value()))->id(), 2037);
  });
}

// Each way a sound gets its data after another (a class bound to a sound
// character sets it at construction; "deliver" runs the loads): no order
// replaces a loaded sound, which would end the process; a load's data
// arriving for a sound set meanwhile is dropped without an event.
TEST(SoundObjects, NoOrderOfTheWaysASoundGetsItsDataReplacesIt) {
  const std::string n = std::to_string(tagged_song_file().size());
  const std::string progress = "progress " + n + " " + n + " after 0 starts";
  // Bytes handed over directly give "progress" and "id3" only; "open" and "complete" belong to a
  // fetch.
  const std::vector<std::string> from_bytes = {progress, "id3 after 0 starts"};
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // This line comes from the test loop, not from a listener. Sharing the list with the events
  // fixes where the throw falls among them.
  const std::vector<std::string> refused = {"load threw 2037"};
  // For {"load", "bytes", "deliver"} the bytes fill the sound and send their two events, then the
  // fetched file arrives and adds nothing. For {"load", "load"} the second call throws first, and
  // the first load still completes in the final run of the loads, hence "refused" ahead of the
  // four events.
  const struct {
    std::vector<std::string> steps;
    std::vector<std::string> heard;
  } cases[] = {
      {{"class-linked", "load"}, refused},
      {{"class-linked", "bytes"}, {}},
      {{"class-linked", "pcm"}, {}},
      {{"load", "bytes", "deliver"}, from_bytes},
      {{"load", "deliver", "bytes"},
       {"open after 0 starts", progress, "id3 after 0 starts", "complete after 0 starts"}},
      {{"load", "pcm", "deliver"}, {}},
      {{"load", "load"},
       with(refused, {"open after 0 starts", progress, "id3 after 0 starts", "complete after 0 starts"})},
      {{"bytes", "load", "deliver"}, with(from_bytes, refused)},
      {{"bytes", "bytes"}, from_bytes},
      {{"bytes", "pcm"}, from_bytes},
      {{"pcm", "load"}, refused},
      {{"pcm", "bytes"}, {}},
  };
  // A new world for each case starts with an empty list of events and an unused script for the
  // song.
  for (const auto& c : cases) {
    SoundWorld world;
    std::optional<SoundObject> sound;
    for (const std::string& step : c.steps) {
      // Handled outside in_movie, because delivery needs the player that a body would be holding.
      if (step == "deliver") {
        world.run_loads();
        continue;
      }
      world.in_movie([&](Context& cx, UpdateContext&) {
        if (step == "class-linked") {
          sound = SoundObject::from(make_named(cx, "embed_classes.TestSound"));
          listen_to_sound(cx, *sound);
          return;
        }
        // The first step that needs a sound creates it; later steps act on the same one.
        if (!sound) {
          sound = new_sound(cx);
          listen_to_sound(cx, *sound);
        }
        Result<Value> done = Value();
        if (step == "load") {
          const Value request = make_named(cx, "flash.net.URLRequest", std::vector{Value(cx.intern("song.mp3"))});
          done = call_named(cx, Value(*sound), "load", {request});
        } else if (step == "bytes") {
          const auto bytes = tagged_song_file();
          const Value array = make_named(cx, "flash.utils.ByteArray");
          for (const std::uint8_t b : bytes) ASSERT_TRUE(call_named(cx, array, "writeByte", {Value(b)}).has_value());
          // Writing left the position at the end of the array. The sound reads from the current
          // position, so without the rewind there would be no bytes to take.
          ASSERT_TRUE(array.set_property(cx.public_name(cx.intern("position")), Value(0), cx).has_value());
          done = call_named(cx, Value(*sound), "loadCompressedDataFromByteArray",
                            {array, Value(static_cast<double>(bytes.size()))});
        } else {
          // An empty array with zero samples still counts as data: the case {"pcm", "load"}
          // expects the load to be refused afterwards.
          done = call_named(cx, Value(*sound), "loadPCMFromByteArray",
                            {make_named(cx, "flash.utils.ByteArray"), Value(0)});
        }
        if (!done)
          world.heard.push_back(step + " threw " + std::to_string((*ErrorObject::from(done.error().value()))->id()));
      });
    }
    // Runs whatever is still pending, so late data is also covered in the cases without a
    // "deliver" step.
    world.run_loads();
    std::string name;
    for (const std::string& step : c.steps) name += step + " ";
    EXPECT_EQ(world.heard, c.heard) << name;
  }
}

}  // namespace
}  // namespace kestrune::avm2
