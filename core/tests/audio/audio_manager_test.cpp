/*
 * Exercises the list of playing sounds: starting a stream sound, reapplying gains, sweeping out
 * ended sounds and stopping those of an owner. A scripted backend takes the place of a device;
 * tests set its positions, durations or start error beforehand and read back the starts, gains and
 * stops it recorded. Owners are display objects, so tests that need them run inside display.run,
 * which supplies the context. Started instances are numbered from 0 in start order, which lets a
 * test name one by its index.
 */
#include <gtest/gtest.h>

#include "audio_fixture.hpp"

namespace kestrune::test {
namespace {

using testing::ScriptedAudioBackend;

// Leaves one share of the audio with the caller and gives another to the source, so
// keep.use_count() tells whether anything else still holds it. A later call with the same pointer
// drops the caller's share in the earlier audio.
SubstreamSource substream(std::shared_ptr<const SubstreamAudio>& keep) {
  keep = std::make_shared<const SubstreamAudio>(SubstreamAudio{Substream(Buffer()), std::nullopt});
  return SubstreamSource{keep};
}

TEST(StartStreamSound, TheThirtySecondStartIsListedAndTheThirtyThirdReachesNoBackend) {
  SoundFixture f;
  f.display.run([&](DisplayContext& ctx) {
    const SoundOwner clip(f.chain(ctx, {volume(50)}).front().node);
    std::shared_ptr<const SubstreamAudio> bytes;
    // These take instances 0 to 30 and fill the list to one below its limit of 32. A failing
    // ASSERT here leaves the lambda, not the test body.
    for (int i = 0; i < 31; ++i)
      ASSERT_TRUE(audio::start_stream_sound(f.manager, f.backend, f.owners, substream(bytes), clip, {}));
    const auto last = audio::start_stream_sound(f.manager, f.backend, f.owners, substream(bytes), clip, {});
    ASSERT_EQ(last, ScriptedAudioBackend::instance(31));
    EXPECT_EQ(f.manager.size(), 32u);
    const SoundInstance& entry = f.manager.sounds().back();
    EXPECT_EQ(entry.owner, clip);
    EXPECT_FALSE(entry.sound || entry.avm1_object || entry.avm2_channel || entry.stream_start_frame);
    // The entry's own transform stays at the default. The clip's volume of 50 is not copied in but
    // reaches the gains through the owner, as 50 / 100 = 0.5 on both straight channels.
    EXPECT_EQ(entry.transform, SoundTransform{});
    // Its gains were handed over with the start.
    ASSERT_EQ(f.backend.applied.size(), 32u);
    EXPECT_EQ(f.backend.applied.back(), std::pair(*last, SoundGains{0.5f, 0.0f, 0.0f, 0.5f}));

    // The limit is checked before the backend is asked, so the start count stays at 32. The call
    // to substream() has put new audio into bytes, so the use count below concerns the refused one
    // only.
    const auto refused = audio::start_stream_sound(f.manager, f.backend, f.owners, substream(bytes), clip, {});
    EXPECT_FALSE(refused);
    EXPECT_EQ(f.backend.starts, 32);
    EXPECT_EQ(f.manager.size(), 32u);
    EXPECT_EQ(f.manager.sounds().back().instance, *last);
    // The refused substream's share of the bytes was let go.
    EXPECT_EQ(bytes.use_count(), 1);
  });
}

TEST(StartStreamSound, ABackendFailureListsNothing) {
  SoundFixture f;
  f.backend.start_error = "no device";
  f.display.run([&](DisplayContext& ctx) {
    const SoundOwner clip(f.chain(ctx, {SoundTransform{}}).front().node);
    std::shared_ptr<const SubstreamAudio> bytes;
    EXPECT_FALSE(audio::start_stream_sound(f.manager, f.backend, f.owners, substream(bytes), clip, {}));
    // Unlike a start over the limit, this one does reach the backend, and its failure must leave
    // neither an entry nor gains for an instance that does not exist.
    EXPECT_EQ(f.backend.starts, 1);
    EXPECT_EQ(f.manager.size(), 0u);
    EXPECT_TRUE(f.backend.applied.empty());
  });
}

TEST(SoundList, RemovingMovesTheLastEntryIntoThePlace) {
  AudioManager manager;
  for (std::uint32_t i = 0; i < 4; ++i) manager.append(SoundInstance{.instance = ScriptedAudioBackend::instance(i)});
  // Of 0, 1, 2, 3 the entry 3 takes place 1 and nothing shifts, giving 0, 3, 2. Code that removes
  // while walking forward therefore has to look at the same index again.
  manager.remove_at(1);
  std::vector<std::uint32_t> order;
  for (const SoundInstance& s : manager.sounds()) order.push_back(s.instance.key.index);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 3, 2}));
}

