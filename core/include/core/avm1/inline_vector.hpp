#pragma once
// avm1::InlineVector<T, N>: a vector of trivially copyable T that keeps its
// first N elements in place, so a property map of that many entries (an
// object holding "__proto__" alone, as every function object does) allocates
// nothing.
//
// Its data pointer always points at the elements, in place or on the heap, so
// reading an element costs what it costs in a std::vector. (absl's inlined
// vector decodes where its elements are and how many there are on every
// access: in its place the property look-ups of scripts' calls ran one or
// two percent more instructions.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

#include "base/fatal.hpp"

namespace kestrune::avm1 {

template <class T, std::size_t N>
class InlineVector {
  static_assert(N > 0 && std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  InlineVector() noexcept : data_(in_place()) {}
  InlineVector(const InlineVector& other) : InlineVector() { copy_from(other); }
  InlineVector(InlineVector&& other) noexcept : InlineVector() { take(other); }
  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) {
      size_ = 0;
      copy_from(other);
    }
    return *this;
  }
  InlineVector& operator=(InlineVector&& other) noexcept {
    if (this != &other) {
      release();
      data_ = in_place();
      capacity_ = N;
      size_ = 0;
      take(other);
    }
    return *this;
  }
  ~InlineVector() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  // Whether the elements sit on the heap (the bytes a map counts).
  bool allocated() const { return data_ != in_place(); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T& at(std::size_t i) const {
    if (i >= size_) [[unlikely]]
      base::fatal("InlineVector::at past the end");
    return data_[i];
  }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(std::size_t count) {
    if (count <= capacity_) return;
    // Far past what any arena's budget lets a script make.
    if (count > kMaxCount) [[unlikely]]
      base::fatal("InlineVector grown past its size word");
    T* elements = static_cast<T*>(::operator new(count * sizeof(T)));
    if (size_ != 0) std::memcpy(static_cast<void*>(elements), data_, size_ * sizeof(T));
    release();
    data_ = elements;
    capacity_ = static_cast<std::uint32_t>(count);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // `value` may be an element of this vector
      reserve(2 * static_cast<std::size_t>(capacity_));
      ::new (static_cast<void*>(data_ + size_)) T(copy);
    } else {
      ::new (static_cast<void*>(data_ + size_)) T(value);
    }
    ++size_;
  }
  T* erase(T* position) {
    std::memmove(static_cast<void*>(position), position + 1,
                 static_cast<std::size_t>(end() - position - 1) * sizeof(T));
    --size_;
    return position;
  }
  void clear() { size_ = 0; }

private:
  static constexpr std::size_t kMaxCount = std::size_t{1} << 31;

  T* in_place() { return std::launder(reinterpret_cast<T*>(in_place_)); }
  const T* in_place() const { return std::launder(reinterpret_cast<const T*>(in_place_)); }
  void release() {
    if (allocated()) ::operator delete(static_cast<void*>(data_));
  }
  void copy_from(const InlineVector& other) {
    reserve(other.size_);
    if (other.size_ != 0) std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
    size_ = other.size_;
  }
  // Called on an empty vector with its room in place.
  void take(InlineVector& other) {
    if (other.allocated()) {
      data_ = other.data_;
      capacity_ = other.capacity_;
      other.data_ = other.in_place();
      other.capacity_ = N;
    } else if (other.size_ != 0) {
      std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
    }
    size_ = other.size_;
    other.size_ = 0;
  }

  T* data_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
  alignas(T) std::byte in_place_[N * sizeof(T)];
};

}  // namespace kestrune::avm1
