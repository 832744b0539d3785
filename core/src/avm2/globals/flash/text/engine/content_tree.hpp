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

// The texts of the tree's text elements joined in depth-first order. With
// `stop_without_format`, the walk ends after the first element that has text
// but no ElementFormat; `stopped` says whether it did. The length is known
// before anything is joined: past the longest string, Error #1000.
struct Collected {
  wstr::WString text;
  bool stopped = false;
  // The first element whose text is not empty.
  std::optional<ContentElementObject> first_with_text;
};
Result<Collected> collect(Context& cx, ContentElementObject root, bool stop_without_format);

// The joined text of the tree (ContentElement.text): null for a text element
// without text.
Result<Value> joined_text(Context& cx, ContentElementObject root);

// Whether the subtree of `element` (itself included) holds `group`.
bool holds(ContentElementObject element, ContentElementObject group);

// The largest revision in the tree: it changes whenever any element of the
// tree changes its text, format or children.
std::uint64_t newest_revision(ContentElementObject root);

}  // namespace kestrune::avm2::content_tree
