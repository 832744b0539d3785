// The element list of a Vector and the index arithmetic of its natives.
#include "core/avm2/vector_storage.hpp"

#include <algorithm>
#include <cmath>

#include "core/avm2/context.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

// Yields the fill value for growth: null for an untyped vector, zero for the numeric element
// types, null for the rest. Number shares the integer zero with int and uint.
Value VectorStorage::default_for(std::optional<gc::Gc<Class>> value_type) {
  if (!value_type) return Value::null();
  const auto type = (*value_type)->builtin_type();
  if (type == BuiltinType::Int || type == BuiltinType::Uint || type == BuiltinType::Number)
    return Value(std::int32_t{0});
  return Value::null();
}

// Writes an existing element only. An index equal to the length is refused, so this cannot append;
// the caller learns that from the false result.
bool VectorStorage::set(std::uint64_t index, Value value) {
  if (index >= elements_.size()) return false;
  elements_[index] = value;
  return true;
}

std::optional<Value> VectorStorage::pop() {
  if (elements_.empty()) return std::nullopt;
  const Value last = elements_.back();
  elements_.pop_back();
  return last;
}

std::optional<Value> VectorStorage::shift() {
  if (elements_.empty()) return std::nullopt;
  const Value first = elements_.front();
  elements_.erase(elements_.begin());
  return first;
}

void VectorStorage::insert(std::uint64_t index, Value value) {
  // An index past the end appends: with 3 elements, index 10 is cut to 3.
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(index, elements_.size())),
                   value);
}

Value VectorStorage::remove(std::uint64_t index) {
  // at() does the range check, and it comes before erase, which would accept a bad iterator
  // unnoticed.
  const Value removed = elements_.at(index);
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
  return removed;
}

// Growth fills with default_ and shrinking drops the tail. Lengths above kMaxLength are cut to it
// without a report.
void VectorStorage::resize(std::uint64_t length) { elements_.resize(std::min(length, kMaxLength), default_); }

std::vector<Value> VectorStorage::splice(std::uint64_t start, std::uint64_t end, std::span<const Value> items) {
  const std::uint64_t n = elements_.size();
  start = std::min(start, n);
  // start is limited first because std::clamp needs its lower bound not to exceed the upper. With
  // 5 elements, start 3 and end 1 give end 3: nothing is removed and the items go in at 3.
  end = std::clamp(end, start, n);
  const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(start);
  const auto last = elements_.begin() + static_cast<std::ptrdiff_t>(end);
  std::vector<Value> removed(first, last);
  // erase invalidates first and last, so the insertion uses the iterator it returns. items must
  // not view elements_ itself, which has already shifted here.
  const auto at = elements_.erase(first, last);
  elements_.insert(at, items.begin(), items.end());
  return removed;
}

std::vector<Value> VectorStorage::slice(std::uint64_t start, std::uint64_t end) const {
  const std::uint64_t n = elements_.size();
  start = std::min(start, n);
  end = std::clamp(end, start, n);
  return {elements_.begin() + static_cast<std::ptrdiff_t>(start), elements_.begin() + static_cast<std::ptrdiff_t>(end)};
}

void VectorStorage::reverse() { std::reverse(elements_.begin(), elements_.end()); }

void VectorStorage::trace(gc::Tracer& tracer) const {
  // Reports capacity rather than size, since the spare room is allocated too.
  tracer.count_external(elements_.capacity() * sizeof(Value));
  for (const Value& v : elements_) tracer.trace(v);
  if (value_type_) tracer.trace(*value_type_);
  tracer.trace(default_);
}

namespace vector_index {

std::int32_t to_i32(double x) {
  if (!std::isfinite(x)) return 0;
  // Wraps modulo 2^32. fmod keeps the sign, so -1.5 becomes -1, then 4294967295, and ends as -1;
  // 4294967297 becomes 1.
  const double m = std::fmod(std::trunc(x), 4294967296.0);
  const double u = m < 0 ? m + 4294967296.0 : m;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
}

std::uint64_t resolve(std::int32_t index, std::uint64_t length) {
  if (index < 0) {
    // Negative indices count from the end: with length 5, -2 gives 3 and -9 gives 0. The sum is
    // signed so that it can drop below zero.
    const std::int64_t from_end = static_cast<std::int64_t>(length) + index;
    return from_end < 0 ? 0 : static_cast<std::uint64_t>(from_end);
  }
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(index), length);
}

std::uint64_t search_start(double from, std::uint64_t length) {
  if (std::isnan(from)) return 0;
  const double t = std::trunc(from);
  if (t < 0) {
    // Limiting the value before the cast keeps infinities out of the integer conversion. A
    // positive start is not cut to the length, so the result may lie past the end.
    const double clamped = std::max(t, -2147483648.0);
    const double start = clamped + static_cast<double>(length);
    return start < 0 ? 0 : static_cast<std::uint64_t>(start);
  }
  return static_cast<std::uint64_t>(std::min(t, 4294967295.0));
}

}  // namespace vector_index

}  // namespace kestrune::avm2
