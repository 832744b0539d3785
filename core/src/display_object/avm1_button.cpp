// The AVM1 button: its definition, its states and hit area, and its answer
// to the clip events.
#include "core/display_object/avm1_button.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/movie_clip/run_frame.hpp"
#include "core/display_object/render.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune {

namespace {

constexpr std::string_view avm1_button_target = "kestrune_core::display_object::avm1_button";

// What each clip event does to a button: the state it leads to (none keeps
// the current one), the transition bit of its condition actions (0: none)
// and the sound it plays.
struct ButtonTransition {
  ClipEventKind kind;
  std::optional<ButtonState> state;
  std::uint16_t condition;
  std::optional<ButtonSoundSlot> sound;
};

namespace bc = button_condition;
using C = swf::ButtonActionCondition;
// The two key rows change no state and run no condition actions, but they must be present:
// handle_clip_event stops at a kind without a row and would then never queue the key methods.
// KeyPress is handled before the table is consulted.
constexpr ButtonTransition kTransitions[] = {
    {ClipEventKind::RollOver, ButtonState::Over, C::IDLE_TO_OVER_UP, ButtonSoundSlot::UpToOver},
    {ClipEventKind::RollOut, ButtonState::Up, C::OVER_UP_TO_IDLE, ButtonSoundSlot::OverToUp},
    {ClipEventKind::Press, ButtonState::Down, C::OVER_UP_TO_OVER_DOWN, ButtonSoundSlot::OverToDown},
    {ClipEventKind::Release, ButtonState::Over, C::OVER_DOWN_TO_OVER_UP, ButtonSoundSlot::DownToOver},
    {ClipEventKind::DragOut, ButtonState::Over, C::OVER_DOWN_TO_OUT_DOWN, std::nullopt},
    {ClipEventKind::DragOver, ButtonState::Down, C::OUT_DOWN_TO_OVER_DOWN, std::nullopt},
    {ClipEventKind::ReleaseOutside, ButtonState::Up, C::OUT_DOWN_TO_IDLE, ButtonSoundSlot::OverToUp},
    {ClipEventKind::KeyUp, std::nullopt, 0, std::nullopt},
    {ClipEventKind::KeyDown, std::nullopt, 0, std::nullopt},
};

const ButtonTransition* transition_of(ClipEventKind kind) {
  for (const ButtonTransition& row : kTransitions)
    if (row.kind == kind) return &row;
  return nullptr;
}

// The state numbered n becomes bit n. The numbering has to agree with the flags in a record's
// states, because records_in masks one with the other.
std::uint8_t state_bit(ButtonState state) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(state)); }

// Transition conditions are single flags, and an action may carry several. The key part in the top
// seven bits is a number and must be equal as a whole: a flag test would let key bits 0x0600
// answer to 0x0200. Any lower bits of the condition must still be present in the action.
bool matches(std::uint16_t action_conditions, std::uint16_t condition) {
  if (condition < bc::first_key_press) return (action_conditions & condition) == condition;
  constexpr std::uint16_t key_bits = 0xFE00;
  return (action_conditions & key_bits) == (condition & key_bits) &&
         (condition & ~key_bits & ~action_conditions) == 0;
}

void apply_matrix(gc::Mutation& mc, DisplayObject child, const render::Matrix& matrix) {
  auto& base = child.write(mc).base;
  base.matrix = matrix;
  // The scale and rotation cached from the old matrix do not describe the new one.
  base.set(display_flags::scale_rotation_cached, false);
}

}  // namespace

// Converts the matrix, filters and blend mode once, at definition time, so that set_state can
// assign them to children directly. The AVM2 button builds its records with it too.
Avm1ButtonRecord button_record_from_swf(const swf::ButtonRecord& record) {
  Avm1ButtonRecord out{.states = record.states,
                       .id = record.id,
                       .depth = record.depth,
                       .matrix = render::Matrix::from_swf(record.matrix),
                       .color_transform = record.color_transform,
                       .filters = {},
                       .blend_mode = blend_mode_from_swf(static_cast<std::uint8_t>(record.blend_mode))};
  out.filters.reserve(record.filters.size());
  for (const swf::Filter& filter : record.filters) out.filters.push_back(render::Filter::from_swf_filter(filter));
  return out;
}

