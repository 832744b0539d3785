#pragma once
// The members of TextField.StyleSheet built so far; the class's other
// members still answer from the pending table.
#include <span>

#include "core/avm1/object.hpp"

namespace kestrune::avm1::globals::style_sheet {

// load(url): fetches the URL (the first argument as a string) for the
// sheet's parse and onLoad and answers true; without an argument, false.
Result<Value> load(Activation& activation, Object self, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::style_sheet
