/*
 * Implements the script array methods and the construction of arrays. Most methods read the length
 * once, then work through get_element, set_element and delete_element, so they also run on objects
 * that are not native arrays; several of them update the length only for real arrays. Long loops
 * call count_step on each round, which lets them stop with an error part way, leaving the moves
 * made so far in place. Scripts reach the methods by name through the declaration tables or by
 * number through native, and sort and sort_on come from the sorting code.
 */
#include "core/avm1/globals/array.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/array_sort.hpp"
#include "core/avm1/globals/script_clock.hpp"
#include "core/avm1/memory_budget.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::array {

namespace {

bool is_array(Object o) { return o.native_is(NativeKind::Array); }

// An index argument: ToNumber then ToInt32, non-finite values 0.
Result<std::int32_t> index_arg(Activation& activation, std::span<const Value> args, std::size_t i) {
  return args::to_int32(OSTREL_TRY(args::at(args, i).to_number(activation)));
}

// Resolves a relative index against the length. With length 5, -2 gives 3, -9 gives 0 and 8 gives
// 5. The sum is done in 64 bits so that it cannot overflow.
std::int32_t wrap(std::int32_t i, std::int32_t len) {
  if (i < 0) return static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{len} + i));
  return std::min(i, len);
}

// Index sums wrap in 32 bits like the lengths they come from.
std::int32_t add(std::int32_t a, std::int64_t b) {
  // Unsigned arithmetic is used because signed overflow is undefined in C++. A negative b works
  // too: add(5, -1) is 4, and add(2147483647, 1) wraps to -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Moves a value to position k: the old property goes (unless DONT_DELETE),
// the value is stored anew at the end of the property order.
Result<void> move_to(Activation& activation, Object self, std::int32_t k, Value value) {
  self.delete_property(activation, element_name(activation.strings(), k));
  return set_element(activation, self, k, value);
}

void delete_element(Activation& activation, Object self, std::int32_t k) {
  self.delete_property(activation, element_name(activation.strings(), k));
}

// The constructor's shape, on a fresh object.
Result<Value> fill(Activation& activation, Object self, std::span<const Value> args) {
  gc::Mutation& mc = activation.mc();
  // Exactly one argument of number type is a length. Anything else is a list of elements, so a
  // single string "3" makes an array with one element.
  if (args.size() == 1 && args[0].is_number()) {
    const double n = args[0].as_number_unchecked();
    std::int32_t length = std::numeric_limits<std::int32_t>::min();
    // The range is tested before the cast, since casting a double that does not fit is undefined.
    // 3.7 becomes 3, while NaN and values out of range keep the smallest 32-bit integer set above.
    if (n >= -2147483648.0 && n <= 2147483647.0) length = static_cast<std::int32_t>(std::trunc(n));
    // Defines length with its attributes first, as 0; the requested length is then applied through
    // set_length once the object is a native array.
    if (!self.is_super()) self.define_value(mc, activation.common().str_length(), Value(0.0), DE_DD);
    self.set_native(mc, native::Array{});
    OSTREL_TRY(array_object::set_length(activation, self, length));
    return Value(self);
  }
  for (std::size_t i = 0; i < args.size(); ++i)
    self.define_value(mc, element_name(activation.strings(), static_cast<std::int32_t>(i)), args[i], Attribute::None);
  self.define_value(mc, activation.common().str_length(), Value(static_cast<double>(args.size())), DE_DD);
  self.set_native(mc, native::Array{});
  return Value(self);
}

// The elements [start, start + count) as values, holes as undefined.
Result<std::vector<Value>> read_range(Activation& activation, Object self, std::int32_t start, std::int32_t count) {
  std::vector<Value> values;
  for (std::int32_t i = 0; i < count; ++i) {
    OSTREL_TRY(count_step(activation));
    values.push_back(get_element(activation, self, add(start, i)));
  }
  return values;
}

// With length 3, two arguments go to positions 3 and 4 and 5 is returned. The length is set on
// whatever object this is, unlike in pop, shift and unshift.
Result<Value> push(Activation& activation, Object self, std::span<const Value> args) {
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  for (std::size_t k = 0; k < args.size(); ++k)
    OSTREL_TRY(set_element(activation, self, add(length, static_cast<std::int64_t>(k)), args[k]));
  const std::int32_t new_length = add(length, static_cast<std::int64_t>(args.size()));
  OSTREL_TRY(array_object::set_length(activation, self, new_length));
  return Value(static_cast<double>(new_length));
}

// The value is read before its property is deleted. On an object that is not a native array the
// element goes but the length property stays as it was.
Result<Value> pop(Activation& activation, Object self, std::span<const Value>) {
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  if (length == 0) return Value();
  const std::int32_t last = add(length, -1);
  const Value value = get_element(activation, self, last);
  delete_element(activation, self, last);
  if (is_array(self)) OSTREL_TRY(array_object::set_length(activation, self, last));
  return value;
}

Result<Value> shift(Activation& activation, Object self, std::span<const Value>) {
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  if (length == 0) return Value();
  const Value first = get_element(activation, self, 0);
  // Moves upwards, so each target has already been read: for [a, b, c], b goes to 0 and then c to
  // 1. The last position is not deleted here. A real array has its length reduced below, while
  // another object keeps both the old last element and its length.
  for (std::int32_t i = 1; i < length; ++i) {
    OSTREL_TRY(count_step(activation));
    OSTREL_TRY(move_to(activation, self, i - 1, get_element(activation, self, i)));
  }
  if (is_array(self)) OSTREL_TRY(array_object::set_length(activation, self, add(length, -1)));
  return first;
}

Result<Value> unshift(Activation& activation, Object self, std::span<const Value> args) {
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  const auto n = static_cast<std::int64_t>(args.size());
  // Moves from the top down so that no element is overwritten before it is read. With length 3 and
  // two arguments, 2 goes to 4, 1 to 3 and 0 to 2. With no arguments each element is still deleted
  // and stored again in its own place.
  for (std::int32_t j = length - 1; j >= 0; --j) {
    OSTREL_TRY(count_step(activation));
    OSTREL_TRY(move_to(activation, self, add(j, n), get_element(activation, self, j)));
  }
  for (std::size_t i = 0; i < args.size(); ++i)
    OSTREL_TRY(move_to(activation, self, static_cast<std::int32_t>(i), args[i]));
  const std::int32_t new_length = add(length, n);
  if (is_array(self)) OSTREL_TRY(array_object::set_length(activation, self, new_length));
  // The new length is returned even for an object that is not a native array, whose length
  // property was not changed.
  return Value(static_cast<double>(new_length));
}

// Copies a range into a new array and leaves this unchanged. With length 5, slice(-2) reads from 3
// up to 5, two elements. A missing or undefined end means the length, and an end before the start
// gives an empty array.
Result<Value> slice(Activation& activation, Object self, std::span<const Value> args) {
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  const std::int32_t start = wrap(OSTREL_TRY(index_arg(activation, args, 0)), length);
  std::int32_t end = length;
  if (args.size() > 1 && !args[1].is_undefined()) end = wrap(OSTREL_TRY(index_arg(activation, args, 1)), length);
  const std::vector<Value> values = OSTREL_TRY(read_range(activation, self, start, std::max(0, end - start)));
  return Value(new_array(activation, values));
}

Result<AvmString> join_with(Activation& activation, Object self, AvmString separator) {
  // Read once, before any element is converted: if a conversion runs script that changes the
  // array, the loop still covers the original number of positions.
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  if (length <= 0) return activation.common().empty_string();
  wstr::WString out;
  for (std::int32_t i = 0; i < length; ++i) {
    OSTREL_TRY(count_step(activation));
    const AvmString piece = OSTREL_TRY(get_element(activation, self, i).to_string(activation));
    // Summed in 64 bits so that the comparison with MAX_LEN is made on the true size and cannot be
    // fooled by a wrapped one.
    const std::uint64_t grown = std::uint64_t{out.len()} + piece.len() + (i > 0 ? separator.len() : 0);
    if (grown > wstr::WStr::MAX_LEN) return std::unexpected(Error::string_too_long());
    // The buffer may double as it grows: ask for that before it does.
    if (grown > out.capacity()) OSTREL_TRY(check_string_fits(activation.context(), 2 * grown));
    if (i > 0) out.push_str(separator.as_wstr());
    out.push_str(piece.as_wstr());
  }
  return AvmString::from_wstring(activation.mc(), std::move(out));
}

Result<Value> join(Activation& activation, Object self, std::span<const Value> args) {
  AvmString separator = AvmString::new_char(activation.strings(), ',');
  // The comma is the default only when no argument was passed; an explicit undefined is converted
  // to a string like any other value.
  if (!args.empty()) separator = OSTREL_TRY(args[0].to_string(activation));
  return Value(OSTREL_TRY(join_with(activation, self, separator)));
}

Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  return Value(OSTREL_TRY(join_with(activation, self, AvmString::new_char(activation.strings(), ','))));
}

