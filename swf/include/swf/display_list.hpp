#pragma once
// Records of the display-list tags: PlaceObject (versions 1 to 4, with AVM1 clip
// actions), RemoveObject (both codes), FrameLabel, DefineSceneAndFrameLabelData
// and SetTabIndex, with their readers. Strings, action bytes and AMF data borrow
// the tag body.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "swf/filter.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

// The 19 clip-event bits at their file positions.
class ClipEventFlag {
public:
  static constexpr std::uint32_t LOAD = 0x1;
  static constexpr std::uint32_t ENTER_FRAME = 0x2;
  static constexpr std::uint32_t UNLOAD = 0x4;
  static constexpr std::uint32_t MOUSE_MOVE = 0x8;
  static constexpr std::uint32_t MOUSE_DOWN = 0x10;
  static constexpr std::uint32_t MOUSE_UP = 0x20;
  static constexpr std::uint32_t KEY_DOWN = 0x40;
  static constexpr std::uint32_t KEY_UP = 0x80;
  static constexpr std::uint32_t DATA = 0x100;
  static constexpr std::uint32_t INITIALIZE = 0x200;
  static constexpr std::uint32_t PRESS = 0x400;
  static constexpr std::uint32_t RELEASE = 0x800;
  static constexpr std::uint32_t RELEASE_OUTSIDE = 0x1000;
  static constexpr std::uint32_t ROLL_OVER = 0x2000;
  static constexpr std::uint32_t ROLL_OUT = 0x4000;
  static constexpr std::uint32_t DRAG_OVER = 0x8000;
  static constexpr std::uint32_t DRAG_OUT = 0x10000;
  static constexpr std::uint32_t KEY_PRESS = 0x20000;
  static constexpr std::uint32_t CONSTRUCT = 0x40000;
  static constexpr std::uint32_t MASK = 0x7FFFF;

  constexpr ClipEventFlag() = default;
  constexpr explicit ClipEventFlag(std::uint32_t bits) : bits_(bits & MASK) {}
  constexpr std::uint32_t bits() const { return bits_; }
  constexpr bool contains(std::uint32_t flags) const { return (bits_ & flags) == flags; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool operator==(const ClipEventFlag&) const = default;
  // "LOAD | ENTER_FRAME"; "0x0" for the empty set.
  std::string debug() const;

private:
  std::uint32_t bits_ = 0;
};

struct ClipAction {
  ClipEventFlag events;
  std::optional<std::uint8_t> key_code;
  Bytes action_data;  // AVM1 bytes
};

struct ClipActions {
  ClipEventFlag all_event_flags;
  std::vector<ClipAction> records;
};

struct PlaceObjectAction {
  enum class Kind : std::uint8_t { Place, Modify, Replace };
  Kind kind = Kind::Place;
  std::uint16_t character_id = 0;  // Place and Replace only

  static PlaceObjectAction place(std::uint16_t id) { return {Kind::Place, id}; }
  static PlaceObjectAction modify() { return {Kind::Modify, 0}; }
  static PlaceObjectAction replace(std::uint16_t id) { return {Kind::Replace, id}; }
  bool operator==(const PlaceObjectAction&) const = default;
};

struct PlaceObject {
  std::uint8_t version = 1;
  PlaceObjectAction action;
  std::uint16_t depth = 0;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> color_transform;
  std::optional<std::uint16_t> ratio;
  std::optional<SwfStr> name;
  std::optional<std::uint16_t> clip_depth;
  std::optional<SwfStr> class_name;
  std::optional<std::vector<Filter>> filters;
  std::optional<Color> background_color;
  std::optional<BlendMode> blend_mode;
  std::optional<ClipActions> clip_actions;
  bool has_image = false;
  std::optional<bool> is_bitmap_cached;
  std::optional<bool> is_visible;
  std::optional<Bytes> amf_data;
};

// Codes 5 (with the character id) and 28 (depth only).
struct RemoveObject {
  std::uint16_t depth = 0;
  std::optional<std::uint16_t> character_id;
  bool operator==(const RemoveObject&) const = default;
};

struct FrameLabel {
  SwfStr label;
  bool is_anchor = false;
};

struct SceneEntry {
  std::uint32_t offset = 0;  // the frame where the scene starts
  SwfStr name;
};
struct FrameLabelEntry {
  std::uint32_t frame_num = 0;
  SwfStr label;
};
struct DefineSceneAndFrameLabelData {
  std::vector<SceneEntry> scenes;
  std::vector<FrameLabelEntry> frame_labels;
};

struct SetTabIndex {
  std::uint16_t depth = 0;
  std::uint16_t tab_index = 0;
  bool operator==(const SetTabIndex&) const = default;
};

namespace read {
Result<PlaceObject> read_place_object(Reader& reader);
// version is 2, 3 or 4.
Result<PlaceObject> read_place_object_2_3_4(Reader& reader, std::uint8_t version);
// Flag words are 16-bit below SWF 6 (the reader's version), else 32-bit.
Result<ClipActions> read_clip_actions(Reader& reader);
Result<RemoveObject> read_remove_object_1(Reader& reader);
Result<RemoveObject> read_remove_object_2(Reader& reader);
Result<FrameLabel> read_frame_label(Reader& reader);
Result<DefineSceneAndFrameLabelData> read_define_scene_and_frame_label_data(Reader& reader);
Result<SetTabIndex> read_set_tab_index(Reader& reader);
}  // namespace read

}  // namespace swf
