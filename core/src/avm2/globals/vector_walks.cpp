// Vector natives that walk the elements: join, the searches, map and filter,
// the sort and concat. Each step counts against the script time limit, and
// the storage is read afresh at every index, so script code run by a step
// (toString, a callback, a compare function) may change the vector freely.
#include <vector>

#include "core/avm2/array_iter.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals::vector {

namespace {

// The receiver's `length` property, read once as a walk's end.
Result<std::uint32_t> walk_length(Context& cx, const Value& receiver) {
  // The end comes from the property lookup, not from the storage's own count, so it is whatever
  // the receiver answers there. Both the lookup and the conversion below can fail, and the error
  // goes to the caller.
  const Value length = OSTREL_TRY(receiver.get_property(cx.public_name(cx.common().str_length()), cx));
  if (length.is_integer()) return static_cast<std::uint32_t>(length.as_integer());
  return length.coerce_to_u32(cx);
}

// An empty storage of the receiver's element class.
VectorStorage empty_like(VectorObject v) {
  auto storage = v.storage_ref();
  // Only the element class and the default element are handed over, so a fixed receiver does not
  // by itself make the result fixed. concat_of differs here: it copies the whole storage.
  return VectorStorage(storage->value_type(), storage->default_element());
}

// Integers take the direct path; any other value goes through as_f64, whose error ends the search
// before the length is read.
Result<double> search_from(Context& cx, const Value& v) {
  if (v.is_integer()) return static_cast<double>(v.as_integer());
  return v.as_f64(cx);
}

enum class Collect : std::uint8_t { Map, Filter };

// Shared body of map and filter: it calls the function with (element, index, receiver) and gathers
// into a new vector, so the receiver changes only if the callback changes it. A receiver that is
// no vector gives undefined. An error from the callback drops the partial result.
Result<Value> collect(Context& cx, Collect kind, const Value& receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  VectorStorage out = empty_like(*v);
  const auto function = FunctionObject::from(arg(args, 0));
  // Without a function there is nothing to call: filter returns an empty vector, map one of the
  // receiver's length that holds none of its elements.
  if (!function) {
    if (kind == Collect::Map) {
      const std::uint64_t n = v->length();
      OSTREL_TRY(check_growth(cx, out, n));
      out.resize(n);
    }
    return Value(Object(VectorObject::from_vector(cx, std::move(out))));
  }
  const BoundMethod& bound = (*function)->bound();
  const Value this_value = avm2::function::receiver_for(bound, arg(args, 1));
  // The end is fixed before the first call, so elements a callback appends beyond it are not
  // visited.
  ArrayIter iter(*v, 0, OSTREL_TRY(walk_length(cx, receiver)));
  for (;;) {
    auto step = OSTREL_TRY(iter.next(cx));
    if (!step) break;
    const auto [index, element] = *step;
    const Value call_args[] = {element, array::index_value(index), receiver};
    const Value result = OSTREL_TRY(avm2::function::exec(cx, bound, this_value, call_args, Object(*function)));
    OSTREL_TRY(check_growth(cx, out, 1));
    // The callback may return any value, so map coerces it to the element class: for an int vector
    // 2.7 is stored as 2. filter stores the element itself, which already has that class, and
    // reads the result only as a Boolean.
    if (kind == Collect::Map) out.push(OSTREL_TRY(vector_object::coerce_element(cx, out, result)));
    else if (result.coerce_to_boolean()) out.push(element);
  }
  return Value(Object(VectorObject::from_vector(cx, std::move(out))));
}

// concat of one class: the arguments must be vectors of `argument_class`.
Result<Value> concat_of(Context& cx, const Value& receiver, std::span<const Value> args, gc::Gc<Class> argument_class) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  // The copy keeps the receiver untouched and carries over its fixed state, which the is_fixed
  // test below relies on.
  VectorStorage out = *v->storage_ref();
  // Before version 11 each argument's elements go in at the receiver's
  // length, so later arguments land before earlier ones.
  const bool at_original_end = vector_object::running_swf_version(cx) <= 10;
  // For [1,2] with the arguments [3,4] and [5], both begin at index 2 under the old rule: the
  // first gives [1,2,3,4], the second then gives [1,2,5,3,4]. The newer rule pushes and gives
  // [1,2,3,4,5].
  const std::uint64_t original_length = out.length();
  for (const Value& given : args) {
    if (given.is_undefined()) return std::unexpected(error_messages::make_error_1010(cx, nullptr));
    if (given.is_null()) return std::unexpected(error_messages::make_null_or_undefined_error(cx, given, nullptr));
    const Value other = OSTREL_TRY(given.coerce_to_type(cx, argument_class));
    const auto source = VectorObject::from(other);
    if (!source) continue;
    // Copied first: coercing an element may run script code that changes the source.
    const std::vector<Value> elements(source->storage_ref()->elements().begin(),
                                      source->storage_ref()->elements().end());
    std::uint64_t at = original_length;
    for (const Value& element : elements) {
      OSTREL_TRY(array::poll_time_limit(cx));
      const Value coerced = OSTREL_TRY(vector_object::coerce_element(cx, out, element));
      // Tested per element, so a fixed receiver fails only when there is something to add; empty
      // arguments pass.
      if (out.is_fixed()) return std::unexpected(fixed_error(cx));
      OSTREL_TRY(check_growth(cx, out, 1));
      if (at_original_end) out.insert(at++, coerced);
      else out.push(coerced);
    }
  }
  return Value(Object(VectorObject::from_vector(cx, std::move(out))));
}

}  // namespace

