/*
 * Implements the AVM1 String class: its conversion call, its constructor, its prototype methods
 * and fromCharCode. A prototype method is written once against a plain Value receiver, and
 * kMethods pairs that form with a wrapper taking an object. Prototype objects get the wrapper, and
 * unboxed_form finds the plain form again so that a string value can be used without a box.
 * Methods turn the receiver into text, convert and limit their arguments, then build a new string
 * or array; the receiver's text is not changed.
 */
#include "core/avm1/globals/string.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/memory_budget.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/script_object.hpp"
#include "wstr/utils.hpp"

namespace kestrune::avm1::globals::string {

namespace {

using wstr::WStr;

// An explicitly passed undefined counts as omitted, so optional arguments take their default in
// both cases.
bool absent(std::span<const Value> args, std::size_t i) { return i >= args.size() || args[i].is_undefined(); }

// ToString, a string value taken as it is without the call.
Result<AvmString> text_of(Activation& activation, const Value& v) {
  if (v.is_string()) [[likely]]
    return v.as_string_unchecked();
  return v.to_string(activation);
}

// The receiver is the object the method was called on, or a string value
// called without its box (see unboxed_form).
Result<AvmString> receiver_text(Activation& activation, Value self) { return text_of(activation, self); }

// An index argument: ToNumber then ToInt32, non-finite values 0.
Result<std::int32_t> index_arg(Activation& activation, std::span<const Value> args, std::size_t i) {
  if (i < args.size() && args[i].is_number()) [[likely]]
    return args::to_int32(args[i].as_number_unchecked());
  return args::to_int32(OSTREL_TRY(args::at(args, i).to_number(activation)));
}

// Limits an index to 0..len, both ends included. With len 5, -2 gives 0 and 9 gives 5. Negatives
// must go first, since the cast to unsigned would turn them into huge values.
std::int32_t clamp_index(std::int32_t i, std::uint32_t len) {
  if (i < 0) return 0;
  return static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(i), len));
}

// Negative indices count back from the end and stop at 0: with len 5, -2 gives 3 and -9 gives 0.
// The sum is made in 64 bits because mixing uint32 and int32 would turn 5 - 9 into a large
// positive number.
std::int32_t wrap_index(std::int32_t i, std::uint32_t len) {
  if (i < 0) return static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{len} + i));
  return clamp_index(i, len);
}

// Takes the half-open range start..end. Callers bring both into 0..len first; a reversed or empty
// range, such as 4..2, gives the empty string here, so the casts see no negative value.
Value units(Activation& activation, AvmString s, std::int32_t start, std::int32_t end) {
  if (start >= end) return Value(activation.common().empty_string());
  return Value(AvmString::substring(activation.strings(), s, static_cast<std::uint32_t>(start),
                                    static_cast<std::uint32_t>(end)));
}

// Reads the stored text directly, without any script-visible conversion, as it also serves as
// toString. An object that carries no native string gives undefined.
Result<Value> value_of(Activation&, Value self, std::span<const Value>) {
  if (self.is_string()) return self;
  const auto object = self.as_object();
  if (!object) return Value();
  const NativeObject native = object->native();
  if (const auto* s = native.get<native::String>()) return Value(s->value);
  return Value();
}

template <std::uint16_t (*Map)(std::uint16_t)>
Result<Value> map_case(Activation& activation, Value self, std::span<const Value>) {
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  const WStr w = s.as_wstr();
  // Map turns one unit into exactly one unit, so the source length is the full capacity needed.
  wstr::WString out = wstr::WString::with_capacity(w.len(), w.is_wide());
  for (const std::uint16_t u : w) out.push_unit(Map(u));
  return Value(AvmString::from_wstring(activation.mc(), std::move(out)));
}

Result<Value> char_at(Activation& activation, Value self, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  const std::int32_t i = OSTREL_TRY(index_arg(activation, args, 0));
  // Anything outside the text, negative or past the end, gives the empty string. The test also
  // guards the unsigned cast in the unit lookup.
  if (i < 0 || static_cast<std::uint32_t>(i) >= s.len()) return Value(activation.common().empty_string());
  return Value(AvmString::new_char(activation.strings(), s.as_wstr().unit(static_cast<std::uint32_t>(i))));
}

