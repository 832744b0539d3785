#pragma once
// The owned, growable engine string. It stays narrow until something that
// cannot be stored narrow is added (a unit of 256 or more, a character above
// U+00FF, or a wide view); a wide buffer never becomes narrow again.
//
// Buffers come from std::malloc, so that a buffer handed over through
// into_raw_parts can be kept by another owner (the garbage-collected string)
// and released with WString::free_buffer.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "wstr/common.hpp"

namespace wstr {

class WString {
public:
  // The pieces of a buffer handed over to (or taken back from) another owner.
  struct RawParts {
    void* data;              // nullptr when capacity is 0
    std::uint32_t len_word;  // as in WStr
    std::uint32_t capacity;  // in units of the buffer's width
  };

  WString() = default;  // empty, narrow, no buffer
  static WString with_capacity(std::uint32_t capacity, bool wide);
  // Takes ownership of a buffer previously released by into_raw_parts.
  static WString from_raw_parts(RawParts parts);
  // Releases the buffer to the caller, leaving this string empty and narrow.
  RawParts into_raw_parts() &&;
  static void free_buffer(void* data);

  WString(const WString& other);
  WString& operator=(const WString& other);
  WString(WString&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        len_word_(std::exchange(other.len_word_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  WString& operator=(WString&& other) noexcept;
  ~WString();

  // Valid UTF-8 text: narrow when every character is below U+0100.
  static WString from_utf8_parts(std::string_view text);
  // Any bytes, decoded leniently: a byte that begins no acceptable sequence
  // becomes the unit of its own value.
  static WString from_utf8_bytes_parts(std::span<const std::uint8_t> bytes);

  std::uint32_t len() const { return length_word::len(len_word_); }
  bool is_empty() const { return len() == 0; }
  bool is_wide() const { return length_word::is_wide(len_word_); }
  std::uint32_t len_word() const { return len_word_; }
  std::uint32_t capacity() const { return capacity_; }

  WStr as_wstr() const { return data_ ? WStr::from_raw_parts(data_, len_word_) : WStr::from_raw_parts("", len_word_); }
  operator WStr() const { return as_wstr(); }
  WStrMut as_wstr_mut() { return WStrMut::from_raw_parts(data_, len_word_); }
  std::uint16_t operator[](std::uint32_t i) const { return as_wstr()[i]; }

  void push_byte(std::uint8_t byte);
  void push_unit(std::uint16_t unit);
  // A Unicode scalar value (values above U+FFFF become a surrogate pair).
  void push_char(char32_t c);
  void push_str(WStr s);
  void push_utf8(std::string_view text);
  void push_utf8_bytes(std::span<const std::uint8_t> bytes);

  // Makes room for `additional` more units at the current width.
  void reserve(std::uint32_t additional);
  void clear() { len_word_ &= length_word::WIDE_FLAG; }

  friend bool operator==(const WString& a, const WString& b) { return a.as_wstr() == b.as_wstr(); }
  friend bool operator==(const WString& a, WStr b) { return a.as_wstr() == b; }
  friend std::strong_ordering operator<=>(const WString& a, const WString& b) { return a.as_wstr() <=> b.as_wstr(); }
  friend std::strong_ordering operator<=>(const WString& a, WStr b) { return a.as_wstr() <=> b; }

private:
  friend class WStr;
  friend WString join(std::span<const WStr> strings, WStr separator);
  void grow_for(std::uint64_t additional);
  bool owns(const void* p) const;
  void set_capacity(std::uint32_t capacity);
  void widen();
  void set_len(std::uint32_t len) { len_word_ = len | (len_word_ & length_word::WIDE_FLAG); }
  std::uint8_t* narrow_ptr() { return static_cast<std::uint8_t*>(data_); }
  std::uint16_t* wide_ptr() { return static_cast<std::uint16_t*>(data_); }

  void* data_ = nullptr;
  std::uint32_t len_word_ = 0;
  std::uint32_t capacity_ = 0;
};

// Either a borrowed view or an owned buffer; conversions that can often avoid a
// copy return one.
class MaybeOwned {
public:
  MaybeOwned(WStr view) : value_(view) {}
  MaybeOwned(WString owned) : value_(std::move(owned)) {}

  bool is_owned() const { return std::holds_alternative<WString>(value_); }
  WStr view() const {
    if (auto* s = std::get_if<WString>(&value_)) return s->as_wstr();
    return std::get<WStr>(value_);
  }
  operator WStr() const { return view(); }
  WString into_owned() && {
    if (auto* s = std::get_if<WString>(&value_)) return std::move(*s);
    return std::get<WStr>(value_).to_owned();
  }

private:
  std::variant<WStr, WString> value_;
};

// A narrow view of the bytes when they are all ASCII, otherwise the lenient
// decoding of WString::from_utf8_bytes_parts.
MaybeOwned from_utf8(std::span<const std::uint8_t> bytes);
inline MaybeOwned from_utf8(std::string_view bytes) {
  return from_utf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace wstr
