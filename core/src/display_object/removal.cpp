// AS3 added/removed events over subtrees, AVM1 unload and the deferred
// removal of clips with unload handlers, and the AVM1 frame's sweep.
#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "fmt/format.h"
#include "walk.hpp"

namespace kestrune::display_object {

namespace {
void dispatch(DisplayContext& ctx, DisplayObject object, std::string_view type) {
  if (object.get().has_avm2_object && ctx.hooks.dispatch_event) ctx.hooks.dispatch_event(ctx, object, type);
}
}  // namespace

void dispatch_removed_from_stage_recursive(DisplayContext& ctx, DisplayObject object) {
  dispatch(ctx, object, "removedFromStage");
  detail::walk_descendants_preorder(object, [&](DisplayObject child) {
    dispatch(ctx, child, "removedFromStage");
    return true;
  });
}

// An AS3 button passes the event on to the state it shows (removal does
// not visit button states).
void dispatch_added_to_stage_recursive(DisplayContext& ctx, DisplayObject object) {
  std::vector<DisplayObject> pending{object};
  while (!pending.empty()) {
    const DisplayObject at = pending.back();
    pending.pop_back();
    dispatch(ctx, at, "addedToStage");
    if (const auto children = detail::children_of(at)) {
      for (std::size_t i = children->size(); i > 0; --i) pending.push_back((*children)[i - 1]);
    } else if (at.kind == DisplayObjectKind::Avm2Button && at.get().button) {
      if (const auto shown = at.get().button->current_state()) pending.push_back(*shown);
    }
  }
}

void dispatch_added_event(DisplayContext& ctx, DisplayObject parent, DisplayObject object, bool was_on_stage) {
  dispatch(ctx, object, "added");
  if (!was_on_stage && is_on_stage(ctx, parent)) dispatch_added_to_stage_recursive(ctx, object);
}

void dispatch_removed_event(DisplayContext& ctx, DisplayObject child) {
  if (!child.get().has_avm2_object) return;
  dispatch(ctx, child, "removed");
  if (is_on_stage(ctx, child)) dispatch_removed_from_stage_recursive(ctx, child);
}

bool has_avm1_unload_handler(DisplayObject object) {
  const auto own = [](DisplayObject o) {
    const auto& node = o.get();
    return o.kind == DisplayObjectKind::MovieClip && (node.has_unload_clip_action || node.avm1_object_has_on_unload);
  };
  if (own(object)) return true;
  return !detail::walk_descendants_preorder(object, [&](DisplayObject child) { return !own(child); });
}

void mark_pending_removal(DisplayContext& ctx, DisplayObject object) {
  // Subtrees already marked keep their complemented depths and their one Unload.
  const auto pending = [](DisplayObject o) { return o.get().base.has(display_flags::avm1_pending_removal); };
  if (pending(object)) return;
  detail::walk_postorder(
      object,
      [&](DisplayObject target) {
        auto& base = target.write(ctx.mc).base;
        base.depth = ~base.depth;
        base.set(display_flags::avm1_pending_removal, true);
        ++ctx.state.removal_marks;
        if (target.kind == DisplayObjectKind::MovieClip && ctx.hooks.dispatch_unload)
          ctx.hooks.dispatch_unload(ctx, target);
      },
      pending);
}

void collect_pending_removals(DisplayObject object, std::vector<DisplayObject>& list) {
  detail::walk_descendants_preorder(object, [&](DisplayObject child) {
    if (child.get().base.has(display_flags::avm1_pending_removal)) list.push_back(child);
    return true;
  });
}

namespace {
// Dissolves one side of the object's mask relation.
void unload_mask(gc::Mutation& mc, DisplayObject object) {
  const auto& base = object.get().base;
  if (const auto maskee = base.maskee) set_masker(mc, *maskee, std::nullopt, true);
  else if (const auto masker = base.masker) set_maskee(mc, *masker, std::nullopt, true);
}

// Text fields bound to variables of the object's AVM1 object go back to
// waiting for a binding, in list order.
void release_bound_text_fields(DisplayContext& ctx, DisplayObject object) {
  TextFieldBindings released;
  if (auto bindings = text_field_bindings_mut(ctx.mc, object)) std::swap(released, **bindings);
  for (const auto& binding : released) {
    binding.text_field.write(ctx.mc).bound_to.reset();
    // A field unloaded with the object (its children go first) never binds again.
    if (!binding.text_field.get().base.has(display_flags::avm1_removed))
      ctx.unbound_text_fields.push_back(binding.text_field);
  }
}

// A text field leaves the binding list of the object it shows a variable of,
// and the list of fields waiting for one.
void unbind_text_field(DisplayContext& ctx, DisplayObject field) {
  if (const auto owner = field.get().bound_to) {
    field.write(ctx.mc).bound_to.reset();
    if (auto bindings = text_field_bindings_mut(ctx.mc, *owner))
      std::erase_if(**bindings, [&](const TextFieldBinding& b) { return b.text_field == field; });
  }
  if (field.get().variable_name) std::erase(ctx.unbound_text_fields, field);
}

void unload_one(DisplayContext& ctx, DisplayObject object) {
  if (object.kind == DisplayObjectKind::MovieClip || object.kind == DisplayObjectKind::EditText ||
      object.kind == DisplayObjectKind::Avm1Button)
    detail::lose_focus(ctx, object);
  unload_mask(ctx.mc, object);
  if (object.kind == DisplayObjectKind::EditText) unbind_text_field(ctx, object);
  release_bound_text_fields(ctx, object);
  if (object.kind == DisplayObjectKind::MovieClip) {
    if (ctx.hooks.stop_sounds) ctx.hooks.stop_sounds(ctx, object, object.get().base.has(display_flags::movie_root));
    if (!object.get().base.has(display_flags::avm1_pending_removal) && ctx.hooks.dispatch_unload)
      ctx.hooks.dispatch_unload(ctx, object);
  }
  object.write(ctx.mc).base.set(display_flags::avm1_removed, true);
  ++ctx.state.removal_marks;
}
}  // namespace

void avm1_unload(DisplayContext& ctx, DisplayObject object) {
  // Children before their parents, each subtree from a snapshot of its list.
  // Containers that are not clips, stage or loader displays unload only themselves.
  const bool walks_children = object.kind == DisplayObjectKind::MovieClip || object.kind == DisplayObjectKind::Stage ||
                              object.kind == DisplayObjectKind::LoaderDisplay ||
                              object.kind == DisplayObjectKind::Avm1Button;
  // A subtree already unloaded (an outer pending clip swept first) is not
  // unloaded again: no second Unload event, and deep chains stay linear.
  if (object.get().base.has(display_flags::avm1_removed)) return;
  if (!walks_children) {
    unload_one(ctx, object);
    return;
  }
  detail::walk_postorder(
      object, [&](DisplayObject target) { unload_one(ctx, target); },
      [](DisplayObject child) { return child.get().base.has(display_flags::avm1_removed); });
}

void avm1_run_frame(DisplayContext& ctx) {
  constexpr std::string_view runtime_target = "kestrune_core::avm1::runtime";
  std::vector<DisplayObject> pending;
  for (const auto& level : ctx.stage.get().children->snapshot()) collect_pending_removals(level, pending);
  for (const auto& object : pending) {
    const auto parent = object.get().base.parent;
    if (!parent || !is_container(parent->kind)) {
      base::log::warn(runtime_target,
                      "AVM1 object pending removal doesn't have a parent, object={}, pending removal={}",
                      kind_name(object.kind), pending.size());
      continue;
    }
    remove_child_directly(ctx, *parent, object);
    auto& kids = *parent->write(ctx.mc).children;
    bool still_pending = false;
    for (const auto& [depth, child] : kids.depth_list)
      still_pending = still_pending || child.get().base.has(display_flags::avm1_pending_removal);
    kids.has_pending_removals = still_pending;
  }
  // The execution list: unloaded clips leave it, the others run their frame.
  auto& list = ctx.avm1_execution_list;
  std::erase_if(list, [](DisplayObject clip) { return clip.get().base.has(display_flags::avm1_removed); });
  const auto live = list;
  if (ctx.hooks.run_avm1_frame)
    for (const auto& clip : live) ctx.hooks.run_avm1_frame(ctx, clip);
}

}  // namespace kestrune::display_object
