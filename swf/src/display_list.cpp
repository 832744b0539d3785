/*
 * Decodes the tags that place, change and remove objects on the display list, together with frame
 * labels, scene data and tab indexes, and prints clip event flags as text. Placement is the core:
 * a flags word tells which optional fields exist, and they follow in a fixed order that is not the
 * order of the flag bits. Filters and clip actions are read by their own functions on the same
 * Reader, so each has to stop exactly where the next field begins. The movie version held by the
 * Reader sets the width of the clip event flags and allows the anchor byte of a label.
 */
#include "swf/display_list.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace swf {

// Joins the names of the set bits with " | " in the order of the table. Each named bit is removed
// from a copy, and what remains is added as one hex number, so unknown bits still show up. No bits
// at all give "0x0".
std::string ClipEventFlag::debug() const {
  static constexpr std::pair<std::uint32_t, const char*> NAMES[] = {
      {LOAD, "LOAD"},
      {ENTER_FRAME, "ENTER_FRAME"},
      {UNLOAD, "UNLOAD"},
      {MOUSE_MOVE, "MOUSE_MOVE"},
      {MOUSE_DOWN, "MOUSE_DOWN"},
      {MOUSE_UP, "MOUSE_UP"},
      {KEY_DOWN, "KEY_DOWN"},
      {KEY_UP, "KEY_UP"},
      {DATA, "DATA"},
      {INITIALIZE, "INITIALIZE"},
      {PRESS, "PRESS"},
      {RELEASE, "RELEASE"},
      {RELEASE_OUTSIDE, "RELEASE_OUTSIDE"},
      {ROLL_OVER, "ROLL_OVER"},
      {ROLL_OUT, "ROLL_OUT"},
      {DRAG_OVER, "DRAG_OVER"},
      {DRAG_OUT, "DRAG_OUT"},
      {KEY_PRESS, "KEY_PRESS"},
      {CONSTRUCT, "CONSTRUCT"},
  };
  if (bits_ == 0) return "0x0";
  std::string out;
  std::uint32_t left = bits_;
  for (const auto& [bit, name] : NAMES) {
    if ((bits_ & bit) == 0) continue;
    if (!out.empty()) out += " | ";
    out += name;
    left &= ~bit;
  }
  if (left != 0) {
    if (!out.empty()) out += " | ";
    out += fmt::format("0x{:x}", left);
  }
  return out;
}

