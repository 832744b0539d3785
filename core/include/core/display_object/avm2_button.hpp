#pragma once
// The button of a movie that runs ActionScript 3 (the AS3 SimpleButton).
// Unlike the AVM1 button it holds its states as four objects of its own,
// up, over, down and hit test, of which only the shown one has the button
// as its parent and is drawn; the hit-test object serves mouse picking only.
//
// A button of a DefineButton tag is a library prototype copied for each
// placement; the copy builds its AS3 object and its states from the
// records on its first construct step. A button a script makes starts
// empty and gets its states from the script.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/avm1_button.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/borrow_cell.hpp"
#include "swf/definitions/button.hpp"

namespace kestrune {

// What every copy of one button character shares: its records and its
// transition sounds (set at preload by DefineButtonSound).
struct Avm2ButtonData {
  std::shared_ptr<const SwfMovie> movie;
  std::uint16_t id = 0;  // 0 for a button a script made
  std::vector<Avm1ButtonRecord> records;
  ButtonSounds sounds;

  const std::optional<swf::ButtonSound>& sound(ButtonSoundSlot slot) const {
    return sounds[static_cast<std::size_t>(slot)];
  }
};

class Avm2ButtonStatic final : public gc::Object {
public:
  explicit Avm2ButtonStatic(Avm2ButtonData data) : data(std::move(data)) {}
  BorrowCell<Avm2ButtonData> data;
  void trace(gc::Tracer&) const override {}
};

inline constexpr std::string_view avm2_button_log_target = "kestrune_core::display_object::avm2_button";

// At most this many construct steps run a frame pass of their own in one
// frame; later buttons skip theirs. Each pass goes over the whole stage, so
// a frame making thousands of buttons would otherwise run one pass per
// button, nested inside each other in the construct phase, one after
// another where buttons are constructed as they are placed.
inline constexpr std::uint32_t max_button_frame_passes = 8;

// A state object offered to a button that is the button or one of its
// ancestors: it would make the parent chain a loop.
enum class StateChildFault : std::uint8_t { None, IsButton, IsAncestor };

class Avm2Button {
public:
  static std::optional<Avm2Button> from(DisplayObject object);
  // For callers that know the kind: anything else is a broken invariant.
  static Avm2Button expect(DisplayObject object);

  // A button of a DefineButton or DefineButton2 record; a library
  // prototype builds its states on its first construct step.
  static Avm2Button from_swf_tag(gc::Mutation& mc, const swf::DefineButton& tag,
                                 const std::shared_ptr<const SwfMovie>& movie, bool needs_frame_construction);
  // A button without records, for a script: id 0, no states.
  static Avm2Button new_empty(gc::Mutation& mc, const std::shared_ptr<const SwfMovie>& movie);

  DisplayObject as_display_object() const { return object_; }
  const ButtonData& button() const { return *object_.get().button; }
  ButtonState state() const { return button().state; }
  BorrowCell<Avm2ButtonData>::Ref data() const;

  // DefineButtonSound: the four entries replaced in tag order.
  void set_sounds(gc::Mutation& mc, const swf::DefineButtonSound& sounds) const;

  // The slot a record state bit names (UP 1, OVER 2, DOWN 4, HIT_TEST 8);
  // none for any other value.
  static std::optional<Avm2ButtonSlot> slot_of_bit(std::uint8_t state_bit);
  const std::optional<DisplayObject>& state_object(Avm2ButtonSlot slot) const { return button().slot(slot); }

  void set_enabled(DisplayContext& ctx, bool enabled) const;
  void set_track_as_menu(gc::Mutation& mc, bool value) const;
  void set_use_hand_cursor(gc::Mutation& mc, bool value) const;

  // Whether `object` may become a state of this button.
  StateChildFault state_child_fault(DisplayObject object) const;
  // Replaces the object of one slot (a state bit) with `object` or none;
  // only the shown state's object is parented to the button.
  void set_state_child(DisplayContext& ctx, std::uint8_t state_bit, std::optional<DisplayObject> object) const;
  // Shows another state: the new state's object becomes the one child.
  void set_state(DisplayContext& ctx, ButtonState state) const;

  // The state change and transition sound of a clip event the button's
  // filter let through; whether the event was one of the button's.
  bool handle_clip_event(DisplayContext& ctx, const ClipEvent& event) const;

  // The frame phases: the states carried through, and on the first
  // construct step the AS3 object and the states built from the records.
  void enter_frame(DisplayContext& ctx) const;
  void construct_frame(DisplayContext& ctx) const;
  void run_frame_scripts(DisplayContext& ctx) const;

  // The object of one record state bit built from the records: the single
  // record's character itself, else a clip holding every record's
  // character (`holder` says which).
  struct BuiltState {
    DisplayObject object;
    bool holder;
  };
  BuiltState create_state(DisplayContext& ctx, std::uint8_t state_bit) const;

private:
  explicit Avm2Button(DisplayObject object) : object_(object) {}
  ButtonData& button_mut(gc::Mutation& mc) const { return *object_.write(mc).button; }
  void run_own_frame_pass(DisplayContext& ctx) const;
  DisplayObject object_;
};

}  // namespace kestrune
