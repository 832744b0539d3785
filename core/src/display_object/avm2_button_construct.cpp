// The AS3 button's construct step: on the first one its AS3 object and its
// four state objects built from the records, their events, its own frame
// pass and its constructor; on later ones the step carried to the states.
#include <array>

#include "base/log.hpp"
#include "core/display_object/avm2_button.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

namespace {

// The order the states are built in. It can be observed, because setting up a state's children
// runs scripts, and it differs from the order in which construct_frame steps existing states.
constexpr std::uint8_t kBuildOrder[] = {swf::ButtonState::UP, swf::ButtonState::OVER, swf::ButtonState::DOWN,
                                        swf::ButtonState::HIT_TEST};

// The record's look on its character: the matrix always, the colour, blend
// mode and filters except for the hit-test state, which is never drawn.
void apply_record(gc::Mutation& mc, DisplayObject child, const Avm1ButtonRecord& record, bool hit_test) {
  auto& base = child.write(mc).base;
  base.matrix = record.matrix;
  // The new matrix makes the stored rotation, scales and skew stale. With the flag left set,
  // cache_scale_rotation would return early and keep the old values.
  base.set(display_flags::scale_rotation_cached, false);
  if (child.kind == DisplayObjectKind::EditText) display_object::invalidate_cached_bitmap(mc, child);
  if (hit_test) return;
  child.write(mc).base.color_transform = record.color_transform;
  if (child.get().base.blend_mode != record.blend_mode) {
    child.write(mc).base.blend_mode = record.blend_mode;
    // A new blend mode changes how the child mixes into what contains it, so the parent's cached
    // picture is dropped, and only when the mode really differs.
    if (const auto parent = child.get().base.parent) display_object::invalidate_cached_bitmap(mc, *parent);
  }
  display_object::set_filters(mc, child, record.filters);
}

// A holder is itself a MovieClip, so its own kind says nothing and its direct children are looked
// at instead. Two shapes under a holder give false; a lone clip, or a shape beside a clip, gives
// true.
bool holds_clip(const Avm2Button::BuiltState& state) {
  if (!state.holder) return state.object.kind == DisplayObjectKind::MovieClip;
  const RenderListSnapshot children = state.object.get().children->snapshot();
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i].kind == DisplayObjectKind::MovieClip) return true;
  return false;
}

// "added" to each child of a holder clip, the holder detached meanwhile so
// that nothing reaches the stage.
void announce_holder_children(DisplayContext& ctx, DisplayObject holder) {
  const auto parent = holder.get().base.parent;
  display_object::set_parent(ctx, holder, std::nullopt);
  const RenderListSnapshot children = holder.get().children->snapshot();
  for (std::size_t i = 0; i < children.size(); ++i)
    display_object::dispatch_added_event(ctx, holder, children[i], true);
  display_object::set_parent(ctx, holder, parent);
}

}  // namespace

// Builds fresh objects for one state and returns either the single child itself or a new empty
// clip holding them all. The choice goes by the children made, not by the records: two records of
// which one fails give a bare child, and no children at all give an empty holder.
Avm2Button::BuiltState Avm2Button::create_state(DisplayContext& ctx, std::uint8_t state_bit) const {
  const DisplayObject self = object_;
  // A copy: the children's set-up runs scripts, which may reach the data.
  std::vector<Avm1ButtonRecord> records;
  std::uint16_t id = 0;
  {
    const auto shared = data();
    id = shared->id;
    // A record marked for several states is picked once in each call, so a record for up and over
    // yields two separate objects.
    for (const Avm1ButtonRecord& record : shared->records)
      if ((record.states & state_bit) == state_bit) records.push_back(record);
  }
  const bool hit_test = state_bit == swf::ButtonState::HIT_TEST;
  std::vector<DisplayObject> children;
  for (const Avm1ButtonRecord& record : records) {
    const auto made = display_object::instantiate_button_record(ctx, self, id, record);
    if (!made) {
      base::log::error(avm2_button_log_target, "Button ID {}: could not instantiate child ID {}", id, record.id);
      continue;
    }
    apply_record(ctx.mc, *made, record, hit_test);
    children.push_back(*made);
  }
  display_object::invalidate_cached_bitmap(ctx.mc, self);

  if (children.size() == 1) {
    const DisplayObject child = children.front();
    display_object::post_instantiation(ctx, child);
    display_object::catchup_display_object_to_frame(ctx, child);
    display_object::construct_frame(ctx, child);
    return {child, false};
  }
  const DisplayObject holder = MovieClip::new_empty(ctx.mc, self.get().movie).as_display_object();
  // The holder gets its parent and its catch-up here, but its post_instantiation waits for
  // construct_frame, after all four slots are filled.
  holder.write(ctx.mc).base.parent = self;
  display_object::catchup_display_object_to_frame(ctx, holder);
  for (const DisplayObject child : children) {
    display_object::replace_at_depth(ctx, holder, child, child.get().base.depth);
    // While the child is set up and caught up its parent is the button. The holder becomes its
    // parent just before the child's own construct step, so these lines must keep their order.
    child.write(ctx.mc).base.parent = self;
    display_object::post_instantiation(ctx, child);
    display_object::catchup_display_object_to_frame(ctx, child);
    child.write(ctx.mc).base.parent = holder;
    display_object::construct_frame(ctx, child);
  }
  display_object::construct_frame(ctx, holder);
  return {holder, true};
}

