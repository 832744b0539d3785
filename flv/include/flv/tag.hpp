#pragma once
// flv::Tag: one tag of an FLV stream, read forwards (parse) or stepped over
// backwards (skip_back).
//
// Each tag begins with the size of the tag before it:
//   previous tag size u32, type u8 (8 audio, 9 video, 18 script data),
//   data size u24, timestamp u24 + extension u8 (bits 24-31), stream id u24,
//   then the body of data size bytes.
#include <cstdint>
#include <variant>

#include "flv/audio.hpp"
#include "flv/reader.hpp"
#include "flv/script.hpp"
#include "flv/video.hpp"

namespace flv {

enum class TagType : std::uint8_t {
  Audio = 8,
  Video = 9,
  Script = 18,
};

// A body that could be read, or the error that made it unreadable (any error
// but running out of data, which fails the whole tag instead).
using TagData = std::variant<AudioData, VideoData, ScriptData, Error>;

struct Tag {
  std::uint32_t timestamp = 0;  // milliseconds
  std::uint32_t stream_id = 0;
  TagData data;

  // Reads the tag whose previous-tag-size field is at the reader's position.
  // When its bytes have not all arrived it fails with EndOfData and leaves the
  // position there. Otherwise the position moves past the declared body, also
  // for a tag whose body is malformed (returned with the error as its data), so
  // the stream's framing is never lost.
  [[nodiscard]] static Result<Tag> parse(Reader& reader);

  // From the start of a tag, moves to the start of the tag before it. At the
  // first tag (previous tag size 0) it fails with EndOfData and stays.
  [[nodiscard]] static Result<void> skip_back(Reader& reader);
};

}  // namespace flv
