#pragma once
// The tag walk of the timeline and what its handlers fail with. The walk
// reads tag headers one after the other, hands each known tag's body (in a
// reader of its own) to the handler, and goes on after a failing handler:
// one bad definition never stops the rest of a movie from loading.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "base/result.hpp"
#include "common/swf_movie.hpp"
#include "render/error.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"

namespace kestrune::tag_utils {

// The messages, "{}" the payload's message or number:
//   InvalidSwf "Couldn't read SWF: {}", InvalidBitmap "Couldn't register
//   bitmap: {}", InvalidFont "Couldn't register font: {}",
//   PreloadVideoIntoInvalidCharacter "Attempted to preload video frames into
//   non-video character {}", IOError "IO Error: {}", InvalidSwfUrl "Invalid SWF url".
class Error {
public:
  enum class Kind : std::uint8_t {
    InvalidSwf,
    InvalidBitmap,
    InvalidFont,
    PreloadVideoIntoInvalidCharacter,
    IOError,
    InvalidSwfUrl
  };

  static Error invalid_swf(swf::Error error) { return Error(Kind::InvalidSwf, std::move(error)); }
  static Error invalid_bitmap(render::Error error) { return Error(Kind::InvalidBitmap, std::move(error)); }
  static Error invalid_font(std::string message) { return Error(Kind::InvalidFont, std::move(message)); }
  static Error preload_video_into_invalid_character(std::uint16_t id) {
    return Error(Kind::PreloadVideoIntoInvalidCharacter, id);
  }
  // A read past the end of a tag body.
  static Error unexpected_eof() { return Error(Kind::IOError, swf::Error::eof()); }
  static Error io(swf::Error error) { return Error(Kind::IOError, std::move(error)); }
  static Error invalid_swf_url() { return Error(Kind::InvalidSwfUrl, std::monostate{}); }

  Kind kind() const { return kind_; }
  // PreloadVideoIntoInvalidCharacter: the character id.
  std::uint16_t character_id() const;
  std::string message() const;

private:
  using Payload = std::variant<std::monostate, swf::Error, render::Error, std::string, std::uint16_t>;
  Error(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}
  Kind kind_;
  Payload payload_;
};

template <class T>
using Result = base::Result<T, Error>;

using PreloadTagHandler = std::function<Result<ControlFlow>(swf::read::Reader& body, swf::TagCode code)>;

// Where the reader stands, as an offset from the start of `slice`, whose bytes it reads.
std::uint64_t offset_in(const SwfSlice& slice, const swf::read::Reader& reader);

// The walk over `reader` (the common walk of swf_movie.hpp, whose header
// rules it keeps): true when the handler stopped it, false when the data ran
// out. An unreadable tag header is an InvalidSwf error. A failing handler
// logs "Error running definition tag: {}, got {}" and the walk goes on.
Result<bool> decode_tags(swf::read::Reader& reader, const PreloadTagHandler& handler);

}  // namespace kestrune::tag_utils
