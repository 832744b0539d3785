// The player library's font operations: the registry's, with a movie's own
// fonts taken from its library.
#include "core/library/movie_library.hpp"

namespace kestrune {

void Library::register_device_font(gc::Mutation& mc, render::RenderBackend& renderer,
                                   const font::FontDefinition& definition) {
  font_registry_.register_device_font(mc, renderer, definition);
}

// No movie is passed on, so a movie's own fonts play no part in this lookup.
std::optional<font::Font> Library::get_or_load_device_font(const font::FontQuery& query, UiBackend& ui,
                                                           render::RenderBackend& renderer, gc::Mutation& mc) {
  return font_registry_.get_or_load_device_font(query, ui, renderer, mc);
}

std::optional<font::Font> Library::find_font(wstr::WStr name, font::FontType font_type, bool is_bold, bool is_italic,
                                             const std::shared_ptr<const SwfMovie>& movie) const {
  // The font map is null when there is no movie or the movie has no library yet.
  return font_registry_.find_font(name, font_type, is_bold, is_italic, movie_font_map(movie));
}

const font::FontMap* Library::movie_font_map(const std::shared_ptr<const SwfMovie>& movie) const {
  // This lookup does not create a library. The map returned belongs to the movie's library, so the
  // pointer must not be kept beyond that library's life.
  const MovieLibrary* library = movie ? library_for_movie(movie) : nullptr;
  return library ? &library->font_map() : nullptr;
}

std::optional<font::CharacterFontFace> Library::movie_font_character(const std::shared_ptr<const SwfMovie>& movie,
                                                                     std::uint16_t id) const {
  // A character of another kind counts as none.
  const MovieLibrary* library = library_for_movie(movie);
  const Character* character = library ? library->character_by_id(id) : nullptr;
  if (!character || character->tag != CharacterTag::Font) return std::nullopt;
  // A font object's own descriptor takes precedence over the one recorded from the tag.
  if (character->font_object) {
    const auto& d = character->font_object->descriptor();
    return font::CharacterFontFace{d.name, d.is_bold, d.is_italic};
  }
  if (character->font) {
    // The recorded name is UTF-8 bytes and is converted to a wide string here.
    return font::CharacterFontFace{wstr::WString::from_utf8_parts(character->font->name), character->font->bold,
                                   character->font->italic};
  }
  // A font character with neither description still gives a default face, so the caller can tell
  // it from an ID that is no font, which gives nullopt.
  return font::CharacterFontFace{};
}

std::vector<font::Font> Library::default_font(font::DefaultFont family, bool is_bold, bool is_italic, UiBackend& ui,
                                              render::RenderBackend& renderer, gc::Mutation& mc) {
  return font_registry_.default_font(family, is_bold, is_italic, ui, renderer, mc);
}

}  // namespace kestrune
