// The one callback loop of forEach, map, filter, some and every, over any
// array-like receiver: the length is read once, a null callback answers
// without reading it, and the receiver is never borrowed while the callback
// runs.
#include "core/avm2/array_iter.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/array.hpp"

namespace kestrune::avm2::globals::array {

namespace {

// Picks what run_loop collects, when it stops early and what it answers when there is nothing to
// walk.
enum class Loop : std::uint8_t { ForEach, Map, Filter, Some, Every };

Result<Value> run_loop(Context& cx, Loop kind, const Value& receiver, std::span<const Value> args) {
  const Value callback = args.size() > 0 ? args[0] : Value::null();
  const Value this_object = args.size() > 1 ? args[1] : Value::null();
  const auto function = FunctionObject::from(callback);
  // Without a function to call, or with a primitive receiver, the answer is the one an empty walk
  // gives: undefined, a new empty array, false for some and true for every.
  if (!function || !receiver.is_object()) {
    switch (kind) {
      case Loop::ForEach: return Value();
      case Loop::Map:
      case Loop::Filter: return Value(Object(ArrayObject::empty(cx)));
      case Loop::Some: return Value(false);
      case Loop::Every: return Value(true);
    }
  }
  // Length is an ordinary property read, so a getter may run or fail here, before the first call.
  // ToUint32 wraps a negative length: -1 becomes 4294967295.
  const Value length = OSTREL_TRY(receiver.get_property(cx.public_name(cx.common().str_length()), cx));
  const std::uint32_t end = OSTREL_TRY(length.coerce_to_u32(cx));
  const BoundMethod& bound = (*function)->bound();
  const Value this_value = function::receiver_for(bound, this_object);
  ArrayStorage out;
  ArrayIter iter(receiver.as_object(), 0, end);
  for (;;) {
    auto step = OSTREL_TRY(iter.next(cx));
    if (!step) break;
    const auto [index, element] = *step;
    // Room for one more result is asked before the callback runs, so a full result stops the loop
    // without another call. Filter asks even when the element is then turned down.
    if ((kind == Loop::Map || kind == Loop::Filter) && !out.can_grow(1)) return std::unexpected(out_of_memory(cx));
    const Value call_args[] = {element, index_value(index), receiver};
    const Value result = OSTREL_TRY(function::exec(cx, bound, this_value, call_args, Object(*function)));
    switch (kind) {
      case Loop::ForEach: break;
      case Loop::Map: out.push(result); break;
      case Loop::Filter:
        // What is kept is the element read before the call, even if the callback has since
        // overwritten that slot.
        if (result.coerce_to_boolean()) out.push(element);
        break;
      case Loop::Some:
        // The answer is settled here, so later elements are neither read nor passed to the
        // callback.
        if (result.coerce_to_boolean()) return Value(true);
        break;
      case Loop::Every:
        if (!result.coerce_to_boolean()) return Value(false);
        break;
    }
  }
  switch (kind) {
    case Loop::Map:
    case Loop::Filter: return Value(Object(ArrayObject::from_storage(cx, std::move(out))));
    // Reaching the end means no callback result decided the answer early, which also covers a
    // length of 0.
    case Loop::Some: return Value(false);
    case Loop::Every: return Value(true);
    case Loop::ForEach: break;
  }
  return Value();
}

}  // namespace

Result<Value> for_each(Context& cx, Value receiver, std::span<const Value> args) {
  return run_loop(cx, Loop::ForEach, receiver, args);
}
Result<Value> map(Context& cx, Value receiver, std::span<const Value> args) {
  return run_loop(cx, Loop::Map, receiver, args);
}
Result<Value> filter(Context& cx, Value receiver, std::span<const Value> args) {
  return run_loop(cx, Loop::Filter, receiver, args);
}
Result<Value> some(Context& cx, Value receiver, std::span<const Value> args) {
  return run_loop(cx, Loop::Some, receiver, args);
}
Result<Value> every(Context& cx, Value receiver, std::span<const Value> args) {
  return run_loop(cx, Loop::Every, receiver, args);
}

}  // namespace kestrune::avm2::globals::array
