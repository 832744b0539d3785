#pragma once
// The engine's borrowed string view. Every engine string is a sequence of 16-bit
// code units; most hold only units below 256, so they are stored narrow (one
// Latin-1 byte per unit) and become wide (native 16-bit units) only when a unit
// of 256 or more must be stored.
//
// The length word travels with the pointer everywhere (views, owned buffers and
// the garbage-collected strings): bits 0-30 hold the length in units, bit 31 set
// means wide storage.
//
// Include <wstr/wstr.hpp> to get every operation; this header only declares the
// view and its members.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

namespace wstr {

class WString;
class WStr;

namespace pattern {
struct UnitSet;
}
using pattern::UnitSet;

namespace detail {
// The fatal "Too many code units in Kestrune string (len = {})".
[[noreturn]] void too_many_units(std::uint64_t attempted_len);
// The fatal "string indices out of bounds".
[[noreturn]] void out_of_bounds();
bool all_latin1_units(const std::uint16_t* units, std::uint32_t n);
}  // namespace detail

// The length-word layout, shared with every type that stores engine strings.
namespace length_word {
inline constexpr std::uint32_t WIDE_FLAG = 0x8000'0000u;
inline constexpr std::uint32_t LEN_MASK = 0x7FFF'FFFFu;

constexpr std::uint32_t make(std::uint32_t len, bool wide) { return len | (wide ? WIDE_FLAG : 0u); }
constexpr std::uint32_t len(std::uint32_t word) { return word & LEN_MASK; }
constexpr bool is_wide(std::uint32_t word) { return (word & WIDE_FLAG) != 0; }

// The length as a length word's length bits; a length above WStr::MAX_LEN is fatal.
inline std::uint32_t checked(std::uint64_t len) {
  if (len > LEN_MASK) [[unlikely]]
    detail::too_many_units(len);
  return static_cast<std::uint32_t>(len);
}
}  // namespace length_word

// One step of decoding a string as UTF-16: a character, or the unit of an
// unpaired surrogate.
struct DecodedChar {
  char32_t value;  // the character, or the surrogate unit when `unpaired`
  bool unpaired;

  friend constexpr bool operator==(const DecodedChar&, const DecodedChar&) = default;
};

// Where a string's UTF-8 form reaches a byte offset (see WStr::utf8_offset_to_index).
struct Utf8Boundary {
  std::uint32_t index;      // unit index of the character boundary
  std::size_t utf8_offset;  // UTF-8 bytes before that boundary

  friend constexpr bool operator==(const Utf8Boundary&, const Utf8Boundary&) = default;
};

class Utf8Text;
class Split;

// WStr::parse_f64 failed: the text is not a decimal number.
struct ParseFloatError {
  std::string_view message() const { return "invalid float literal"; }
  friend bool operator==(const ParseFloatError&, const ParseFloatError&) = default;
};

// A borrowed engine string: a pointer to the first unit and a length word. It
// never owns its units.
class WStr {
public:
  static constexpr std::uint32_t MAX_LEN = length_word::LEN_MASK;

  // ----- construction -----
  constexpr WStr() = default;
  // Views over existing storage; a length above MAX_LEN is fatal.
  static WStr from_latin1(std::string_view bytes) { return WStr(bytes.data(), length_word::checked(bytes.size())); }
  static WStr from_bytes(std::span<const std::uint8_t> bytes) {
    return WStr(bytes.data(), length_word::checked(bytes.size()));
  }
  static WStr from_wide(std::span<const std::uint16_t> units) {
    return WStr(units.data(), length_word::checked(units.size()) | length_word::WIDE_FLAG);
  }
  static WStr from_wide(std::u16string_view units) {
    return WStr(units.data(), length_word::checked(units.size()) | length_word::WIDE_FLAG);
  }
  // A view from a pointer and a length word (as stored by an owning type).
  static constexpr WStr from_raw_parts(const void* data, std::uint32_t len_word) { return WStr(data, len_word); }

  // ----- representation -----
  constexpr std::uint32_t len() const { return length_word::len(len_word_); }
  constexpr bool is_empty() const { return len() == 0; }
  constexpr bool is_wide() const { return length_word::is_wide(len_word_); }
  constexpr std::uint32_t len_word() const { return len_word_; }
  constexpr const void* data() const { return data_; }
  // The storage of a narrow / wide view (the width must match).
  std::span<const std::uint8_t> narrow() const {
    return {static_cast<const std::uint8_t*>(data_), is_wide() ? 0u : len()};
  }
  std::span<const std::uint16_t> wide() const {
    return {static_cast<const std::uint16_t*>(data_), is_wide() ? len() : 0u};
  }

