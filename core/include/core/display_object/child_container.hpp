#pragma once
// ChildContainer: a container's children twice over, by depth (timeline and
// AVM1 addressing) and in drawing order (AVM3 indices, rendering, picking).
// The render list is copy-on-write so that a walk over a snapshot is never
// disturbed by changes made meanwhile.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/display_object/base.hpp"
#include "wstr/common.hpp"

namespace kestrune {

using RenderList = std::vector<DisplayObject>;

// A walk over the render list as it was when the snapshot was taken.
class RenderListSnapshot {
public:
  explicit RenderListSnapshot(std::shared_ptr<const RenderList> list) : list_(std::move(list)) {}
  RenderList::const_iterator begin() const { return list_->begin(); }
  RenderList::const_iterator end() const { return list_->end(); }
  std::size_t size() const { return list_->size(); }
  const DisplayObject& operator[](std::size_t i) const { return (*list_)[i]; }

private:
  std::shared_ptr<const RenderList> list_;
};

class ChildContainer {
public:
  explicit ChildContainer(bool is_avm2) : is_avm2(is_avm2) {}

  std::map<std::int32_t, DisplayObject> depth_list;
  bool has_pending_removals = false;
  bool mouse_children = true;
  bool is_avm2 = false;
  bool tab_children = true;

  const RenderList& render_list() const { return *render_list_; }
  RenderListSnapshot snapshot() const { return RenderListSnapshot(render_list_); }
  std::size_t num_children() const { return render_list_->size(); }

  // The render list made unshared, for changing.
  RenderList& render_list_mut();
  std::optional<std::size_t> render_index_of(DisplayObject child) const;
  void push_to_render_list(DisplayObject child);
  // 0 <= index <= length; beyond is a broken invariant.
  void insert_into_render_list(std::size_t index, DisplayObject child);
  // Whether the child was there.
  bool erase_from_render_list(DisplayObject child);
  // Removes the depth entry at the child's depth only when it holds the child.
  void remove_depth_entry_of(DisplayObject child);
  std::optional<DisplayObject> child_at_depth(std::int32_t depth) const;

  // Name lookup: drawing order, or the lowest depth while removals pend.
  std::optional<DisplayObject> child_by_name(wstr::WStr name, bool case_sensitive) const;

  void trace(gc::Tracer& tracer) const;

private:
  std::shared_ptr<RenderList> render_list_ = std::make_shared<RenderList>();
};

}  // namespace kestrune
