#pragma once
// Reading native arguments: argument i converted for a native parameter, with
// the conventions for a missing argument and for an explicit Undefined
// (`undefined_given`: whether Undefined counts as a given value).
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/value.hpp"

namespace kestrune::avm1::args {

inline Value at(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

Result<Object> get_object(Activation& activation, std::span<const Value> args, std::size_t i);
Result<std::uint32_t> get_u32(Activation& activation, std::span<const Value> args, std::size_t i);
bool get_bool(Activation& activation, std::span<const Value> args, std::size_t i);
Result<std::optional<std::uint8_t>> get_optional_int(Activation& activation, std::span<const Value> args, std::size_t i,
                                                     bool undefined_given);
Result<std::optional<std::uint32_t>> get_optional_number(Activation& activation, std::span<const Value> args,
                                                         std::size_t i, bool undefined_given);
std::optional<bool> get_optional_bool(Activation& activation, std::span<const Value> args, std::size_t i,
                                      bool undefined_given);
Result<std::optional<Value>> get_optional_i32(Activation& activation, std::optional<Value> value);

// ToUint32 and ToInt32 of a number: NaN and the infinities 0, else the
// truncation reduced modulo 2^32.
std::uint32_t to_uint32(double n);
std::int32_t to_int32(double n);

}  // namespace kestrune::avm1::args
