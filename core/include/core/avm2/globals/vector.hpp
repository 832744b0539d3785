#pragma once
// The natives of the four typed Vector classes. Each member is one function
// serving all four (concat aside, whose argument class differs); what
// differs between the classes comes from the receiver's storage. No native
// holds the storage borrowed while script code runs: values are coerced
// into temporary lists first, the sort works on a copy, and the walks read
// each index afresh.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vector_object.hpp"

namespace kestrune::avm2::globals::vector {

inline constexpr Allocator allocate = &VectorObject::allocator;

// `Vector.<T>(value)`: the value converted to a vector of T (#1112, #1034).
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);

Result<Value> get_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_fixed(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_fixed(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> push(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> pop(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> shift(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> unshift(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> insert_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> remove_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> splice(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> slice(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> reverse(Context& cx, Value receiver, std::span<const Value> args);

// Walks, sorting and concatenation (vector_walks.cpp).
Result<Value> join(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> index_of(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> last_index_of(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> map(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> filter(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> sort(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> concat_int(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> concat_uint(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> concat_double(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> concat_object(Context& cx, Value receiver, std::span<const Value> args);

// Shared by the natives of both files.
Error fixed_error(Context& cx);
// Error #1000 when the storage cannot grow by `extra`.
Result<void> check_growth(Context& cx, const VectorStorage& storage, std::uint64_t extra);
// An index argument (an int, or a Number reduced to 32 bits).
Result<std::int32_t> index_arg(Context& cx, const Value& v);

}  // namespace kestrune::avm2::globals::vector
