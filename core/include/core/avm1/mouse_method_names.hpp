#pragma once
// The names of the methods that make an AVM1 clip a button (onPress and the
// rest), and whether any object of this process has ever been given a
// property of one of those names. The mouse pick asks, after every update,
// whether each clip of the stage has such a method; on a movie that never
// made one (a clock face) the answer is known without a lookup.
#include <array>
#include <string_view>

#include "wstr/wstr.hpp"

namespace kestrune::avm1 {

// In the order the pick looks for them.
inline constexpr std::array<std::string_view, 7> kMouseMethodNames{
    "onDragOver", "onDragOut", "onPress", "onRelease", "onReleaseOutside", "onRollOut", "onRollOver"};

// Whether `name` is one of them, in any case (the loosest rule of any SWF
// version, so that a "no" holds for all of them).
bool is_mouse_method_name(wstr::WStr name);

// Called for each property an object is given: notes a mouse method's name.
void note_property_name(wstr::WStr name);
// Whether a property of a mouse method's name was ever made, in any player of
// this process: never reset, so a "no" is always true.
bool mouse_method_property_made();

}  // namespace kestrune::avm1
