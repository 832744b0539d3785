// flash.text::TextField: the methods. Index arguments are ints; where one
// becomes a position in the text, a negative int counts as past any length.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/globals/text.hpp"
#include "core/avm2/text_objects.hpp"
#include "render/numeric.hpp"
#include "../display/display_object_support.hpp"
#include "text_field_access.hpp"
#include "text_support.hpp"

namespace kestrune::avm2::globals::flash::text::text_field {

namespace {

using text_natives::arg;
using text_natives::on_field;
using text_natives::on_laid_out_field;

// A negative int wraps to at least 2147483648, so -1 becomes 4294967295 and one unsigned
// comparison with a length or line count rejects it.
std::uint32_t position(std::int32_t index) { return static_cast<std::uint32_t>(index); }

// Only an argument that was not passed takes the default. One passed as undefined is coerced like
// any other value, and a coercion that fails ends the calling method with its error.
Result<std::int32_t> int_arg(Context& cx, std::span<const Value> args, std::size_t i, std::int32_t absent) {
  if (i >= args.size()) return absent;
  return args[i].coerce_to_i32(cx);
}

// Null and undefined are refused with an error naming the parameter, so neither reaches the field
// as the word "null" or "undefined".
Result<AvmString> text_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  const Value v = arg(args, i);
  if (v.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, "text"));
  return v.coerce_to_string(cx);
}

// Pixels to twips, truncated and saturated; NaN gives 0.
std::int32_t twips_of(double pixels) { return render::trunc_saturating_i32(pixels * 20.0); }

// The point methods' point: one pixel right of the one given.
Result<swf::Point> point_arg(Context& cx, std::span<const Value> args) {
  // x is converted before y, and a failure in either ends the call before any lookup in the field.
  // The extra pixel goes on before the scaling to twips: the point (2.5, 2.5) becomes 70 twips
  // across and 50 down.
  const double x = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  const double y = OSTREL_TRY(arg(args, 1).coerce_to_number(cx));
  return swf::Point{swf::Twips(twips_of(x + 1.0)), swf::Twips(twips_of(y))};
}

// An empty result becomes the number -1, which scripts read as "nothing at this point".
Value number_or_minus_one(std::optional<std::uint32_t> n) { return n ? text_natives::index_value(*n) : Value(-1.0); }

}  // namespace

// ----- editing -----

Result<Value> append_text(Context& cx, Value receiver, std::span<const Value> args) {
  return text_natives::on_deferring_field(
      cx, receiver, [&](EditText f, html::LayoutContext& layout, std::vector<DisplayObject>& stale) -> Result<Value> {
        // The text is converted before the length is read, since converting an object can run
        // script code that changes this very field.
        const AvmString text = OSTREL_TRY(text_arg(cx, args, 0));
        // Start and end are the same position, so nothing is removed and the text goes in after
        // the last character: appending to "ab" replaces the empty range at 2. The field is added
        // to no layout here; the stale list goes along so that the deferred call can put the
        // layout off.
        const std::uint32_t end = f.text().len();
        f.replace_text_deferred(layout, stale, end, end, text.as_wstr());
        return Value();
      });
}

// Unlike the append, this takes the wrapper that hands over no stale list, so the change goes
// through the call that does not defer its layout.
Result<Value> replace_text(Context& cx, Value receiver, std::span<const Value> args) {
  return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const std::int32_t begin = OSTREL_TRY(int_arg(cx, args, 0, 0));
    const std::int32_t end = OSTREL_TRY(int_arg(cx, args, 1, 0));
    const AvmString text = OSTREL_TRY(text_arg(cx, args, 2));
    // Neither the order nor the bounds of the range are checked here. A begin of -1 arrives in
    // replace_text as 4294967295, and missing indices arrive as 0.
    f.replace_text(layout, position(begin), position(end), text.as_wstr());
    return Value();
  });
}

Result<Value> replace_selected_text(Context& cx, Value receiver, std::span<const Value> args) {
  return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const AvmString text = OSTREL_TRY(text_arg(cx, args, 0));
    // The selection is looked up only after the text was converted, because script code run by the
    // conversion may have moved it.
    const auto& s = f.data().selection;
    // A selection can run backwards, so its ends are sorted: from 5 to 2 replaces the range 2 to
    // 5. Without a selection both ends are 0 and the text is inserted at the start. Both are
    // copied out before the edit, which may change the selection they came from.
    const std::uint32_t from = s ? std::min(s->from, s->to) : 0;
    const std::uint32_t to = s ? std::max(s->from, s->to) : 0;
    f.replace_text(layout, from, to, text.as_wstr());
    return Value();
  });
}

