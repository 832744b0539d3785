#pragma once
// The Array natives: construction and length, the stack and queue methods,
// the index walks (join, slice, splice, the searches), the callback loop
// shared with the Vector classes, and the two sorts. A native never holds
// the storage borrowed while script code runs (getters, toString, valueOf,
// callbacks, compare functions), so such code may change the same array.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm2/array_storage.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::array {

inline constexpr Allocator allocate = &ArrayObject::allocator;

// A length or index handed back to scripts: an int below 2^31, else a Number.
Value index_value(std::uint64_t n);
// A hole read through the array's prototype chain (undefined without one).
Result<Value> resolve_array_hole(Context& cx, ArrayObject array, std::uint64_t index, std::optional<Value> slot);
// The element at `index`, a hole resolved; read afresh on every call.
Result<Value> element_at(Context& cx, ArrayObject array, std::uint64_t index);
// Counts one step of a long index walk against the script time limit.
Result<void> poll_time_limit(Context& cx);
// Error #1000, for a storage that would grow past its cap.
Error out_of_memory(Context& cx);

Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> push(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> pop(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> shift(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> unshift(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> insert_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> remove_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> reverse(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> concat(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> join(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> slice(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> splice(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> _index_of(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> _last_index_of(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> init_custom_prototype(Context& cx, Value receiver, std::span<const Value> args);

// The callback loop over any array-like receiver (array_iteration.cpp).
Result<Value> for_each(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> map(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> filter(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> some(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> every(Context& cx, Value receiver, std::span<const Value> args);

// Sorting (array_sort.cpp).
Result<Value> sort(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> sort_on(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::array
