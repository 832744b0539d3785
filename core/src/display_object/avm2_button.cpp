// The AS3 button: its definition, its state slots, state switching and its
// answer to the clip events.
#include "core/display_object/avm2_button.hpp"

#include <span>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/display_object/frame_phases.hpp"

namespace kestrune {

namespace {

// What each clip event does to the button: the state it leads to and the
// sound it starts (whether or not the state changes).
struct Avm2ButtonTransition {
  ClipEventKind kind;
  ButtonState state;
  std::optional<ButtonSoundSlot> sound;
};

constexpr Avm2ButtonTransition kAvm2Transitions[] = {
    {ClipEventKind::DragOut, ButtonState::Over, std::nullopt},
    {ClipEventKind::DragOver, ButtonState::Down, std::nullopt},
    {ClipEventKind::MouseUpInside, ButtonState::Up, ButtonSoundSlot::OverToUp},
    {ClipEventKind::RollOut, ButtonState::Up, ButtonSoundSlot::OverToUp},
    {ClipEventKind::ReleaseOutside, ButtonState::Up, ButtonSoundSlot::OverToUp},
    {ClipEventKind::Press, ButtonState::Down, ButtonSoundSlot::OverToDown},
    {ClipEventKind::RollOver, ButtonState::Over, ButtonSoundSlot::UpToOver},
    {ClipEventKind::Release, ButtonState::Over, ButtonSoundSlot::DownToOver},
};

const Avm2ButtonTransition* avm2_transition_of(ClipEventKind kind) {
  for (const Avm2ButtonTransition& row : kAvm2Transitions)
    if (row.kind == kind) return &row;
  return nullptr;
}

// The cast needs Up, Over and Down to have the same numbers in both enumerations. No button state
// leads to the HitTest slot.
Avm2ButtonSlot slot_of_state(ButtonState state) { return static_cast<Avm2ButtonSlot>(state); }

// The slots in the order the frame phases and set_state visit them.
constexpr Avm2ButtonSlot kHitFirst[] = {Avm2ButtonSlot::HitTest, Avm2ButtonSlot::Up, Avm2ButtonSlot::Down,
                                        Avm2ButtonSlot::Over};
constexpr Avm2ButtonSlot kUpFirst[] = {Avm2ButtonSlot::Up, Avm2ButtonSlot::Over, Avm2ButtonSlot::Down,
                                       Avm2ButtonSlot::HitTest};

Avm2Button make_button(gc::Mutation& mc, Avm2ButtonData data, bool track_as_menu, bool needs_frame_construction);

}  // namespace

// Also requires the static data, which data and set_sounds dereference without a test.
std::optional<Avm2Button> Avm2Button::from(DisplayObject object) {
  if (object.kind != DisplayObjectKind::Avm2Button || !object.get().button || !object.get().button->avm2_static)
    return std::nullopt;
  return Avm2Button(object);
}

Avm2Button Avm2Button::expect(DisplayObject object) {
  const auto button = from(object);
  if (!button) base::fatal("expected an AVM2 button");
  return *button;
}

// Stores the records but creates no children from them; the state slots are not filled here.
Avm2Button Avm2Button::from_swf_tag(gc::Mutation& mc, const swf::DefineButton& tag,
                                    const std::shared_ptr<const SwfMovie>& movie, bool needs_frame_construction) {
  Avm2ButtonData data{.movie = movie, .id = tag.id, .records = {}, .sounds = {}};
  data.records.reserve(tag.records.size());
  for (const swf::ButtonRecord& record : tag.records) data.records.push_back(button_record_from_swf(record));
  return make_button(mc, std::move(data), tag.is_track_as_menu, needs_frame_construction);
}

Avm2Button Avm2Button::new_empty(gc::Mutation& mc, const std::shared_ptr<const SwfMovie>& movie) {
  return make_button(mc, Avm2ButtonData{.movie = movie, .id = 0, .records = {}, .sounds = {}}, false, false);
}

namespace {
// The id and the movie are copied first because data is moved into the static part before the node
// is finished.
Avm2Button make_button(gc::Mutation& mc, Avm2ButtonData data, bool track_as_menu, bool needs_frame_construction) {
  const std::uint16_t id = data.id;
  const auto movie = data.movie;
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::Avm2Button, movie);
  auto& node = object.write(mc);
  node.character_id = id;
  node.button->avm2_static = mc.make<Avm2ButtonStatic>(std::move(data));
  node.button->track_as_menu = track_as_menu;
  node.button->needs_frame_construction = needs_frame_construction;
  return Avm2Button::expect(object);
}
}  // namespace

