// TextField's methods: replacing text, reading and setting formats, and
// removing a field that a script made.
#include <algorithm>
#include <cmath>

#include "core/avm1/activation.hpp"
#include "core/avm1/display/edit_text_binding.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/text_field.hpp"
#include "core/avm1/globals/text_format.hpp"
#include "text_field_methods.hpp"

namespace kestrune::avm1::globals::text_field {

namespace {

constexpr std::int32_t kScriptDepthOffset = 16384;
constexpr std::int32_t kHighestRemovableDepth = 2130690031;

// A character index: NaN and negative values 0, others truncated; limited
// to the 32-bit positions a text can have.
Result<std::uint32_t> to_size(Activation& activation, Value value) {
  const double n = OSTREL_TRY(value.to_number(activation));
  if (!(n > 0)) return 0u;
  return static_cast<std::uint32_t>(std::min(std::trunc(n), 4294967295.0));
}

Result<std::uint32_t> to_u32(Activation& activation, std::span<const Value> args, std::size_t i) {
  return args::get_u32(activation, args, i);
}

// A copy of the format of a TextFormat object, none for other values.
std::optional<html::TextFormat> format_arg(Value value) {
  const auto object = value.as_object();
  if (!object) return std::nullopt;
  const auto cell = text_format::record_of(*object);
  if (!cell) return std::nullopt;
  return cell->borrow()->format.clone();
}

struct Range {
  std::uint32_t begin;
  std::uint32_t end;
};

// The one-character range at `begin`, its end kept from wrapping.
Range one_character(std::uint32_t begin) { return {begin, begin == UINT32_MAX ? begin : begin + 1}; }

}  // namespace

Result<Value> replace_sel(Activation& activation, Object self, std::span<const Value> args) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  const AvmString text = OSTREL_TRY(args::at(args, 0).to_string(activation));
  auto access = text_access(activation);
  if (!access) return Value();
  Range range{0, 0};
  if (const auto& selection = field->data().selection)
    range = {std::min(selection->from, selection->to), std::max(selection->from, selection->to)};
  field->data_mut(activation.mc()).spans_mut().replace_text(range.begin, range.end, text.as_wstr());
  field->relayout(access->layout);
  const std::uint32_t caret = range.begin + text.len();
  field->set_caret(access->layout, caret);
  propagate_text_binding(activation, *field);
  return Value();
}

Result<Value> replace_text(Activation& activation, Object self, std::span<const Value> args) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  const std::uint32_t begin = OSTREL_TRY(to_size(activation, args::at(args, 0)));
  const std::uint32_t end = OSTREL_TRY(to_size(activation, args::at(args, 1)));
  const AvmString text = OSTREL_TRY(args::at(args, 2).to_string(activation));
  auto access = text_access(activation);
  if (!access) return Value();
  field->replace_text(access->layout, begin, end, text.as_wstr());
  return Value();
}

// (format), (index, format) or (beginIndex, endIndex, format); the indices
// are coerced before the format is looked at.
Result<Value> set_text_format(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value();
  const auto field = field_of(activation, self);
  if (!field) return Value();
  Range range{0, field->text().len()};
  if (args.size() == 2) range = one_character(OSTREL_TRY(to_u32(activation, args, 0)));
  if (args.size() >= 3) range = {OSTREL_TRY(to_u32(activation, args, 0)), OSTREL_TRY(to_u32(activation, args, 1))};
  const auto format = format_arg(args[std::min<std::size_t>(args.size(), 3) - 1]);
  if (!format) return Value();
  auto access = text_access(activation);
  if (!access) return Value();
  field->set_text_format(access->layout, range.begin, range.end, *format);
  return Value();
}

// An empty range gives the empty format without asking the field, except
// with one argument, where the field is always asked.
Result<Value> get_text_format(Activation& activation, Object self, std::span<const Value> args) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  Range range{0, field->text().len()};
  if (args.size() == 1) range = one_character(OSTREL_TRY(to_u32(activation, args, 0)));
  if (args.size() >= 2) range = {OSTREL_TRY(to_u32(activation, args, 0)), OSTREL_TRY(to_u32(activation, args, 1))};
  html::TextFormat format;
  if (args.size() == 1 || range.begin != range.end) format = field->text_format(range.begin, range.end);
  return Value(text_format::new_object(activation, std::move(format)));
}

Result<Value> get_new_text_format(Activation& activation, Object self, std::span<const Value>) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  return Value(text_format::new_object(activation, field->data().spans().default_format.clone()));
}

// Properties the format leaves unset keep their values; no relayout.
Result<Value> set_new_text_format(Activation& activation, Object self, std::span<const Value> args) {
  const auto field = field_of(activation, self);
  if (!field || args.empty()) return Value();
  if (const auto format = format_arg(args[0])) field->set_new_text_format(activation.mc(), *format);
  return Value();
}

// Only fields a script placed (at script depths) leave; timeline fields stay.
Result<Value> remove_text_field(Activation& activation, Object self, std::span<const Value>) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  const DisplayObject object = field->as_display_object();
  const std::int64_t depth = std::int64_t{object.get().base.depth} - kScriptDepthOffset;
  if (depth < 0 || depth > kHighestRemovableDepth || object.get().base.has(display_flags::avm1_removed)) return Value();
  const DisplayHost& host = activation.context().display;
  const auto parent = host.avm1_parent(handle_of(object));
  if (!parent || host.kind(*parent) != DisplayObjectKind::MovieClip) return Value();
  auto access = text_access(activation);
  if (!access) return Value();
  display_object::remove_child(access->display, display_object_of(*parent), object);
  return Value();
}

}  // namespace kestrune::avm1::globals::text_field
