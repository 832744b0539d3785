#pragma once
// Date: a time value in milliseconds since 1970 (NaN: invalid) read and set
// field by field in local time or UTC. Local time is the time value shifted
// by the local zone's offset in force now, read afresh at each use and
// applied to every date alike. One shared native serves every member (also
// ASnative category 103); the constructor is index 256 and Date.UTC 257.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::date {

inline constexpr std::uint16_t kConstructIndex = 256;
inline constexpr std::uint16_t kUtcIndex = 257;

Result<Value> native(Activation& activation, Object this_object, std::span<const Value> args, std::uint16_t index);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
// Date() called as a function: the current local time as text.
Result<Value> call(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::date