  // The unit at an index; an index outside the string is fatal.
  std::uint16_t operator[](std::uint32_t i) const {
    if (i >= len()) [[unlikely]]
      detail::out_of_bounds();
    return unit(i);
  }
  std::optional<std::uint16_t> get(std::uint32_t i) const {
    if (i >= len()) return std::nullopt;
    return unit(i);
  }
  // The units [start, end) as a view of the same width; start <= end <= len().
  WStr slice(std::uint32_t start, std::uint32_t end) const {
    if (start > end || end > len()) [[unlikely]]
      detail::out_of_bounds();
    return WStr(unit_ptr(start), (end - start) | (len_word_ & length_word::WIDE_FLAG));
  }
  WStr slice_from(std::uint32_t start) const { return slice(start, len()); }
  WStr slice_to(std::uint32_t end) const { return slice(0, end); }
  // Without its first unit; the caller has just read that unit (an empty
  // string is out of bounds).
  WStr skip_first_unit() const { return slice_from(1); }

  // Iteration over units, narrow bytes read as units of the same value.
  class iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = std::uint16_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::uint16_t;
    using pointer = void;

    constexpr iterator() = default;
    std::uint16_t operator*() const {
      return wide_ ? static_cast<const std::uint16_t*>(base_)[pos_] : static_cast<const std::uint8_t*>(base_)[pos_];
    }
    std::uint16_t operator[](difference_type n) const { return *(*this + n); }
    iterator& operator++() {
      ++pos_;
      return *this;
    }
    iterator operator++(int) {
      auto t = *this;
      ++pos_;
      return t;
    }
    iterator& operator--() {
      --pos_;
      return *this;
    }
    iterator operator--(int) {
      auto t = *this;
      --pos_;
      return t;
    }
    iterator& operator+=(difference_type n) {
      pos_ += n;
      return *this;
    }
    iterator& operator-=(difference_type n) {
      pos_ -= n;
      return *this;
    }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) { return a.pos_ - b.pos_; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.pos_ == b.pos_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.pos_ <=> b.pos_; }

  private:
    friend class WStr;
    iterator(const void* base, bool wide, std::ptrdiff_t pos) : base_(base), wide_(wide), pos_(pos) {}
    const void* base_ = nullptr;
    bool wide_ = false;
    std::ptrdiff_t pos_ = 0;
  };
  using reverse_iterator = std::reverse_iterator<iterator>;
  iterator begin() const { return iterator(data_, is_wide(), 0); }
  iterator end() const { return iterator(data_, is_wide(), len()); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }

  // Decoding iteration as UTF-16 (unpaired surrogates as error items).
  class Chars;
  Chars chars() const;

  // ----- Building and conversion -----
  // A new owned string of the same width, capacity equal to the length.
  WString to_owned() const;
  // Narrow: the longest prefix of bytes below 0x80 and the rest; wide: an empty
  // prefix and the whole string.
  std::pair<WStr, WStr> split_ascii_prefix() const;
  // The UTF-8 text; unpaired surrogates become U+FFFD. Borrowed when the string
  // is narrow and all ASCII.
  Utf8Text to_utf8_lossy() const;
  // Where the UTF-8 form reaches `utf8_offset`; nothing on an unpaired surrogate
  // or when the string ends first.
  std::optional<Utf8Boundary> utf8_offset_to_index(std::size_t utf8_offset) const;
  // The display form (used in logs and messages) and the quoted debug form.
  void write_display(std::string& out) const;
  void write_debug(std::string& out) const;
  std::string display() const;
  std::string debug() const;

  // ----- Comparison, hashing, case -----
  bool eq(WStr other) const { return equal(*this, other); }
  std::strong_ordering cmp(WStr other) const;
  // Feeds the unit-only byte sequence to `hasher` (void write(const uint8_t*, size_t)):
  // the length as 4 little-endian bytes, then each unit below 256 as one byte and
  // any other as its low then high byte. Defined in <wstr/hash.hpp>.
  template <class Hasher>
  void hash(Hasher& hasher) const;
  bool is_latin1() const;
  bool eq_ignore_case(WStr other) const;
  std::strong_ordering cmp_ignore_case(WStr other) const;
  WString to_ascii_lowercase() const;
  WString to_ascii_uppercase() const;

  friend bool operator==(WStr a, WStr b) { return equal(a, b); }
  friend std::strong_ordering operator<=>(WStr a, WStr b) { return a.cmp(b); }

  // ----- Trimming and prefixes -----
  WStr trim() const;
  WStr trim_start() const;
  WStr trim_start_whitespace() const;
  WStr trim_start_matches(const UnitSet& set) const;
  bool starts_with(WStr needle) const;
  std::optional<WStr> strip_prefix(WStr needle) const;
  std::optional<WStr> strip_prefix_char(std::uint8_t unit) const;
  std::optional<WStr> strip_prefix_any_of(const UnitSet& set) const;

  // ----- Finding and splitting (patterns: see <wstr/pattern.hpp>) -----
  template <class Pattern>
  std::optional<std::uint32_t> find(Pattern pattern) const;
  template <class Pattern>
  std::optional<std::uint32_t> rfind(Pattern pattern) const;
  template <class Pattern>
  bool contains(Pattern pattern) const {
    return find(std::move(pattern)).has_value();
  }
  bool contains_char(std::uint8_t unit) const;
  std::optional<std::pair<WStr, WStr>> split_once_char(std::uint8_t unit) const;
  // The pieces between occurrences of `unit` (n occurrences give n + 1 pieces).
  // (A `char` is taken as the Latin-1 unit of its byte value.)
  Split split(char16_t unit) const;
  Split split(char unit) const;
  Split split(std::uint8_t unit) const;

  // ----- Building -----
  WString replace(WStr needle, WStr replacement) const;
  WString replace_char(std::uint8_t unit, WStr replacement) const;
  WString replace_line_breaks(WStr replacement) const;
  WString repeat(std::uint32_t n) const;

  // ----- Parsing -----
  // A decimal number (or "NaN", "inf" with an optional sign) to the nearest double.
  base::Result<double, ParseFloatError> parse_f64() const;

  // Units without a bounds check (for loops that already know the index is valid).
  std::uint16_t unit(std::uint32_t i) const {
    return is_wide() ? static_cast<const std::uint16_t*>(data_)[i] : static_cast<const std::uint8_t*>(data_)[i];
  }

