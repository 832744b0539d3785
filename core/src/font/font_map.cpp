/*
 * Keeps fonts under a key of type, name, bold and italic, and looks them up either exactly or with
 * a substitute style. An exact lookup reads one key; the tolerant one tries that key first and
 * then walks the style table, changing only the two style flags, so type and name never give way.
 * Keys made from a caller's name and from a font's descriptor both carry a lower-case name, which
 * is the form the hash reads.
 */
#include "core/font/font_map.hpp"

#include <array>
#include <functional>

#include "wstr/hash.hpp"

namespace kestrune::font {

namespace {

struct Style {
  bool bold;
  bool italic;
};

// For each asked style (regular, bold, italic, bold italic), the styles tried
// after it, in order.
constexpr std::array<std::array<Style, 3>, 4> STYLE_FALLBACKS = {{
    {{{true, false}, {false, true}, {true, true}}},    // regular
    {{{true, true}, {false, false}, {false, true}}},   // bold
    {{{true, true}, {false, false}, {true, false}}},   // italic
    {{{false, false}, {true, false}, {false, true}}},  // bold italic
}};

}  // namespace

FontQuery FontQuery::make(FontType font_type, wstr::WStr name, bool is_bold, bool is_italic) {
  FontDescriptor descriptor = FontDescriptor::from_parts(name, is_bold, is_italic);
  // The name stays as written; only the lower-case form is cut at a NUL.
  return FontQuery{font_type, name.to_owned(), std::move(descriptor.lowercase_name), is_bold, is_italic};
}

FontQuery FontQuery::from_font(const Font& font) {
  const auto& d = font.descriptor();
  return FontQuery{font.font_type(), d.name, d.lowercase_name, d.is_bold, d.is_italic};
}

FontQuery FontQuery::with_style(bool bold, bool italic) const {
  FontQuery query = *this;
  query.is_bold = bold;
  query.is_italic = italic;
  return query;
}

std::size_t FontQueryHash::operator()(const FontQuery& query) const {
  const std::size_t name = std::hash<wstr::WString>{}(query.lowercase_name);
  // Type and style take separate bits: type 1 in bold gives 1 << 2 | 1 << 1 = 6. The
  // multiplication spreads that small number into the high bits before it is mixed with the name.
  const std::size_t tag = static_cast<std::size_t>(query.font_type) << 2 | std::size_t{query.is_bold} << 1 |
                          std::size_t{query.is_italic};
  return name ^ (tag * 0x9E3779B97F4A7C15ull);
}

// The first font under a key stays, because try_emplace leaves an existing entry alone.
void FontMap::register_font(const Font& font) { fonts_.try_emplace(FontQuery::from_font(font), font); }

std::optional<Font> FontMap::get(const FontQuery& query) const {
  const auto it = fonts_.find(query);
  if (it == fonts_.end()) return std::nullopt;
  return it->second;
}

std::optional<Font> FontMap::find(const FontQuery& query) const {
  if (auto font = get(query)) return font;
  // The row order of STYLE_FALLBACKS depends on this sum: regular is 0, bold 1, italic 2, bold
  // italic 3.
  const std::size_t asked = std::size_t{query.is_bold} + 2 * std::size_t{query.is_italic};
  for (const Style style : STYLE_FALLBACKS[asked]) {
    if (auto font = get(query.with_style(style.bold, style.italic))) return font;
  }
  return std::nullopt;
}

std::vector<Font> FontMap::fonts() const {
  std::vector<Font> out;
  out.reserve(fonts_.size());
  for (const auto& [query, font] : fonts_) out.push_back(font);
  return out;
}

void FontMap::trace(gc::Tracer& tracer) const {
  for (const auto& [query, font] : fonts_) font.trace(tracer);
}

}  // namespace kestrune::font