namespace read {

namespace {
// The PlaceObject2/3/4 flag bits.
constexpr std::uint16_t PO_MOVE = 0x1;
constexpr std::uint16_t PO_HAS_CHARACTER = 0x2;
constexpr std::uint16_t PO_HAS_MATRIX = 0x4;
constexpr std::uint16_t PO_HAS_COLOR_TRANSFORM = 0x8;
constexpr std::uint16_t PO_HAS_RATIO = 0x10;
constexpr std::uint16_t PO_HAS_NAME = 0x20;
constexpr std::uint16_t PO_HAS_CLIP_DEPTH = 0x40;
constexpr std::uint16_t PO_HAS_CLIP_ACTIONS = 0x80;
constexpr std::uint16_t PO_HAS_FILTERS = 0x100;
constexpr std::uint16_t PO_HAS_BLEND_MODE = 0x200;
constexpr std::uint16_t PO_CACHE_AS_BITMAP = 0x400;
constexpr std::uint16_t PO_HAS_CLASS_NAME = 0x800;
constexpr std::uint16_t PO_HAS_IMAGE = 0x1000;
constexpr std::uint16_t PO_IS_VISIBLE = 0x2000;
constexpr std::uint16_t PO_HAS_BACKGROUND_COLOR = 0x4000;
}  // namespace

Result<PlaceObject> read_place_object(Reader& reader) {
  PlaceObject po;
  po.version = 1;
  // This check covers both 16-bit reads below, which is why their results are dereferenced without
  // a test.
  if (reader.size() < 4) return std::unexpected(Error::eof());
  std::uint16_t id = *reader.read_u16();
  po.depth = *reader.read_u16();
  po.action = PlaceObjectAction::place(id);
  po.matrix = OSTREL_TRY(reader.read_matrix());
  // There are no flags in this version: the colour transform is present exactly when bytes are
  // left after the matrix.
  if (!reader.empty()) po.color_transform = OSTREL_TRY(reader.read_color_transform(false));
  return po;
}

Result<PlaceObject> read_place_object_2_3_4(Reader& reader, std::uint8_t version) {
  PlaceObject po;
  po.version = version;
  // Version 2 has a single flags byte, so none of the flags from 0x100 up can be set there. Later
  // versions have two bytes, of which the top bit is dropped.
  std::uint16_t flags = version == 2 ? OSTREL_TRY(reader.read_u8()) : (OSTREL_TRY(reader.read_u16()) & 0x7FFF);
  po.depth = OSTREL_TRY(reader.read_u16());
  bool has_character = (flags & PO_HAS_CHARACTER) != 0;
  // An image without a character id has to be found by class name, so the name is present in that
  // case even without its own flag.
  if ((flags & PO_HAS_CLASS_NAME) != 0 || ((flags & PO_HAS_IMAGE) != 0 && !has_character)) {
    po.class_name = OSTREL_TRY(reader.read_str());
  }
  bool move = (flags & PO_MOVE) != 0;
  // Move and character together replace the object at the depth, character alone places a new one,
  // and move alone changes what is there. With neither there is nothing to do, and the tag is
  // refused.
  if (move && has_character) {
    po.action = PlaceObjectAction::replace(OSTREL_TRY(reader.read_u16()));
  } else if (has_character) {
    po.action = PlaceObjectAction::place(OSTREL_TRY(reader.read_u16()));
  } else if (move) {
    po.action = PlaceObjectAction::modify();
  } else {
    return std::unexpected(Error::invalid_data("Invalid PlaceObject type"));
  }
  if (flags & PO_HAS_MATRIX) po.matrix = OSTREL_TRY(reader.read_matrix());
  if (flags & PO_HAS_COLOR_TRANSFORM) po.color_transform = OSTREL_TRY(reader.read_color_transform(true));
  if (flags & PO_HAS_RATIO) po.ratio = OSTREL_TRY(reader.read_u16());
  if (flags & PO_HAS_NAME) po.name = OSTREL_TRY(reader.read_str());
  if (flags & PO_HAS_CLIP_DEPTH) po.clip_depth = OSTREL_TRY(reader.read_u16());
  if (flags & PO_HAS_FILTERS) {
    std::uint8_t count = OSTREL_TRY(reader.read_u8());
    std::vector<Filter> filters;
    // Every filter takes at least 10 bytes: never reserve more than the body can hold.
    filters.reserve(std::min<std::size_t>(count, reader.size() / 10));
    // The smallest filter is the blur: a type byte, two 4-byte radii and a flags byte make the 10
    // used above. The loop still reads the full count and fails if the body runs out.
    for (unsigned i = 0; i < count; ++i) filters.push_back(OSTREL_TRY(read_filter(reader)));
    po.filters = std::move(filters);
  }
  if (flags & PO_HAS_BLEND_MODE) {
    std::uint8_t code = OSTREL_TRY(reader.read_u8());
    auto mode = blend_mode_from_u8(code);
    if (!mode) return std::unexpected(Error::invalid_data("Invalid blend mode"));
    po.blend_mode = *mode;
  }
  if (flags & PO_CACHE_AS_BITMAP) {
    // A missing byte means cached: some writers set the flag without the byte.
    auto byte = reader.read_u8();
    po.is_bitmap_cached = byte ? *byte != 0 : true;
  }
  if (flags & PO_IS_VISIBLE) po.is_visible = OSTREL_TRY(reader.read_u8()) != 0;
  if (version >= 3 && (flags & PO_HAS_BACKGROUND_COLOR)) po.background_color = OSTREL_TRY(reader.read_rgba());
  if (flags & PO_HAS_CLIP_ACTIONS) po.clip_actions = OSTREL_TRY(read_clip_actions(reader));
  po.has_image = (flags & PO_HAS_IMAGE) != 0;
  // Version 4 ends with data that has no length field, so everything left after the clip actions
  // belongs to it.
  if (version == 4) po.amf_data = reader.read_rest();
  return po;
}

// Reads handlers until a flags word has no known event bit or can no longer be read, so a list
// without its end marker is accepted. A body that breaks off inside a handler is still an error.
Result<ClipActions> read_clip_actions(Reader& reader) {
  const bool wide = reader.version() >= 6;
  // Event flags take four bytes from movie version 6 and two before it. A failed read becomes an
  // empty optional, which lets the callers decide that a missing word is not an error.
  auto read_flags = [&]() -> std::optional<std::uint32_t> {
    if (wide) {
      auto word = reader.read_u32();
      return word ? std::optional<std::uint32_t>(*word) : std::nullopt;
    }
    auto word = reader.read_u16();
    return word ? std::optional<std::uint32_t>(*word) : std::nullopt;
  };
  OSTREL_TRY(reader.read_u16());  // reserved
  ClipActions actions;
  actions.all_event_flags = ClipEventFlag(read_flags().value_or(0));
  while (true) {
    auto word = read_flags();
    if (!word || (*word & ClipEventFlag::MASK) == 0) break;
    std::uint32_t length = OSTREL_TRY(reader.read_u32());
    ClipAction action;
    action.events = ClipEventFlag(*word);
    if (*word & ClipEventFlag::KEY_PRESS) {
      // The key code is counted in the length, so a length of 5 means the code and 4 bytes of
      // actions. With 0 the subtraction below would wrap around to 4294967295.
      if (length == 0) return std::unexpected(Error::invalid_data("keyPress clip action without key code"));
      action.key_code = OSTREL_TRY(reader.read_u8());
      action.action_data = OSTREL_TRY(reader.read_slice(length - 1));
    } else {
      action.action_data = OSTREL_TRY(reader.read_slice(length));
    }
    actions.records.push_back(action);
  }
  return actions;
}

Result<RemoveObject> read_remove_object_1(Reader& reader) {
  if (reader.size() < 4) return std::unexpected(Error::eof());
  RemoveObject ro;
  ro.character_id = *reader.read_u16();
  ro.depth = *reader.read_u16();
  return ro;
}

Result<RemoveObject> read_remove_object_2(Reader& reader) {
  // This tag names only a depth, so the character id stays empty, unlike in the first version of
  // the tag.
  return RemoveObject{OSTREL_TRY(reader.read_u16()), std::nullopt};
}

Result<FrameLabel> read_frame_label(Reader& reader) {
  FrameLabel label;
  label.label = OSTREL_TRY(reader.read_str());
  // The anchor byte is optional even from version 6. The test for remaining bytes also makes the
  // unchecked dereference valid.
  if (reader.version() >= 6 && !reader.empty()) label.is_anchor = *reader.read_u8() != 0;
  return label;
}

Result<DefineSceneAndFrameLabelData> read_define_scene_and_frame_label_data(Reader& reader) {
  // Limits only the memory reserved up front, because the counts come from the file and may be as
  // large as 32 bits allow. Longer lists still load and grow as their entries are read.
  constexpr std::uint32_t MAX_RESERVE = 256;
  DefineSceneAndFrameLabelData data;
  std::uint32_t scene_count = OSTREL_TRY(reader.read_encoded_u32());
  data.scenes.reserve(std::min(scene_count, MAX_RESERVE));
  for (std::uint32_t i = 0; i < scene_count; ++i) {
    std::uint32_t offset = OSTREL_TRY(reader.read_encoded_u32());
    data.scenes.push_back(SceneEntry{offset, OSTREL_TRY(reader.read_str())});
  }
  std::uint32_t label_count = OSTREL_TRY(reader.read_encoded_u32());
  data.frame_labels.reserve(std::min(label_count, MAX_RESERVE));
  for (std::uint32_t i = 0; i < label_count; ++i) {
    std::uint32_t frame = OSTREL_TRY(reader.read_encoded_u32());
    data.frame_labels.push_back(FrameLabelEntry{frame, OSTREL_TRY(reader.read_str())});
  }
  return data;
}

Result<SetTabIndex> read_set_tab_index(Reader& reader) {
  if (reader.size() < 4) return std::unexpected(Error::eof());
  SetTabIndex tab;
  tab.depth = *reader.read_u16();
  tab.tab_index = *reader.read_u16();
  return tab;
}

}  // namespace read
}  // namespace swf
