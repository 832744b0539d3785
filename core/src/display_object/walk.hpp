#pragma once
// Iterative walks over a display subtree in drawing order, each container's
// children taken from a snapshot of its render list: deep chains cannot
// exhaust the call stack, and changes made by the visitor do not disturb the
// walk in progress.
#include <vector>

#include "core/display_object/display_object.hpp"

namespace kestrune::display_object::detail {

struct WalkFrame {
  RenderListSnapshot children;
  std::size_t next = 0;
};

inline std::optional<RenderListSnapshot> children_of(DisplayObject object) {
  const auto& node = object.get();
  if (!node.children) return std::nullopt;
  return node.children->snapshot();
}

// Visits the descendants of `root` (not root itself), parents before children.
// The visitor returns false to stop the whole walk.
template <class Visit>
bool walk_descendants_preorder(DisplayObject root, Visit&& visit) {
  std::vector<WalkFrame> stack;
  if (auto kids = children_of(root)) stack.push_back({std::move(*kids)});
  while (!stack.empty()) {
    auto& top = stack.back();
    if (top.next == top.children.size()) {
      stack.pop_back();
      continue;
    }
    const DisplayObject child = top.children[top.next++];
    if (!visit(child)) return false;
    if (auto kids = children_of(child)) stack.push_back({std::move(*kids)});
  }
  return true;
}

// Visits `root` and its descendants, children before parents; a subtree whose
// top `skip` answers true is left out whole.
template <class Visit, class Skip>
void walk_postorder(DisplayObject root, Visit&& visit, Skip&& skip) {
  struct Frame {
    DisplayObject object;
    std::optional<RenderListSnapshot> children;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.push_back({root, children_of(root)});
  while (!stack.empty()) {
    auto& top = stack.back();
    if (top.children && top.next < top.children->size()) {
      const DisplayObject child = (*top.children)[top.next++];
      if (!skip(child)) stack.push_back({child, children_of(child)});
      continue;
    }
    const DisplayObject done = top.object;
    stack.pop_back();
    visit(done);
  }
}

template <class Visit>
void walk_postorder(DisplayObject root, Visit&& visit) {
  walk_postorder(root, visit, [](DisplayObject) { return false; });
}

render::Matrix multiply(const render::Matrix& lhs, const render::Matrix& rhs);

// An interactive object holding keyboard focus gives it up (focus to nothing).
void lose_focus(DisplayContext& ctx, DisplayObject object);

}  // namespace kestrune::display_object::detail
