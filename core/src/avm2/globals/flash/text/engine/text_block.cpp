// flash.text.engine::TextBlock: the paragraph settings, the content tree
// and the chain of lines made from it. Lines break only at line feeds; each
// is a TextLine drawn through one text field holding its text, in the format
// of the block's first formatted run.
#include <cmath>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/text_engine.hpp"
#include "render/numeric.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/text_engine_objects.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/edit_text.hpp"
#include "../text_field_access.hpp"
#include "content_tree.hpp"
#include "engine_support.hpp"
#include "text_line_access.hpp"

namespace kestrune::avm2 {

// Reports the objects the record refers to, so that the collector keeps them alive along with the
// block. A new field of the record that holds an object or a line has to be traced here as well.
void TextBlockObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  const auto r = record_.borrow();
  tracer.trace(r->baseline_font_description);
  tracer.trace(r->tab_stops);
  tracer.trace(r->text_justifier);
  tracer.trace(r->content);
  if (r->first_line) r->first_line->trace(tracer);
  if (r->collected) tracer.trace(r->collected->first_format);
}

Result<Object> TextBlockObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(TextBlockObject(ScriptObject::instance_record<TextBlockObjectData>(cx.mc, class_object)));
}

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash::text::engine::text_block {

using text_engine::arg;
using text_engine::Enumeration;

namespace {

constexpr std::string_view kClass = "flash.text.engine.TextBlock";

std::optional<TextBlockObject> self(const Value& receiver) { return TextBlockObject::from(receiver); }

// Runs `write` on the block's record, or does nothing when the receiver is not a TextBlock; both
// cases return undefined. Setters coerce and check their argument before they call this, because
// coercion can run script and should not happen while the record is held for writing.
template <class Write>
Result<Value> change(Context& cx, const Value& receiver, Write write) {
  if (const auto block = self(receiver)) write(*block->write(cx.mc));
  return Value();
}

// Makes the block's collected text again when the tree changed since.
Result<void> refresh_collected(Context& cx, TextBlockObject block, ContentElementObject root) {
  // The cached text stays good as long as the tree's newest revision equals the one it was
  // collected at.
  const std::uint64_t revision = content_tree::newest_revision(root);
  {
    // This scope ends the read of the record before the tree is collected and before the record is
    // written below.
    const auto r = block.get();
    if (r->collected && r->collected->revision == revision) return {};
  }
  content_tree::Collected all = OSTREL_TRY(content_tree::collect(cx, root, true));
  CollectedContent made;
  made.revision = revision;
  // A stopped collection is cached too, so an unchanged tree that failed once fails again without
  // another walk. An error returned by collect itself leaves the earlier cache as it was.
  made.failed = all.stopped;
  made.text = std::move(all.text);
  if (all.first_with_text) made.first_format = (*all.first_with_text)->element_format;
  block.write(cx.mc)->collected = std::move(made);
  return {};
}

// The part of the collected text one line takes: [start, end), end just past
// the first line feed at or after start (the text's end without one).
struct LineText {
  wstr::WString text{};
  std::uint32_t end = 0;
  std::uint32_t length = 0;  // of the whole text
  std::optional<Object> format;
};
// Cuts one line out of the text; the line feed stays with the line it ends. In "ab\ncd" a start of
// 0 stops at index 2 and steps past the feed, giving "ab\n" with end 3; a start of 3 gives "cd"
// with end 5. The caller has to pass a start below the text's length.
LineText line_text(const CollectedContent& all, std::uint32_t start) {
  const wstr::WStr text = all.text.as_wstr();
  LineText line{.length = text.len(), .format = all.first_format};
  std::uint32_t end = start;
  while (end < text.len() && text[end] != u'\n') ++end;
  // Steps over the line feed, but not past the end of a text that stops without one.
  if (end < text.len()) ++end;
  line.end = end;
  line.text = text.slice(start, end).to_owned();
  return line;
}

// The default span with what the engine takes from an ElementFormat: font
// name, size, the four colour bytes, weight and posture; every field set.
html::TextFormat line_format(std::optional<Object> format_object) {
  // Begins with the defaults of a TextSpan, so a missing format leaves all of them, and a format
  // without a font description still sets size and colour but keeps the default font, weight and
  // posture.
  html::TextSpan span;
  if (const auto format = format_object ? ElementFormatObject::from(*format_object) : std::nullopt) {
    const ElementFormatRecord record = format->get();
    span.font.size = record.font_size;
    span.font.color = swf::Color{record.color[0], record.color[1], record.color[2], record.color[3]};
    if (const auto description =
            record.font_description ? FontDescriptionObject::from(*record.font_description) : std::nullopt) {
      const FontDescriptionRecord d = description->get();
      span.font.font = html::SharedText(d.font_name.as_wstr());
      span.bold = d.font_weight == text_engine::kBold;
      span.italic = d.font_posture == text_engine::kItalic;
    }
  }
  return span.get_text_format();
}

// A new line: a text field like `new TextField()`'s but `width` pixels wide
// and 15 high, wrapped in a TextLine with its script object.
Result<DisplayObject> new_line(Context& cx, PlayerText& text, double width) {
  // With no calling movie to be had, the line belongs to the player's root movie.
  std::shared_ptr<const SwfMovie> movie = avm2::calling_movie(cx.avm2);
  if (!movie) movie = cx.player->root_movie();
  const EditText field = EditText::create(text.layout, movie, 0, 0, width, 15);
  {
    // The field's data is held for writing only in this scope, which closes before the field is
    // wrapped in its line.
    EditTextData& record = field.data_mut(cx.mc);
    // Since line_text cuts only at line feeds, a part too long for the width wraps inside its own
    // field rather than starting another TextLine.
    record.flags |= EditTextFlag::WORD_WRAP | EditTextFlag::USE_OUTLINES | EditTextFlag::NO_SELECT;
    // The engine's lines lay out their embedded fonts as CFF outlines.
    record.font_type = font::FontType::EmbeddedCFF;
  }
  const DisplayObject line = kestrune::display_object::new_text_line(cx.mc, movie, field.as_display_object());
  DisplayContext ctx = cx.player->display_context();
  const StageObject made = StageObject::for_display_object(cx, cx.avm2.classes().text_line, line);
  // The line has to know its script object, because script_object later reads it from the line and
  // gives null when there is none.
  kestrune::display_object::set_avm2_object(ctx, line, Object(made));
  kestrune::display_object::set_default_instance_name(ctx, line);
  kestrune::display_object::on_construction_complete(ctx, line);
  return line;
}

}  // namespace

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return TextBlockObject::allocator(cx, class_object);
}

