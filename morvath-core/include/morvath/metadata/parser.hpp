#pragma once
// Reads the clock metadata ("morvath" elements with their "element" and "option"
// children) out of a face's SVG text.
#include <string>
#include <string_view>
#include <vector>

#include "morvath/error.hpp"
#include "morvath/metadata/clock_element.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/source_index.hpp"

namespace morvath::metadata {

// The most clock elements one face may have; a face with more is refused.
inline constexpr std::size_t kMaxClockElements = 512;

// Refuses a face whose metadata lists more than kMaxClockElements elements
// (complete or not), before anything is made from them.
[[nodiscard]] Result<void> check_element_count(const svg::SourceIndex& index);

// The clock metadata of a face, read from one parse of its text.
struct FaceMetadata {
  std::vector<ClockElement> elements;
  std::vector<ClockOption> options;
};

// The clock metadata from the face's index (read with the metadata's
// attributes kept) and the drawing made from it. Pivot and glyph markers are
// resolved against the drawing; a drawing that could not be made (its error
// text) is an error only when an element names a marker. Incomplete elements
// and options are skipped (some with a warning); a missing marker, or more than
// kMaxClockElements elements, is an error text.
[[nodiscard]] Result<FaceMetadata> read_metadata(const svg::SourceIndex& index, const Result<svg::Drawing>& drawing);

// The clock elements in document order, read from text; broken XML, an
// unparsable drawing or a missing marker is an error text.
[[nodiscard]] Result<std::vector<ClockElement>> parse_elements(std::string_view svg);
// The options in document order, read from text.
[[nodiscard]] Result<std::vector<ClockOption>> parse_options(std::string_view svg);

// How a face's index must be read for its metadata.
svg::SourceOptions metadata_source_options();

}  // namespace morvath::metadata
