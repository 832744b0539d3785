#pragma once
// A heap-held value with value semantics: copying copies the held value. Used for
// the rare, large alternatives of records kept in long lists (a style change among
// thousands of edges), so that the common alternatives stay small.
#include <memory>
#include <utility>

namespace swf {

template <class T>
class Box {
public:
  Box() : value_(std::make_unique<T>()) {}
  explicit Box(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : value_(std::make_unique<T>(*other.value_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }

  friend bool operator==(const Box& a, const Box& b) { return *a.value_ == *b.value_; }

private:
  std::unique_ptr<T> value_;  // never null, except in a moved-from box
};

}  // namespace swf
