// Display-list tags (PlaceObject 1-4 with clip actions, RemoveObject), buttons
// and sound tags.
#include "errors.hpp"
#include "swf/write/writer.hpp"

namespace swf::write {

using detail::refuse;

// The body is built in a scratch buffer because the tag header, which comes first, needs its
// length, and the matrix is packed to a varying size.
Result<void> Writer::write_place_object(const PlaceObject& place) {
  if (place.action.kind != PlaceObjectAction::Kind::Place) {
    return refuse("PlaceObject version 1 can only use a Place action.");
  }
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(place.action.character_id);
  w.write_u16(place.depth);
  // Version 1 has no flags to mark a missing matrix, so an absent one is written as the identity.
  OSTREL_TRY(w.write_matrix(place.matrix.value_or(Matrix::identity())));
  // No flag announces the colour transform either; a reader can tell it is there only from bytes
  // remaining in the tag.
  if (place.color_transform) OSTREL_TRY(w.write_color_transform_no_alpha(*place.color_transform));
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::PlaceObject), body);
}

// Handles the three flagged versions. The flags are worked out first, and each optional field is
// then written under the same condition as its flag; if the two drift apart, a reader takes every
// later field from the wrong place. All output goes to a scratch body, so a refusal midway leaves
// the real output untouched.
Result<void> Writer::write_place_object_2_3_4(const PlaceObject& place) {
  static constexpr TagCode CODES[] = {TagCode::PlaceObject2, TagCode::PlaceObject3, TagCode::PlaceObject4};
  const std::uint8_t v = place.version;
  if (v < 2 || v > 4) return refuse("Invalid PlaceObject version.");
  using Kind = PlaceObjectAction::Kind;
  const bool has_character = place.action.kind != Kind::Modify;
  std::uint16_t flags = 0;
  // Together the two low bits encode the action: Modify gives 1, Place gives 2, and any other kind
  // gives 3.
  if (place.action.kind != Kind::Place) flags |= 0x01;
  if (has_character) flags |= 0x02;
  if (place.matrix) flags |= 0x04;
  if (place.color_transform) flags |= 0x08;
  if (place.ratio) flags |= 0x10;
  if (place.name) flags |= 0x20;
  if (place.clip_depth) flags |= 0x40;
  if (place.clip_actions) flags |= 0x80;
  // These flags need the 16-bit field, so for version 2 the matching members are ignored both here
  // and in the body.
  if (v >= 3) {
    if (place.filters) flags |= 0x0100;
    if (place.blend_mode) flags |= 0x0200;
    // The flag says that a value is present and the byte written later carries it, so an explicit
    // false still sets the flag and writes 0. is_visible works the same way, while has_image is a
    // flag alone with no field in the body.
    if (place.is_bitmap_cached) flags |= 0x0400;
    if (place.class_name) flags |= 0x0800;
    if (place.has_image) flags |= 0x1000;
    if (place.is_visible) flags |= 0x2000;
    if (place.background_color) flags |= 0x4000;
  }

  std::vector<std::uint8_t> body;
  Writer w(body, version());
  if (v >= 3) {
    w.write_u16(flags);
  } else {
    // Version 2 sets nothing above 0x80, so the cast loses no bits.
    w.write_u8(static_cast<std::uint8_t>(flags));
  }
  w.write_u16(place.depth);
  // The class name goes before the character id, although its flag bit is higher.
  if (v >= 3 && place.class_name) OSTREL_TRY(w.write_string(*place.class_name));
  if (has_character) w.write_u16(place.action.character_id);
  if (place.matrix) OSTREL_TRY(w.write_matrix(*place.matrix));
  if (place.color_transform) OSTREL_TRY(w.write_color_transform(*place.color_transform));
  if (place.ratio) w.write_u16(*place.ratio);
  if (place.name) OSTREL_TRY(w.write_string(*place.name));
  if (place.clip_depth) w.write_u16(*place.clip_depth);
  if (v >= 3) {
    if (place.filters) {
      // The count is a single byte, so 256 filters would be written as 0.
      if (place.filters->size() > 0xFF) return refuse("A filter list can have at most 255 filters.");
      w.write_u8(static_cast<std::uint8_t>(place.filters->size()));
      for (const auto& filter : *place.filters) OSTREL_TRY(w.write_filter(filter));
    }
    if (place.blend_mode) w.write_u8(static_cast<std::uint8_t>(*place.blend_mode));
    if (place.is_bitmap_cached) w.write_u8(*place.is_bitmap_cached ? 1 : 0);
    if (place.is_visible) w.write_u8(*place.is_visible ? 1 : 0);
    if (place.background_color) w.write_rgba(*place.background_color);
  }
  if (place.clip_actions) OSTREL_TRY(w.write_clip_actions(*place.clip_actions));
  // The AMF data has no flag and no length. It runs to the end of the tag and must therefore stay
  // last.
  if (v >= 4 && place.amf_data) w.write_bytes(*place.amf_data);
  // v is 2 to 4 here, so the index runs from 0 to 2.
  return write_scratch_tag(static_cast<std::uint16_t>(CODES[v - 2]), body);
}

