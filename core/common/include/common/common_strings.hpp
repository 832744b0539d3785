#pragma once
// The strings every player interns when its interner is made: the 128
// one-character ASCII strings (units 0 to 127, control characters included),
// the empty string, and the names of common_strings_table.hpp. They are static
// interned strings (no buffers) and live as long as the interner, so taking
// one costs an index and never allocates.
//
//   context.common().str_length()      the interned "length"
//   context.common().ascii_char('x')   the interned "x"
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/fatal.hpp"
#include "common/avm_string.hpp"
#include "common/common_strings_table.hpp"

namespace kestrune {

class CommonStrings {
public:
  static constexpr std::size_t kAsciiCount = 128;
  enum class Name : std::uint16_t {
#define OSTREL_COMMON_NAME_ENUM(field, text) field,
    OSTREL_COMMON_NAMES(OSTREL_COMMON_NAME_ENUM)
#undef OSTREL_COMMON_NAME_ENUM
        Count
  };
  static constexpr std::size_t kNameCount = static_cast<std::size_t>(Name::Count);
  static constexpr std::size_t kCount = kAsciiCount + 1 + kNameCount;

  // The one-character string of an ASCII unit (below 128).
  AvmString ascii_char(std::uint8_t unit) const {
    if (unit >= kAsciiCount) [[unlikely]]
      base::fatal("string indices out of bounds");
    return entries_[unit];
  }
  AvmString empty_string() const { return entries_[kAsciiCount]; }
  AvmString name(Name name) const { return entries_[kAsciiCount + 1 + static_cast<std::size_t>(name)]; }

#define OSTREL_COMMON_NAME_ACCESSOR(field, text) \
  AvmString field() const { return name(Name::field); }
  OSTREL_COMMON_NAMES(OSTREL_COMMON_NAME_ACCESSOR)
#undef OSTREL_COMMON_NAME_ACCESSOR

  // The texts: the 128 ASCII units, then "", then the names, in table order.
  static std::string_view text_of(std::size_t index);

  void trace(gc::Tracer& tracer) const { tracer.trace(entries_); }

private:
  friend class AvmStringInterner;
  explicit CommonStrings(std::vector<AvmString> entries) : entries_(std::move(entries)) {}
  std::vector<AvmString> entries_;  // kCount entries, in the order above
};

}  // namespace kestrune
