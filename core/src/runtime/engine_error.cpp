/*
 * Builds the message of an engine error from the alternative it holds: most put their detail after
 * a fixed prefix, and an invalid URL gives a fixed sentence. The visitor has no catch-all, so a
 * new alternative needs its own handler here.
 */
#include "core/runtime/engine_error.hpp"

#include <fmt/format.h>

#include "base/overloaded.hpp"

namespace kestrune {

std::string EngineError::message() const {
  return std::visit(
      base::Overloaded{
          [](const SwfRead& e) { return fmt::format("Couldn't read SWF: {}", e.reader_error); },
          [](const BitmapRegistration& e) { return fmt::format("Couldn't register bitmap: {}", e.render_error); },
          [](const FontRegistration& e) { return fmt::format("Couldn't register font: {}", e.font_error); },
          [](const VideoFramesIntoNonVideo& e) {
            return fmt::format("Attempted to preload video frames into non-video character {}", e.character_id);
          },
          [](const Io& e) { return fmt::format("IO Error: {}", e.system_error); },
          [](const InvalidSwfUrl&) { return std::string("Invalid SWF url"); },
      },
      kind_);
}

}  // namespace kestrune
