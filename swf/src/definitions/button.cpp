/*
 * Parses button definitions, button colour transforms and button sounds from a tag body. The
 * functions taking a byte span wrap it in a Reader and pass it to the parser in swf::read, where
 * each read moves that one Reader forward. Both button versions share a record loop and differ in
 * what follows it: version 1 takes the rest as one action, version 2 reads a chain of sized ones.
 * A failed read ends the parse with its error, except where a shortened tail is accepted.
 */
#include "swf/definitions/button.hpp"

#include <utility>

namespace swf::read {
namespace {

Result<std::vector<ButtonRecord>> read_button_records(Reader& reader, std::uint8_t version) {
  std::vector<ButtonRecord> records;
  // An empty optional ends the loop. Its zero flags byte is already consumed by then, so the
  // reader stands on the first byte after the records.
  while (auto record = OSTREL_TRY(read_button_record(reader, version))) {
    records.push_back(std::move(*record));
  }
  return records;
}

// An id of 0 stands alone with no sound info behind it, so just two bytes are consumed and the
// next entry starts right there.
Result<std::optional<ButtonSound>> read_button_sound(Reader& reader) {
  std::uint16_t id = OSTREL_TRY(reader.read_u16());
  if (id == 0) return std::optional<ButtonSound>();  // no sound for this transition
  ButtonSound sound;
  sound.id = id;
  sound.sound_info = OSTREL_TRY(read_sound_info(reader));
  return std::optional<ButtonSound>(std::move(sound));
}

}  // namespace

Result<std::optional<ButtonRecord>> read_button_record(Reader& reader, std::uint8_t version) {
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  if (flags == 0) return std::optional<ButtonRecord>();
  ButtonRecord record;
  record.id = OSTREL_TRY(reader.read_u16());
  record.depth = OSTREL_TRY(reader.read_u16());
  record.matrix = OSTREL_TRY(reader.read_matrix());
  // Version 1 records carry no transform bytes, so the field keeps its default there.
  if (version >= 2) record.color_transform = OSTREL_TRY(reader.read_color_transform(true));
  if ((flags & 0x10) != 0) {
    std::uint8_t count = OSTREL_TRY(reader.read_u8());
    record.filters.reserve(count);
    for (unsigned i = 0; i < count; ++i) record.filters.push_back(OSTREL_TRY(read_filter(reader)));
  }
  if ((flags & 0x20) != 0) {
    auto mode = blend_mode_from_u8(OSTREL_TRY(reader.read_u8()));
    if (!mode) return std::unexpected(Error::invalid_data("Invalid blend mode"));
    record.blend_mode = *mode;
  }
  // Bits 0x10 and 0x20 only steer the parsing above and are not stored. Flags 0x2A, for example,
  // mean that a blend mode byte was read, no filters were, and states becomes 0x0A.
  record.states = flags & 0x0F;
  return std::optional<ButtonRecord>(std::move(record));
}

Result<DefineButton> read_define_button_1(Reader& reader) {
  DefineButton button;
  button.version = 1;
  button.id = OSTREL_TRY(reader.read_u16());
  button.records = OSTREL_TRY(read_button_records(reader, 1));
  // The one action of a first-version button runs on release.
  button.actions.push_back(ButtonAction{ButtonActionCondition::OVER_DOWN_TO_OVER_UP, reader.read_rest()});
  return button;
}

Result<DefineButton> read_define_button_2(Reader& reader) {
  DefineButton button;
  button.version = 2;
  button.id = OSTREL_TRY(reader.read_u16());
  button.is_track_as_menu = (OSTREL_TRY(reader.read_u8()) & 0x1) != 0;
  // Only whether the offset is 0 matters: the actions begin where the records end.
  std::uint16_t action_offset = OSTREL_TRY(reader.read_u16());
  button.records = OSTREL_TRY(read_button_records(reader, 2));
  if (action_offset == 0) return button;
  while (true) {
    std::uint16_t size = OSTREL_TRY(reader.read_u16());
    std::uint16_t conditions = OSTREL_TRY(reader.read_u16());
    // A size of 0 marks the last action, which gives no length and takes all that is left.
    if (size == 0) {
      button.actions.push_back(ButtonAction{conditions, reader.read_rest()});
      break;
    }
    if (size < 4) return std::unexpected(Error::invalid_data("Button action length is too short"));
    // The size includes the four bytes of size and conditions already read, so a size of 10 leaves
    // 6 bytes of action data. The check above keeps the subtraction from wrapping.
    button.actions.push_back(ButtonAction{conditions, OSTREL_TRY(reader.read_slice(size - 4u))});
  }
  return button;
}

Result<DefineButtonCxform> read_define_button_cxform(Reader& reader) {
  DefineButtonCxform cxform;
  cxform.id = OSTREL_TRY(reader.read_u16());
  // Every complete transform counts; a trailing partial one is ignored.
  while (auto transform = reader.read_color_transform(false)) {
    cxform.color_transforms.push_back(*transform);
    if (reader.empty()) break;
  }
  return cxform;
}

Result<DefineButtonSound> read_define_button_sound(Reader& reader) {
  DefineButtonSound sounds;
  sounds.id = OSTREL_TRY(reader.read_u16());
  // Missing trailing entries are absent, not an error.
  for (auto* entry :
       {&sounds.over_up_to_idle, &sounds.idle_to_over_up, &sounds.over_up_to_over_down, &sounds.over_down_to_over_up}) {
    // The pointers follow the order of the entries in the body. A single leftover byte also ends
    // the loop, but a failure inside an entry that has begun is returned as an error.
    if (reader.size() < 2) break;
    *entry = OSTREL_TRY(read_button_sound(reader));
  }
  return sounds;
}

}  // namespace swf::read

namespace swf {

base::Result<DefineButton, Error> read_define_button(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_button_1(reader);
}

base::Result<DefineButton, Error> read_define_button_2(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_button_2(reader);
}

base::Result<DefineButtonCxform, Error> read_define_button_cxform(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_button_cxform(reader);
}

base::Result<DefineButtonSound, Error> read_define_button_sound(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_button_sound(reader);
}

}  // namespace swf
