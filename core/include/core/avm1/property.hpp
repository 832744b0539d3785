#pragma once
// Properties of script objects: attribute bits, the version masks that hide
// properties from older movies, the property record and the watcher record.
#include <array>
#include <cstdint>
#include <optional>

#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

enum class Attribute : std::uint16_t {
  None = 0,
  DONT_ENUM = 0x0001,
  DONT_DELETE = 0x0002,
  READ_ONLY = 0x0004,
  // 0x0008 to 0x8000: version bits (see version_mask).
};
constexpr Attribute operator|(Attribute a, Attribute b) {
  return static_cast<Attribute>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr Attribute operator&(Attribute a, Attribute b) {
  return static_cast<Attribute>(static_cast<std::uint16_t>(a) & static_cast<std::uint16_t>(b));
}
constexpr Attribute operator~(Attribute a) { return static_cast<Attribute>(~static_cast<std::uint16_t>(a)); }
constexpr bool has(Attribute set, Attribute bit) {
  return (static_cast<std::uint16_t>(set) & static_cast<std::uint16_t>(bit)) != 0;
}
constexpr std::uint16_t bits(Attribute a) { return static_cast<std::uint16_t>(a); }
constexpr Attribute attribute_bits(std::uint16_t bits) { return static_cast<Attribute>(bits); }

// The attribute bits that hide a property from a movie of a SWF version.
// At namespace scope so a read indexes one table instead of building the
// array on the stack at each call (every property read asks it).
inline constexpr std::array<std::uint16_t, 10> kVersionMasks = {0x7FF8, 0x7FF8, 0x7FF8, 0x7FF8, 0x7FF8,
                                                                0x7480, 0x7500, 0x7000, 0x6000, 0x4000};
constexpr std::uint16_t version_mask(std::uint8_t swf_version) {
  return swf_version < kVersionMasks.size() ? kVersionMasks[swf_version] : 0;
}
constexpr bool hidden_in(Attribute attributes, std::uint8_t swf_version) {
  return (bits(attributes) & version_mask(swf_version)) != 0;
}
// The three non-version bits.
inline constexpr Attribute kPlainAttributes = Attribute::DONT_ENUM | Attribute::DONT_DELETE | Attribute::READ_ONLY;

// The next property id: one process-wide counter from 1, never 0 (0 means "no
// such property" to accessor calls), so a wrap skips it.
std::uint32_t next_property_id();
namespace detail {
// Moves the counter (tests of its wrap-around).
void set_next_property_id(std::uint32_t id);
}  // namespace detail

struct Property {
  Value value;
  std::optional<Object> getter;
  std::optional<Object> setter;
  std::uint32_t id = 0;
  Attribute attributes = Attribute::None;

  static Property stored(Value value, Attribute attributes) {
    return Property{value, std::nullopt, std::nullopt, next_property_id(), attributes};
  }
  bool is_virtual() const { return getter.has_value(); }
  // A store by name into this existing property: READ_ONLY keeps the value,
  // a write clears the version bits.
  void overwrite(Value v) {
    if (has(attributes, Attribute::READ_ONLY)) return;
    value = v;
    attributes = attributes & (Attribute::DONT_ENUM | Attribute::DONT_DELETE);
  }
  bool is_hidden(std::uint8_t swf_version) const { return hidden_in(attributes, swf_version); }
  void trace(gc::Tracer& tracer) const {
    tracer.trace(value);
    tracer.trace(getter);
    tracer.trace(setter);
  }
};

struct Watcher {
  Object callback;
  Value user_data;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(callback);
    tracer.trace(user_data);
  }
};

}  // namespace kestrune::avm1