// Calls after the first stop at step 2, once the existing states are stepped. The first call goes
// on to build everything, but ends at step 11 if the button already had its AS3 object on entry.
void Avm2Button::construct_frame(DisplayContext& ctx) const {
  const DisplayObject self = object_;
  // 1.
  for (const Avm2ButtonSlot slot : {Avm2ButtonSlot::HitTest, Avm2ButtonSlot::Up, Avm2ButtonSlot::Down,
                                    Avm2ButtonSlot::Over})
    if (const auto object = button().slot(slot)) display_object::construct_frame(ctx, *object);
  // 2.
  if (!button().needs_frame_construction) return;
  // 3.
  const bool had_object = self.get().has_avm2_object;
  // The answer is taken before allocation and kept for step 11, because afterwards the button may
  // have an object either way. The hook may be unset, which is why later steps ask has_avm2_object
  // again.
  if (!had_object) {
    if (ctx.hooks.allocate_avm2_button) ctx.hooks.allocate_avm2_button(ctx, self);
    if (!self.get().base.has(display_flags::script_placed)) display_object::set_on_parent_field(ctx, self);
  }
  // 4.
  button_mut(ctx.mc).needs_frame_construction = false;
  // 5. - 6.
  std::array<std::optional<BuiltState>, 4> built;
  // needs_frame_construction is already false here, so if a script run by create_state leads back
  // into construct_frame, that call ends at step 2 instead of building the states twice.
  for (const std::uint8_t bit : kBuildOrder)
    built[static_cast<std::size_t>(*slot_of_bit(bit))] = create_state(ctx, bit);
  // Noted before any of the events below are sent, since their handlers could change the up
  // state's children before step 13 uses the answer.
  const bool up_holds_clip = holds_clip(*built[static_cast<std::size_t>(Avm2ButtonSlot::Up)]);
  // 7.
  {
    // The slots are filled together, only once all four states exist. The index in built is the
    // slot's value, so it matches states directly.
    auto& data = button_mut(ctx.mc);
    for (std::size_t i = 0; i < built.size(); ++i) data.states[i] = built[i]->object;
    data.states_built = true;
  }
  // 8.
  for (const std::optional<BuiltState>& state : built) {
    // A lone child had its post_instantiation in create_state; only holders still need theirs.
    if (!state->holder) continue;
    display_object::post_instantiation(ctx, state->object);
    announce_holder_children(ctx, state->object);
  }
  // 9.
  if (const auto up = button().slot(Avm2ButtonSlot::Up)) display_object::dispatch_added_event(ctx, self, *up, true);
  // 10.
  if (display_object::is_on_stage(ctx, self)) display_object::dispatch_added_to_stage_recursive(ctx, self);
  // 11.
  if (had_object) return;
  // 12.
  set_state(ctx, ButtonState::Up);
  // 13.
  if (up_holds_clip && display_object::swf_version(self) >= 10) run_own_frame_pass(ctx);
  // 14.
  if (self.get().has_avm2_object && ctx.hooks.construct_avm2_button) ctx.hooks.construct_avm2_button(ctx, self);
  // 15.
  if (self.get().base.has(display_flags::script_placed)) return;
  // A button placed directly in another button gets neither of the two events below, and nor does
  // one without an AS3 object.
  const auto parent = self.get().base.parent;
  if ((parent && parent->kind == DisplayObjectKind::Avm2Button) || !self.get().has_avm2_object ||
      !ctx.hooks.dispatch_event)
    return;
  ctx.hooks.dispatch_event(ctx, self, "added");
  // Asked anew, because a handler of "added" may have taken the button off the stage.
  if (self.get().has_avm2_object && display_object::is_on_stage(ctx, self))
    ctx.hooks.dispatch_event(ctx, self, "addedToStage");
}

// A clip in the up state runs its first frame at once: the whole stage is
// constructed, its frame scripts run and the frame ends, from inside this
// construct step. Only the first few buttons of a frame run theirs.
void Avm2Button::run_own_frame_pass(DisplayContext& ctx) const {
  DisplayState& state = ctx.state;
  // The count lives in the shared display state, so all buttons draw on one allowance. The warning
  // flag there keeps the log to one line however many buttons are skipped.
  if (state.button_frame_passes >= max_button_frame_passes) {
    if (!state.button_pass_skip_warned) {
      base::log::warn(avm2_button_log_target,
                      "Buttons' own frame passes exceed {} in one frame: the later buttons skip theirs",
                      max_button_frame_passes);
      state.button_pass_skip_warned = true;
    }
    return;
  }
  // Counted before the stage is constructed, because that step can construct further buttons that
  // come back here; counting afterwards would let such nesting run past the limit.
  ++state.button_frame_passes;
  button_mut(ctx.mc).own_frame_ran = true;
  display_object::stage_construct_frame(ctx);
  if (ctx.hooks.broadcast_frame_event) ctx.hooks.broadcast_frame_event(ctx, "frameConstructed");
  // The stage construct step and the frameConstructed handlers may have changed the shown state,
  // so up is set again before frame scripts run.
  set_state(ctx, ButtonState::Up);
  display_object::stage_run_frame_scripts(ctx);
  if (ctx.hooks.broadcast_frame_event) ctx.hooks.broadcast_frame_event(ctx, "exitFrame");
  if (ctx.hooks.dispatch_pending_load_events) ctx.hooks.dispatch_pending_load_events(ctx);
}

}  // namespace kestrune
