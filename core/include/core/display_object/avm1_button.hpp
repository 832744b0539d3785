#pragma once
// The button of a movie that runs ActionScript 1/2: the records of its
// current state (Up, Over, Down) shown as children, the records of its
// hit-test state kept apart as its hit area, the state changes the clip
// events bring, the condition actions and sounds of each transition, and
// the on-methods of its AVM1 object.
//
// What every instance of one button character shares (records, condition
// actions, sounds) sits in one arena record behind a borrow flag; it changes
// only at preload (DefineButtonCxform, DefineButtonSound).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/borrow_cell.hpp"
#include "render/filters.hpp"
#include "render/matrix.hpp"
#include "swf/definitions/button.hpp"

namespace kestrune {

// One button record in the engine's own terms.
struct Avm1ButtonRecord {
  std::uint8_t states = 0;  // swf::ButtonState bits
  std::uint16_t id = 0;     // the character shown
  std::uint16_t depth = 0;
  render::Matrix matrix;
  swf::ColorTransform color_transform;
  std::vector<render::Filter> filters;
  DisplayBlendMode blend_mode = DisplayBlendMode::Normal;
};

// A condition action: its bytecode and its condition word (bits 0 to 8 the
// transitions, bits 9 to 15 a key code).
struct Avm1ButtonAction {
  SwfSlice code;
  std::uint16_t conditions = 0;
};

// The four transition sounds, by slot.
enum class ButtonSoundSlot : std::uint8_t { UpToOver = 0, OverToDown = 1, DownToOver = 2, OverToUp = 3 };
using ButtonSounds = std::array<std::optional<swf::ButtonSound>, 4>;

// What the buttons of both machines take from their tags: a record in the
// engine's terms, and a DefineButtonSound's entries by slot (a missing
// sound leaves its slot empty).
Avm1ButtonRecord button_record_from_swf(const swf::ButtonRecord& record);
ButtonSounds button_sounds_from(const swf::DefineButtonSound& sounds);

struct Avm1ButtonData {
  std::shared_ptr<const SwfMovie> movie;
  std::uint16_t id = 0;
  std::vector<Avm1ButtonRecord> records;
  std::vector<Avm1ButtonAction> actions;
  ButtonSounds sounds;

  const std::optional<swf::ButtonSound>& sound(ButtonSoundSlot slot) const {
    return sounds[static_cast<std::size_t>(slot)];
  }
};

class Avm1ButtonStatic final : public gc::Object {
public:
  explicit Avm1ButtonStatic(Avm1ButtonData data) : data(std::move(data)) {}
  BorrowCell<Avm1ButtonData> data;
  void trace(gc::Tracer&) const override {}
};

// The key-press conditions of the condition word (its transition bits are
// swf::ButtonActionCondition's).
namespace button_condition {
// Conditions of this value or more are key presses (the key code << 9).
inline constexpr std::uint16_t first_key_press = 512;
inline constexpr std::uint16_t key_press(std::uint8_t key_code) {
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(key_code & 0x7F) << 9);
}
}  // namespace button_condition

class Avm1Button {
public:
  static std::optional<Avm1Button> from(DisplayObject object);
  // For callers that know the kind: anything else is a broken invariant.
  static Avm1Button expect(DisplayObject object);

  // A library prototype of a DefineButton or DefineButton2 record: the
  // records converted, the actions as slices of the movie, no sounds.
  static Avm1Button from_swf_tag(gc::Mutation& mc, const swf::DefineButton& tag,
                                 const std::shared_ptr<const SwfMovie>& movie);

  DisplayObject as_display_object() const { return object_; }
  ButtonState state() const { return object_.get().button->state; }
  BorrowCell<Avm1ButtonData>::Ref data() const;
  // The union of the hit-area objects' bounds under their own matrices.
  swf::Rectangle hit_bounds() const { return object_.get().button->hit_bounds; }

  // DefineButtonCxform: the first min(n, m) records take the transforms.
  void set_colors(gc::Mutation& mc, std::span<const swf::ColorTransform> transforms) const;
  // DefineButtonSound: the four slots replaced; a missing sound clears one.
  void set_sounds(gc::Mutation& mc, const swf::DefineButtonSound& sounds) const;

  // Name, AVM1 object, the Up state and the hit area.
  void post_instantiation(DisplayContext& ctx) const;
  // Shows the records of `state`: children at the same depth made from the
  // same character stay, the others are replaced or removed.
  void set_state(DisplayContext& ctx, ButtonState state) const;

  // The AVM1 object's "enabled" and "useHandCursor", read as booleans.
  bool enabled(DisplayContext& ctx) const;
  bool use_hand_cursor(DisplayContext& ctx) const;

  // The state change, actions, sound and method of one clip event; whether
  // it was handled (only a key press that queued an action is).
  bool handle_clip_event(DisplayContext& ctx, const ClipEvent& event) const;
  // Queues every action whose condition word matches `condition` on the
  // parent clip; whether one was queued.
  bool run_actions(DisplayContext& ctx, std::uint16_t condition) const;

  // The focus highlight: the hit bounds under the local-to-global matrix.
  swf::Rectangle highlight_bounds() const;

private:
  explicit Avm1Button(DisplayObject object) : object_(object) {}
  // The records shown in any of `states` (swf::ButtonState bits), and the
  // button's character id.
  std::vector<Avm1ButtonRecord> records_in(std::uint8_t states, std::uint16_t& id) const;
  DisplayObject object_;
};

namespace display_object {

// A character of the button's movie for one of its records, with the
// button as its parent and the record's depth. A record naming the button
// itself, or a button nested too deep in timelines, places nothing.
std::optional<DisplayObject> instantiate_button_record(DisplayContext& ctx, DisplayObject button,
                                                       std::uint16_t button_id, const Avm1ButtonRecord& record);

// Starts, or stops, the sound character `id` of the object's movie by the
// sound info's event: Event always starts, Start only when no instance of
// the sound plays, Stop stops every instance. Anything but a sound
// character does nothing.
void start_sound_by_id(DisplayContext& ctx, DisplayObject object, std::uint16_t id, const swf::SoundInfo& info);

}  // namespace display_object

}  // namespace kestrune