// The Ref keeps the cell borrowed while it lives, so it must be gone before set_sounds borrows the
// cell for writing.
BorrowCell<Avm2ButtonData>::Ref Avm2Button::data() const { return (*button().avm2_static)->data.borrow(); }

void Avm2Button::set_sounds(gc::Mutation& mc, const swf::DefineButtonSound& sounds) const {
  const gc::Gc<Avm2ButtonStatic> shared = *button().avm2_static;
  shared->data.borrow_mut(mc, shared)->sounds = button_sounds_from(sounds);
}

// Accepts exactly one flag. A combination such as UP and OVER together names no single slot and
// gives none.
std::optional<Avm2ButtonSlot> Avm2Button::slot_of_bit(std::uint8_t state_bit) {
  switch (state_bit) {
    case swf::ButtonState::UP: return Avm2ButtonSlot::Up;
    case swf::ButtonState::OVER: return Avm2ButtonSlot::Over;
    case swf::ButtonState::DOWN: return Avm2ButtonSlot::Down;
    case swf::ButtonState::HIT_TEST: return Avm2ButtonSlot::HitTest;
    default: return std::nullopt;
  }
}

// Disabling also brings the button back to Up, so it does not stay pressed or hovered in its
// looks; enabling leaves the state as it is.
void Avm2Button::set_enabled(DisplayContext& ctx, bool enabled) const {
  button_mut(ctx.mc).enabled = enabled;
  if (!enabled) set_state(ctx, ButtonState::Up);
}

void Avm2Button::set_track_as_menu(gc::Mutation& mc, bool value) const { button_mut(mc).track_as_menu = value; }

void Avm2Button::set_use_hand_cursor(gc::Mutation& mc, bool value) const { button_mut(mc).use_hand_cursor = value; }

// Checks the button itself and then each parent up to the root. A button placed under its own
// descendant would close the parent chain into a ring, and a walk like this one would not end.
StateChildFault Avm2Button::state_child_fault(DisplayObject object) const {
  if (object == object_) return StateChildFault::IsButton;
  for (auto at = object_.get().base.parent; at; at = at->get().base.parent)
    if (*at == object) return StateChildFault::IsAncestor;
  return StateChildFault::None;
}

namespace {
// A state object leaves the button; one that another container took since
// keeps the parent it has now.
void release_state(DisplayContext& ctx, DisplayObject button, DisplayObject object) {
  if (object.get().base.parent == button) display_object::set_parent(ctx, object, std::nullopt);
}
}  // namespace