TEST(SoundUpdate, ReappliesEveryEntrysGainsOnlyWhenATransformChanged) {
  SoundFixture f;
  f.display.run([&](DisplayContext& ctx) {
    const auto clips = f.chain(ctx, {volume(50), SoundTransform{}});
    // Appended directly rather than started, so no gains have been handed over and the backend's
    // record begins empty.
    for (std::uint32_t i = 0; i < 2; ++i)
      f.manager.append(SoundInstance{.owner = SoundOwner(clips[i].node), .instance = ScriptedAudioBackend::instance(i)});
    audio::update_sound_transforms(f.manager, f.backend, f.owners);
    EXPECT_TRUE(f.backend.applied.empty());

    // Only the outer clip changes, yet the inner one's sound is affected too: 0.5 * 0.2 = 0.1,
    // against 0.2 for the outer. One flag covers the whole list, so both entries are applied
    // again.
    clips[1].write(ctx.mc).base.sound_transform = volume(20);
    // Set by hand because the update goes by this flag; with it clear, the call above applied
    // nothing.
    f.manager.transforms_changed = true;
    audio::update_sound_transforms(f.manager, f.backend, f.owners);
    EXPECT_FALSE(f.manager.transforms_changed);
    ASSERT_EQ(f.backend.applied.size(), 2u);
    EXPECT_EQ(f.backend.applied[0], std::pair(ScriptedAudioBackend::instance(0), SoundGains{0.1f, 0.0f, 0.0f, 0.1f}));
    EXPECT_EQ(f.backend.applied[1], std::pair(ScriptedAudioBackend::instance(1), SoundGains{0.2f, 0.0f, 0.0f, 0.2f}));
  });
}

TEST(SweepFinished, KeepsThePlayingInOrderAndReportsTheEndedWithTheirDuration) {
  SoundFixture f;
  const SoundHandle sound{SlotKey{7, 1}};
  // Durations are keyed by the sound's slot index, 7, and positions by the instance's index. A
  // position of nullopt means the instance has ended.
  f.backend.durations[7] = 1234.5;
  f.backend.positions[0] = 99.5;
  f.backend.positions[1] = std::nullopt;                        // ended, with a sound of known length
  f.backend.positions[2] = std::numeric_limits<double>::quiet_NaN();
  f.backend.positions[3] = std::nullopt;                        // ended, a stream without sound
  f.backend.positions[4] = 1e12;
  for (std::uint32_t i = 0; i < 5; ++i)
    f.manager.append(SoundInstance{.instance = ScriptedAudioBackend::instance(i),
                                   .sound = i == 1 ? std::optional(sound) : std::nullopt});
  const audio::SoundSweep sweep = audio::sweep_finished(f.manager, f.backend);
  std::vector<std::pair<std::uint32_t, bool>> seen;
  for (const audio::SoundProgress& p : sweep.progress()) seen.emplace_back(p.position_ms, p.finished);
  // Positions are rounded to whole milliseconds, 99.5 to 100 and 1234.5 to 1235; NaN becomes 0 and
  // 1e12 is held at 2^32 - 1. An ended entry reports its sound's duration, or 0 when it has no
  // sound.
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, bool>>{
                      {100, false}, {1235, true}, {0, false}, {0, true}, {4294967295u, false}}));
  // The sweep closes the gaps without reordering, unlike remove_at, which would have moved entry 4
  // into place 1.
  std::vector<std::uint32_t> left;
  for (const SoundInstance& s : f.manager.sounds()) left.push_back(s.instance.key.index);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{0, 2, 4}));
}

TEST(SweepFinished, WithTheNullBackendNothingEverEnds) {
  AudioManager manager;
  NullAudioBackend backend;
  for (std::uint32_t i = 0; i < 3; ++i) manager.append(SoundInstance{.instance = ScriptedAudioBackend::instance(i)});
  // Position 0 is a real position, not an end, so the entries survive each sweep.
  for (int frame = 0; frame < 3; ++frame) {
    const audio::SoundSweep sweep = audio::sweep_finished(manager, backend);
    for (const audio::SoundProgress& p : sweep.progress()) {
      EXPECT_FALSE(p.finished);
      EXPECT_EQ(p.position_ms, 0u);
    }
  }
  EXPECT_EQ(manager.size(), 3u);
}

TEST(StopIfOwned, StopsTheOwnersSoundsAndThoseOfAnObjectOfTheSameNameAndPlace) {
  SoundFixture f;
  f.display.run([&](DisplayContext& ctx) {
    const auto root = f.chain(ctx, {SoundTransform{}}).front();
    // Gives each clip its own node under the same root. The first two share the name "a" and so
    // the same place in the tree; the third differs from them by name.
    const auto make_child = [&](std::string_view name) {
      const DisplayObject c = MovieClip::new_empty(ctx.mc, f.display.avm1_movie).as_display_object();
      c.write(ctx.mc).base.parent = root;
      ::kestrune::display_object::set_name(ctx.mc, c, wstr::WString::from_utf8_parts(name));
      return SoundOwner(c.node);
    };
    const SoundOwner first = make_child("a");
    const SoundOwner replacement = make_child("a");
    const SoundOwner other = make_child("b");
    const SoundInstance by_first{.owner = first, .instance = ScriptedAudioBackend::instance(0)};
    const SoundInstance by_replacement{.owner = replacement, .instance = ScriptedAudioBackend::instance(1)};
    const SoundInstance by_other{.owner = other, .instance = ScriptedAudioBackend::instance(2)};
    const SoundInstance unowned{.instance = ScriptedAudioBackend::instance(3)};
    // False means the sound was stopped and true that it stays, so the result can serve to filter
    // a list. The replacement's sound stops as well though its node differs, because name and
    // parent match; a sound without an owner stays.
    EXPECT_FALSE(audio::stop_if_owned(f.owners, first, f.backend, by_first));
    EXPECT_FALSE(audio::stop_if_owned(f.owners, first, f.backend, by_replacement));
    EXPECT_TRUE(audio::stop_if_owned(f.owners, first, f.backend, by_other));
    EXPECT_TRUE(audio::stop_if_owned(f.owners, first, f.backend, unowned));
    EXPECT_EQ(f.backend.stopped,
              (std::vector<SoundInstanceHandle>{ScriptedAudioBackend::instance(0), ScriptedAudioBackend::instance(1)}));
  });
}

}  // namespace
}  // namespace kestrune::test