Result<Value> set_selection(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    const std::int32_t begin = OSTREL_TRY(int_arg(cx, args, 0, 0));
    const std::int32_t end = OSTREL_TRY(int_arg(cx, args, 1, 0));
    // The clock stays null outside a player. The selection is still set then, which is why this
    // method uses on_field and not the wrapper that insists on a layout context.
    const base::Clock* clock = nullptr;
    if (auto text = text_natives::player_text_of(cx)) clock = text->layout.clock;
    // The two ends are passed on in the order given, even if the first is the larger;
    // replace_selected_text sorts them when it needs a range.
    f.set_selection(cx.mc, TextSelection{position(begin), position(end), EditText::blink_epoch(clock)});
    return Value();
  });
}

// ----- formats -----

Result<Value> get_text_format(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    // Both indices default to -1, which stands for the whole text when neither is given.
    std::int32_t begin = OSTREL_TRY(int_arg(cx, args, 0, -1));
    std::int32_t end = OSTREL_TRY(int_arg(cx, args, 1, -1));
    // With an explicit end the range must hold something. (3, 3) fails, and so does (-1, 5),
    // because -1 compares as 4294967295.
    if (end >= 0 && position(begin) >= position(end)) return std::unexpected(text_natives::out_of_bounds(cx));
    // A negative end means the end of the text. The cap keeps the cast from turning a very long
    // length negative.
    if (end < 0) end = static_cast<std::int32_t>(std::min<std::uint32_t>(f.text().len(), 0x7FFFFFFF));
    // A negative begin gets this far only together with a negative end, and then means the start
    // of the text.
    begin = std::max(begin, 0);
    html::TextFormat format;
    // The display value is cleared so that the format returned for an empty range reads null there
    // and does not claim a value no character has.
    format.display.reset();
    // A range that holds no character of the text shares no value.
    if (begin != end && position(begin) < f.text().len()) format = f.text_format(position(begin), position(end));
    return Value(TextFormatObject::from_text_format(cx, std::move(format)));
  });
}

Result<Value> set_text_format(Context& cx, Value receiver, std::span<const Value> args) {
  return text_natives::on_deferring_field(
      cx, receiver, [&](EditText f, html::LayoutContext& layout, std::vector<DisplayObject>& stale) -> Result<Value> {
        // Without a TextFormat as first argument the call does nothing, and the two indices are
        // not even converted.
        const auto format = TextFormatObject::from(arg(args, 0));
        if (!format) return Value();
        const std::int32_t begin = OSTREL_TRY(int_arg(cx, args, 1, -1));
        const std::int32_t end_arg = OSTREL_TRY(int_arg(cx, args, 2, -1));
        // The bounds are worked out in 64 bits, where a signed index and an unsigned length
        // compare without wrapping.
        const std::int64_t length = f.text().len();
        // A begin equal to the length passes. With a length of 10, (5, -1) covers 5 to 10, (11,
        // -1) fails here, and (2, 11) fails at the check on end.
        if (begin > length) return std::unexpected(text_natives::out_of_bounds(cx));
        const std::int64_t end = end_arg < 0 ? length : end_arg;
        if (end > length) return std::unexpected(text_natives::out_of_bounds(cx));
        const std::int64_t start = std::max(begin, 0);
        // A reversed range inside the text, such as (5, 2), is ignored without an error, whereas
        // get_text_format refuses it.
        if (start > end) return Value();
        f.set_text_format_deferred(layout, stale, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
                                   format->format());
        return Value();
      });
}

Result<Value> get_text_runs(Context& cx, Value receiver, std::span<const Value>) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  // Copied first: constructing a run runs script code.
  const std::vector<html::TextSpan> spans = field->data().spans().spans;
  const std::uint64_t length = field->text().len();
  std::vector<Value> runs;
  // This sum of span lengths is 64 bits wide and is not clamped, so each span keeps its true
  // offset even if the spans reach past the text.
  std::uint64_t start = 0;
  for (const html::TextSpan& span : spans) {
    // Each run is cut to the text. With 5 characters and spans of 3 and 4, the runs are 0 to 3 and
    // 3 to 5; a further span would come out as 5 to 5 and be skipped below.
    const std::uint64_t begin = std::min(start, length);
    const std::uint64_t end = std::min(start + span.span_length, length);
    start += span.span_length;
    if (begin == end) continue;
    const Value run_args[] = {text_natives::index_value(begin), text_natives::index_value(end),
                              Value(TextFormatObject::from_text_format(cx, span.get_text_format()))};
    // If one constructor call fails, the whole method fails and the runs made so far are dropped.
    runs.push_back(OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().text_run, run_args)));
  }
  return Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(runs))));
}

// ----- lines and characters -----