// The tag names the resting state idle where the slots call it Up, so over_up_to_idle fills
// OverToUp. The slots start out empty, so a transition without a sound in the tag ends up without
// one.
ButtonSounds button_sounds_from(const swf::DefineButtonSound& sounds) {
  ButtonSounds slots;
  const auto slot = [&](ButtonSoundSlot s) -> std::optional<swf::ButtonSound>& {
    return slots[static_cast<std::size_t>(s)];
  };
  slot(ButtonSoundSlot::OverToUp) = sounds.over_up_to_idle;
  slot(ButtonSoundSlot::UpToOver) = sounds.idle_to_over_up;
  slot(ButtonSoundSlot::OverToDown) = sounds.over_up_to_over_down;
  slot(ButtonSoundSlot::DownToOver) = sounds.over_down_to_over_up;
  return slots;
}

// Checks the static data as well as the kind, which is why the other methods dereference
// avm1_static without a test.
std::optional<Avm1Button> Avm1Button::from(DisplayObject object) {
  if (object.kind != DisplayObjectKind::Avm1Button || !object.get().button || !object.get().button->avm1_static)
    return std::nullopt;
  return Avm1Button(object);
}

Avm1Button Avm1Button::expect(DisplayObject object) {
  const auto button = from(object);
  if (!button) base::fatal("expected an AVM1 button");
  return *button;
}

Avm1Button Avm1Button::from_swf_tag(gc::Mutation& mc, const swf::DefineButton& tag,
                                    const std::shared_ptr<const SwfMovie>& movie) {
  Avm1ButtonData data{.movie = movie, .id = tag.id, .records = {}, .actions = {}, .sounds = {}};
  data.records.reserve(tag.records.size());
  for (const swf::ButtonRecord& record : tag.records) data.records.push_back(button_record_from_swf(record));
  // Action code is kept as slices of the movie's data; without a movie they are cut from an empty
  // slice.
  const SwfSlice whole = movie ? SwfSlice(movie) : SwfSlice(nullptr, 0, 0);
  data.actions.reserve(tag.actions.size());
  for (const swf::ButtonAction& action : tag.actions)
    data.actions.push_back({whole.to_subslice(action.action_data), action.conditions});
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::Avm1Button, movie);
  auto& node = object.write(mc);
  node.character_id = tag.id;
  node.button->avm1_static = mc.make<Avm1ButtonStatic>(std::move(data));
  return Avm1Button(object);
}

// The cell stays borrowed for as long as the returned Ref lives. Do not hold it across anything
// that can run script or reach set_colors or set_sounds, which borrow the same cell for writing.
BorrowCell<Avm1ButtonData>::Ref Avm1Button::data() const { return (*object_.get().button->avm1_static)->data.borrow(); }

// Transforms belong to records by position: with two transforms and three records the third record
// keeps its colour, and surplus transforms are ignored. Children already shown change only when
// set_state next copies the record colours to them.
void Avm1Button::set_colors(gc::Mutation& mc, std::span<const swf::ColorTransform> transforms) const {
  const gc::Gc<Avm1ButtonStatic> shared = *object_.get().button->avm1_static;
  const auto data = shared->data.borrow_mut(mc, shared);
  const std::size_t count = std::min(transforms.size(), data->records.size());
  for (std::size_t i = 0; i < count; ++i) data->records[i].color_transform = transforms[i];
}

void Avm1Button::set_sounds(gc::Mutation& mc, const swf::DefineButtonSound& sounds) const {
  const gc::Gc<Avm1ButtonStatic> shared = *object_.get().button->avm1_static;
  const auto data = shared->data.borrow_mut(mc, shared);
  data->sounds = button_sounds_from(sounds);
}