// Writes a zero word, the flags for all events, the records and an end marker. The event fields
// are 32 bits wide from SWF version 6 and 16 bits before; callers that use a scratch Writer must
// give it the real file version, or the width will be wrong.
Result<void> Writer::write_clip_actions(const ClipActions& actions) {
  const bool wide = version() >= 6;
  auto write_flags = [&](ClipEventFlag flags) -> Result<void> {
    if (wide) {
      write_u32(flags.bits());
      return {};
    }
    // Below version 6 the field holds only the first eight events.
    if (flags.bits() > 0xFF) return refuse("Clip events beyond KEY_UP need SWF version 6 or later.");
    write_u16(static_cast<std::uint16_t>(flags.bits()));
    return {};
  };
  write_u16(0);
  OSTREL_TRY(write_flags(actions.all_event_flags));
  for (const auto& action : actions.records) {
    // An empty event set is the end marker.
    if (action.events.empty()) return refuse("A clip action must have at least one event.");
    OSTREL_TRY(write_flags(action.events));
    // The key code counts towards the size: 10 bytes of actions with a key code are announced as
    // 11.
    const std::size_t size = action.action_data.size() + (action.key_code ? 1 : 0);
    if (size > 0xFFFFFFFFu) return refuse("Clip action is too long.");
    write_u32(static_cast<std::uint32_t>(size));
    if (action.key_code) write_u8(*action.key_code);
    write_bytes(action.action_data);
  }
  // The end marker is an empty event field, so it must have the same width as the others.
  if (wide) {
    write_u32(0);
  } else {
    write_u16(0);
  }
  return {};
}

// Both forms have a fixed length, so the header is written directly: two 16-bit values make 4
// bytes, one makes 2. Having a character id is what selects the older tag.
Result<void> Writer::write_remove_object(const RemoveObject& remove) {
  if (remove.character_id) {
    write_tag_header(TagCode::RemoveObject, 4);
    write_u16(*remove.character_id);
    write_u16(remove.depth);
  } else {
    write_tag_header(TagCode::RemoveObject2, 2);
    write_u16(remove.depth);
  }
  return {};
}

// Writes one record for either button tag. The low four flag bits are the states; for version 2,
// 0x10 announces a filter list and 0x20 a blend mode. In version 1 the colour transform, filters
// and blend mode are not written.
Result<void> Writer::write_button_record(const ButtonRecord& record, std::uint8_t button_version) {
  // The mask keeps stray state bits from being taken for the filter and blend flags.
  std::uint8_t flags = record.states & 0x0F;
  const bool v2 = button_version >= 2;
  if (v2 && !record.filters.empty()) flags |= 0x10;
  if (v2 && record.blend_mode != BlendMode::Normal) flags |= 0x20;
  // A record with no state reads as the end of the list.
  if ((flags & 0x0F) == 0 && (flags & 0x30) == 0) return refuse("A button record must be shown in some state.");
  write_u8(flags);
  write_u16(record.id);
  write_u16(record.depth);
  OSTREL_TRY(write_matrix(record.matrix));
  if (v2) {
    OSTREL_TRY(write_color_transform(record.color_transform));
    // An empty list is written as no list at all, matching the flag set above.
    if (!record.filters.empty()) {
      if (record.filters.size() > 0xFF) return refuse("A filter list can have at most 255 filters.");
      write_u8(static_cast<std::uint8_t>(record.filters.size()));
      for (const auto& filter : record.filters) OSTREL_TRY(write_filter(filter));
    }
    if (record.blend_mode != BlendMode::Normal) write_u8(static_cast<std::uint8_t>(record.blend_mode));
  }
  return {};
}

