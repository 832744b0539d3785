#pragma once
// The x edges of a line's characters in layout space, shared by the text
// queries and the selection highlight: both must find the same edges.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/html/layout.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::edit_text_detail {

inline std::int32_t saturate_edge(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

inline bool is_high_surrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool is_low_surrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The line holding the unit at `index`: lines cover [start, end) in order.
inline const html::LayoutLine* line_holding(const html::TextLayout& layout, std::uint32_t index) {
  const auto& lines = layout.lines;
  const auto it = std::partition_point(lines.begin(), lines.end(),
                                       [&](const html::LayoutLine& line) { return line.end <= index; });
  if (it == lines.end() || it->start > index) return nullptr;
  return &*it;
}

struct Edges {
  std::int32_t left = 0;
  std::int32_t right = 0;
};

// Calls visit(index, edges) for every unit of the line's text boxes, in
// order, with its layout-space x edges, until visit answers false. A run
// keeps one pen position per character, so both units of a surrogate pair
// get the pair's edges; a character that ends its box reaches to where the
// following text box starts.
template <class Visit>
void for_each_char_edges(wstr::WStr text, const html::LayoutLine& line, Visit&& visit) {
  for (std::size_t b = 0; b < line.boxes.size(); ++b) {
    const html::LayoutBox& box = line.boxes[b];
    const html::LayoutText* run = box.text();
    if (!run) continue;
    const std::uint32_t end = std::min(run->end, text.len());
    const auto& ends = run->char_end_positions;
    const html::LayoutBox* next = b + 1 < line.boxes.size() && line.boxes[b + 1].text() ? &line.boxes[b + 1] : nullptr;
    std::size_t character = 0;
    for (std::uint32_t i = run->start; i < end && character < ends.size(); ++character) {
      const std::uint32_t width = i + 1 < end && is_high_surrogate(text[i]) && is_low_surrogate(text[i + 1]) ? 2 : 1;
      Edges edges{saturate_edge(std::int64_t{box.bounds.x_min.value} + (character == 0 ? 0 : ends[character - 1])),
                  saturate_edge(std::int64_t{box.bounds.x_min.value} + ends[character])};
      if (next && next->start() == i + width) edges.right = next->bounds.x_min.value;
      for (std::uint32_t u = i; u < i + width; ++u)
        if (!visit(u, edges)) return;
      i += width;
    }
  }
}

inline std::optional<Edges> edges_of(wstr::WStr text, const html::LayoutLine& line, std::uint32_t index) {
  std::optional<Edges> found;
  for_each_char_edges(text, line, [&](std::uint32_t i, const Edges& edges) {
    if (i != index) return i < index;
    found = edges;
    return false;
  });
  return found;
}

}  // namespace kestrune::edit_text_detail