Result<Value> reverse(Activation& activation, Object self, std::span<const Value>) {
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  // Swaps pairs from the outside in. With length 5 the pairs are 0 and 4, then 1 and 3, and
  // position 2 is left alone.
  for (std::int32_t i = 0; length > 1 && i < length / 2; ++i) {
    OSTREL_TRY(count_step(activation));
    const std::int32_t j = length - 1 - i;
    // Both values must be read before either property is deleted. Deleting first and then setting
    // stores the two elements anew instead of overwriting them in place.
    const Value lower = get_element(activation, self, i);
    const Value upper = get_element(activation, self, j);
    delete_element(activation, self, i);
    delete_element(activation, self, j);
    OSTREL_TRY(set_element(activation, self, i, upper));
    OSTREL_TRY(set_element(activation, self, j, lower));
  }
  return Value(self);
}

Result<void> append_elements(Activation& activation, Object source, std::vector<Value>& out) {
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, source));
  for (std::int32_t i = 0; i < length; ++i) {
    OSTREL_TRY(count_step(activation));
    out.push_back(get_element(activation, source, i));
  }
  return {};
}

Result<Value> concat(Activation& activation, Object self, std::span<const Value> args) {
  std::vector<Value> values;
  // An object with no native kind is spread by its length just like an array when it is this.
  // Among the arguments only native arrays are spread, and by one level: a plain object or an
  // array inside an array goes in as a single value.
  if (is_array(self) || self.native_is(NativeKind::None)) {
    OSTREL_TRY(append_elements(activation, self, values));
  } else {
    values.emplace_back(self);
  }
  for (const Value& v : args) {
    if (v.is_object() && is_array(v.as_object_unchecked())) {
      OSTREL_TRY(append_elements(activation, v.as_object_unchecked(), values));
    } else {
      values.push_back(v);
    }
  }
  return Value(new_array(activation, values));
}

