#pragma once
// Where a line of a word-wrapping text field must end. The layout engine
// offers the rest of a piece of text and the room left on the line; the
// answer is none (everything fits) or the number of units after which the
// line breaks. Movies of SWF 8 and later and older movies break differently.
#include <cstdint>
#include <optional>

#include "core/font/font_set.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::html::line_wrapping {

inline constexpr std::string_view LOG_TARGET = "kestrune_core::html::line_wrapping";

// `width` is the text area's width less the right margin, `offset` the x at
// which the text would start (twips). Positions count units of `text`, and an
// answer never falls inside a surrogate pair.
std::optional<std::uint32_t> wrap_line(const font::FontSet& font, wstr::WStr text, const font::EvalParameters& params,
                                       std::int32_t width, std::int32_t offset, bool is_start_of_line,
                                       std::uint8_t swf_version);

// East Asian punctuation that never ends a line (opening) or starts one (closing).
bool is_opening_character(char32_t c);
bool is_closing_character(char32_t c);

}  // namespace kestrune::html::line_wrapping
