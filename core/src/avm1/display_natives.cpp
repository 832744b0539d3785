/*
 * Answers a display object's depth to script shifted down by 16384, so a stored 16384 reads as 0;
 * any other receiver gets undefined.
 */
#include "core/avm1/display_natives.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::display_natives {

Result<Value> get_depth(Activation& activation, Object this_object, std::span<const Value>) {
  const auto display = this_object.as_display_object();
  if (!display) return Value();
  const auto depth = static_cast<std::uint32_t>(activation.context().display.depth(*display));
  // Unsigned subtraction lets low depths wrap: stored 0 becomes -16384.
  return Value(static_cast<double>(static_cast<std::int32_t>(depth - 16384u)));
}

}  // namespace kestrune::avm1::display_natives