Result<Value> join(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  const Value sep = arg(args, 0);
  const AvmString separator = sep.is_null_or_undefined() ? cx.common().str_null()
                                                         : OSTREL_TRY(sep.coerce_to_string(cx));
  // Taken once. If an element's string conversion shortens the vector, the loop stops at the first
  // missing index and returns the text built so far.
  const std::uint64_t length = v->length();
  // The separators alone may already be too long: refused before any work.
  if (length > 1 && (length - 1) * separator.as_wstr().len() > wstr::WStr::MAX_LEN)
    return std::unexpected(array::out_of_memory(cx));
  wstr::WString out;
  for (std::uint64_t i = 0; i < length; ++i) {
    OSTREL_TRY(array::poll_time_limit(cx));
    const auto element = vector_object::get_index_property(*v, i);
    if (!element) break;
    const AvmString text = element->is_null_or_undefined() ? cx.common().str_null()
                                                           : OSTREL_TRY(element->coerce_to_string(cx));
    // The length is checked before anything is appended. Joining "a", "b" and "c" with a
    // two-character separator adds 1, then 3, then 3, which makes 7.
    const std::uint64_t added = std::uint64_t{text.as_wstr().len()} + (i > 0 ? separator.as_wstr().len() : 0);
    if (out.len() + added > wstr::WStr::MAX_LEN) return std::unexpected(array::out_of_memory(cx));
    if (i > 0) out.push_str(separator.as_wstr());
    out.push_str(text.as_wstr());
  }
  return Value(AvmString::from_wstring(cx.mc, std::move(out)));
}

Result<Value> index_of(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  const Value wanted = arg(args, 0);
  // The start is converted before the length is read, so script run by the conversion can still
  // affect the length used.
  const double from = OSTREL_TRY(search_from(cx, args.size() > 1 ? args[1] : Value(std::int32_t{0})));
  const std::uint32_t length = OSTREL_TRY(walk_length(cx, receiver));
  const std::uint64_t start = vector_index::search_start(from, length);
  // A start beyond the end is clamped to the length, which makes the walk empty and the answer -1.
  ArrayIter iter(*v, std::min<std::uint64_t>(start, length), length);
  for (;;) {
    auto step = OSTREL_TRY(iter.next(cx));
    if (!step) break;
    if (step->second.strict_equals(wanted)) return array::index_value(step->first);
  }
  return Value(std::int32_t{-1});
}

