/*
 * Answers font lookups from registered fonts and loads device fonts on demand through the UI
 * backend. When a device font is missing, the backend gets a callback that ends in
 * register_device_font, so the font map is read again once the backend returns. Repeated work is
 * limited by a set of queries already asked, by cached font lists per query and by cached answers
 * for the default families. Those last answers are dropped when a device font is registered or a
 * family's names change. Lookups among global and movie fonts never involve the backend.
 */
#include "core/font/font_registry.hpp"

#include "base/log.hpp"
#include "core/runtime/backend/ui.hpp"

namespace kestrune::font {

namespace {

// Indexed by the numeric value of DefaultFont, so the order here has to follow that enum.
constexpr std::array<std::string_view, DEFAULT_FONT_COUNT> DEFAULT_FONT_NAMES = {
    "_sans", "_serif", "_typewriter", "_\u30B4\u30B7\u30C3\u30AF", "_\u7B49\u5E45", "_\u660E\u671D",
};

// Copies into a std::string because the view points into a temporary that ends with this
// statement.
std::string utf8(wstr::WStr text) { return std::string(text.to_utf8_lossy().view()); }

// The backend hands over a found font file's bytes with the name and style it
// answers for.
DeviceFontRegistration registration_for(FontRegistry& registry, gc::Mutation& mc, render::RenderBackend& renderer) {
  // Holds references to the registry, the mutation and the renderer, so the callback may run only
  // while all three are alive.
  return [&registry, &mc, &renderer](const kestrune::FontQuery& offered, std::vector<std::uint8_t> bytes) {
    registry.register_device_font(
        mc, renderer,
        FontFileDefinition{wstr::WString::from_utf8_parts(offered.name), offered.is_bold, offered.is_italic,
                           std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), 0});
  };
}

}  // namespace

std::string_view default_font_name(DefaultFont family) { return DEFAULT_FONT_NAMES[static_cast<std::size_t>(family)]; }

void FontRegistry::register_device_font(gc::Mutation& mc, render::RenderBackend& renderer,
                                        const FontDefinition& definition) {
  // Stays empty when a file fails to load; nothing is registered then, though the default answers
  // are still cleared below.
  std::optional<Font> font;
  if (const auto* swf_tag = std::get_if<SwfTagFontDefinition>(&definition)) {
    font = Font::from_swf_tag(mc, renderer, swf_tag->tag, swf_tag->encoding, FontType::Device);
    const auto& d = font->descriptor();
    base::log::debug(LOG_TARGET_LIBRARY, "Loaded new device font \"{}\" (bold: {}, italic: {}) from swf tag",
                     utf8(d.name), d.is_bold, d.is_italic);
  } else if (const auto* file = std::get_if<FontFileDefinition>(&definition)) {
    auto loaded = Font::from_font_file(mc, FontDescriptor::from_parts(file->name, file->is_bold, file->is_italic),
                                       file->data, file->index, FontType::Device);
    if (!loaded) {
      base::log::warn(LOG_TARGET_LIBRARY, "Failed to load device font from file");
    } else {
      font = *loaded;
      const auto& d = font->descriptor();
      base::log::debug(LOG_TARGET_LIBRARY, "Loaded new device font \"{}\" (bold: {}, italic: {}) from file",
                       utf8(d.name), d.is_bold, d.is_italic);
    }
  } else if (const auto* external = std::get_if<ExternalRendererDefinition>(&definition)) {
    font = Font::from_renderer(mc, FontDescriptor::from_parts(external->name, external->is_bold, external->is_italic),
                               external->renderer);
    const auto& d = font->descriptor();
    base::log::debug(LOG_TARGET_LIBRARY, "Loaded new externally rendered font \"{}\" (bold: {}, italic: {})",
                     utf8(d.name), d.is_bold, d.is_italic);
  }
  // The key comes from the font's own descriptor, not from the query that led to the load. A
  // backend that offers a different name or style therefore leaves the original query without an
  // exact match.
  if (font) device_fonts_.register_font(*font);
  // A family answered before may now find this font.
  default_font_cache_.clear();
}

std::optional<Font> FontRegistry::get_or_load_device_font(const FontQuery& query, UiBackend& ui,
                                                          render::RenderBackend& renderer, gc::Mutation& mc) {
  if (auto font = device_fonts_.get(query)) return font;
  // A query that was asked before and still has no font is not sent to the backend again.
  if (requested_device_fonts_.contains(query)) return std::nullopt;
  // Remembered before the call, so a failed load counts as asked too. Once the set is full, new
  // queries still reach the backend but are no longer remembered, which bounds memory at the price
  // of repeated requests.
  if (requested_device_fonts_.size() < MAX_REMEMBERED_QUERIES) requested_device_fonts_.insert(query);
  ui.load_device_font(utf8(query.name), registration_for(*this, mc, renderer));
  // The backend reports fonts only through the callback, so a second look in the map tells whether
  // this one arrived.
  if (auto font = device_fonts_.get(query)) return font;
  base::log::warn(LOG_TARGET_LIBRARY, "Unknown device font \"{}\" (bold: {}, italic: {})", utf8(query.name),
                  query.is_bold, query.is_italic);
  return std::nullopt;
}

