/*
 * Edits SVG text by the byte ranges of its source index, so everything outside those ranges is
 * copied unchanged. remove_elements drops elements by id, and replace_text swaps the first run of
 * characters in a text element. When the SVG does not parse, the first returns an error and the
 * second returns its input as it was.
 */
#include "morvath/svg/processor.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "morvath/svg/source_index.hpp"

namespace morvath::svg::processor {

Result<std::string> remove_elements(std::string_view svg, std::span<const std::string> ids) {
  Result<SourceIndex> index = SourceIndex::read(svg);
  if (!index) return std::unexpected(index.error().within("Failed to parse SVG"));
  return remove_elements(svg, *index, ids);
}

// The index must have been read from this same text, because its offsets are used to cut it.
std::string remove_elements(std::string_view svg, const SourceIndex& index, std::span<const std::string> ids) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const SourceNode& node : index.nodes()) {
    // An element without an id is passed over even if the list holds an empty string.
    if (node.kind != SourceNode::Kind::Element || !node.has_id) continue;
    // Elements that share a listed id are all removed.
    if (std::find(ids.begin(), ids.end(), node.id) != ids.end()) ranges.emplace_back(node.begin, node.end);
  }
  // Rising start positions put an outer element ahead of those inside it. With ranges 10 to 50 and
  // 20 to 30, the first moves position to 50 and the second is skipped because 20 lies below it.
  std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::string out;
  out.reserve(svg.size());
  std::size_t position = 0;
  for (const auto& [begin, end] : ranges) {
    if (begin < position) continue;  // inside an element already removed
    out.append(svg.substr(position, begin - position));
    position = end;
  }
  out.append(svg.substr(position));
  return out;
}

std::string replace_text(std::string_view svg, std::string_view id, std::string_view replacement) {
  Result<SourceIndex> index = SourceIndex::read(svg);
  if (!index) return std::string(svg);
  const std::vector<SourceNode>& nodes = index->nodes();
  const SourceNode* element = index->find_by_id(id);
  if (element == nullptr) return std::string(svg);

  // The subtree of a node is the run of nodes after it up to its subtree end.
  auto find_in = [&](const SourceNode& root, auto&& wanted) -> const SourceNode* {
    // The search begins at the node itself, so an id placed directly on the text element works
    // too.
    for (std::uint32_t i = index->index_of(root); i < root.subtree_end; ++i) {
      if (wanted(nodes[i])) return &nodes[i];
    }
    return nullptr;
  };
  const SourceNode* text = find_in(
      *element, [](const SourceNode& n) { return n.kind == SourceNode::Kind::Element && n.local_name == "text"; });
  if (text == nullptr) return std::string(svg);
  // Takes the first run only: putting "09" into "<text>12<tspan>:30</tspan></text>" leaves ":30"
  // in place.
  const SourceNode* characters = find_in(*text, [](const SourceNode& n) { return n.kind == SourceNode::Kind::Text; });
  if (characters == nullptr) return std::string(svg);

  std::string out;
  out.reserve(svg.size() + replacement.size());
  out.append(svg.substr(0, characters->begin));
  out.append(replacement);
  out.append(svg.substr(characters->end));
  return out;
}

}  // namespace morvath::svg::processor