Result<Value> char_code_at(Activation& activation, Value self, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  const std::int32_t i = OSTREL_TRY(index_arg(activation, args, 0));
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (i < 0) return Value(kNaN);
  // Past the end, version 5 answers 0 and other versions NaN. A negative index has already
  // returned NaN for every version.
  if (static_cast<std::uint32_t>(i) >= s.len()) return Value(activation.swf_version() == 5 ? 0.0 : kNaN);
  return Value(static_cast<double>(s.as_wstr().unit(static_cast<std::uint32_t>(i))));
}

Result<Value> concat(Activation& activation, Value self, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  wstr::WString out;
  out.push_str(s.as_wstr());
  for (const Value& v : args) {
    const AvmString piece = OSTREL_TRY(v.to_string(activation));
    // Summed in 64 bits so that two large lengths cannot wrap around and pass the test. Both
    // checks come before the append, so an oversized result is refused before the buffer grows.
    if (std::uint64_t{out.len()} + piece.len() > WStr::MAX_LEN) return std::unexpected(Error::string_too_long());
    // The doubled count is the size at two bytes per unit, used whatever the width of the text.
    OSTREL_TRY(check_string_fits(activation.context(), 2 * (std::uint64_t{out.len()} + piece.len())));
    out.push_str(piece.as_wstr());
  }
  return Value(AvmString::from_wstring(activation.mc(), std::move(out)));
}

Result<Value> index_of(Activation& activation, Value self, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  // Undefined, not -1, when no pattern is given. The receiver has been converted by then, so its
  // errors still come first.
  if (args.empty()) return Value();
  const AvmString pattern = OSTREL_TRY(text_of(activation, args[0]));
  std::int32_t start = 0;
  if (!absent(args, 1)) start = std::max(0, OSTREL_TRY(index_arg(activation, args, 1)));
  // A start equal to the length goes on with an empty slice; only a larger one would leave the
  // text.
  if (static_cast<std::uint32_t>(start) > s.len()) return Value(-1);
  const auto found = s.as_wstr().slice_from(static_cast<std::uint32_t>(start)).find(pattern.as_wstr());
  // The match is relative to the slice, so start is added back: "banana".indexOf("na", 3) finds 1
  // in "ana" and answers 4.
  return Value(found ? static_cast<double>(*found + static_cast<std::uint32_t>(start)) : -1.0);
}

Result<Value> last_index_of(Activation& activation, Value self, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  if (args.empty()) return Value();
  const AvmString pattern = OSTREL_TRY(args[0].to_string(activation));
  WStr covered = s.as_wstr();
  if (!absent(args, 1)) {
    const std::int32_t i = OSTREL_TRY(index_arg(activation, args, 1));
    if (i < 0) return Value(-1);
    // The argument limits where a match may begin, so the pattern length is added to get where it
    // may end. For "banana", "na" and 3, the end is 5, the search covers "banan" and the answer is
    // 2. The 64-bit sum keeps a large index from wrapping.
    const std::uint64_t end = std::uint64_t(static_cast<std::uint32_t>(i)) + pattern.len();
    covered = covered.slice_to(static_cast<std::uint32_t>(std::min<std::uint64_t>(end, covered.len())));
  }
  // An empty pattern matches at the end of the covered part, which is the given index or the text
  // length, whichever is smaller.
  if (pattern.is_empty()) return Value(static_cast<double>(covered.len()));
  const auto found = covered.rfind(pattern.as_wstr());
  return Value(found ? static_cast<double>(*found) : -1.0);
}

Result<Value> slice(Activation& activation, Value self, std::span<const Value> args) {
  // Tested before the receiver is converted, so a call without arguments runs no conversion.
  if (args.empty()) return Value();
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  const std::int32_t start = wrap_index(OSTREL_TRY(index_arg(activation, args, 0)), s.len());
  std::int32_t end = static_cast<std::int32_t>(s.len());
  // Both ends may count from the back: "abcdef".slice(-4, -1) becomes 2..5, "cde". Ends are not
  // swapped, so a reversed range is empty.
  if (!absent(args, 1)) end = wrap_index(OSTREL_TRY(index_arg(activation, args, 1)), s.len());
  return units(activation, s, start, end);
}

