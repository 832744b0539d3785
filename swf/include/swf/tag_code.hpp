#pragma once
// The named SWF tag codes, from the tag table (tag_table.hpp): TagCode (the
// value is the code), tag_code_from_u16 (none for the gaps in the table and
// every code past its end), tag_code_name and format_tag_code ("Unknown(code)"
// for unnamed codes).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "swf/tag_table.hpp"

namespace swf {

enum class TagCode : std::uint16_t {
#define OSTREL_SWF_TAG_ENUM(name, code, record, reader) name = code,
  OSTREL_SWF_TAGS(OSTREL_SWF_TAG_ENUM)
#undef OSTREL_SWF_TAG_ENUM
};

namespace detail {
// One past the highest named code.
inline constexpr std::size_t TAG_TABLE_SIZE = [] {
  std::size_t size = 0;
#define OSTREL_SWF_TAG_SIZE(name, code, record, reader) size = code + 1 > size ? code + 1 : size;
  OSTREL_SWF_TAGS(OSTREL_SWF_TAG_SIZE)
#undef OSTREL_SWF_TAG_SIZE
  return size;
}();
// Index = code; empty = unnamed.
inline constexpr std::array<std::string_view, TAG_TABLE_SIZE> TAG_NAMES = [] {
  std::array<std::string_view, TAG_TABLE_SIZE> names{};
#define OSTREL_SWF_TAG_NAME(name, code, record, reader) names[code] = #name;
  OSTREL_SWF_TAGS(OSTREL_SWF_TAG_NAME)
#undef OSTREL_SWF_TAG_NAME
  return names;
}();
}  // namespace detail

inline constexpr std::optional<TagCode> tag_code_from_u16(std::uint16_t code) {
  if (code >= detail::TAG_TABLE_SIZE || detail::TAG_NAMES[code].empty()) return std::nullopt;
  return static_cast<TagCode>(code);
}

inline constexpr std::string_view tag_code_name(TagCode code) {
  return detail::TAG_NAMES[static_cast<std::uint16_t>(code)];
}

// The tag's name, or "Unknown(code)".
std::string format_tag_code(std::uint16_t code);

}  // namespace swf