Result<Value> get_apply_non_linear_font_scaling(Context&, Value receiver, std::span<const Value>) {
  // A receiver that is not a TextBlock gives undefined, while a block whose optional setting is
  // empty gives null in the getters below.
  const auto block = self(receiver);
  return block ? Value(block->get()->apply_non_linear_font_scaling) : Value();
}
Result<Value> set_apply_non_linear_font_scaling(Context& cx, Value receiver, std::span<const Value> args) {
  text_engine::stub_setter(cx, kClass, "applyNonLinearFontScaling");
  const bool value = arg(args, 0).coerce_to_boolean();
  return change(cx, receiver, [&](TextBlockRecord& r) { r.apply_non_linear_font_scaling = value; });
}

Result<Value> get_baseline_font_description(Context&, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  if (!block) return Value();
  const auto& d = block->get()->baseline_font_description;
  return d ? Value(*d) : Value::null();
}
Result<Value> set_baseline_font_description(Context& cx, Value receiver, std::span<const Value> args) {
  text_engine::stub_setter(cx, kClass, "baselineFontDescription");
  const Value value = arg(args, 0);
  return change(cx, receiver, [&](TextBlockRecord& r) {
    // Any value that is not an object, null included, clears the setting, and the getter then
    // answers null.
    r.baseline_font_description = value.is_object() ? std::optional<Object>(value.as_object()) : std::nullopt;
  });
}

