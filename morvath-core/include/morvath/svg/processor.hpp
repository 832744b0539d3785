#pragma once
// Edits on SVG source text before it is rasterised. The edits work on the
// source's bytes, so everything outside the edited ranges stays as written.
#include <span>
#include <string>
#include <string_view>

#include "morvath/error.hpp"
#include "morvath/svg/source_index.hpp"

namespace morvath::svg::processor {

// The text without the elements whose "id" is one of `ids` (each cut from its
// start tag to the end of its end tag; an element inside a removed one goes with
// it). Text that does not parse as XML gives "Failed to parse SVG: {}".
[[nodiscard]] Result<std::string> remove_elements(std::string_view svg, std::span<const std::string> ids);
// The same with the text's index already read.
std::string remove_elements(std::string_view svg, const SourceIndex& index, std::span<const std::string> ids);

// The text with the first text node of the first "text" element inside the
// element `id` replaced by `replacement`, inserted as it is (not escaped). When
// there is nothing to replace, or the text does not parse, it comes back unchanged.
std::string replace_text(std::string_view svg, std::string_view id, std::string_view replacement);

}  // namespace morvath::svg::processor
