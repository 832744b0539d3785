#pragma once
// FontQuery, the key of every font table (type, name without regard to case,
// style), and FontMap, a table of fonts by that key in which the first font of
// a key stays and a missing style falls back to the others in a fixed order.
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/font/font.hpp"

namespace kestrune::font {

struct FontQuery {
  FontType font_type = FontType::Embedded;
  wstr::WString name;  // as written; not part of the key
  wstr::WString lowercase_name;
  bool is_bold = false;
  bool is_italic = false;

  static FontQuery make(FontType font_type, wstr::WStr name, bool is_bold, bool is_italic);
  static FontQuery from_font(const Font& font);
  FontQuery with_style(bool bold, bool italic) const;

  friend bool operator==(const FontQuery& a, const FontQuery& b) {
    return a.font_type == b.font_type && a.is_bold == b.is_bold && a.is_italic == b.is_italic &&
           a.lowercase_name == b.lowercase_name;
  }
};

struct FontQueryHash {
  std::size_t operator()(const FontQuery& query) const;
};

class FontMap {
public:
  // Under the font's own query, unless a font holds that key already.
  void register_font(const Font& font);
  std::optional<Font> get(const FontQuery& query) const;
  // The exact key, then the same name in the other styles (see the table).
  std::optional<Font> find(const FontQuery& query) const;
  std::size_t size() const { return fonts_.size(); }
  // Every font, in no particular order.
  std::vector<Font> fonts() const;

  void trace(gc::Tracer& tracer) const;

private:
  std::unordered_map<FontQuery, Font, FontQueryHash> fonts_;
};

}  // namespace kestrune::font