private:
  // An empty view may come with a null pointer; storing a real one keeps every
  // block operation on views well-defined.
  constexpr WStr(const void* data, std::uint32_t len_word) : data_(data ? data : ""), len_word_(len_word) {}
  bool eq_mixed_width(WStr other) const;
  static bool equal(WStr a, WStr b);
  const void* unit_ptr(std::uint32_t i) const {
    return is_wide() ? static_cast<const void*>(static_cast<const std::uint16_t*>(data_) + i)
                     : static_cast<const void*>(static_cast<const std::uint8_t*>(data_) + i);
  }

  const void* data_ = "";
  std::uint32_t len_word_ = 0;
};

static_assert(sizeof(WStr) == 2 * sizeof(void*));

// Same-width strings compare their storage as one block; a string compared with
// itself (same pointer and length word) is equal without looking at the units.
inline bool WStr::equal(WStr a, WStr b) {
  if (a.len_word_ == b.len_word_) {
    if (a.data_ == b.data_) return true;
    return std::memcmp(a.data_, b.data_, static_cast<std::size_t>(a.len()) << (a.is_wide() ? 1 : 0)) == 0;
  }
  if (a.len() != b.len()) return false;
  return a.eq_mixed_width(b);
}

// Decoding iteration over a WStr as UTF-16.
class WStr::Chars {
public:
  class iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = DecodedChar;
    using difference_type = std::ptrdiff_t;
    using reference = DecodedChar;

    iterator() = default;
    DecodedChar operator*() const { return current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    iterator operator++(int) {
      auto t = *this;
      advance();
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.pos_ == b.pos_; }

  private:
    friend class Chars;
    iterator(WStr s, std::uint32_t pos) : s_(s), pos_(pos) { decode(); }
    void decode();
    void advance() {
      pos_ = next_;
      decode();
    }
    WStr s_;
    std::uint32_t pos_ = 0;
    std::uint32_t next_ = 0;
    DecodedChar current_{0, false};
  };

  explicit Chars(WStr s) : s_(s) {}
  iterator begin() const { return iterator(s_, 0); }
  iterator end() const { return iterator(s_, s_.len()); }

private:
  WStr s_;
};

inline WStr::Chars WStr::chars() const { return Chars(*this); }

// A mutable view, for in-place edits of an owned buffer.
class WStrMut {
public:
  static WStrMut from_raw_parts(void* data, std::uint32_t len_word) { return WStrMut(data, len_word); }
  std::uint32_t len() const { return length_word::len(len_word_); }
  bool is_wide() const { return length_word::is_wide(len_word_); }
  void* data() const { return data_; }
  WStr as_wstr() const { return WStr::from_raw_parts(data_, len_word_); }
  operator WStr() const { return as_wstr(); }
  // Lower-cases A-Z in place; every other unit is unchanged.
  void make_ascii_lowercase();

private:
  WStrMut(void* data, std::uint32_t len_word) : data_(data), len_word_(len_word) {}
  void* data_;
  std::uint32_t len_word_;
};

// UTF-8 text that is borrowed when no conversion was needed.
class Utf8Text {
public:
  static Utf8Text borrowed(std::string_view text) { return Utf8Text(text, {}, true); }
  static Utf8Text owned(std::string text) { return Utf8Text({}, std::move(text), false); }

  bool is_borrowed() const { return borrowed_; }
  std::string_view view() const { return borrowed_ ? borrowed_view_ : std::string_view(owned_); }
  std::string into_string() && { return borrowed_ ? std::string(borrowed_view_) : std::move(owned_); }
  operator std::string_view() const { return view(); }
  friend bool operator==(const Utf8Text& a, std::string_view b) { return a.view() == b; }

private:
  Utf8Text(std::string_view view, std::string owned, bool borrowed)
      : borrowed_view_(view), owned_(std::move(owned)), borrowed_(borrowed) {}
  std::string_view borrowed_view_;
  std::string owned_;
  bool borrowed_;
};

}  // namespace wstr