std::optional<Font> FontRegistry::find_device_font(wstr::WStr name, bool is_bold, bool is_italic, UiBackend& ui,
                                                   render::RenderBackend& renderer, gc::Mutation& mc) {
  const FontQuery query = FontQuery::make(FontType::Device, name, is_bold, is_italic);
  // The exact style gets its chance to load before a substitute is accepted; otherwise a
  // registered regular font would hide a bold one the backend could still supply.
  if (auto font = get_or_load_device_font(query, ui, renderer, mc)) return font;
  return device_fonts_.find(query);
}

std::vector<Font> FontRegistry::sorted_device_fonts(wstr::WStr name, bool is_bold, bool is_italic, UiBackend& ui,
                                                    render::RenderBackend& renderer, gc::Mutation& mc) {
  const FontQuery query = FontQuery::make(FontType::Device, name, is_bold, is_italic);
  if (const auto it = font_lookup_cache_.find(query); it != font_lookup_cache_.end()) return it->second;
  std::vector<Font> fonts;
  const kestrune::FontQuery asked{utf8(query.name), is_bold, is_italic};
  // The backend may register fonts through the callback during this call, and the loop then
  // collects them in the order it listed them.
  for (const auto& offered : ui.list_device_fonts(asked, registration_for(*this, mc, renderer))) {
    const auto key = FontQuery::make(FontType::Device, wstr::WString::from_utf8_parts(offered.name), offered.is_bold,
                                     offered.is_italic);
    // A listed font that is not registered under exactly this name and style is left out of the
    // result.
    if (auto font = device_fonts_.get(key)) fonts.push_back(*font);
  }
  // With nothing usable listed, a single font from the ordinary lookup, possibly in a substitute
  // style, becomes the whole list.
  if (fonts.empty()) {
    if (auto font = find_device_font(name, is_bold, is_italic, ui, renderer, mc)) fonts.push_back(*font);
  }
  // An empty list is cached as well. When the cache is full the result is still returned, only not
  // kept.
  if (font_lookup_cache_.size() < MAX_REMEMBERED_QUERIES) font_lookup_cache_.emplace(query, fonts);
  return fonts;
}

std::optional<Font> FontRegistry::find_font(wstr::WStr name, FontType font_type, bool is_bold, bool is_italic,
                                            const FontMap* movie_fonts) const {
  const FontQuery query = FontQuery::make(font_type, name, is_bold, is_italic);
  // The global map runs through its substitute styles before the movie's fonts are tried, so a
  // global regular font wins over a movie's exact bold one.
  if (auto font = global_fonts_.find(query)) return font;
  if (movie_fonts) return movie_fonts->find(query);
  return std::nullopt;
}

std::vector<Font> FontRegistry::default_font(DefaultFont family, bool is_bold, bool is_italic, UiBackend& ui,
                                             render::RenderBackend& renderer, gc::Mutation& mc) {
  const auto key = std::tuple{family, is_bold, is_italic};
  if (const auto it = default_font_cache_.find(key); it != default_font_cache_.end()) return it->second;
  auto& names = default_font_names_[static_cast<std::size_t>(family)];
  // A family without configured names gets an empty list, which yields an empty answer.
  if (!names) names.emplace();
  // Copied: registering a font from the backend empties the cache, not the names.
  const std::vector<wstr::WString> tried = *names;
  std::vector<Font> answer;
  // The first pass wants the exact style from any name before a substitute is considered. With
  // names A and B, bold asked, A present only in regular and B in bold, the answer is B.
  for (const auto& name : tried) {
    const FontQuery query = FontQuery::make(FontType::Device, name, is_bold, is_italic);
    if (auto font = get_or_load_device_font(query, ui, renderer, mc)) {
      answer.push_back(*font);
      break;
    }
  }
  if (answer.empty()) {
    // The second pass accepts substitute styles in name order and reads only the map, since the
    // first pass has already put each name to the backend.
    for (const auto& name : tried) {
      if (auto font = device_fonts_.find(FontQuery::make(FontType::Device, name, is_bold, is_italic))) {
        answer.push_back(*font);
        break;
      }
    }
  }
  // Stored after the loading is done, because each registration during the first pass empties this
  // cache.
  default_font_cache_[key] = answer;
  return answer;
}

void FontRegistry::set_default_font_names(DefaultFont family, std::vector<wstr::WString> names) {
  default_font_names_[static_cast<std::size_t>(family)] = std::move(names);
  default_font_cache_.clear();
}

// The caches hold fonts of their own, so they are traced along with the two maps.
void FontRegistry::trace(gc::Tracer& tracer) const {
  device_fonts_.trace(tracer);
  global_fonts_.trace(tracer);
  for (const auto& [query, fonts] : font_lookup_cache_)
    for (const auto& font : fonts) font.trace(tracer);
  for (const auto& [key, fonts] : default_font_cache_)
    for (const auto& font : fonts) font.trace(tracer);
}

}  // namespace kestrune::font