Result<Value> get_line_metrics(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t line = OSTREL_TRY(int_arg(cx, args, 0, 0));
  // A negative line is settled here and never reaches the lookup; it ends in the same error as a
  // line the field has no metrics for.
  const auto metrics = line < 0 ? std::nullopt : field->line_metrics(position(line));
  if (!metrics) return std::unexpected(text_natives::out_of_bounds(cx));
  const auto px = [](std::int32_t twips) { return Value(twips / 20.0); };
  // The constructor takes these by position, so their order must stay as it is. A width of 50
  // twips is passed as 2.5 pixels.
  const Value values[] = {px(metrics->x),      px(metrics->width),   px(metrics->height),
                          px(metrics->ascent), px(metrics->descent), px(metrics->leading)};
  return ClassObject::construct(cx, cx.avm2.classes().text_line_metrics, values);
}

Result<Value> get_line_text(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t line = OSTREL_TRY(int_arg(cx, args, 0, 0));
  const auto text = line < 0 ? std::nullopt : field->line_text(position(line));
  if (!text) return std::unexpected(text_natives::out_of_bounds(cx));
  return text_natives::string_value(cx, text->as_wstr());
}

Result<Value> get_line_length(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t line = OSTREL_TRY(int_arg(cx, args, 0, 0));
  const auto& lines = field->data().layout.lines;
  if (line < 0 || position(line) >= lines.size()) return std::unexpected(text_natives::out_of_bounds(cx));
  const html::LayoutLine& l = lines[position(line)];
  // The inner minimum keeps the unsigned subtraction from wrapping: a line from 4 to 9 gives 5,
  // and one whose end lies before its start gives 0.
  return text_natives::index_value(l.end - std::min(l.start, l.end));
}

Result<Value> get_line_offset(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t line = OSTREL_TRY(int_arg(cx, args, 0, 0));
  const auto& lines = field->data().layout.lines;
  // The index test must come before the box test, and both before front() below, which is
  // undefined on an empty list. The offset is taken from the first box and not from the line's own
  // start, so a line without boxes has none to give.
  if (line < 0 || position(line) >= lines.size() || lines[position(line)].boxes.empty())
    return std::unexpected(text_natives::out_of_bounds(cx));
  return text_natives::index_value(lines[position(line)].boxes.front().start());
}

// The line whose [start, end) holds the character, by binary search.
Result<Value> get_line_index_of_char(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t index = OSTREL_TRY(int_arg(cx, args, 0, 0));
  if (index < 0) return Value(-1.0);
  const auto& lines = field->data().layout.lines;
  const std::uint32_t c = position(index);
  // The search finds the first line that starts after c, so the lines must be sorted by start.
  // With starts 0, 6 and 10, c = 7 stops at the line starting at 10, and the one before it is the
  // candidate.
  const auto after = std::upper_bound(lines.begin(), lines.end(), c,
                                      [](std::uint32_t v, const html::LayoutLine& l) { return v < l.start; });
  // This covers an empty layout and a character before the first line; without it, std::prev would
  // step in front of the list.
  if (after == lines.begin()) return Value(-1.0);
  const html::LayoutLine& line = *std::prev(after);
  // The candidate is only known to start at or before c. A character at or beyond its end belongs
  // to no line, be it past the last line or in a gap between two.
  if (c >= line.end) return Value(-1.0);
  return text_natives::index_value(static_cast<std::uint64_t>(std::prev(after) - lines.begin()));
}

Result<Value> get_char_index_at_point(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const swf::Point point = OSTREL_TRY(point_arg(cx, args));
  return number_or_minus_one(field->char_index_at_point(point));
}

Result<Value> get_line_index_at_point(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const swf::Point point = OSTREL_TRY(point_arg(cx, args));
  return number_or_minus_one(field->line_index_at_point(point));
}

Result<Value> get_char_boundaries(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t index = OSTREL_TRY(int_arg(cx, args, 0, 0));
  if (index < 0) return Value::null();
  const auto bounds = field->char_bounds(position(index));
  // A box without width counts as no box, so the script gets null and not an empty rectangle.
  if (!bounds || bounds->x_max.value == bounds->x_min.value) return Value::null();
  return display_natives::rectangle_to_object(cx, *bounds);
}

Result<Value> get_first_char_in_paragraph(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t index = OSTREL_TRY(int_arg(cx, args, 0, 0));
  const auto first = index < 0 ? std::nullopt : field->first_char_in_paragraph(position(index));
  // The answer is -1 both for a negative index, which skips the lookup, and for one where the
  // field finds no paragraph.
  return first ? text_natives::index_value(*first) : Value(-1);
}

Result<Value> get_paragraph_length(Context& cx, Value receiver, std::span<const Value> args) {
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value();
  const std::int32_t index = OSTREL_TRY(int_arg(cx, args, 0, 0));
  // A negative index is caught here, as in get_first_char_in_paragraph, before it could be taken
  // for a large position.
  const auto length = index < 0 ? std::nullopt : field->paragraph_length(position(index));
  return length ? text_natives::index_value(*length) : Value(-1);
}

}  // namespace kestrune::avm2::globals::flash::text::text_field
