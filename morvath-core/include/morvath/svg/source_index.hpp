#pragma once
// An index of an SVG text's XML nodes with their byte ranges in the text, for
// edits made on the source itself (cutting elements out, replacing a text) and
// for reading the clock metadata.
//
// Faces are user files, so reading is bounded: no external entity or DTD is ever
// loaded, internal entity expansion is capped by the reader's amplification
// guard, and the node count and nesting depth have fixed limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvath/error.hpp"

namespace morvath::svg {

struct SourceLimits {
  // Elements plus text nodes. Real faces hold a few thousand; the index costs
  // about a hundred bytes per node, but the rasteriser's tree some 2.3 KB and
  // 30 us per element, and a face keeps two or more trees of its drawing: at
  // this limit a face's trees stay under a few hundred MiB and are built in
  // seconds (450,000 elements took 1 GB and 15 s a tree).
  std::size_t max_nodes = 100'000;
  // Deeper nesting than any drawing needs; the rasteriser recurses per level.
  std::size_t max_depth = 256;
  // Expanded entity text may be at most this many times the input...
  float max_entity_amplification = 100.0f;
  // ...once more than this many bytes have been expanded.
  unsigned long long entity_amplification_threshold = 1 << 20;
};

struct SourceNode {
  enum class Kind : std::uint8_t { Element, Text };
  Kind kind = Kind::Element;
  std::string local_name;  // elements: the name without namespace or prefix
  std::string id;          // elements: the "id" attribute without prefix, or empty
  bool has_id = false;
  // Inside a "morvath" element (or that element itself): clock metadata, which
  // is not part of the drawing even where its ids repeat the drawing's.
  bool in_metadata = false;
  // Byte range in the source: an element from its start tag's '<' to the end of
  // its end tag (or of its self-closing tag); a text node its characters.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t start_tag_end = 0;  // elements: one past the start tag's '>'
  std::uint32_t parent = 0;       // index of the parent element; kNoParent for the root
  std::uint32_t subtree_end = 0;  // one past the index of the last node inside this one
  // Unprefixed attributes, kept only where SourceOptions asks for them.
  std::vector<std::pair<std::string, std::string>> attributes;

  static constexpr std::uint32_t kNoParent = 0xFFFFFFFF;

  const std::string* attribute(std::string_view name) const;
};

struct SourceOptions {
  SourceLimits limits;
  // Keep the attributes of "morvath" elements' children (the clock metadata).
  // The root element's attributes are always kept.
  bool keep_metadata_attributes = false;
};

class SourceIndex {
public:
  // Nodes in document order. The error is the reader's text, with its position.
  [[nodiscard]] static Result<SourceIndex> read(std::string_view text, const SourceOptions& options = {});

  const std::vector<SourceNode>& nodes() const { return nodes_; }
  // The first element of the drawing (outside the clock metadata) in document
  // order whose id is `id`, or nullptr.
  const SourceNode* find_by_id(std::string_view id) const;
  std::uint32_t index_of(const SourceNode& node) const { return static_cast<std::uint32_t>(&node - nodes_.data()); }

private:
  std::vector<SourceNode> nodes_;
};

}  // namespace morvath::svg