// Moves element `from` to `to` when it exists, else deletes `to`.
Result<void> shift_element(Activation& activation, Object self, std::int32_t from, std::int32_t to) {
  OSTREL_TRY(count_step(activation));
  // Testing for existence keeps holes as holes: a missing source removes the target. shift and
  // unshift differ, as they store whatever get_element returns.
  if (has_element(activation, self, from))
    return set_element(activation, self, to, get_element(activation, self, from));
  delete_element(activation, self, to);
  return {};
}

// Removes count elements at start, puts the arguments after the second in their place and returns
// the removed ones as a new array. With length 5, splice(1, 2, x) reads positions 1 and 2, moves 3
// to 2 and 4 to 3, writes x at 1 and sets the length to 4.
Result<Value> splice(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty() || args[0].is_undefined()) return Value();
  const std::int32_t s = OSTREL_TRY(index_arg(activation, args, 0));
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, self));
  const std::int32_t start = wrap(s, length);
  std::int64_t count = std::int64_t{length} - start;
  if (args.size() >= 2) {
    // An explicit undefined count, or a negative one, returns undefined before any element is
    // moved. A missing count takes everything from start on.
    if (args[1].is_undefined()) return Value();
    count = std::min<std::int64_t>(count, OSTREL_TRY(index_arg(activation, args, 1)));
    if (count < 0) return Value();
  }
  const auto removed_count = static_cast<std::int32_t>(count);
  // The removed values have to be collected before the tail is moved, because the moves and the
  // inserted items overwrite their positions.
  const std::vector<Value> removed = OSTREL_TRY(read_range(activation, self, start, removed_count));
  const Object result = new_array(activation, removed);

  const std::span<const Value> items = args.size() > 2 ? args.subspan(2) : std::span<const Value>();
  const auto m = static_cast<std::int64_t>(items.size());
  const std::int64_t c = removed_count;
  if (m > c) {
    // The tail moves up, so the highest element goes first. With length 4, start 1, one removal
    // and three items, 3 goes to 5 and then 2 to 4, which frees positions 1 to 3.
    for (std::int64_t j = std::int64_t{length} - 1; j >= start + c; --j)
      OSTREL_TRY(
          shift_element(activation, self, static_cast<std::int32_t>(j), add(static_cast<std::int32_t>(j), m - c)));
  } else {
    // The tail moves down or stays, so the lowest element goes first; going the other way would
    // overwrite elements not yet read.
    for (std::int64_t i = start + c; i < length; ++i)
      OSTREL_TRY(
          shift_element(activation, self, static_cast<std::int32_t>(i), add(static_cast<std::int32_t>(i), m - c)));
  }
  for (std::size_t k = 0; k < items.size(); ++k)
    OSTREL_TRY(set_element(activation, self, add(start, static_cast<std::int64_t>(k)), items[k]));
  OSTREL_TRY(array_object::set_length(activation, self, add(length, m - c)));
  return Value(result);
}