Result<Value> get_baseline_font_size(Context&, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  return block ? Value(block->get()->baseline_font_size) : Value();
}
Result<Value> set_baseline_font_size(Context& cx, Value receiver, std::span<const Value> args) {
  const double size = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  // Only sizes below zero are refused, so 0 is accepted. The check comes before the stub report,
  // and a refused size leaves the record unchanged.
  if (size < 0) return std::unexpected(text_engine::invalid_parameter(cx));
  text_engine::stub_setter(cx, kClass, "baselineFontSize");
  return change(cx, receiver, [&](TextBlockRecord& r) { r.baseline_font_size = size; });
}

Result<Value> get_baseline_zero(Context& cx, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  return block ? text_engine::name_value(cx, Enumeration::TextBaseline, block->get()->baseline_zero) : Value();
}
Result<Value> set_baseline_zero(Context& cx, Value receiver, std::span<const Value> args) {
  const auto baseline = OSTREL_TRY(text_engine::baseline_arg(cx, arg(args, 0), "baselineZero", true));
  text_engine::stub_setter(cx, kClass, "baselineZero");
  // The enumerator is stored as its number, which the getter hands to name_at as a position in the
  // list of baselines.
  return change(cx, receiver, [&](TextBlockRecord& r) { r.baseline_zero = static_cast<std::uint8_t>(baseline); });
}

Result<Value> get_bidi_level(Context&, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  return block ? Value(block->get()->bidi_level) : Value();
}
Result<Value> set_bidi_level(Context& cx, Value receiver, std::span<const Value> args) {
  const std::int32_t level = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
  // The sign is tested after the conversion to 32 bits, so 4294967295 wraps to -1 and is refused.
  if (level < 0) return std::unexpected(text_engine::invalid_parameter(cx));
  text_engine::stub_setter(cx, kClass, "bidiLevel");
  return change(cx, receiver, [&](TextBlockRecord& r) { r.bidi_level = level; });
}

Result<Value> get_line_rotation(Context& cx, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  return block ? text_engine::name_value(cx, Enumeration::TextRotation, block->get()->line_rotation) : Value();
}
Result<Value> set_line_rotation(Context& cx, Value receiver, std::span<const Value> args) {
  const std::uint8_t rotation = OSTREL_TRY(text_engine::rotation_arg(cx, arg(args, 0), "lineRotation"));
  text_engine::stub_setter(cx, kClass, "lineRotation");
  return change(cx, receiver, [&](TextBlockRecord& r) { r.line_rotation = rotation; });
}

// A copy either way: the block never shares a vector with the script.
Result<Value> get_tab_stops(Context& cx, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  if (!block) return Value();
  // Takes the object out of the record first, so the record is not held while a new vector is
  // made.
  const std::optional<Object> stored = block->get()->tab_stops;
  const auto vector = stored ? VectorObject::from(*stored) : std::nullopt;
  if (!vector) return Value::null();
  // Each read makes its own copy, so two reads in a row give two different vectors.
  VectorStorage copy = *vector->storage_ref();
  return Value(VectorObject::from_vector(cx, std::move(copy)));
}
Result<Value> set_tab_stops(Context& cx, Value receiver, std::span<const Value> args) {
  text_engine::stub_setter(cx, kClass, "tabStops");
  // An argument that is not a vector leaves `copy` empty, which clears the stored tab stops.
  const auto vector = VectorObject::from(arg(args, 0));
  std::optional<Object> copy;
  if (vector) {
    VectorStorage storage = *vector->storage_ref();
    copy = Object(VectorObject::from_vector(cx, std::move(storage)));
  }
  return change(cx, receiver, [&](TextBlockRecord& r) { r.tab_stops = copy; });
}

