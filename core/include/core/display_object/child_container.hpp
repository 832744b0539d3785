#pragma once
// ChildContainer: a container's children twice over, by depth (timeline and
// AVM1 addressing) and in drawing order (AVM3 indices, rendering, picking).
// The drawing order is kept in short blocks, so that finding, inserting and
// removing a child cost a block's length and a pass over the block sizes,
// not the whole list; each child remembers its block. The flat list and its
// snapshots are made on demand and never change afterwards, so a walk over
// a snapshot is never disturbed by changes made meanwhile.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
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
  // A copy has blocks of its own; the children's block hints stay with the
  // original, so the copy finds them by search until they move.
  ChildContainer(const ChildContainer& other);
  ChildContainer& operator=(const ChildContainer& other);
  ChildContainer(ChildContainer&& other) noexcept;
  ChildContainer& operator=(ChildContainer&& other) noexcept;

  std::map<std::int32_t, DisplayObject> depth_list;
  bool has_pending_removals = false;
  bool mouse_children = true;
  bool is_avm2 = false;
  bool tab_children = true;

  const RenderList& render_list() const { return *flat(); }
  RenderListSnapshot snapshot() const { return RenderListSnapshot(flat()); }
  std::size_t num_children() const { return count_; }

  // 0 <= index < length for the ones below; beyond is a broken invariant.
  DisplayObject render_child_at(std::size_t index) const;
  void set_render_child_at(std::size_t index, DisplayObject child);
  void swap_render_children(std::size_t first, std::size_t second);
  // Moves the child at `from` so that it ends at `to`.
  void move_render_child(std::size_t from, std::size_t to);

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
  // To be told after a child's name changed from `old_name`; a child that is
  // not in the drawing order is left alone.
  void renamed(DisplayObject child, const std::optional<wstr::WString>& old_name);

  void trace(gc::Tracer& tracer) const;

private:
  struct Block {
    RenderList children;
  };
  struct Place {
    std::size_t block;
    std::size_t offset;
  };

  // Where the child at this index lies; index < length.
  Place place_of_index(std::size_t index) const;
  std::optional<Place> place_of(DisplayObject child) const;
  std::size_t index_of_place(Place place) const;
  void erase_at(Place place);
  void changed() { flat_.reset(); }
  void index_name(DisplayObject child);
  void unindex_name(DisplayObject child, const std::optional<wstr::WString>& name);
  std::optional<DisplayObject> first_in_drawing_order(wstr::WStr name, bool case_sensitive) const;

  // Hashing and equality of names without case, as name lookups compare them.
  struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(wstr::WStr s) const;
    std::size_t operator()(const wstr::WString& s) const { return (*this)(s.as_wstr()); }
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(wstr::WStr a, wstr::WStr b) const { return a.eq_ignore_case(b); }
  };
  const std::shared_ptr<const RenderList>& flat() const;

  std::vector<std::unique_ptr<Block>> blocks_;
  // Each block's length, side by side, so that finding an index walks one
  // small array instead of every block.
  std::vector<std::uint32_t> sizes_;
  std::size_t count_ = 0;
  mutable std::shared_ptr<const RenderList> flat_;
  // Every named child of the drawing order, under its name without case; the
  // children of one name are in no set order.
  std::unordered_map<wstr::WString, std::vector<DisplayObject>, FoldedHash, FoldedEqual> names_;
};

}  // namespace kestrune