// A copy, since the children's set-up may run script that reaches the data.
std::vector<Avm1ButtonRecord> Avm1Button::records_in(std::uint8_t states, std::uint16_t& id) const {
  const auto shared = data();
  // Handed out along with the records so that callers can pass it to instantiate_button_record
  // without borrowing the data again.
  id = shared->id;
  std::vector<Avm1ButtonRecord> out;
  for (const Avm1ButtonRecord& record : shared->records)
    if ((record.states & states) != 0) out.push_back(record);
  return out;
}

// Sets up the name, the script object, the Up state and then the hit area. The name and object
// steps come before the initialized check, so a repeated call can still create a script object
// that was not there the first time.
void Avm1Button::post_instantiation(DisplayContext& ctx) const {
  const DisplayObject self = object_;
  display_object::set_default_instance_name(ctx, self);
  if (!self.get().avm1_object && ctx.hooks.make_avm1_button_object) ctx.hooks.make_avm1_button_object(ctx, self);
  // From here on the work happens once; a repeated call must not reset the state or build the hit
  // area again.
  if (self.get().button->initialized) return;
  set_state(ctx, ButtonState::Up);
  self.write(ctx.mc).button->initialized = true;

  std::uint16_t id = 0;
  // Hit-test children go into hit_area and not into the depth list, so the state changes that add
  // and remove children there leave them alone. A record that cannot be instantiated is skipped
  // and the others still count.
  for (const Avm1ButtonRecord& record : records_in(swf::ButtonState::HIT_TEST, id)) {
    const auto made = display_object::instantiate_button_record(ctx, self, id, record);
    if (!made) {
      base::log::error(avm1_button_target, "Button ID {}: could not instantiate child ID {}", id, record.id);
      continue;
    }
    const DisplayObject child = *made;
    apply_matrix(ctx.mc, child, record.matrix);
    display_object::post_instantiation(ctx, child);
    auto& button = *self.write(ctx.mc).button;
    auto& area = button.hit_area;
    // Keeps hit_area sorted by depth with one child per depth. With depths 1 and 4 present, a
    // child at 3 goes in before 4, while another at 4 takes the place of the one there.
    const auto at = std::lower_bound(area.begin(), area.end(), child.get().base.depth,
                                     [](DisplayObject o, std::int32_t depth) { return o.get().base.depth < depth; });
    if (at != area.end() && at->get().base.depth == child.get().base.depth) *at = child;
    else area.insert(at, child);
    // The child's own matrix brings its bounds into the button's space, which is what
    // highlight_bounds expects when it applies the button's global matrix.
    button.hit_bounds = render::unite(
        button.hit_bounds, display_object::bounds_with_transform(child, child.get().base.matrix, BoundsMode::Engine));
  }
}