Result<Value> get_text_justifier(Context&, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  if (!block) return Value();
  const auto& j = block->get()->text_justifier;
  return j ? *j : Value::null();
}
Result<Value> set_text_justifier(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  // Null is an error here and not a way to clear the setting, so this setter can replace a
  // justifier but not remove it.
  if (value.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, "textJustifier"));
  text_engine::stub_method(cx, kClass, "setTextJustifier");
  return change(cx, receiver, [&](TextBlockRecord& r) { r.text_justifier = value; });
}

Result<Value> get_content(Context&, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  if (!block) return Value();
  const auto& c = block->get()->content;
  return c ? Value(*c) : Value::null();
}
// The lines made so far turn "invalid" first; a script subclass of
// ContentElement itself is refused.
Result<Value> set_content(Context& cx, Value receiver, std::span<const Value> args) {
  // The element is checked before the block is touched, so a refused one leaves the old content in
  // place and the lines as they were. Null skips the check and empties the block.
  const Value value = arg(args, 0);
  std::optional<ContentElementObject> element;
  if (!value.is_null_or_undefined()) {
    element = ContentElementObject::from(value);
    if (!element || !element->has_kind()) return std::unexpected(text_engine::invalid_parameter(cx));
  }
  const auto block = self(receiver);
  if (!block) return Value();
  // The chain is walked before the record is taken for writing. first_line itself is kept, so
  // script can still reach the invalid lines through the block.
  text_line_access::invalidate_chain(cx.mc, block->get()->first_line);
  auto r = block->write(cx.mc);
  r->content = element ? std::optional<Object>(Object(*element)) : std::nullopt;
  // The cache is dropped outright, so the next line collects from the new tree whatever its
  // revision is.
  r->collected.reset();
  return Value();
}

Result<Value> get_text_line_creation_result(Context& cx, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  if (!block) return Value();
  // Null as long as no result is stored; otherwise the stored position is turned back into its
  // name.
  const auto result = block->get()->text_line_creation_result;
  return result ? text_engine::name_value(cx, Enumeration::TextLineCreationResult, *result) : Value::null();
}

Result<Value> get_first_invalid_line(Context& cx, Value, std::span<const Value>) {
  text_engine::stub_getter(cx, kClass, "firstInvalidLine");
  return Value::null();
}

Result<Value> get_first_line(Context&, Value receiver, std::span<const Value>) {
  const auto block = self(receiver);
  if (!block) return Value();
  return text_line_access::script_object(block->get()->first_line);
}