Result<Value> substring(Activation& activation, Value self, std::span<const Value> args) {
  if (args.empty()) return Value();
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  std::int32_t start = clamp_index(OSTREL_TRY(index_arg(activation, args, 0)), s.len());
  std::int32_t end = static_cast<std::int32_t>(s.len());
  if (!absent(args, 1)) end = clamp_index(OSTREL_TRY(index_arg(activation, args, 1)), s.len());
  // Reversed ends are swapped after clamping, so (4, 1) equals (1, 4), and (3, -1) becomes 0..3.
  if (start > end) std::swap(start, end);
  return units(activation, s, start, end);
}

Result<Value> substr(Activation& activation, Value self, std::span<const Value> args) {
  if (args.empty()) return Value();
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  const std::int32_t start = wrap_index(OSTREL_TRY(index_arg(activation, args, 0)), s.len());
  // The full length is enough as a default: added to any start it reaches or passes the end, and
  // wrap_index cuts it back.
  std::int32_t count = static_cast<std::int32_t>(s.len());
  if (!absent(args, 1)) count = OSTREL_TRY(index_arg(activation, args, 1));
  // The sum wraps in 32 bits like the script's own integers.
  const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(count));
  // The sum is an end index, so a negative one counts from the back. "abcdef".substr(1, -3) has
  // sum -2, which becomes 4 and gives "bcd"; substr(4, -1) has end 3 and is empty.
  return units(activation, s, start, wrap_index(sum, s.len()));
}

Result<Value> split(Activation& activation, Value self, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_text(activation, self));
  std::uint32_t limit = std::numeric_limits<std::uint32_t>::max();
  // A negative limit becomes 0 and yields an empty array.
  if (!absent(args, 1)) limit = static_cast<std::uint32_t>(std::max(0, OSTREL_TRY(index_arg(activation, args, 1))));
  const bool swf5 = activation.swf_version() == 5;
  const Object array_proto = activation.prototypes().array;
  // One-element array holding the unsplit text. These early returns do not look at the limit.
  const auto whole = [&] {
    const Value one[] = {Value(s)};
    return Value(array_object::from_values(activation.strings(), array_proto, one));
  };
  AvmString separator = activation.common().empty_string();
  // Without a separator, version 5 splits on commas and other versions return the text whole. An
  // empty separator is the reverse: version 5 keeps the text whole, others split it into single
  // units.
  if (absent(args, 0)) {
    if (!swf5) return whole();
    separator = AvmString::new_char(activation.strings(), ',');
  } else {
    separator = OSTREL_TRY(args[0].to_string(activation));
    if (swf5 && separator.is_empty()) return whole();
  }
  std::vector<Value> pieces;
  const WStr text = s.as_wstr();
  // Needs its own loop: in the search below an empty separator would add nothing to from, and the
  // scan could stand still. Empty text gives no pieces here, but one empty piece below.
  if (separator.is_empty()) {
    for (std::uint32_t i = 0; i < text.len() && pieces.size() < limit; ++i)
      pieces.emplace_back(AvmString::substring(activation.strings(), s, i, i + 1));
  } else {
    const WStr sep = separator.as_wstr();
    std::uint32_t from = 0;
    // For "a,,b", from goes 0, 2, 3 and the pieces are "a", "" and "b". A trailing separator
    // leaves from at the text length, which yields a last empty piece before the loop ends.
    while (pieces.size() < limit) {
      const auto found = text.slice_from(from).find(sep);
      const std::uint32_t end = found ? from + *found : text.len();
      pieces.emplace_back(from == end ? activation.common().empty_string()
                                      : AvmString::substring(activation.strings(), s, from, end));
      if (!found) break;
      from = end + sep.len();
    }
  }
  return Value(array_object::from_values(activation.strings(), array_proto, pieces));
}

