/*
 * Turns failures met while reading SWF tags into one error type with readable text, and runs a tag
 * handler over a stream. A handler's own failure is logged and the walk goes on, so only a failure
 * of the walk itself reaches the caller.
 */
#include "core/display_object/movie_clip/tag_utils.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/display_object/movie_clip/log_target.hpp"

namespace kestrune::tag_utils {

// Yields 0 when the payload holds something other than a character ID.
std::uint16_t Error::character_id() const {
  const auto* id = std::get_if<std::uint16_t>(&payload_);
  return id ? *id : 0;
}

// Each case takes the payload type that belongs to its kind. An error built with another pairing
// would make std::get throw.
std::string Error::message() const {
  switch (kind_) {
    case Kind::InvalidSwf: return fmt::format("Couldn't read SWF: {}", std::get<swf::Error>(payload_).message());
    case Kind::InvalidBitmap:
      return fmt::format("Couldn't register bitmap: {}", std::get<render::Error>(payload_).message());
    case Kind::InvalidFont: return fmt::format("Couldn't register font: {}", std::get<std::string>(payload_));
    case Kind::PreloadVideoIntoInvalidCharacter:
      return fmt::format("Attempted to preload video frames into non-video character {}", character_id());
    case Kind::IOError: return fmt::format("IO Error: {}", std::get<swf::Error>(payload_).message());
    case Kind::InvalidSwfUrl: return "Invalid SWF url";
  }
  return {};
}

// The reader must stand inside the slice's own buffer, since the offset is a plain pointer
// difference.
std::uint64_t offset_in(const SwfSlice& slice, const swf::read::Reader& reader) {
  return static_cast<std::uint64_t>(reader.position() - slice.data().data());
}

Result<bool> decode_tags(swf::read::Reader& reader, const PreloadTagHandler& handler) {
  auto walk = decode_tags(reader,
                          [&](swf::read::Reader& body, std::uint16_t code, std::uint32_t) -> swf::Result<ControlFlow> {
                            // The common walk hands over named codes only.
                            const swf::TagCode tag = static_cast<swf::TagCode>(code);
                            auto flow = handler(body, tag);
                            if (flow) return *flow;
                            base::log::error(movie_clip_target, "Error running definition tag: {}, got {}",
                                             swf::tag_code_name(tag), flow.error().message());
                            return ControlFlow::Continue;
                          });
  if (!walk) return std::unexpected(Error::invalid_swf(std::move(walk).error()));
  // True means that a handler asked to stop; false means the walk ended in another way.
  return *walk == DecodeResult::Stopped;
}

}  // namespace kestrune::tag_utils
