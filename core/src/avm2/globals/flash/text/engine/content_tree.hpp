#pragma once
// Walks over a content tree. A tree is a graph: a group may be shared by
// several parents, so one element can be reached many times and the joined
// text grow by doubling per level. The walks are iterative, measure the
// text before joining it (Error #1000 past the longest string) and pass
// over subtrees that add nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/text_engine_objects.hpp"

namespace kestrune::avm2::content_tree {

// A text element reached by the walk, in order, with its text.
struct TextPiece {
  ContentElementObject element;
  wstr::WStr text;  // valid while the element's text is unchanged
};

// The text elements of the tree in depth-first order, skipping those without
// text. With `stop_without_format`, the walk ends at the first element that
// has text but no ElementFormat; `stopped` says whether it did.
struct Pieces {
  std::vector<TextPiece> pieces;
  std::uint64_t length = 0;
  bool stopped = false;
};
Result<Pieces> text_pieces(Context& cx, ContentElementObject root, bool stop_without_format);

// The joined text of the tree (ContentElement.text): null for a text element
// without text.
Result<Value> joined_text(Context& cx, ContentElementObject root);

// Whether the subtree of `element` (itself included) holds `group`.
bool holds(ContentElementObject element, ContentElementObject group);

// The largest revision in the tree: it changes whenever any element of the
// tree changes its text, format or children.
std::uint64_t newest_revision(ContentElementObject root);

}  // namespace kestrune::avm2::content_tree