// The line factory: the next line after `previous` (from the start without
// one), made new or made from `reuse`; null once the text is used up.
Result<Value> do_create_text_line(Context& cx, Value receiver, std::span<const Value> args) {
  const auto block = self(receiver);
  if (!block) return Value::null();
  // An argument that is not a text line counts as absent: without `reuse` a line is made new, and
  // without `previous` the text starts at 0.
  const std::optional<DisplayObject> reuse = text_line_access::line_of(arg(args, 0));
  const std::optional<DisplayObject> previous = text_line_access::line_of(arg(args, 1));
  // The conversion can run script, which may set new content, so it comes before the content is
  // read.
  const double width = OSTREL_TRY(arg(args, 2).coerce_to_number(cx));
  const std::optional<Object> content = block->get()->content;
  const auto root = content ? ContentElementObject::from(*content) : std::nullopt;
  if (!root) return Value::null();
  // The end of one line is the start of the next: after a first line "ab\n" with end index 3, the
  // next begins at 3.
  const std::uint32_t start = previous ? previous->get().text_line->end_index : 0;

  // Once this succeeds `collected` holds a value, which the lines below rely on when they
  // dereference it. An error leaves here before any line is made or changed.
  OSTREL_TRY(refresh_collected(cx, *block, *root));
  // The part is copied out inside the lambda so that the record is free again before it is written
  // further down.
  const std::optional<LineText> part = [&]() -> std::optional<LineText> {
    const auto r = block->get();
    if (r->collected->failed || start >= r->collected->text.len()) return std::nullopt;
    return line_text(*r->collected, start);
  }();
  if (!part) {
    // A stopped collection and a used-up text both arrive here without a part. The first is
    // reported as an uncaught error and keeps the earlier creation result; the second stores
    // kComplete. Script gets null for both. With the text "ab\n" the second call starts at 3,
    // which equals the length, so no empty last line is made.
    if (block->get()->collected->failed) {
      uncaught_error(cx, error::make_error(cx, ErrorId::TextBlockNullElementFormat), "Error creating TextLine");
      return Value::null();
    }
    block->write(cx.mc)->text_line_creation_result = text_engine::creation_result::kComplete;
    return Value::null();
  }
  const std::uint32_t length = part->length;
  const std::uint32_t end = part->end;
  // Lines count from 0 along the chain, and the number later decides how far down the field sits.
  const std::uint32_t number = previous ? previous->get().text_line->line_number + 1 : 0;

  auto player_text = text_natives::player_text_of(cx);
  if (!player_text) return Value::null();
  // Making a new line can fail; neither the chain nor the block's first line has been changed by
  // then.
  DisplayObject line = reuse ? *reuse : OSTREL_TRY(new_line(cx, *player_text, width));
  if (reuse) kestrune::display_object::reset_text_line(cx.mc, line);
  const EditText field = EditText::expect(line.get().text_line->field);
  html::LayoutContext& layout = player_text->layout;
  // The text and its one format go in before a single layout: the format
  // covers the whole text, so the spans come out as set_text and then
  // set_text_format would leave them.
  const html::TextFormat format = line_format(part->format);
  std::vector<DisplayObject> stale;
  // The range covers all the old text, so a reused field loses its former line and a new field is
  // filled the same way.
  field.replace_text_deferred(layout, stale, 0, field.text().len(), part->text.as_wstr());
  // The length is read again because it is now that of the new text, and the format must cover
  // exactly that.
  field.set_text_format_deferred(layout, stale, 0, field.text().len(), format);
  field.set_new_text_format(cx.mc, format);
  field.relayout(layout);
  // The height is in twips, twenty to a pixel, and can only be measured once the layout above has
  // been made.
  const std::int32_t height = field.measure_text().second;
  {
    swf::Rectangle bounds = field.bounds(cx.mc);
    // Moves the bottom edge to fit the text: a top of 0 and a height of 280 twips give a bottom of
    // 280, or 14 pixels, in place of the 15 pixels a new field starts with.
    bounds.y_max = swf::Twips(render::wrapping_add(bounds.y_min.value, height));
    auto& node = field.as_display_object().write(cx.mc);
    node.own_bounds = bounds;
    node.own_edge_bounds = bounds;
  }
  // The bounds changed after the first layout, so the field is laid out once more to match them.
  field.relayout(layout);
  // The n-th line's field sits n text heights down inside its line.
  const std::int64_t offset = std::int64_t{height} * number;
  kestrune::display_object::set_y(
      cx.mc, field.as_display_object(),
      swf::Twips(static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, INT32_MIN, INT32_MAX))));

  {
    auto& record = *line.write(cx.mc).text_line;
    record.text_block = Avm2ObjectHandle(Object(*block));
    record.specified_width = width;
    record.raw_text_length = length;
    // Both indices count from the start of the block's whole text. For "ab\ncd" the first line
    // gets 0 to 3 and the second 3 to 5; the end is what the next call reads as its start.
    record.begin_index = start;
    record.end_index = end;
    record.line_number = number;
    if (previous) record.previous_line = previous;
  }
  // Links the line in from the other side. If `previous` already had a next line, the new one
  // takes its place, and a call without `previous` starts the block's chain afresh.
  if (previous)
    previous->write(cx.mc).text_line->next_line = line;
  else
    block->write(cx.mc)->first_line = line;
  // Success is stored only when the line is filled, placed and linked.
  block->write(cx.mc)->text_line_creation_result = text_engine::creation_result::kSuccess;
  return text_line_access::script_object(line);
}

}  // namespace kestrune::avm2::globals::flash::text::engine::text_block
