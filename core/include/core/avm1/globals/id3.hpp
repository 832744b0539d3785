#pragma once
// The ID3 tag of a loaded MP3 file: the reader over the tag library, and the
// step that turns the tag into a Sound object's `id3` object and tells the
// script through onID3.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/avm1/activation.hpp"

namespace kestrune::avm1::id3 {

enum class FrameKind : std::uint8_t { Text, Comment, Other };

struct Frame {
  std::string id;    // the four-character frame id
  FrameKind kind = FrameKind::Other;
  std::string text;  // UTF-8; the text, or the comment's text
};

// The frames of the tag at the start of the bytes (or an old-style tag in
// their last 128), in file order; none when there is no tag, or it is
// damaged or runs past the bytes.
std::optional<std::vector<Frame>> read_tag(std::span<const std::uint8_t> bytes);

// Builds the `id3` object from the file's tag, stores it on the sound object
// unless an earlier load did, then calls its onID3(true). Nothing happens
// without a readable tag.
Result<void> apply_id3(Activation& activation, Object sound, std::span<const std::uint8_t> bytes);

}  // namespace kestrune::avm1::id3