// Puts an object into a slot, or empties the slot when there is none. Only the object of the state
// on show gets the button as its parent, along with the events of being added; one stored for
// another state waits without a parent until set_state shows it.
void Avm2Button::set_state_child(DisplayContext& ctx, std::uint8_t state_bit,
                                 std::optional<DisplayObject> object) const {
  const DisplayObject self = object_;
  // 1.
  const bool was_on_stage = object && display_object::is_on_stage(ctx, *object);
  // 2. - 3.
  const std::optional<Avm2ButtonSlot> slot = slot_of_bit(state_bit);
  std::optional<DisplayObject> old;
  if (slot) {
    old = button().slot(*slot);
    button_mut(ctx.mc).states[static_cast<std::size_t>(*slot)] = object;
  }
  // Storing the object the slot already has is no replacement: without this reset it would be
  // released and reported as removed just after being added.
  if (old && object && *old == *object) old.reset();
  // 4.
  const bool current = slot && *slot != Avm2ButtonSlot::HitTest && *slot == slot_of_state(state());
  // 5.
  if (!object) {
    // Emptying a slot releases its object, but a removed event is sent only if that object was on
    // show.
    if (old) {
      release_state(ctx, self, *old);
      if (current) display_object::dispatch_removed_event(ctx, *old);
    }
    return;
  }
  // 6.
  if (const auto parent = object->get().base.parent; parent && is_container(parent->kind))
    display_object::remove_child(ctx, *parent, *object);
  // 8.
  if (!current) {
    // Neither object is on show through this slot, so no events are sent. The new one has still
    // left its former container above.
    if (old) release_state(ctx, self, *old);
    return;
  }
  // 7.
  object->write(ctx.mc).base.parent = self;
  // The slot and the new parent are already in place when the old object goes, so the event
  // handlers below find the change complete.
  if (old) release_state(ctx, self, *old);
  // was_on_stage dates from the start of the method, since remove_child may have taken the object
  // off the stage in between.
  display_object::dispatch_added_event(ctx, self, *object, was_on_stage);
  if (old) display_object::dispatch_removed_event(ctx, *old);
  // The newly shown object goes through the rest of a frame at once: construction is announced,
  // its frame scripts run, the frame's exit is announced, and then pending load events go out. The
  // scripts must stay between the two broadcasts.
  if (ctx.hooks.broadcast_frame_event) ctx.hooks.broadcast_frame_event(ctx, "frameConstructed");
  display_object::run_frame_scripts(ctx, *object);
  if (ctx.hooks.broadcast_frame_event) ctx.hooks.broadcast_frame_event(ctx, "exitFrame");
  if (ctx.hooks.dispatch_pending_load_events) ctx.hooks.dispatch_pending_load_events(ctx);
}

// Releases the objects of all four slots and then attaches just the one to show. Since the
// attaching comes last, an object that sits in both Up and Over is released through one slot and
// still ends up with the button as its parent.
void Avm2Button::set_state(DisplayContext& ctx, ButtonState state) const {
  const DisplayObject self = object_;
  display_object::invalidate_cached_bitmap(ctx.mc, self);
  button_mut(ctx.mc).state = state;
  for (const Avm2ButtonSlot slot : kHitFirst)
    if (const auto object = button().slot(slot)) release_state(ctx, self, *object);
  const auto shown = button().current_state();
  // A state with an empty slot is allowed: the state has changed and nothing is attached.
  if (!shown) return;
  // A button shown inside its own state would make the parent chain a loop.
  if (state_child_fault(*shown) != StateChildFault::None) {
    base::log::warn(avm2_button_log_target, "A button cannot show an ancestor or itself as its state");
    return;
  }
  shown->write(ctx.mc).base.parent = self;
}

// Returns true for every kind in the table, even if the state stays the same, and false for the
// rest. The sound starts before the state changes, and its copy no longer holds the shared data
// borrowed.
bool Avm2Button::handle_clip_event(DisplayContext& ctx, const ClipEvent& event) const {
  const Avm2ButtonTransition* row = avm2_transition_of(event.kind);
  if (!row) return false;
  std::optional<swf::ButtonSound> sound;
  if (row->sound) sound = data()->sound(*row->sound);
  if (sound) display_object::start_sound_by_id(ctx, object_, sound->id, sound->sound_info);
  if (row->state != state()) set_state(ctx, row->state);
  return true;
}

// Visits all four slots, so the objects of states not on show enter the frame as well.
void Avm2Button::enter_frame(DisplayContext& ctx) const {
  for (const Avm2ButtonSlot slot : kHitFirst)
    if (const auto object = button().slot(slot)) display_object::enter_frame(ctx, *object);
}

void Avm2Button::run_frame_scripts(DisplayContext& ctx) const {
  // The flag serves for one pass: it selects the Up-first order and is cleared before any script
  // runs, so a nested call made by a script takes the HitTest-first order unless the flag was set
  // again.
  const bool own_pass = button().own_frame_ran;
  if (own_pass) button_mut(ctx.mc).own_frame_ran = false;
  for (const Avm2ButtonSlot slot : own_pass ? std::span(kUpFirst) : std::span(kHitFirst))
    if (const auto object = button().slot(slot)) display_object::run_frame_scripts(ctx, *object);
}

}  // namespace kestrune