Result<void> Writer::write_define_button_1(const DefineButton& button) {
  if (button.actions.size() > 1) return refuse("DefineButton holds one action list.");
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(button.id);
  for (const auto& record : button.records) OSTREL_TRY(w.write_button_record(record, 1));
  // A zero flags byte ends the records; the actions after it run to the end of the tag without a
  // length.
  w.write_u8(0);
  // No actions is written as an empty action list.
  if (!button.actions.empty()) w.write_bytes(button.actions.front().action_data);
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineButton), body);
}

// The records are built in their own buffer first, because the offset that precedes them depends
// on their size.
Result<void> Writer::write_define_button_2(const DefineButton& button) {
  std::vector<std::uint8_t> records;
  Writer r(records, version());
  for (const auto& record : button.records) OSTREL_TRY(r.write_button_record(record, 2));
  r.write_u8(0);
  if (!button.actions.empty() && records.size() + 2 > 0xFFFF)
    return refuse("Button records too long for their offset.");
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(button.id);
  w.write_u8(button.is_track_as_menu ? 1 : 0);
  // The offset counts from its own field, hence the 2 added: 30 bytes of records, end byte
  // included, give 32. An offset of 0 means that there are no actions.
  w.write_u16(button.actions.empty() ? 0 : static_cast<std::uint16_t>(records.size() + 2));
  w.write_bytes(records);
  for (std::size_t i = 0; i < button.actions.size(); ++i) {
    const auto& action = button.actions[i];
    const bool last = i + 1 == button.actions.size();
    // The last action is exempt because its size field is 0 and its data simply runs to the end of
    // the tag.
    if (!last && action.action_data.size() + 4 > 0xFFFF) return refuse("Button action too long for its size field.");
    // The size covers this field and the conditions as well as the data, so 10 bytes of actions
    // give 14, the distance to the next action.
    w.write_u16(last ? 0 : static_cast<std::uint16_t>(action.action_data.size() + 4));
    w.write_u16(action.conditions);
    w.write_bytes(action.action_data);
  }
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineButton2), body);
}

Result<void> Writer::write_define_button_cxform(const DefineButtonCxform& cxform) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(cxform.id);
  // No count is written, so the transforms simply fill the rest of the tag.
  for (const auto& c : cxform.color_transforms) OSTREL_TRY(w.write_color_transform_no_alpha(c));
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineButtonCxform), body);
}

Result<void> Writer::write_define_button_sound(const DefineButtonSound& sounds) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(sounds.id);
  // The four slots carry no labels, so their order alone tells a reader which transition a sound
  // belongs to.
  for (const auto* sound :
       {&sounds.over_up_to_idle, &sounds.idle_to_over_up, &sounds.over_up_to_over_down, &sounds.over_down_to_over_up}) {
    if (!*sound) {
      w.write_u16(0);
      continue;
    }
    // A zero id has no sound info after it, so writing one here would make the info that follows
    // be read as the next slot.
    if ((*sound)->id == 0) return refuse("Button sound id 0 reads as no sound.");
    w.write_u16((*sound)->id);
    OSTREL_TRY(w.write_sound_info((*sound)->sound_info));
  }
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineButtonSound), body);
}

Result<void> Writer::write_define_sound(const DefineSound& sound) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(sound.id);
  OSTREL_TRY(w.write_sound_format(sound.format));
  w.write_u32(sound.num_samples);
  // The sound data has no length field; it takes up the rest of the tag.
  w.write_bytes(sound.data);
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineSound), body);
}

Result<void> Writer::write_start_sound(const StartSound& start) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(start.id);
  OSTREL_TRY(w.write_sound_info(start.sound_info));
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::StartSound), body);
}

Result<void> Writer::write_start_sound_2(const StartSound2& start) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  // This form names the sound by class instead of by character id.
  OSTREL_TRY(w.write_string(start.class_name));
  OSTREL_TRY(w.write_sound_info(start.sound_info));
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::StartSound2), body);
}

Result<void> Writer::write_sound_stream_head(const SoundStreamHead& head, std::uint8_t stream_version) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  OSTREL_TRY(w.write_sound_format(head.playback_format));
  OSTREL_TRY(w.write_sound_format(head.stream_format));
  w.write_u16(head.num_samples_per_block);
  // The latency field exists only when the stream itself is MP3; the playback format does not
  // matter.
  if (head.stream_format.compression == AudioCompression::Mp3) w.write_i16(head.latency_seek);
  // Both tags share one body layout, and any stream_version other than 1 gives SoundStreamHead2.
  return write_scratch_tag(
      static_cast<std::uint16_t>(stream_version == 1 ? TagCode::SoundStreamHead : TagCode::SoundStreamHead2), body);
}

}  // namespace swf::write