Result<Value> last_index_of(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  const Value wanted = arg(args, 0);
  const double from = OSTREL_TRY(search_from(cx, args.size() > 1 ? args[1] : Value(2147483647.0)));
  const std::uint32_t length = OSTREL_TRY(walk_length(cx, receiver));
  if (length == 0) return Value(std::int32_t{-1});
  const std::uint64_t start = vector_index::search_start(from, length);
  // One past the first index to test, because the loop counts in unsigned numbers and must stop at
  // 0 without wrapping. With length 5 and start 2 this is 3, so indices 2, 1 and 0 are tested. The
  // cap at the length handles starts beyond the end.
  const std::uint64_t after = std::min<std::uint64_t>(length, std::min<std::uint64_t>(start + 1, 0xFFFF'FFFFu));
  for (std::uint64_t i = after; i > 0; --i) {
    OSTREL_TRY(array::poll_time_limit(cx));
    const auto element = vector_object::get_index_property(*v, i - 1);
    // An index that has vanished since the length was read is passed over, not treated as the end.
    if (element && element->strict_equals(wanted)) return array::index_value(i - 1);
  }
  return Value(std::int32_t{-1});
}

Result<Value> map(Context& cx, Value receiver, std::span<const Value> args) {
  return collect(cx, Collect::Map, receiver, args);
}

Result<Value> filter(Context& cx, Value receiver, std::span<const Value> args) {
  return collect(cx, Collect::Filter, receiver, args);
}

// The sort works on a copy that is moved in as the last step. Script run by a comparison therefore
// sees the vector still unsorted, and an error or time-out returns before the vector is written.
Result<Value> sort(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  const Value behaviour = arg(args, 0);
  array::VectorSortContext context{receiver, std::nullopt, 0, true};
  // A function or class object becomes the compare function and leaves the options at 0. Anything
  // else is read as option bits, cut to the low five: 36 becomes 4, the kUniqueSort bit below.
  // undefined converts to 0.
  if (behaviour.is_kind(ObjectKind::FunctionObject) || behaviour.is_kind(ObjectKind::ClassObject))
    context.compare_function = behaviour;
  else if (behaviour.is_integer()) context.options = static_cast<std::uint32_t>(behaviour.as_integer()) & 0x1F;
  else context.options = OSTREL_TRY(behaviour.coerce_to_u32(cx)) & 0x1F;
  // The copy is asked of the budget for as long as the sort runs, so that
  // sorts nested in comparisons cannot take more than the budget between them.
  gc::WorkingMemory memory(cx.mc);
  if (!memory.take(v->storage_ref()->elements().size(), sizeof(Value)))
    return std::unexpected(array::out_of_memory(cx));
  std::vector<Value> copy(v->storage_ref()->elements().begin(), v->storage_ref()->elements().end());
  auto compare = [&](const Value& a, const Value& b) -> Result<array::Order> {
    OSTREL_TRY(array::poll_time_limit(cx));
    return array::compare_values(cx, context, a, b);
  };
  OSTREL_TRY(array::quick_sort(std::span<Value>(copy), compare));
  constexpr std::uint32_t kUniqueSort = 4;
  constexpr std::uint32_t kReturnIndexedArray = 8;
  if (context.options & kReturnIndexedArray) return receiver;
  // all_distinct starts out true in the context handed to each comparison, so it can be judged
  // only after the sort has finished. When it no longer holds, the sorted copy is dropped and the
  // vector keeps its order.
  if ((context.options & kUniqueSort) && !context.all_distinct) return receiver;
  v->storage_mut(cx)->replace(std::move(copy));
  return receiver;
}

// The concat natives differ only in the class their arguments are coerced to. The elements are
// coerced to the class of the receiver's storage.
Result<Value> concat_int(Context& cx, Value receiver, std::span<const Value> args) {
  return concat_of(cx, receiver, args, cx.avm2.class_defs().int_vector);
}
Result<Value> concat_uint(Context& cx, Value receiver, std::span<const Value> args) {
  return concat_of(cx, receiver, args, cx.avm2.class_defs().uint_vector);
}
Result<Value> concat_double(Context& cx, Value receiver, std::span<const Value> args) {
  return concat_of(cx, receiver, args, cx.avm2.class_defs().number_vector);
}
Result<Value> concat_object(Context& cx, Value receiver, std::span<const Value> args) {
  return concat_of(cx, receiver, args, cx.avm2.class_defs().object_vector);
}

}  // namespace kestrune::avm2::globals::vector
