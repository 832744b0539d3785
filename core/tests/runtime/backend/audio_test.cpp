/*
 * Checks a backend that registers sounds and answers questions about them but plays nothing,
 * together with the slot table that hands out versioned keys. Sounds built by the helper go into
 * register_sound, and the handle that comes back is then used to ask for duration, size and
 * format. The tests build a fresh backend or map each, so slot indices start again from 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/testing/fatal.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/slot_map.hpp"

namespace kestrune {
namespace {

// The rate is fixed at 44100, so the sample count alone decides the expected duration.
swf::DefineSound sound(swf::AudioCompression compression, std::uint32_t samples,
                       const std::vector<std::uint8_t>& data) {
  return swf::DefineSound{1, swf::SoundFormat{compression, 44100, false, false}, samples, data};
}

TEST(NullAudio, RegisteredSoundKeepsDurationSizeAndFormat) {
  NullAudioBackend audio;
  const std::vector<std::uint8_t> data(44100, 0x80);
  auto plain = audio.register_sound(sound(swf::AudioCompression::UncompressedLittleEndian, 44100, data));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->key.index, 1u);  // slot 0 is reserved
  // Durations are in milliseconds: 44100 samples at 44100 per second is 1000.0.
  EXPECT_EQ(audio.sound_duration(*plain), 1000.0);
  EXPECT_EQ(audio.sound_size(*plain), 44100u);
  EXPECT_EQ(audio.sound_format(*plain)->compression, swf::AudioCompression::UncompressedLittleEndian);

  auto mp3 = audio.register_sound(sound(swf::AudioCompression::Mp3, 44100, data));
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->key.index, 2u);
  // The two-byte seek word in front of MP3 data is not counted, so 44100 bytes give 44098.
  EXPECT_EQ(audio.sound_size(*mp3), 44098u);
}

TEST(NullAudio, Mp3ShorterThanItsSeekWordIsRefused) {
  NullAudioBackend audio;
  EXPECT_FALSE(audio.register_sound(sound(swf::AudioCompression::Mp3, 10, {0x00})));
  // Exactly two bytes is the smallest MP3 accepted: the seek word is there and no sound data
  // follows it.
  auto two = audio.register_sound(sound(swf::AudioCompression::Mp3, 10, {0x00, 0x00}));
  ASSERT_TRUE(two);
  EXPECT_EQ(audio.sound_size(*two), 0u);
  // The refused one took no slot.
  EXPECT_EQ(two->key.index, 1u);
}

TEST(NullAudio, ZeroSampleRateGivesZeroDuration) {
  NullAudioBackend audio;
  swf::DefineSound odd = sound(swf::AudioCompression::UncompressedLittleEndian, 100, {1, 2});
  odd.format.sample_rate = 0;
  // The rate is the divisor, so a plain 100 / 0 would give infinity; the answer must be 0.0.
  EXPECT_EQ(audio.sound_duration(*audio.register_sound(odd)), 0.0);
}

TEST(NullAudio, LoadedMp3HasNoLengthOrSize) {
  NullAudioBackend audio;
  const std::vector<std::uint8_t> bytes(1000, 0xFF);
  // The 1000 bytes given here show up in neither the size nor the duration of the handle.
  auto handle = audio.register_mp3(bytes);
  ASSERT_TRUE(handle);
  EXPECT_EQ(audio.sound_duration(*handle), 0.0);
  EXPECT_EQ(audio.sound_size(*handle), 0u);
  EXPECT_EQ(audio.sound_format(*handle), (swf::SoundFormat{swf::AudioCompression::Mp3, 44100, true, true}));
}

TEST(NullAudio, NothingPlays) {
  NullAudioBackend audio;
  auto handle = audio.register_sound(sound(swf::AudioCompression::UncompressedLittleEndian, 1, {1}));
  EXPECT_FALSE(audio.start_sound(*handle, swf::SoundInfo{}));
  EXPECT_FALSE(audio.start_stream(SwfSlice(std::make_shared<SwfMovie>()), swf::SoundStreamHead{}));
  // Unlike the two calls above, a substream start succeeds and returns the shared null instance.
  EXPECT_EQ(audio.start_substream(SubstreamSource{}, swf::SoundStreamHead{}), kNullSoundInstance);
  EXPECT_EQ(kNullSoundInstance.key, (SlotKey{4294967295u, 1}));
  EXPECT_EQ(audio.sound_position(kNullSoundInstance), 0.0);
  EXPECT_FALSE(audio.sound_peak(kNullSoundInstance));
  // The null instance counts as active although its position stays 0.0 and it has no peak.
  EXPECT_TRUE(audio.is_instance_active(kNullSoundInstance));
  EXPECT_FALSE(audio.position_granularity());
  const SampleHistory history = audio.sample_history();
  // One frame holds a left and a right value, so 2048 values mean 1024 frames.
  EXPECT_EQ(history.size() * 2, 2048u);
  for (const auto& frame : history) EXPECT_EQ(frame, (StereoFrame{0.0f, 0.0f}));
}

TEST(NullAudio, StaleHandleAnswersNothing) {
  NullAudioBackend audio;
  // Neither key was handed out: slot 1 is still unfilled and slot 0 is reserved. The answer is
  // empty, not zero.
  EXPECT_FALSE(audio.sound_duration(SoundHandle{SlotKey{1, 1}}));
  EXPECT_FALSE(audio.sound_size(SoundHandle{SlotKey{0, 0}}));
}

TEST(NullAudio, VolumeIsStored) {
  NullAudioBackend audio;
  EXPECT_EQ(audio.volume(), 1.0f);
  audio.set_volume(0.25f);
  EXPECT_EQ(audio.volume(), 0.25f);
}

TEST(SlotMap, RemovedHandlesGoStaleAndSlotsAreReused) {
  SlotMap<int> map;
  const SlotKey a = map.insert(10);
  EXPECT_EQ(a, (SlotKey{1, 1}));
  EXPECT_EQ(map.remove(a), 10);
  EXPECT_EQ(map.get(a), nullptr);
  const SlotKey b = map.insert(20);
  // The version moved from 1 to 3, so the old key with version 1 cannot reach the value 20.
  EXPECT_EQ(b, (SlotKey{1, 3}));  // the same slot, a new odd version
  EXPECT_EQ(*map.get(b), 20);
  EXPECT_FALSE(map.remove(a));
}

TEST(SlotMapDeathTest, InsertingIntoAFullTableIsFatal) {
  SlotMap<int> map;
  map.set_max_slots_for_tests(3);  // the reserved slot and two more
  map.insert(1);
  map.insert(2);
  // With no room left, insert stops the program; it has no failure value that a caller could test.
  OSTREL_EXPECT_FATAL(map.insert(3), "SlotMap is full");
}

}  // namespace
}  // namespace kestrune
