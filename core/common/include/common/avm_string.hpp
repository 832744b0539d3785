#pragma once
// AvmString: the garbage-collected, immutable string value of both script
// machines, of display objects and of text.
//
// Three kinds of string live in the arena (one AvmStringRepr object each):
//   owned      its own buffer (capacity units, of which `used` are claimed);
//   static     units in constant program data, no buffer (capacity 0);
//   dependent  units inside the buffer of another, owned or static, string (its
//              owner), which it keeps alive; no buffer of its own.
// Substrings are dependent strings, so they copy nothing. Concatenation appends
// in place when the left operand ends exactly where its buffer's used part
// ends, the buffer has room and the right operand fits its width (a narrow
// one is widened into a wide buffer): the result is then a dependent string
// of the same buffer, and a loop that keeps appending to its last result
// copies each unit once. The units a string shows never change after it is
// made.
//
// AvmString is a handle: pointer-sized, copied freely inside a mutation, traced
// like a Gc. `==` compares units (a narrow and a wide copy of one text are
// equal); ptr_eq compares identity.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "gc/arena.hpp"
#include "wstr/wstr.hpp"

// Engine string buffers hold no handles.
template <>
inline constexpr bool gc::no_trace<wstr::WString> = true;
template <>
inline constexpr bool gc::no_trace<wstr::WStr> = true;

namespace kestrune {

class AvmString;
class AvmStringInterner;
struct StringContext;

// The arena object behind an AvmString.
class AvmStringRepr final : public gc::Object {
  struct Key {
    explicit Key() = default;
  };

public:
  // Made only by AvmString's constructors (the key keeps it so).
  AvmStringRepr(Key, const void* units, const AvmStringRepr* owner, std::uint32_t len_word, std::uint32_t capacity,
                std::uint32_t used)
      : units_(units), owner_(owner), len_word_(len_word), capacity_word_(capacity), used_(used) {}
  ~AvmStringRepr() override;

  void trace(gc::Tracer& tracer) const override {
    if (owner_) tracer.trace_object(*owner_);
    // An own buffer counts against the arena's budget while the string lives.
    if (const std::uint32_t units = capacity(); units != 0)
      tracer.count_external(gc::allocator_size(std::size_t{units} << (wstr::length_word::is_wide(len_word_) ? 1 : 0)));
  }

  wstr::WStr as_wstr() const { return wstr::WStr::from_raw_parts(units_, len_word_); }
  std::uint32_t capacity() const { return capacity_word_ & kCapacityMask; }
  std::uint32_t used() const { return used_; }
  bool is_interned() const { return (capacity_word_ & kInternedFlag) != 0; }
  const AvmStringRepr* owner() const { return owner_; }

private:
  friend class AvmString;
  friend class AvmStringInterner;

  static constexpr std::uint32_t kCapacityMask = 0x7FFF'FFFFu;
  static constexpr std::uint32_t kInternedFlag = 0x8000'0000u;

  const void* units_;            // first unit: own buffer, owner's buffer or constant data
  const AvmStringRepr* owner_;   // dependent strings only; never itself dependent
  std::uint32_t len_word_;       // as WStr's: length, wide flag in bit 31
  std::uint32_t capacity_word_;  // own buffer's capacity in units; bit 31: interned
  std::uint32_t used_;           // units of the own buffer claimed by this string and its dependents
};

class AvmString {
public:
  // ----- construction (each allocates one arena object) -----

  // A copy of the units in a new buffer of the same width (capacity = length).
  static AvmString new_wstr(gc::Mutation& mc, wstr::WStr units);
  // Takes over the buffer without copying (capacity from the buffer).
  static AvmString from_wstring(gc::Mutation& mc, wstr::WString&& units);
  // An owned buffer is taken over, a borrowed view copied.
  static AvmString new_cow_wstr(gc::Mutation& mc, wstr::MaybeOwned units);
  // Valid UTF-8 text; narrow when every character is below U+0100.
  static AvmString new_utf8(gc::Mutation& mc, std::string_view text);
  static AvmString new_utf8_ref(gc::Mutation& mc, const std::string& text) { return new_utf8(mc, text); }
  // Owned UTF-8 text. (A std::string's buffer cannot be adopted, so ASCII text
  // is copied once as narrow units; other text is converted.)
  static AvmString new_utf8_cow(gc::Mutation& mc, std::string&& text);
  // Bytes from files, sockets and byte arrays, decoded leniently (a byte that
  // begins no acceptable UTF-8 sequence becomes the unit of its value).
  static AvmString new_utf8_bytes(gc::Mutation& mc, std::span<const std::uint8_t> bytes);
  // A narrow string over constant bytes, not copied: they must outlive the
  // arena (string literals, tables in the program).
  static AvmString new_static(gc::Mutation& mc, std::string_view constant_bytes);
  // One unit: the common string for ASCII, else a new one-unit string.
  static AvmString new_char(StringContext& context, std::uint16_t unit);
  // The units [start, end): the common empty or one-character ASCII string when
  // it is one, else a dependent string. A range outside the string is fatal.
  static AvmString substring(StringContext& context, AvmString string, std::uint32_t start, std::uint32_t end);
  // Always a dependent string for [start, end), owned by the string's owner (or
  // the string itself when it has none).
  static AvmString new_dependent(gc::Mutation& mc, AvmString string, std::uint32_t start, std::uint32_t end);

