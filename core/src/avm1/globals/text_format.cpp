// TextFormat objects: the record cell, the thirteen-argument constructor and
// the nineteen properties. Every coercion runs before the record is borrowed,
// so a valueOf that reads the same object finds it free, and a coercion that
// throws leaves the record as it was.
#include "core/avm1/globals/text_format.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/list_conversions.hpp"
#include "core/avm1/script_object.hpp"
#include "core/html/format_values.hpp"

namespace kestrune::avm1::globals::text_format {

namespace {

using html::TextFormat;
using wstr::WStr;

using html::format_values::color_of;
using html::format_values::kMaxTabStops;
using html::format_values::nearest_int;
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Widened back to double because the number fields hold doubles and std::max(0.0, ...) needs both
// operands of one type.
double to_int32(double n) { return args::to_int32(n); }

// Font names pass through format_values::font_name before they are stored; url and target go
// through text_of, which keeps the converted string as it is.
Result<html::SharedText> font_name(Activation& activation, Value value) {
  return html::format_values::font_name(OSTREL_TRY(value.to_string(activation)).as_wstr());
}

Result<html::SharedText> text_of(Activation& activation, Value value) {
  return html::SharedText(OSTREL_TRY(value.to_string(activation)).as_wstr());
}

// "left", "center", "right" and "justify" without case; none for other texts.
Result<std::optional<html::TextAlign>> align_of(Activation& activation, Value value) {
  return html::format_values::align_of(OSTREL_TRY(value.to_string(activation)).as_wstr(), true);
}

Value text_value(Activation& activation, const html::SharedText& text) {
  return Value(AvmString::new_wstr(activation.mc(), text.view()));
}

// ----- the record behind the receiver -----

using Cell = gc::GcCell<native::TextFormatRecord>;

// Runs f on the borrowed format. A receiver that is no TextFormat gives a default Value, while the
// getters give null for a property that is unset. The borrow lasts until f returns, so f must not
// call into script that could write to the same record.
template <class F>
Result<Value> read(Object self, F&& f) {
  const auto cell = record_of(self);
  if (!cell) return Value();
  const auto record = cell->borrow();
  return f(record->format);
}

// Setters: the receiver is checked first, then coerce(value) runs (it may
// run script code and fail), and only then is the record borrowed for
// apply(format, coerced).
template <class Coerce, class Apply>
Result<Value> write(Activation& activation, Object self, std::span<const Value> args, Coerce&& coerce, Apply&& apply) {
  const auto cell = record_of(self);
  if (!cell) return Value();
  auto coerced = OSTREL_TRY(coerce(args::at(args, 0)));
  // The mutable borrow ends with this statement, so apply should do no more than assign; anything
  // that can run script belongs in coerce.
  apply(cell->borrow_mut(activation.mc())->format, std::move(coerced));
  return Value();
}

// ----- getters -----

// A number or a Bool as it is stored.
template <auto Member>
Result<Value> get_plain(Activation&, Object self, std::span<const Value>) {
  return read(self, [](const TextFormat& f) { return (f.*Member) ? Value(*(f.*Member)) : Value::null(); });
}

template <auto Member>
Result<Value> get_text(Activation& activation, Object self, std::span<const Value>) {
  return read(self,
              [&](const TextFormat& f) { return (f.*Member) ? text_value(activation, *(f.*Member)) : Value::null(); });
}

// The colour is stored as a swf::Color, so get_plain cannot return it; argb_of packs it into one
// number first.
Result<Value> get_color(Activation&, Object self, std::span<const Value>) {
  return read(self, [](const TextFormat& f) {
    if (!f.color) return Value::null();
    return Value(static_cast<double>(html::format_values::argb_of(*f.color)));
  });
}

Result<Value> get_align(Activation& activation, Object self, std::span<const Value>) {
  return read(self, [&](const TextFormat& f) {
    return f.align ? Value(AvmString::new_static(activation.mc(), html::format_values::align_name(*f.align))) : Value::null();
  });
}

Result<Value> get_display(Activation& activation, Object self, std::span<const Value>) {
  return read(self, [&](const TextFormat& f) {
    return f.display ? Value(AvmString::new_static(activation.mc(), html::format_values::display_name(*f.display))) : Value::null();
  });
}

// The stops are copied out in an inner scope so that the borrow has ended before the array is
// made. Unset stops give null, but a list that is set and empty gives an empty array. The array is
// built from copies, so changing it in script does not change the format.
Result<Value> get_tab_stops(Activation& activation, Object self, std::span<const Value>) {
  std::vector<Value> stops;
  {
    const auto cell = record_of(self);
    if (!cell) return Value();
    const auto record = cell->borrow();
    if (!record->format.tab_stops) return Value::null();
    for (const double stop : record->format.tab_stops->view()) stops.emplace_back(stop);
  }
  return Value(array_object::from_values(activation.strings(), activation.prototypes().array, stops));
}

// ----- setters: Undefined and Null unset the field, other values are coerced -----

// How a numeric setter turns the number into the field's value.
enum class NumberRule : std::uint8_t {
  Size,         // SWF 8: nearest integer; older: ToInt32
  NonNegative,  // the same, raised to 0 below SWF 8 when negative
  Margin,       // SWF 8: negative and NaN 0, then nearest; older: ToInt32 raised to 0
  Unchanged,    // stored as given
};

// Turns a converted number into the stored one. For -3.6 below SWF 8, Size gives -3, while
// NonNegative and Margin give 0. From SWF 8 on, Size and NonNegative both give -4, so NonNegative
// no longer limits anything there, and Margin still gives 0.
double apply_rule(NumberRule rule, std::uint8_t version, double n) {
  const bool modern = version >= 8;
  switch (rule) {
    case NumberRule::Size: return modern ? nearest_int(n) : to_int32(n);
    case NumberRule::NonNegative: return modern ? nearest_int(n) : std::max(0.0, to_int32(n));
    case NumberRule::Margin: {
      if (!modern) return std::max(0.0, to_int32(n));
      // NaN needs its own test because n < 0 is false for it, and it would otherwise be stored as
      // the margin. Under the default rounding mode ties go to the even neighbour, so 2.5 becomes
      // 2 and 3.5 becomes 4.
      const double r = std::nearbyint(std::isnan(n) || n < 0 ? 0.0 : n);
      // The limit is tested after rounding: 2147483647.2 rounds to 2147483647 and is kept, while
      // 2147483647.6 rounds to 2147483648 and becomes -2147483648. Positive infinity takes the
      // same path.
      return r > 2147483647.0 ? kIntMin : r;
    }
    // Fractions, NaN and infinities are kept, so a letterSpacing of 1.5 reads back as 1.5.
    case NumberRule::Unchanged: return n;
  }
  // Not reached for the four named rules; it gives the function a return value on every path.
  return n;
}

// Undefined and Null give none, other values what `convert` makes of them.
template <class T, class Convert>
auto unless_nullish(Convert convert) {
  // The nullish test must precede convert: a Null passed to the boolean conversion would be stored
  // as a value, whereas here it clears the property. The closure holds its own copy of convert,
  // since it outlives this call.
  return [convert](Value v) -> Result<std::optional<T>> {
    if (v.is_nullish()) return std::optional<T>();
    return std::optional<T>(OSTREL_TRY(convert(v)));
  };
}

// Assigns whatever the coercion produced. For the setters built on unless_nullish that is a whole
// optional, so an empty one clears the member.
template <auto Member>
auto store() {
  return [](TextFormat& f, auto value) { f.*Member = std::move(value); };
}

// Member and Rule are template arguments, so each property gets a plain function of its own for
// the declaration table. The SWF version is read at the time of the call, so one format can be
// written under different rules by movies of different versions.
template <auto Member, NumberRule Rule>
Result<Value> set_number(Activation& activation, Object self, std::span<const Value> args) {
  const auto number = [&](Value v) -> Result<double> {
    return apply_rule(Rule, activation.swf_version(), OSTREL_TRY(v.to_number(activation)));
  };
  return write(activation, self, args, unless_nullish<double>(number), store<Member>());
}

template <auto Member>
Result<Value> set_bool(Activation& activation, Object self, std::span<const Value> args) {
  // The conversion takes the SWF version because the truth of a value can depend on it. It cannot
  // fail, so there is no error to pass on.
  const auto boolean = [&](Value v) -> Result<bool> { return v.as_bool(activation.swf_version()); };
  return write(activation, self, args, unless_nullish<bool>(boolean), store<Member>());
}

template <auto Member>
Result<Value> set_text(Activation& activation, Object self, std::span<const Value> args) {
  const auto text = [&](Value v) { return text_of(activation, v); };
  return write(activation, self, args, unless_nullish<html::SharedText>(text), store<Member>());
}

Result<Value> set_font(Activation& activation, Object self, std::span<const Value> args) {
  const auto name = [&](Value v) { return font_name(activation, v); };
  return write(activation, self, args, unless_nullish<html::SharedText>(name), store<&TextFormat::font>());
}

Result<Value> set_color(Activation& activation, Object self, std::span<const Value> args) {
  const auto colour = [&](Value v) -> Result<swf::Color> { return color_of(OSTREL_TRY(v.to_u32(activation))); };
  return write(activation, self, args, unless_nullish<swf::Color>(colour), store<&TextFormat::color>());
}

// Once set, the alignment stays: Null, Undefined and unknown texts change nothing.
Result<Value> set_align(Activation& activation, Object self, std::span<const Value> args) {
  const auto align = [&](Value v) -> Result<std::optional<html::TextAlign>> {
    if (v.is_nullish()) return std::optional<html::TextAlign>();
    return align_of(activation, v);
  };
  // Does not use store, which would write the empty optional and clear the alignment. With align
  // at "right", assigning "middle" coerces to none and leaves "right" in place.
  return write(activation, self, args, align, [](TextFormat& f, std::optional<html::TextAlign> a) {
    if (a) f.align = a;
  });
}

// Undefined and Null choose Block here, so this setter cannot return the property to unset. The
// comparison is exact: "inline" gives Inline, but "Inline" falls through to Block like any unknown
// text.
Result<Value> set_display(Activation& activation, Object self, std::span<const Value> args) {
  const auto display = [&](Value v) -> Result<html::TextDisplay> {
    if (v.is_nullish()) return html::TextDisplay::Block;
    const WStr text = OSTREL_TRY(v.to_string(activation)).as_wstr();
    if (text == WStr::from_latin1("inline")) return html::TextDisplay::Inline;
    if (text == WStr::from_latin1("none")) return html::TextDisplay::None;
    return html::TextDisplay::Block;
  };
  return write(activation, self, args, display, store<&TextFormat::display>());
}

// Anything but an object unsets the stops.
Result<Value> set_tab_stops(Activation& activation, Object self, std::span<const Value> args) {
  const auto stops = [&](Value v) -> Result<std::optional<html::TabStops>> {
    const auto list = v.as_object();
    if (!list) return std::optional<html::TabStops>();
    // The length is read as an ordinary property, so objects other than arrays are accepted too,
    // and a script getter may run or throw here.
    const Value length_value = OSTREL_TRY(list->get(activation, activation.common().str_length()));
    // The cap is applied before any element is collected, which bounds the work whatever length
    // the script reports. A length of -1 converts to 4294967295 and is then cut to kMaxTabStops.
    const std::uint32_t length = std::min(OSTREL_TRY(length_value.to_u32(activation)), kMaxTabStops);
    const auto ints = OSTREL_TRY(collect_tab_stops(activation, *list, 0, static_cast<std::int32_t>(length)));
    // If no stops were collected the result is still a set list, only empty, which differs from
    // the unset state a non-object leaves.
    return std::optional<html::TabStops>(html::TabStops(std::vector<double>(ints.begin(), ints.end())));
  };
  return write(activation, self, args, stops, store<&TextFormat::tab_stops>());
}

// ----- the constructor -----

// The arguments in order: font, size, color, bold, italic, underline, url,
// target, align, leftMargin, rightMargin, indent, leading.
Result<TextFormat> format_from_arguments(Activation& activation, std::span<const Value> args) {
  // The format is built in a local and returned only if every conversion succeeds. Arguments are
  // converted strictly in their order, which script can observe through valueOf and toString, so
  // the statements below must not be reordered.
  TextFormat f;
  // Callers ask for indices up to 12 however many arguments were passed, relying on args::at for
  // those past the end. A nullish argument leaves its member unset.
  const auto given = [&](std::size_t i) -> std::optional<Value> {
    const Value v = args::at(args, i);
    if (v.is_nullish()) return std::nullopt;
    return v;
  };
  // Applies ToInt32 in every SWF version and no NumberRule, so the constructor and the setters can
  // disagree. A size of 12.7 becomes 12 here but 13 through the setter from SWF 8 on, and a
  // leftMargin of -5 stays -5 here but becomes 0 through the setter.
  const auto int_arg = [&](std::size_t i) -> Result<std::optional<double>> {
    const auto v = given(i);
    if (!v) return std::optional<double>();
    return std::optional<double>(to_int32(OSTREL_TRY(v->to_number(activation))));
  };
  const auto bool_arg = [&](std::size_t i) -> std::optional<bool> {
    const auto v = given(i);
    if (!v) return std::nullopt;
    return v->as_bool(activation.swf_version());
  };
  if (const auto v = given(0)) f.font = OSTREL_TRY(font_name(activation, *v));
  f.size = OSTREL_TRY(int_arg(1));
  if (const auto v = given(2)) f.color = color_of(OSTREL_TRY(v->to_u32(activation)));
  f.bold = bool_arg(3);
  f.italic = bool_arg(4);
  f.underline = bool_arg(5);
  if (const auto v = given(6)) f.url = OSTREL_TRY(text_of(activation, *v));
  if (const auto v = given(7)) f.target = OSTREL_TRY(text_of(activation, *v));
  // An unknown text makes align_of give none, so the alignment simply stays unset.
  if (const auto v = given(8)) f.align = OSTREL_TRY(align_of(activation, *v));
  f.left_margin = OSTREL_TRY(int_arg(9));
  f.right_margin = OSTREL_TRY(int_arg(10));
  f.indent = OSTREL_TRY(int_arg(11));
  f.leading = OSTREL_TRY(int_arg(12));
  return f;
}

// Makes a fresh record on every call, so objects built by new_object or construct do not start out
// sharing one.
Cell new_cell(gc::Mutation& mc, TextFormat format) {
  return Cell::make(mc, native::TextFormatRecord{std::move(format)});
}

}  // namespace

// Gives a handle to the object's own record, not a copy: a write through it changes that object's
// format, and a caller that needs a fixed state must clone the format. Accessors also use the
// empty result as their receiver check.
std::optional<gc::GcCell<native::TextFormatRecord>> record_of(Object object) {
  const NativeObject& native = object.native();
  if (const auto* p = native.get<native::TextFormat>()) return p->record;
  return std::nullopt;
}

// Wraps a finished format without running the constructor or any setter, so its values are stored
// exactly as given, with no rounding or limiting.
Object new_object(Activation& activation, html::TextFormat format) {
  return Object::make(activation.strings(), Value(activation.prototypes().text_format),
                      NativeObject(native::TextFormat{new_cell(activation.mc(), std::move(format))}));
}

// All arguments are converted before the native payload is replaced, so an argument that throws
// leaves self as it was. Calling it on an existing TextFormat attaches a new record; a handle
// taken earlier still refers to the old one.
Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  TextFormat format = OSTREL_TRY(format_from_arguments(activation, args));
  self.set_native(activation.mc(), NativeObject(native::TextFormat{new_cell(activation.mc(), std::move(format))}));
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  using F = TextFormat;
  // Static because the returned span only points at the table, which must outlive the call.
  static const Declaration table[] = {
      decl::method("getTextExtent", get_text_extent, DE_DD),
      decl::property("font", get_text<&F::font>, set_font),
      decl::property("size", get_plain<&F::size>, set_number<&F::size, NumberRule::Size>),
      decl::property("color", get_color, set_color),
      decl::property("url", get_text<&F::url>, set_text<&F::url>),
      decl::property("target", get_text<&F::target>, set_text<&F::target>),
      decl::property("bold", get_plain<&F::bold>, set_bool<&F::bold>),
      decl::property("italic", get_plain<&F::italic>, set_bool<&F::italic>),
      decl::property("underline", get_plain<&F::underline>, set_bool<&F::underline>),
      decl::property("align", get_align, set_align),
      decl::property("leftMargin", get_plain<&F::left_margin>, set_number<&F::left_margin, NumberRule::Margin>),
      decl::property("rightMargin", get_plain<&F::right_margin>, set_number<&F::right_margin, NumberRule::Margin>),
      decl::property("indent", get_plain<&F::indent>, set_number<&F::indent, NumberRule::NonNegative>),
      decl::property("leading", get_plain<&F::leading>, set_number<&F::leading, NumberRule::NonNegative>),
      decl::property("blockIndent", get_plain<&F::block_indent>, set_number<&F::block_indent, NumberRule::NonNegative>),
      decl::property("tabStops", get_tab_stops, set_tab_stops),
      decl::property("bullet", get_plain<&F::bullet>, set_bool<&F::bullet>),
      decl::property("display", get_display, set_display),
      decl::property("kerning", get_plain<&F::kerning>, set_bool<&F::kerning>),
      decl::property("letterSpacing", get_plain<&F::letter_spacing>,
                     set_number<&F::letter_spacing, NumberRule::Unchanged>),
  };
  // One method and nineteen properties; the count must be changed together with the table, which
  // catches an entry dropped or added by accident.
  static_assert(std::size(table) == 20);
  return table;
}

}  // namespace kestrune::avm1::globals::text_format
