#pragma once
// The elements of an AS3 Vector: a list with no holes, the element class and
// the fixed flag. Every index below the length holds a value. The natives
// check the fixed flag and the length cap before they change the length;
// the storage itself only keeps the list consistent.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Class;

class VectorStorage {
public:
  // The longest vector: 2^27 elements (2 GB of values). Growing past it is
  // refused with Error #1000 rather than attempted.
  static constexpr std::uint64_t kMaxLength = std::uint64_t{1} << 27;

  // `default_element` fills new slots: int 0 for vectors of int, uint and
  // Number, null otherwise (default_for gives it from the class).
  VectorStorage(std::optional<gc::Gc<Class>> value_type, Value default_element, bool fixed = false)
      : value_type_(value_type), default_(default_element), fixed_(fixed) {}
  static Value default_for(std::optional<gc::Gc<Class>> value_type);
  static VectorStorage of_type(std::optional<gc::Gc<Class>> value_type) {
    return VectorStorage(value_type, default_for(value_type));
  }

  std::uint64_t length() const { return elements_.size(); }
  bool is_fixed() const { return fixed_; }
  void set_fixed(bool fixed) { fixed_ = fixed; }
  const std::optional<gc::Gc<Class>>& value_type() const { return value_type_; }
  const Value& default_element() const { return default_; }
  std::span<const Value> elements() const { return elements_; }
  // Whether the length may grow by `extra` within kMaxLength.
  bool can_grow(std::uint64_t extra) const { return extra <= kMaxLength - elements_.size(); }
  // The bytes a growth to `length` elements adds to the buffer (it doubles
  // when full), to be asked of the memory budget first.
  std::uint64_t growth_bytes(std::uint64_t length) const {
    const std::uint64_t capacity = elements_.capacity();
    if (length <= capacity) return 0;
    return (std::max(length, 2 * capacity) - capacity) * sizeof(Value);
  }

  std::optional<Value> get(std::uint64_t index) const {
    if (index >= elements_.size()) return std::nullopt;
    return elements_[index];
  }
  // False when the index is not below the length.
  bool set(std::uint64_t index, Value value);
  void push(Value value) { elements_.push_back(value); }
  void reserve(std::uint64_t n) { elements_.reserve(std::min(n, kMaxLength)); }
  std::optional<Value> pop();
  std::optional<Value> shift();
  // `index` at most the length.
  void insert(std::uint64_t index, Value value);
  // `index` below the length.
  Value remove(std::uint64_t index);
  // Cuts to `length`, or grows with the default element (within kMaxLength).
  void resize(std::uint64_t length);
  // Removes [start, end) and puts `items` there; the removed elements.
  std::vector<Value> splice(std::uint64_t start, std::uint64_t end, std::span<const Value> items);
  std::vector<Value> slice(std::uint64_t start, std::uint64_t end) const;
  void reverse();
  void replace(std::vector<Value> elements) { elements_ = std::move(elements); }

  void trace(gc::Tracer& tracer) const;

private:
  std::vector<Value> elements_;
  std::optional<gc::Gc<Class>> value_type_;
  Value default_;
  bool fixed_;
};

namespace vector_index {
// An index argument reduced to 32 bits as ToUint32 does (truncation, modulo
// 2^32, non-finite is 0), then read as a signed 32-bit integer.
std::int32_t to_i32(double x);
// A signed index against a length: negative counts from the end (at least
// 0), a non-negative one is capped at the length.
std::uint64_t resolve(std::int32_t index, std::uint64_t length);
// The start of a search (indexOf, lastIndexOf): negative counts from the end
// (at least 0), else truncated and clamped to 0..4294967295; NaN is 0.
std::uint64_t search_start(double from, std::uint64_t length);
}  // namespace vector_index

}  // namespace kestrune::avm2