Result<Value> from_char_code(Activation& activation, Object, std::span<const Value> args) {
  // One unit, the usual call, gives the common one-unit string: the buffer
  // is made only from the second unit on. A code of one unit's range (a
  // Number from arithmetic, most often) is its own unit.
  if (args.size() == 1 && args[0].is_number()) {
    const double n = args[0].as_number_unchecked();
    // Fractions are cut off, so 65.9 gives unit 65. Zero, NaN and codes from 65536 up fail the
    // test and take the loop below.
    if (n >= 1 && n < 65536) return Value(AvmString::new_char(activation.strings(), static_cast<std::uint16_t>(n)));
  }
  std::uint16_t first = 0;
  std::size_t count = 0;
  wstr::WString out;
  for (const Value& v : args) {
    const double n = OSTREL_TRY(v.to_number(activation));
    if (!std::isfinite(n)) break;
    const auto unit = static_cast<std::uint16_t>(args::to_uint32(n) & 0xFFFF);
    // A zero unit ends the string, as does a non-finite code above, so (65, 0, 66) gives "A". The
    // test follows the 16-bit cut, so 65536 ends it too, while 65601 becomes 65. Later arguments
    // are not converted.
    if (unit == 0) break;
    if (count == 0) {
      first = unit;
    } else {
      // The held-back first unit must enter the buffer before the second one, or it would be lost.
      if (count == 1) out.push_unit(first);
      out.push_unit(unit);
    }
    ++count;
  }
  if (count == 0) return Value(activation.common().empty_string());
  if (count == 1) return Value(AvmString::new_char(activation.strings(), first));
  return Value(AvmString::from_wstring(activation.mc(), std::move(out)));
}

}  // namespace

Result<Value> call(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value(activation.common().empty_string());
  if (args[0].is_string()) return args[0];
  return Value(OSTREL_TRY(args[0].to_string(activation)));
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  AvmString s = activation.common().empty_string();
  if (!args.empty())
    s = args[0].is_string() ? args[0].as_string_unchecked() : OSTREL_TRY(args[0].to_string(activation));
  // Stores the primitive text that value_of later reads from the object.
  self.set_native(activation.mc(), native::String{s});
  // The length is an ordinary value computed once from the text at construction; a super object
  // gets the native text without it.
  if (!self.is_super())
    self.define_value(activation.mc(), activation.common().str_length(), Value(static_cast<double>(s.len())), DE_DD);
  return Value(self);
}

namespace {

// The boxed form every method object holds: the receiver is the object.
template <UnboxedMethod Method>
Result<Value> on_object(Activation& activation, Object self, std::span<const Value> args) {
  return Method(activation, Value(self), args);
}

// Holds both forms of a method. Since entry() makes them from one template argument, they cannot
// come to differ.
struct MethodEntry {
  std::string_view name;
  NativeFunction boxed;
  UnboxedMethod unboxed;
};

template <UnboxedMethod Method>
constexpr MethodEntry entry(std::string_view name) {
  return {name, on_object<Method>, Method};
}

constexpr MethodEntry kMethods[] = {
    entry<value_of>("valueOf"),
    entry<value_of>("toString"),
    entry<map_case<wstr::utils::to_upper_unit>>("toUpperCase"),
    entry<map_case<wstr::utils::to_lower_unit>>("toLowerCase"),
    entry<char_at>("charAt"),
    entry<char_code_at>("charCodeAt"),
    entry<concat>("concat"),
    entry<index_of>("indexOf"),
    entry<last_index_of>("lastIndexOf"),
    entry<slice>("slice"),
    entry<substring>("substring"),
    entry<split>("split"),
    entry<substr>("substr"),
};
// Adding or removing a method means changing this count as well.
static_assert(std::size(kMethods) == 13);

}  // namespace

std::span<const Declaration> prototype_declarations() {
  // Built once, on first use, and kept static so the returned span stays valid.
  static const auto table = [] {
    std::array<Declaration, std::size(kMethods)> declarations;
    for (std::size_t i = 0; i < std::size(kMethods); ++i)
      declarations[i] = decl::method(kMethods[i].name, kMethods[i].boxed, DE_DD);
    return declarations;
  }();
  return table;
}

// Looks the method up by function address. Null means it has no unboxed form, as for fromCharCode,
// so callers must check. valueOf and toString share one wrapper; the first match serves both, with
// the same result.
UnboxedMethod unboxed_form(NativeFunction method) {
  for (const MethodEntry& m : kMethods)
    if (m.boxed == method) return m.unboxed;
  return nullptr;
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {decl::method("fromCharCode", from_char_code, DE_DD)};
  return table;
}

}  // namespace kestrune::avm1::globals::string
