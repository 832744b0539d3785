// The fonts of a span: embedded fonts by the whole name, device fonts by each
// name of a comma-separated list (the six built-in families by name), then a
// family guessed from the first name; the empty font when nothing is found.
#include <array>
#include <string>
#include <string_view>

#include "base/log.hpp"
#include "core/html/layout.hpp"

namespace kestrune::html {

namespace {

using font::DefaultFont;

// Turns a span's font name and style into the font set its text is measured with. resolve_font
// drives the rest: it cuts the name into parts, cleans them with trim and utf8, matches them
// against the tables through family_of, and asks the registry in ctx for the fonts themselves.
// guess_family is its last lookup, and empty_font_set stands in after a logged error, so a missing
// font does not stop the layout. The tables are constant and no state is kept here between calls.
struct FamilyName {
  std::string_view name;
  DefaultFont family;
};
// Compared exactly, as UTF-8.
constexpr std::array FAMILY_NAMES = {
    FamilyName{"_sans", DefaultFont::Sans},
    FamilyName{"_serif", DefaultFont::Serif},
    FamilyName{"_typewriter", DefaultFont::Typewriter},
    FamilyName{"_\u30B4\u30B7\u30C3\u30AF", DefaultFont::JapaneseGothic},
    FamilyName{"_\u7B49\u5E45", DefaultFont::JapaneseGothicMono},
    FamilyName{"_\u660E\u671D", DefaultFont::JapaneseMincho},
};

// Guessing: whole names first, then names containing a marker; anything
// else is Sans.
constexpr std::array GUESSED_BY_NAME = {
    FamilyName{"Arial", DefaultFont::Sans},
    FamilyName{"Courier", DefaultFont::Typewriter},
    FamilyName{"Courier New", DefaultFont::Typewriter},
    FamilyName{"Consolas", DefaultFont::Typewriter},
    FamilyName{"NSimSun", DefaultFont::Typewriter},
    FamilyName{"Times New Roman", DefaultFont::Serif},
};
// Matched anywhere in the name, with case counted: "PMingLiU" contains "Ming" and gives
// JapaneseMincho.
constexpr std::array GUESSED_BY_PART = {
    FamilyName{"Ming", DefaultFont::JapaneseMincho},
    FamilyName{"\u660E", DefaultFont::JapaneseMincho},
};

// Indexed by the numeric value of DefaultFont, so the order must follow that enum, or the fallback
// error would name the wrong family.
constexpr std::array<std::string_view, font::DEFAULT_FONT_COUNT> FAMILY_LOG_NAMES = {
    "Sans", "Serif", "Typewriter", "JapaneseGothic", "JapaneseGothicMono", "JapaneseMincho",
};

std::optional<DefaultFont> family_of(std::string_view name) {
  for (const auto& entry : FAMILY_NAMES)
    if (entry.name == name) return entry.family;
  return std::nullopt;
}

// Unicode white space as far as UTF-16 units tell it.
bool is_white_space(std::uint16_t u) {
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

// The end never moves below start, so text of white space alone gives an empty slice.
wstr::WStr trim(wstr::WStr text) {
  std::uint32_t start = 0, end = text.len();
  while (start < end && is_white_space(text[start])) ++start;
  while (end > start && is_white_space(text[end - 1])) --end;
  return text.slice(start, end);
}

// Copied into a string so that the result does not depend on the temporary conversion.
std::string utf8(wstr::WStr text) { return std::string(text.to_utf8_lossy().view()); }

std::optional<font::FontSet> default_family(LayoutContext& ctx, DefaultFont family, const TextSpan& span) {
  return font::FontSet::make(
      ctx.fonts.font_registry().default_font(family, span.bold, span.italic, ctx.ui, ctx.renderer, ctx.mc));
}

}  // namespace

// The first table needs an exact match: "Courier New" gives Typewriter, while "Courier New Bold"
// matches no entry of either table and ends as Sans.
DefaultFont guess_family(std::string_view name) {
  for (const auto& entry : GUESSED_BY_NAME)
    if (entry.name == name) return entry.family;
  for (const auto& entry : GUESSED_BY_PART)
    if (name.find(entry.name) != std::string_view::npos) return entry.family;
  return DefaultFont::Sans;
}

std::string describe_font(const TextSpan& span) {
  std::string out = utf8(span.font.font.view());
  if (span.bold) out += ", bold";
  if (span.italic) out += ", italic";
  return out;
}

// Keeps the span's name and style on the empty font. The result of make is dereferenced unchecked,
// which relies on a list of one font giving a set.
font::FontSet empty_font_set(LayoutContext& ctx, const TextSpan& span, font::FontType font_type) {
  return *font::FontSet::make(
      {font::Font::empty_font(ctx.mc, span.font.font.view(), span.bold, span.italic, font_type)});
}

font::FontSet resolve_font(LayoutContext& ctx, const std::shared_ptr<const SwfMovie>& movie, font::FontType font_type,
                           const TextSpan& span) {
  const wstr::WStr name = span.font.font.view();
  if (font_type != font::FontType::Device) {
    const auto embedded = ctx.fonts.font_registry().find_font(name, font_type, span.bold, span.italic,
                                                              ctx.fonts.movie_font_map(movie));
    // An embedded font whose glyph source is empty counts as not found, and the search goes on
    // with the device names.
    if (embedded && !std::holds_alternative<font::EmptyGlyphs>(embedded->source()))
      return *font::FontSet::make({*embedded});
  }

  std::uint32_t part_start = 0;
  std::optional<wstr::WStr> first_part;
  // The bound is inclusive so that an empty name still yields one empty part. A trailing comma
  // does too: "A," has length 2 and gives 0..1, then 2..2.
  while (part_start <= name.len()) {
    std::uint32_t part_end = part_start;
    while (part_end < name.len() && name[part_end] != ',') ++part_end;
    const wstr::WStr part = name.slice(part_start, part_end);
    if (!first_part) first_part = part;
    const wstr::WStr trimmed = trim(part);
    // A built-in name settles the search: if its fonts are missing, later names are not tried. In
    // "Foo, _sans" the second part is trimmed to "_sans" and matches here, once Foo has given no
    // set.
    if (const auto family = family_of(utf8(trimmed))) {
      if (auto set = default_family(ctx, *family, span)) return std::move(*set);
      base::log::error(LAYOUT_LOG_TARGET, "Known default device font not found: {}, text will be missing",
                       describe_font(span));
      return empty_font_set(ctx, span, font_type);
    }
    auto fonts = ctx.fonts.font_registry().sorted_device_fonts(trimmed, span.bold, span.italic, ctx.ui, ctx.renderer,
                                                               ctx.mc);
    if (auto set = font::FontSet::make(std::move(fonts))) return std::move(*set);
    part_start = part_end + 1;
  }

  // The guess reads the first name as written, before trimming.
  const DefaultFont guessed = guess_family(utf8(first_part.value_or(wstr::WStr())));
  if (auto set = default_family(ctx, guessed, span)) return std::move(*set);
  base::log::error(LAYOUT_LOG_TARGET, "Fallback font not found ({}) for: {}, text will be missing",
                   FAMILY_LOG_NAMES[static_cast<std::size_t>(guessed)], describe_font(span));
  return empty_font_set(ctx, span, font_type);
}

}  // namespace kestrune::html
