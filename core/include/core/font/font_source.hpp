#pragma once
// What laying text out asks of the player's fonts: those every movie shares
// (device, global and default fonts) and a movie's own. The player's library
// answers both; text layout knows it only through this.
#include <cstdint>
#include <memory>
#include <optional>

#include "common/swf_movie.hpp"
#include "core/font/font_map.hpp"
#include "core/font/font_registry.hpp"

namespace kestrune::font {

// The face a movie's font character names.
struct CharacterFontFace {
  wstr::WString name;
  bool bold = false;
  bool italic = false;
};

class FontSource {
public:
  virtual FontRegistry& font_registry() = 0;
  // The fonts the movie defines; none for no movie or a movie without a library.
  virtual const FontMap* movie_font_map(const std::shared_ptr<const SwfMovie>& movie) const = 0;
  // The face of the movie's character `id`; none when that character is no font.
  virtual std::optional<CharacterFontFace> movie_font_character(const std::shared_ptr<const SwfMovie>& movie,
                                                                std::uint16_t id) const = 0;

protected:
  ~FontSource() = default;
};

}  // namespace kestrune::font
