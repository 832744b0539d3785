#include "core/avm1/globals/id3.hpp"

#include <id3tag.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/declaration.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/property.hpp"

namespace kestrune::avm1::id3 {

namespace {

constexpr std::size_t kOldTagSize = 128;

struct TagDeleter {
  void operator()(id3_tag* tag) const { id3_tag_delete(tag); }
};
using TagPtr = std::unique_ptr<id3_tag, TagDeleter>;

std::string utf8(const id3_ucs4_t* text) {
  if (!text) return {};
  id3_utf8_t* converted = id3_ucs4_utf8duplicate(text);
  if (!converted) return {};
  std::string out(reinterpret_cast<const char*>(converted));
  std::free(converted);
  return out;
}

// Parses a tag found by the query only when all of it lies in the bytes.
TagPtr parse_at(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return nullptr;  // the library asserts on a null buffer
  const signed long size = id3_tag_query(bytes.data(), bytes.size());
  if (size <= 0 || static_cast<unsigned long>(size) > bytes.size()) return nullptr;
  return TagPtr(id3_tag_parse(bytes.data(), static_cast<id3_length_t>(size)));
}

Frame read_frame(const id3_frame& frame) {
  Frame out{std::string(frame.id, strnlen(frame.id, 4)), FrameKind::Other, {}};
  if (out.id == "COMM") {
    if (const id3_field* field = id3_frame_field(&frame, 3); field && field->type == ID3_FIELD_TYPE_STRINGFULL) {
      out.kind = FrameKind::Comment;
      out.text = utf8(id3_field_getfullstring(field));
    }
    return out;
  }
  if (out.id.starts_with('T') && out.id != "TXXX") {
    if (const id3_field* field = id3_frame_field(&frame, 1); field && field->type == ID3_FIELD_TYPE_STRINGLIST) {
      out.kind = FrameKind::Text;
      if (id3_field_getnstrings(field) > 0) out.text = utf8(id3_field_getstrings(field, 0));
    }
  }
  return out;
}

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

std::optional<std::vector<Frame>> read_tag(std::span<const std::uint8_t> bytes) {
  TagPtr tag = parse_at(bytes);
  if (!tag && bytes.size() >= kOldTagSize) tag = parse_at(bytes.last(kOldTagSize));
  if (!tag) return std::nullopt;
  std::vector<Frame> frames;
  frames.reserve(tag->nframes);
  for (unsigned int i = 0; i < tag->nframes; ++i)
    if (tag->frames[i]) frames.push_back(read_frame(*tag->frames[i]));
  return frames;
}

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
        const Value existing = OSTREL_TRY(id3.get(a, key));
        const Object list =
            existing.is_object() ? existing.as_object_unchecked() : array_object::empty(a.strings(), a.prototypes().array);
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
  if (!sound.has_property(a, name)) {
    OSTREL_TRY(sound.set(a, name, Value(id3)));
    sound.set_attributes(a.mc(), name, DE_DD_RO, Attribute::None);
  }
  const Value event_args[] = {Value(true)};
  (void)sound.call_method(a, globals::geometry::key(a, "onID3"), event_args, ExecutionReason::Special);
  return {};
}

}  // namespace kestrune::avm1::id3