// Compares the records of the new state with the children on show, depth by depth, and keeps a
// child whose character matches. If Up has character 5 at depth 1 and 6 at depth 2, and Over has 5
// and 7 there, then 5 stays, 7 is made and takes over depth 2 from 6, and nothing is left in
// leaving. New children enter the depth list only after the leaving ones are gone.
void Avm1Button::set_state(DisplayContext& ctx, ButtonState state) const {
  const DisplayObject self = object_;
  // 1. The depths shown now; what stays on is taken out below.
  std::vector<std::int32_t> leaving;
  for (const auto& [depth, child] : self.get().children->depth_list) leaving.push_back(depth);
  // 2.
  self.write(ctx.mc).button->state = state;
  // 3.
  std::uint16_t id = 0;
  const std::vector<Avm1ButtonRecord> records = records_in(state_bit(state), id);
  struct Made {
    DisplayObject child;
    std::int32_t depth;
  };
  std::vector<Made> made;
  for (const Avm1ButtonRecord& record : records) {
    const std::int32_t depth = record.depth;
    // A depth the new state uses is struck off even if its character changes; replace_at_depth
    // then swaps the old child for the new one in step 5.
    std::erase(leaving, depth);
    std::optional<DisplayObject> child = self.get().children->child_at_depth(depth);
    // A kept child is the same object as before, so a movie clip carries on from where it was;
    // only its looks are set anew below.
    if (!child || child->get().character_id != record.id) {
      child = display_object::instantiate_button_record(ctx, self, id, record);
      if (!child) continue;
      // Only noted here. The depth list still holds the old child until step 5, so records sharing
      // a depth are each compared with that one.
      made.push_back({*child, depth});
    }
    apply_matrix(ctx.mc, *child, record.matrix);
    if (child->kind == DisplayObjectKind::EditText) display_object::invalidate_cached_bitmap(ctx.mc, *child);
    child->write(ctx.mc).base.color_transform = record.color_transform;
    if (child->get().base.blend_mode != record.blend_mode) {
      child->write(ctx.mc).base.blend_mode = record.blend_mode;
      // The blend mode governs how the child is mixed into its parent, so it is the parent's
      // cached bitmap that goes stale. A new child already has this button as its parent here.
      if (const auto parent = child->get().base.parent) display_object::invalidate_cached_bitmap(ctx.mc, *parent);
    }
    display_object::set_filters(ctx.mc, *child, record.filters);
  }
  // 4.
  for (const std::int32_t depth : leaving)
    if (const auto child = self.get().children->child_at_depth(depth))
      display_object::remove_child(ctx, self, *child);
  // 5.
  for (const Made& entry : made) {
    // A new child is set up, and a movie clip runs its first frame, before the depth list contains
    // it. Its parent was set by instantiate_button_record, so code run here can already walk up
    // from it.
    display_object::post_instantiation(ctx, entry.child);
    if (const auto clip = MovieClip::from(entry.child)) clip->run_frame_avm1(ctx);
    // Has to be read before the placement, which can itself put the child on stage.
    const bool was_on_stage = display_object::is_on_stage(ctx, entry.child);
    const auto replaced = display_object::replace_at_depth(ctx, self, entry.child, entry.depth);
    display_object::dispatch_added_event(ctx, self, entry.child, was_on_stage);
    if (replaced) display_object::dispatch_removed_event(ctx, *replaced);
  }
  // 6.
  display_object::invalidate_cached_bitmap(ctx.mc, self);
}

// A script may set the property to false; if the hook or the value is absent, the button counts as
// enabled. Without a script object it counts as disabled.
bool Avm1Button::enabled(DisplayContext& ctx) const {
  if (!display_object::has_avm1_script_object(object_)) return false;
  if (!ctx.hooks.read_avm1_boolean) return true;
  return ctx.hooks.read_avm1_boolean(ctx, object_, "enabled").value_or(true);
}

// Only an explicit false in useHandCursor decides by itself; a true or absent value leaves the
// answer to enabled, so a disabled button shows no hand.
bool Avm1Button::use_hand_cursor(DisplayContext& ctx) const {
  if (!display_object::has_avm1_script_object(object_)) return false;
  if (ctx.hooks.read_avm1_boolean)
    if (const auto value = ctx.hooks.read_avm1_boolean(ctx, object_, "useHandCursor"); value && !*value) return false;
  return enabled(ctx);
}

// Works in a fixed order: condition actions, sound, script method, then the state change. The
// result is true only for a key press that queued an action; the mouse events return false even
// when they had an effect.
bool Avm1Button::handle_clip_event(DisplayContext& ctx, const ClipEvent& event) const {
  const DisplayObject self = object_;
  // Key presses carry a key code, which the table has no column for, so their condition is built
  // from the event.
  if (event.kind == ClipEventKind::KeyPress) return run_actions(ctx, bc::key_press(event.key_code));
  const ButtonTransition* row = transition_of(event.kind);
  if (!row) return false;
  const ButtonState next = row->state.value_or(state());

  if (!enabled(ctx)) {
    MouseData& mouse = ctx.state.mouse;
    const auto interactive = InteractiveObject::from(self);
    // Hover and press are cleared only where they name this button, since another object may hold
    // them by now.
    if (mouse.hovered && interactive && *mouse.hovered == *interactive) mouse.hovered.reset();
    auto& left = mouse.pressed_by(MouseButton::Left);
    if (left && interactive && *left == *interactive) left.reset();
    // A disabled button falls back to Up, except for events that lead to Over, which leave it as
    // it is. A Press therefore gives Up and not Down, while a RollOver changes nothing.
    if (next != ButtonState::Over) set_state(ctx, ButtonState::Up);
    return false;
  }

  if (row->condition != 0) {
    run_actions(ctx, row->condition);
    std::optional<swf::ButtonSound> sound;
    // The sound is copied out, so the borrow of the shared data ends with this statement, before
    // the hook is called.
    if (row->sound) sound = data()->sound(*row->sound);
    if (sound) display_object::start_sound_by_id(ctx, self, sound->id, sound->sound_info);
  }

  const std::string_view method = clip_event_info(event.kind).method;
  const bool key_event = in_clip_event_set(event.kind, clip_event_set::key);
  // Key methods need the focus and an active highlight; the mouse methods pass without either.
  const bool key_method_allowed = self.get().interactive.has(InteractiveData::has_focus) &&
                                  ctx.state.highlight != FocusHighlight::NoFocus;
  if (display_object::swf_version(self) >= 6 && !method.empty() && (!key_event || key_method_allowed) &&
      ctx.hooks.queue_avm1_method)
    ctx.hooks.queue_avm1_method(ctx, self, method, false);

  // An event that leads to the current state skips set_state, which would otherwise set the looks
  // of all shown children again.
  if (next != state()) set_state(ctx, next);
  return false;
}

