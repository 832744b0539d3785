// Container operations: placing by depth, swapping depths, index inserts and
// swaps, removals (direct, deferred for AVM1 unload handlers, by range) and
// level lookup.
#include <algorithm>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "walk.hpp"

namespace kestrune::display_object {

namespace {
constexpr std::string_view container_target = "kestrune_core::display_object::container";

ChildContainer& children_mut(gc::Mutation& mc, DisplayObject container) {
  return DisplayObjectContainer::expect(container).raw_container_mut(mc);
}
const ChildContainer& children_of(DisplayObject container) {
  return DisplayObjectContainer::expect(container).raw_container();
}
}  // namespace

// Returns the previous child only when the new one took over its drawing slot. A null result
// therefore means either an empty depth or a previous child that stays drawn.
std::optional<DisplayObject> replace_at_depth(DisplayContext& ctx, DisplayObject container, DisplayObject child,
                                              std::int32_t depth) {
  std::optional<DisplayObject> reported;
  {
    auto& kids = children_mut(ctx.mc, container);
    const auto previous = kids.child_at_depth(depth);
    // The depth map is updated before the drawing order, so from here on the previous child is
    // reachable only through the copy taken above.
    kids.depth_list.insert_or_assign(depth, child);
    if (previous) {
      if (const auto p = kids.render_index_of(*previous)) {
        // A child placed by script keeps its place in the drawing order although it loses its
        // depth entry; the new child is drawn directly above it.
        if (previous->get().base.has(display_flags::script_placed)) {
          kids.insert_into_render_list(*p + 1, child);
        } else {
          kids.set_render_child_at(*p, child);
          reported = previous;
        }
      } else {
        base::log::error(container_target, "ChildContainer::replace_at_depth: Previous child is not in render list");
        kids.push_to_render_list(child);
      }
    } else {
      // The new child goes just below the nearest higher depth: with depths 1, 5 and 9 taken,
      // depth 3 is inserted at the drawing position of 5. If nothing is higher, or that child is
      // not drawn, it goes on top.
      const auto above = kids.depth_list.upper_bound(depth);
      const auto p = above != kids.depth_list.end() ? kids.render_index_of(above->second) : std::nullopt;
      if (p) kids.insert_into_render_list(*p, child);
      else kids.push_to_render_list(child);
    }
  }
  set_parent(ctx, child, container);
  auto& base = child.write(ctx.mc).base;
  base.place_frame = 0;
  // Must equal the key used in the depth map, since remove_depth_entry_of looks the child up under
  // this value.
  base.depth = depth;
  // An AVM2 container skips this step; its caller gets the replaced child back in either case.
  if (reported && !children_of(container).is_avm2) avm1_unload(ctx, *reported);
  invalidate_cached_bitmap(ctx.mc, container);
  return reported;
}

// If the depth is taken, the two children trade depths and drawing positions, and both lose their
// clip depth. If it is free, the child moves there and is drawn again right above its new lower
// neighbour.
void swap_at_depth(DisplayContext& ctx, DisplayObject container, DisplayObject child, std::int32_t depth) {
  const std::int32_t old = child.get().base.depth;
  child.write(ctx.mc).base.depth = depth;
  set_parent(ctx, child, container);
  auto& kids = children_mut(ctx.mc, container);
  if (const auto other = kids.child_at_depth(depth)) {
    kids.depth_list.insert_or_assign(depth, child);
    child.write(ctx.mc).base.clip_depth = 0;
    auto& other_base = other->write(ctx.mc).base;
    other_base.depth = old;
    other_base.clip_depth = 0;
    // The displaced child counts as changed by script from now on, so later timeline placements
    // leave it alone.
    other_base.set(display_flags::transformed_by_script, true);
    kids.depth_list.insert_or_assign(old, *other);
    const auto a = kids.render_index_of(child), b = kids.render_index_of(*other);
    if (a && b) {
      kids.swap_render_children(*a, *b);
    } else {
      base::log::error(container_target, "ChildContainer::swap_at_depth: A child is missing in the render list");
    }
  } else {
    kids.depth_list.insert_or_assign(depth, child);
    kids.depth_list.erase(old);
    // Taken out first, so that the position of the lower neighbour is measured without the child.
    kids.erase_from_render_list(child);
    // This finds the child's own new entry, so the one before it is the nearest lower depth. With
    // depths 1, 5 and 9, moving 9 to 3 gives 1, 3, 5, and the child is drawn right after 1.
    const auto it = kids.depth_list.lower_bound(depth);
    if (it == kids.depth_list.begin()) {
      kids.insert_into_render_list(0, child);
    } else {
      const auto below = std::prev(it)->second;
      if (const auto p = kids.render_index_of(below)) {
        kids.insert_into_render_list(*p + 1, child);
      } else {
        base::log::error(container_target, "ChildContainer::swap_at_depth: below_child is missing in the render list");
        kids.insert_into_render_list(0, child);
      }
    }
  }
  invalidate_cached_bitmap(ctx.mc, container);
}

// Changes the depth map and the parent link but not the drawing order, so render_index_of finds
// the child only if it was drawn already.
void insert_child_into_depth_list(DisplayContext& ctx, DisplayObject container, std::int32_t depth,
                                  DisplayObject child) {
  auto& base = child.write(ctx.mc).base;
  base.depth = depth;
  base.parent = container;
  children_mut(ctx.mc, container).depth_list.insert_or_assign(depth, child);
  invalidate_cached_bitmap(ctx.mc, container);
}

void remove_child_from_depth_list(DisplayContext& ctx, DisplayObject container, DisplayObject child) {
  children_mut(ctx.mc, container).remove_depth_entry_of(child);
  invalidate_cached_bitmap(ctx.mc, container);
}

// Returns whether the child was in the drawing order. It leaves the parent link set, because the
// hook below still needs the parent.
bool remove_child_from_render_list(DisplayContext& ctx, DisplayObject container, DisplayObject child) {
  if (!children_mut(ctx.mc, container).erase_from_render_list(child)) return false;
  const auto& base = child.get().base;
  // This test comes before the parent check, so a script-placed child may already be without a
  // parent here.
  if (base.has(display_flags::script_placed)) return true;
  if (!base.parent) base::fatal("Parent must be removed *after* calling `remove_child_from_render_list`");
  // The AS3 parent no longer names a timeline child that left.
  if (base.has(display_flags::timeline_placed) && base.name && base.parent->get().has_avm2_object &&
      is_avm2_movie(child) && ctx.hooks.clear_parent_field)
    ctx.hooks.clear_parent_field(ctx, *base.parent, child);
  return true;
}

// The stage itself counts as on stage. A parent that is not a container ends the climb with false.
bool is_on_stage(const DisplayContext& ctx, DisplayObject object) {
  DisplayObject current = object;
  while (true) {
    if (current == ctx.stage) return true;
    const auto parent = current.get().base.parent;
    if (!parent || !is_container(parent->kind)) return false;
    current = *parent;
  }
}

void insert_at_index(DisplayContext& ctx, DisplayObject container, DisplayObject child, std::size_t index) {
  bool from_outside = true;
  if (const auto old_parent = child.get().base.parent) {
    // A child that already belongs here is only moved and gets no added event. One from another
    // container is removed there first, which may be a deferred removal.
    if (*old_parent == container) from_outside = false;
    else if (is_container(old_parent->kind)) remove_child(ctx, *old_parent, child);
  }
  // Taken before the new parent is set, since afterwards the climb would answer for the new place.
  const bool was_on_stage = is_on_stage(ctx, child);
  child.write(ctx.mc).base.place_frame = 0;
  set_parent(ctx, child, container);
  if (!children_of(container).is_avm2) child.write(ctx.mc).base.set(display_flags::avm1_removed, false);
  {
    auto& kids = children_mut(ctx.mc, container);
    // A child from elsewhere is not in this list: no search for it.
    if (const auto cur = from_outside ? std::nullopt : kids.render_index_of(child)) {
      const auto length = kids.num_children();
      // The move counts positions after the child is taken out, so the last valid target is length
      // - 1: moving A to index 3 in A B C is cut to 2 and gives B C A.
      if (*cur != index) kids.move_render_child(*cur, std::min(index, length - 1));
    } else {
      // A new child may go at the very end, but an index beyond the length is fatal.
      kids.insert_into_render_list(index, child);
    }
  }
  if (from_outside) dispatch_added_event(ctx, container, child, was_on_stage);
  invalidate_cached_bitmap(ctx.mc, container);
}

void swap_at_index(DisplayContext& ctx, DisplayObject container, std::size_t first, std::size_t second) {
  children_mut(ctx.mc, container).swap_render_children(first, second);
  invalidate_cached_bitmap(ctx.mc, container);
}

void remove_child(DisplayContext& ctx, DisplayObject container, DisplayObject child) {
  if (children_of(container).is_avm2 || !has_avm1_unload_handler(child)) {
    remove_child_directly(ctx, container, child);
    return;
  }
  // Deferred: the child stays drawn below every timeline depth until the next
  // AVM1 frame, after its unload handlers have run. A child already waiting
  // stays as it is: a second complement would put it back on a live depth.
  if (child.get().base.has(display_flags::avm1_pending_removal)) return;
  // Must come before the marking, which changes the depth that this call looks under. The entry is
  // made again below at the new depth.
  children_mut(ctx.mc, container).remove_depth_entry_of(child);
  mark_pending_removal(ctx, child);
  auto& kids = children_mut(ctx.mc, container);
  // Sends child_by_name to the depth map instead of the name index.
  kids.has_pending_removals = true;
  kids.depth_list.insert_or_assign(child.get().base.depth, child);
  invalidate_cached_bitmap(ctx.mc, container);
}

namespace {
void detach_removed(DisplayContext& ctx, DisplayObject container, DisplayObject child) {
  if (!children_of(container).is_avm2) avm1_unload(ctx, child);
  else if (child.get().has_avm2_object) set_parent(ctx, child, std::nullopt);
}
}  // namespace

// The event goes out while the child still has its parent and place. If the child is no longer in
// the drawing order afterwards, the detaching is skipped.
void remove_child_directly(DisplayContext& ctx, DisplayObject container, DisplayObject child) {
  dispatch_removed_event(ctx, child);
  children_mut(ctx.mc, container).remove_depth_entry_of(child);
  if (!remove_child_from_render_list(ctx, container, child)) return;
  detach_removed(ctx, container, child);
  invalidate_cached_bitmap(ctx.mc, container);
}

void remove_range(DisplayContext& ctx, DisplayObject container, std::size_t start, std::size_t end) {
  std::vector<DisplayObject> removed;
  {
    // The children are copied out before any event, because handlers and the removals below change
    // the list. The range is half open and is cut at the end of the list.
    const auto& list = children_of(container).render_list();
    for (std::size_t i = start; i < end && i < list.size(); ++i) removed.push_back(list[i]);
  }
  for (const auto& child : removed) dispatch_removed_event(ctx, child);
  for (const auto& child : removed) {
    // With this flag remove_child_from_render_list leaves the AS3 parent's field alone and does
    // not insist on a parent.
    child.write(ctx.mc).base.set(display_flags::script_placed, true);
    children_mut(ctx.mc, container).remove_depth_entry_of(child);
    remove_child_from_render_list(ctx, container, child);
    detach_removed(ctx, container, child);
  }
  invalidate_cached_bitmap(ctx.mc, container);
}

// Climbs to the nearest stage or loader display, or to the topmost ancestor if there is none, and
// looks the level up as a depth there. An object without a parent is its own holder.
std::optional<DisplayObject> get_level(DisplayObject object, std::int32_t level) {
  DisplayObject holder = object;
  for (auto parent = object.get().base.parent; parent; parent = parent->get().base.parent) {
    holder = *parent;
    if (parent->kind == DisplayObjectKind::Stage || parent->kind == DisplayObjectKind::LoaderDisplay) break;
  }
  if (!holder.get().children) return std::nullopt;
  return holder.get().children->child_at_depth(level);
}

std::optional<DisplayObject> child_by_name(DisplayObject container, wstr::WStr name, bool case_sensitive) {
  return children_of(container).child_by_name(name, case_sensitive);
}

// An AVM2 container answers from its own flag. In AVM1 only movie clips are asked: one without a
// script object gives false, and without a hook the answer is true.
bool tab_children(DisplayContext& ctx, DisplayObject container) {
  const auto& kids = children_of(container);
  if (kids.is_avm2) return kids.tab_children;
  if (container.kind != DisplayObjectKind::MovieClip) return true;
  if (!container.get().has_avm1_object) return false;
  return ctx.hooks.avm1_tab_children ? ctx.hooks.avm1_tab_children(ctx, container) : true;
}

void set_tab_children(DisplayContext& ctx, DisplayObject container, bool value) {
  if (children_of(container).is_avm2) {
    children_mut(ctx.mc, container).tab_children = value;
    return;
  }
  // Without an AVM1 object (the stage, a loader display) nothing keeps it.
  if (container.get().has_avm1_object && ctx.hooks.set_avm1_tab_children)
    ctx.hooks.set_avm1_tab_children(ctx, container, value);
}

}  // namespace kestrune::display_object