// ASnative 252 by index.
constexpr NativeFunction kByIndex[] = {call, push,   pop,       concat, shift,   unshift, slice,
                                       join, splice, to_string, sort,   reverse, sort_on};

}  // namespace

Object new_array(Activation& activation, std::span<const Value> values) {
  return array_object::from_values(activation.strings(), activation.prototypes().array, values);
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  return fill(activation, self, args);
}

// Ignores this and fills a new object that has the array prototype, so calling the function
// without new also yields an array.
Result<Value> call(Activation& activation, Object, std::span<const Value> args) {
  return fill(activation, Object::make(activation.strings(), Value(activation.prototypes().array)), args);
}

Result<Value> native(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
  // An index past the table, 13 or more, gives undefined rather than an error.
  if (index >= std::size(kByIndex)) return Value();
  return kByIndex[index](activation, self, args);
}

// The table is static because the returned span only points at it and must stay valid after the
// call.
std::span<const Declaration> prototype_declarations() {
  static const Declaration table[] = {
      decl::method("push", push, DE_DD),          decl::method("pop", pop, DE_DD),
      decl::method("concat", concat, DE_DD),      decl::method("shift", shift, DE_DD),
      decl::method("unshift", unshift, DE_DD),    decl::method("slice", slice, DE_DD),
      decl::method("join", join, DE_DD),          decl::method("splice", splice, DE_DD),
      decl::method("toString", to_string, DE_DD), decl::method("sort", sort, DE_DD),
      decl::method("reverse", reverse, DE_DD),    decl::method("sortOn", sort_on, DE_DD),
  };
  static_assert(std::size(table) == 12);
  return table;
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {
      decl::value("CASEINSENSITIVE", Value(static_cast<double>(CASEINSENSITIVE))),
      decl::value("DESCENDING", Value(static_cast<double>(DESCENDING))),
      decl::value("UNIQUESORT", Value(static_cast<double>(UNIQUESORT))),
      decl::value("RETURNINDEXEDARRAY", Value(static_cast<double>(RETURNINDEXEDARRAY))),
      decl::value("NUMERIC", Value(static_cast<double>(NUMERIC))),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::array