// Queues every matching action in definition order and tells whether there was one. The code is
// queued on the parent and not on the button, so a button without a parent runs nothing.
bool Avm1Button::run_actions(DisplayContext& ctx, std::uint16_t condition) const {
  const auto parent = object_.get().base.parent;
  if (!parent || !ctx.hooks.queue_avm1_clip_action) return false;
  bool queued = false;
  // Queueing runs no script, so the shared data stays borrowed meanwhile.
  const auto shared = data();
  for (const Avm1ButtonAction& action : shared->actions) {
    if (!matches(action.conditions, condition)) continue;
    ctx.hooks.queue_avm1_clip_action(ctx, *parent, action.code, false);
    queued = true;
  }
  return queued;
}

swf::Rectangle Avm1Button::highlight_bounds() const {
  const swf::Rectangle hit = hit_bounds();
  // The rectangle of a button without a hit area goes back untransformed, so the caller can still
  // recognise it as invalid.
  if (render::is_invalid(hit)) return hit;
  return display_object::local_to_global_matrix(object_).transform_rectangle(hit);
}

namespace display_object {

namespace {
// Counts the ancestors but stops at the limit, which is all the caller compares with.
std::uint32_t timeline_depth_of(DisplayObject object) {
  std::uint32_t levels = 0;
  for (auto parent = object.get().base.parent; parent && levels < movie_clip::max_timeline_nesting;
       parent = parent->get().base.parent)
    ++levels;
  return levels;
}

}  // namespace

std::optional<DisplayObject> instantiate_button_record(DisplayContext& ctx, DisplayObject button,
                                                       std::uint16_t button_id, const Avm1ButtonRecord& record) {
  // A button that lists itself as a record would instantiate itself without end. Longer cycles,
  // such as a button holding a clip that holds the button, are cut off by the nesting limit below.
  if (record.id == button_id) return std::nullopt;
  if (timeline_depth_of(button) >= movie_clip::max_timeline_nesting) {
    base::log::error(avm1_button_target,
                     "Not placing character {} at depth {}: timelines nested deeper than {} levels",
                     record.id, record.depth, movie_clip::max_timeline_nesting);
    return std::nullopt;
  }
  if (!ctx.services) return std::nullopt;
  const auto made =
      ctx.services->library.library_for_movie_mut(button.get().movie).instantiate_by_id(ctx.mc, record.id);
  if (!made) return std::nullopt;
  // Only the link up to the button is made here; the caller puts the child into the depth list or
  // the hit area.
  auto& base = made->write(ctx.mc).base;
  base.parent = button;
  base.depth = record.depth;
  return made;
}

void start_sound_by_id(DisplayContext& ctx, DisplayObject object, std::uint16_t id, const swf::SoundInfo& info) {
  if (ctx.hooks.start_sound) ctx.hooks.start_sound(ctx, object, swf::StartSound{id, info});
}

}  // namespace display_object

}  // namespace kestrune
