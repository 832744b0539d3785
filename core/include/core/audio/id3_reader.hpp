#pragma once
// The ID3 tag reader over the tag library: the frames of a file's tag with
// their ids and contents. Reads nothing past the bytes it is given.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrune::audio::id3 {

enum class FrameKind : std::uint8_t { Text, Comment, Other };

struct Frame {
  std::string id;  // the four-character frame id
  FrameKind kind = FrameKind::Other;
  std::string text;  // UTF-8; the text, or the comment's text
};

// The frames of the tag at the start of the bytes (or an old-style tag in
// their last 128), in file order; none when there is no tag, or it is
// damaged or runs past the bytes.
std::optional<std::vector<Frame>> read_tag(std::span<const std::uint8_t> bytes);

}  // namespace kestrune::audio::id3
