#pragma once
// The ID3 tag of a loaded MP3 file: the reader over the tag library, and the
// step that turns the tag into a Sound object's `id3` object and tells the
// script through onID3.
#include <cstdint>
#include <span>

#include "core/avm1/activation.hpp"
#include "core/audio/id3_reader.hpp"

namespace kestrune::avm1::id3 {

using audio::id3::Frame;
using audio::id3::FrameKind;
using audio::id3::read_tag;

// Builds the `id3` object from the file's tag, stores it on the sound object
// unless an earlier load did, then calls its onID3(true). Nothing happens
// without a readable tag.
Result<void> apply_id3(Activation& activation, Object sound, std::span<const std::uint8_t> bytes);

}  // namespace kestrune::avm1::id3
