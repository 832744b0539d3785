/*
 * Carries one set-up failure as a variant of causes. Most causes hold the lower layer's error as
 * text, so this header needs none of those layers' types.
 */
#pragma once
// The error of movie and character set-up.
#include <cstdint>
#include <string>
#include <variant>

namespace kestrune {

class EngineError {
public:
  struct SwfRead {
    std::string reader_error;
  };
  struct BitmapRegistration {
    std::string render_error;
  };
  struct FontRegistration {
    std::string font_error;
  };
  struct VideoFramesIntoNonVideo {
    std::uint16_t character_id;
  };
  struct Io {
    std::string system_error;
  };
  struct InvalidSwfUrl {};
  using Kind = std::variant<SwfRead, BitmapRegistration, FontRegistration, VideoFramesIntoNonVideo, Io, InvalidSwfUrl>;

  // Implicit from a Kind, which is moved into place.
  EngineError(Kind kind) : kind_(std::move(kind)) {}
  const Kind& kind() const { return kind_; }
  std::string message() const;

private:
  Kind kind_;
};

}  // namespace kestrune
