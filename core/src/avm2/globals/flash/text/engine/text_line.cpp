// flash.text.engine::TextLine: a line's validity, its links to its block and
// neighbours, its measures and indices.
#include <unordered_set>

#include "core/avm2/globals/text_engine.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/text_engine_objects.hpp"
#include "core/display_object/edit_text.hpp"
#include "engine_support.hpp"
#include "text_line_access.hpp"

namespace kestrune::avm2::text_line_access {

// The check behind every receiver and line argument here. A value passes only if it is a display
// object of the TextLine kind that has its line record, so callers can dereference text_line
// without testing it again.
std::optional<DisplayObject> line_of(const Value& value) {
  const auto object = StageObject::display_object_of(value);
  if (!object || object->kind != DisplayObjectKind::TextLine || !object->get().text_line) return std::nullopt;
  return object;
}

// Gives null both when there is no line and when the line's handle yields no script object.
Value script_object(std::optional<DisplayObject> line) {
  if (!line) return Value::null();
  const auto found = Object::from_handle(line->get().avm2_object);
  return found ? Value(*found) : Value::null();
}

void invalidate_chain(gc::Mutation& mc, std::optional<DisplayObject> first) {
  // A chain made by script is a list, but nothing stops a loop: stop at the
  // first line seen twice.
  std::unordered_set<const void*> seen;
  // Lines are told apart by the address of their node. In a loop A, B, A the third step finds A
  // already seen and ends the walk; an absent first line means no step at all.
  for (std::optional<DisplayObject> line = first; line && line->get().text_line;
       line = line->get().text_line->next_line) {
    if (!seen.insert(line->node.get()).second) break;
    auto& record = *line->write(mc).text_line;
    record.validity = TextLineValidity::Invalid;
    // The free text belongs to the state Other alone, so it is emptied when that state is left.
    record.other_validity = wstr::WString();
  }
}

}  // namespace kestrune::avm2::text_line_access

namespace kestrune::avm2::globals::flash::text::engine::text_line {

using text_engine::arg;

namespace {

// Runs `read_value` on the line's record. `otherwise` is the answer for a receiver that is not a
// text line, and differs by getter: null for links, 0 for measures, undefined for the rest.
template <class Read>
Result<Value> read(const Value& receiver, Value otherwise, Read read_value) {
  const auto line = text_line_access::line_of(receiver);
  if (!line) return otherwise;
  return read_value(*line->get().text_line);
}

// The order must match the values of TextLineValidity, because the code casts between index and
// enumerator both ways. Other has no name here.
constexpr std::string_view kNames[] = {"valid", "invalid", "static", "possiblyInvalid"};

}  // namespace

Result<Value> get_validity(Context& cx, Value receiver, std::span<const Value>) {
  return read(receiver, Value(), [&](const TextLineData& r) -> Value {
    // Other has to be handled before the table is indexed, since it has no entry there.
    if (r.validity == TextLineValidity::Other) return Value(AvmString::new_wstr(cx.mc, r.other_validity.as_wstr()));
    return Value(cx.intern(kNames[static_cast<std::size_t>(r.validity)]));
  });
}

// "static" is always taken and frees the line from its block; "invalid" and
// "static" are final; no script makes a line "possiblyInvalid".
Result<Value> set_validity(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  if (value.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, "validity"));
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  const auto line = text_line_access::line_of(receiver);
  if (!line) return Value();
  // A text that matches none of the four names stays Other and is kept word for word, so "foo"
  // reads back as "foo".
  TextLineValidity next = TextLineValidity::Other;
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (text.as_wstr().eq(wstr::WStr::from_latin1(kNames[i]))) next = static_cast<TextLineValidity>(i);
  const TextLineData& current = *line->get().text_line;
  // Setting the state a line already has is no change and passes, even on an invalid line. Two
  // different free texts do count as a change.
  const bool changed = next != current.validity ||
                       (next == TextLineValidity::Other && !(current.other_validity == text.as_wstr()));
  // From "valid" a line may go to "invalid" or to a free text, and from a free text back to
  // "valid". Going from "invalid" to "valid" is refused, as is "possiblyInvalid" on a line that is
  // not already so.
  if (changed && next != TextLineValidity::Static &&
      (next == TextLineValidity::PossiblyInvalid || current.validity == TextLineValidity::Invalid ||
       current.validity == TextLineValidity::Static))
    return std::unexpected(text_natives::not_accepted(cx, "validity"));
  auto& record = *line->write(cx.mc).text_line;
  // Only the link to the block is cut; the links to the neighbouring lines stay.
  if (next == TextLineValidity::Static) record.text_block.reset();
  record.validity = next;
  record.other_validity = next == TextLineValidity::Other ? text.as_wstr().to_owned() : wstr::WString();
  return Value();
}

Result<Value> get_text_block(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, Value::null(), [](const TextLineData& r) {
    const auto block = Object::from_handle(r.text_block);
    return block ? Value(*block) : Value::null();
  });
}

Result<Value> set_text_block(Context& cx, Value receiver, std::span<const Value> args) {
  const auto block = TextBlockObject::from(arg(args, 0));
  if (const auto line = text_line_access::line_of(receiver)) {
    auto& record = *line->write(cx.mc).text_line;
    // A value that is not a TextBlock clears the link. The block's own chain is left alone either
    // way.
    record.text_block = block ? std::optional<Avm2ObjectHandle>(Avm2ObjectHandle(Object(*block))) : std::nullopt;
  }
  return Value();
}

Result<Value> get_previous_line(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, Value::null(),
              [](const TextLineData& r) { return text_line_access::script_object(r.previous_line); });
}
Result<Value> get_next_line(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, Value::null(), [](const TextLineData& r) { return text_line_access::script_object(r.next_line); });
}

Result<Value> get_text_width(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, Value(0), [](const TextLineData& r) {
    // Measured from the field at each read and turned from twips into pixels: 250 twips give 12.5.
    return Value(static_cast<double>(EditText::expect(r.field).measure_text().first) / 20.0);
  });
}
Result<Value> get_text_height(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, Value(0), [](const TextLineData& r) {
    return Value(static_cast<double>(EditText::expect(r.field).measure_text().second) / 20.0);
  });
}

Result<Value> get_raw_text_length(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, Value(), [](const TextLineData& r) { return text_natives::index_value(r.raw_text_length); });
}
Result<Value> get_text_block_begin_index(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, Value(), [](const TextLineData& r) { return text_natives::index_value(r.begin_index); });
}
Result<Value> get_specified_width(Context&, Value receiver, std::span<const Value>) {
  // The width asked for when the line was created, which is not the measured width of its text.
  return read(receiver, Value(), [](const TextLineData& r) { return Value(r.specified_width); });
}

}  // namespace kestrune::avm2::globals::flash::text::engine::text_line
