// The player library's font operations: the registry's, with a movie's own
// fonts taken from its library.
#include "core/library/movie_library.hpp"

namespace kestrune {

void Library::register_device_font(gc::Mutation& mc, render::RenderBackend& renderer,
                                   const font::FontDefinition& definition) {
  font_registry_.register_device_font(mc, renderer, definition);
}

std::optional<font::Font> Library::get_or_load_device_font(const font::FontQuery& query, UiBackend& ui,
                                                           render::RenderBackend& renderer, gc::Mutation& mc) {
  return font_registry_.get_or_load_device_font(query, ui, renderer, mc);
}

std::optional<font::Font> Library::find_font(wstr::WStr name, font::FontType font_type, bool is_bold, bool is_italic,
                                             const std::shared_ptr<const SwfMovie>& movie) const {
  return font_registry_.find_font(name, font_type, is_bold, is_italic, movie_font_map(movie));
}

const font::FontMap* Library::movie_font_map(const std::shared_ptr<const SwfMovie>& movie) const {
  const MovieLibrary* library = movie ? library_for_movie(movie) : nullptr;
  return library ? &library->font_map() : nullptr;
}

std::vector<font::Font> Library::default_font(font::DefaultFont family, bool is_bold, bool is_italic, UiBackend& ui,
                                              render::RenderBackend& renderer, gc::Mutation& mc) {
  return font_registry_.default_font(family, is_bold, is_italic, ui, renderer, mc);
}

}  // namespace kestrune
