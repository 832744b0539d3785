#pragma once
// FontRegistry: the player's font tables beside its movie libraries. Device
// fonts come from the user-interface backend, asked at most once per query;
// global fonts are registered by scripts for every movie; the six built-in
// families ("_sans" and its kin) resolve through names given at set-up.
// Answers are cached per query and per family and style.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/font/font.hpp"
#include "core/font/font_map.hpp"

namespace kestrune {
class UiBackend;
}

namespace kestrune::font {

enum class DefaultFont : std::uint8_t {
  Sans = 0,
  Serif = 1,
  Typewriter = 2,
  JapaneseGothic = 3,
  JapaneseGothicMono = 4,
  JapaneseMincho = 5,
};
inline constexpr std::size_t DEFAULT_FONT_COUNT = 6;
// "_sans", "_serif", "_typewriter", "_ゴシック", "_等幅", "_明朝" (UTF-8).
std::string_view default_font_name(DefaultFont family);

// A device font offered by the user-interface backend.
struct SwfTagFontDefinition {
  swf::DefineFont2 tag;
  SwfEncoding encoding = SwfEncoding::Utf8;
};
struct FontFileDefinition {
  wstr::WString name;
  bool is_bold = false;
  bool is_italic = false;
  FontFileData data;
  std::uint32_t index = 0;
};
struct ExternalRendererDefinition {
  wstr::WString name;
  bool is_bold = false;
  bool is_italic = false;
  std::shared_ptr<FontRenderer> renderer;
};
using FontDefinition = std::variant<SwfTagFontDefinition, FontFileDefinition, ExternalRendererDefinition>;

class FontRegistry {
public:
  // Scripts name fonts, so the per-name tables would grow with every distinct
  // name a movie tries; past this many entries answers are computed afresh
  // and not stored.
  static constexpr std::size_t MAX_REMEMBERED_QUERIES = 4096;

  void register_device_font(gc::Mutation& mc, render::RenderBackend& renderer, const FontDefinition& definition);
  std::optional<Font> get_or_load_device_font(const FontQuery& query, UiBackend& ui, render::RenderBackend& renderer,
                                              gc::Mutation& mc);
  std::optional<Font> find_device_font(wstr::WStr name, bool is_bold, bool is_italic, UiBackend& ui,
                                       render::RenderBackend& renderer, gc::Mutation& mc);
  std::vector<Font> sorted_device_fonts(wstr::WStr name, bool is_bold, bool is_italic, UiBackend& ui,
                                        render::RenderBackend& renderer, gc::Mutation& mc);
  // Global fonts first, then the movie's own (when given).
  std::optional<Font> find_font(wstr::WStr name, FontType font_type, bool is_bold, bool is_italic,
                                const FontMap* movie_fonts) const;
  std::vector<Font> default_font(DefaultFont family, bool is_bold, bool is_italic, UiBackend& ui,
                                 render::RenderBackend& renderer, gc::Mutation& mc);

  void set_default_font_names(DefaultFont family, std::vector<wstr::WString> names);
  void register_global_font(const Font& font) { global_fonts_.register_font(font); }
  const FontMap& device_fonts() const { return device_fonts_; }
  const FontMap& global_fonts() const { return global_fonts_; }
  std::size_t requested_device_font_count() const { return requested_device_fonts_.size(); }
  std::size_t font_lookup_cache_size() const { return font_lookup_cache_.size(); }

  void trace(gc::Tracer& tracer) const;

private:
  FontMap device_fonts_;
  FontMap global_fonts_;
  std::unordered_set<FontQuery, FontQueryHash> requested_device_fonts_;
  std::unordered_map<FontQuery, std::vector<Font>, FontQueryHash> font_lookup_cache_;
  std::array<std::optional<std::vector<wstr::WString>>, DEFAULT_FONT_COUNT> default_font_names_;
  std::map<std::tuple<DefaultFont, bool, bool>, std::vector<Font>> default_font_cache_;
};

}  // namespace kestrune::font
