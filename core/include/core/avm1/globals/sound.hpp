#pragma once
// Sound: library sounds (attachSound) and loaded MP3 files (loadSound),
// started and stopped, with the volume, pan and channel mix of one owner
// clip or of the whole player.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/globals/declaration.hpp"
#include "core/runtime/backend/audio.hpp"

namespace kestrune::avm1::globals::sound {

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
// The SoundCodec object's two names for the microphone codecs.
std::span<const Declaration> codec_declarations();

// The sound became playable: loaded with the handle, the starts queued
// while loading played in order, then `position` and `duration` defined on
// the object unless it answers both names already.
void define_duration_and_position(Activation& activation, Object sound, SoundHandle handle);

// Where its playing instance is, as `position` reads it; false (and nothing
// stored) when the object is no Sound.
bool set_position(gc::Mutation& mc, Object sound, std::uint32_t ms);

// What the loader calls when a loadSound file has arrived: `registered` is
// the audio backend's handle, none when the fetch failed or the backend
// refused the file. A registered sound is attached (its queued starts
// play), its tag read (onID3) and its duration recorded; then onLoad hears
// whether all of it went well, and a streaming sound is started, whatever
// the outcome. The error is that of the start. `sound` must carry a Sound
// record.
Result<void> load_completed(Activation& activation, Object sound, std::optional<SoundHandle> registered,
                            std::span<const std::uint8_t> file, bool streaming);

}  // namespace kestrune::avm1::globals::sound