  // ----- operations -----

  // left + right (see the header comment for the in-place append). An empty
  // operand gives the other operand itself.
  static AvmString concat(gc::Mutation& mc, AvmString left, AvmString right);
  // concat(left, right) when it needs no new buffer (an empty operand, or the
  // in-place append); none otherwise, nothing changed.
  static std::optional<AvmString> concat_without_buffer(gc::Mutation& mc, AvmString left, AvmString right);
  // The bytes of the new buffer that concat(left, right) allocates: 0 when it
  // appends in place or returns an operand.
  static std::uint64_t concat_buffer_bytes(AvmString left, AvmString right);
  // The string itself when it owns its units (or they are static); else an owned
  // copy, so that keeping the result does not keep a larger buffer alive.
  static AvmString detach(gc::Mutation& mc, AvmString string);

  wstr::WStr as_wstr() const { return repr_->as_wstr(); }
  operator wstr::WStr() const { return as_wstr(); }
  std::uint32_t len() const { return as_wstr().len(); }
  bool is_empty() const { return len() == 0; }
  bool is_wide() const { return as_wstr().is_wide(); }
  bool is_interned() const { return repr_->is_interned(); }

  // The buffer picture, for diagnostics and tests: the string whose buffer holds
  // the units (absent for owned and static strings), the own buffer's capacity
  // and its used count.
  std::optional<AvmString> owner() const;
  std::uint32_t capacity() const { return repr_->capacity(); }
  std::uint32_t used() const { return repr_->used(); }

  void write_display(std::string& out) const { as_wstr().write_display(out); }
  void write_debug(std::string& out) const { as_wstr().write_debug(out); }
  std::string display() const { return as_wstr().display(); }

  gc::Gc<AvmStringRepr> as_gc() const { return repr_; }
  gc::GcWeak<AvmStringRepr> downgrade(gc::Mutation& mc) const { return repr_.downgrade(mc); }
  explicit AvmString(gc::Gc<AvmStringRepr> repr) : repr_(repr) {}

  static bool ptr_eq(AvmString a, AvmString b) { return a.repr_ == b.repr_; }
  friend bool operator==(AvmString a, AvmString b) { return a.as_wstr() == b.as_wstr(); }
  friend bool operator==(AvmString a, wstr::WStr b) { return a.as_wstr() == b; }

private:
  static AvmString make(gc::Mutation& mc, const void* units, const AvmStringRepr* owner, std::uint32_t len_word,
                        std::uint32_t capacity, std::uint32_t used);

  gc::Gc<AvmStringRepr> repr_;
};

static_assert(sizeof(AvmString) == sizeof(void*));

}  // namespace kestrune

template <>
struct gc::Trace<kestrune::AvmString> {
  static void trace(gc::Tracer& tracer, kestrune::AvmString string) { tracer.trace(string.as_gc()); }
};

// Hashes by units, consistent with ==.
template <>
struct std::hash<kestrune::AvmString> {
  std::size_t operator()(kestrune::AvmString s) const noexcept { return wstr::Hash{}(s.as_wstr()); }
};

// "{}" writes the display form, "{:?}" the debug form.
template <>
struct fmt::formatter<kestrune::AvmString> : fmt::formatter<wstr::WStr> {
  template <class FormatContext>
  auto format(kestrune::AvmString s, FormatContext& ctx) const {
    return fmt::formatter<wstr::WStr>::format(s.as_wstr(), ctx);
  }
};
