// The text engine's enumerations: one list of names per enumeration, in the
// order of the table.
#include <array>

#include "base/fatal.hpp"
#include "core/avm2/text_engine_names.hpp"

namespace kestrune::avm2::text_engine {

namespace {

// Each enumeration becomes one array, and kLists below expands the same macro again, so arrays and
// spans stand in one order. The values of Enumeration must follow that order too, since names_of
// uses them as indices.
#define OSTREL_TEXT_ENGINE_ENUM_LIST(name, ...) constexpr N k##name[] = {__VA_ARGS__};
OSTREL_TEXT_ENGINE_ENUMS(OSTREL_TEXT_ENGINE_ENUM_LIST)
#undef OSTREL_TEXT_ENGINE_ENUM_LIST

constexpr std::span<const N> kLists[] = {
#define OSTREL_TEXT_ENGINE_ENUM_SPAN(name, ...) std::span<const N>(k##name),
    OSTREL_TEXT_ENGINE_ENUMS(OSTREL_TEXT_ENGINE_ENUM_SPAN)
#undef OSTREL_TEXT_ENGINE_ENUM_SPAN
};

}  // namespace

std::span<const N> names_of(Enumeration enumeration) { return kLists[static_cast<std::size_t>(enumeration)]; }

// A linear search. The result is the index within this enumeration's own list, not the value of
// the N found there. The names begin kAsciiCount + 1 entries into the common strings, hence the
// offset.
std::optional<std::uint8_t> position_of(Enumeration enumeration, wstr::WStr text) {
  const std::span<const N> names = names_of(enumeration);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (text.eq(wstr::WStr::from_latin1(CommonStrings::text_of(CommonStrings::kAsciiCount + 1 +
                                                                static_cast<std::size_t>(names[i])))))
      return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// The reverse of position_of. A position past the list's end stops the program instead of reading
// beyond the array.
AvmString name_at(const CommonStrings& common, Enumeration enumeration, std::uint8_t position) {
  const std::span<const N> names = names_of(enumeration);
  if (position >= names.size()) [[unlikely]]
    base::fatal("text engine name out of range");
  return common.name(names[position]);
}

// The cast holds only while the enumerators of TextBaseline stand in the order of the names in its
// list.
std::optional<TextBaseline> text_baseline_from_name(wstr::WStr text) {
  const auto position = position_of(Enumeration::TextBaseline, text);
  if (!position) return std::nullopt;
  return static_cast<TextBaseline>(*position);
}

std::optional<TypographicCase> typographic_case_from_name(wstr::WStr text) {
  const auto position = position_of(Enumeration::TypographicCase, text);
  if (!position) return std::nullopt;
  return static_cast<TypographicCase>(*position);
}

}  // namespace kestrune::avm2::text_engine
