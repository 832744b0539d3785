/*
 * Turns the frames of a sound's ID3 tag into a script object, offers it as the sound's id3
 * property and then calls the sound's onID3 method. A value is stored under its frame id and,
 * where the name table has an entry, also under a readable name, so a TIT2 title is found as
 * songname too. The object is filled completely before the sound is touched.
 */
#include "core/avm1/globals/id3.hpp"

#include <array>
#include <string_view>

#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/declaration.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/property.hpp"

namespace kestrune::avm1::id3 {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kFriendlyNames = {{
    {"COMM", "comment"},
    {"TALB", "album"},
    {"TCON", "genre"},
    {"TIT2", "songname"},
    {"TPE1", "artist"},
    {"TRCK", "track"},
    {"TYER", "year"},
}};

std::optional<std::string_view> friendly_name(std::string_view id) {
  for (const auto& [frame_id, name] : kFriendlyNames)
    if (frame_id == id) return name;
  return std::nullopt;
}

}  // namespace

// Bytes that yield no tag end in plain success, with no property written and no event.
Result<void> apply_id3(Activation& a, Object sound, std::span<const std::uint8_t> bytes) {
  const auto frames = read_tag(bytes);
  if (!frames) return {};
  const Object id3 = Object::bare(a.mc());
  for (const Frame& frame : *frames) {
    const AvmString key = AvmString::new_utf8(a.mc(), frame.id);
    Value value;
    switch (frame.kind) {
      case FrameKind::Text: value = Value(AvmString::new_utf8(a.mc(), frame.text)); break;
      case FrameKind::Comment: {
        // A second COMM frame finds the array stored by the first and appends at its length, so
        // two comments end at indexes 0 and 1 with length 2.
        const Value existing = OSTREL_TRY(id3.get(a, key));
        const Object list = existing.is_object() ? existing.as_object_unchecked()
                                                 : array_object::empty(a.strings(), a.prototypes().array);
        const std::int32_t length = OSTREL_TRY(avm1::length(a, list));
        OSTREL_TRY(set_element(a, list, length, Value(AvmString::new_utf8(a.mc(), frame.text))));
        OSTREL_TRY(array_object::set_length(a, list, length + 1));
        value = Value(list);
        break;
      }
      case FrameKind::Other: continue;
    }
    if (const auto alias = friendly_name(frame.id)) OSTREL_TRY(globals::geometry::write(a, id3, *alias, value));
    OSTREL_TRY(id3.set(a, key, value));
  }
  const AvmString name = globals::geometry::key(a, "id3");
  // An id3 property that already exists is kept as it is, and the event still fires.
  if (!sound.has_property(a, name)) {
    OSTREL_TRY(sound.set(a, name, Value(id3)));
    sound.set_attributes(a.mc(), name, DE_DD_RO, Attribute::None);
  }
  // The call's result is dropped, so an error in the handler does not fail the caller.
  const Value event_args[] = {Value(true)};
  (void)sound.call_method(a, globals::geometry::key(a, "onID3"), event_args, ExecutionReason::Special);
  return {};
}

}  // namespace kestrune::avm1::id3
