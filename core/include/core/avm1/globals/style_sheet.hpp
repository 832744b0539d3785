#pragma once
// TextField.StyleSheet: named styles kept twice, as script objects (`_css`:
// the CSS properties as given, `_styles`: the TextFormat made from each by
// `transform`) and in the engine's style table (the payload), which text
// fields given the sheet read, under the lower-case name.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::style_sheet {

// Attaches an empty engine style table.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

// load(url): fetches the URL (the first argument as a string) for the
// sheet's parse and onLoad and answers true; without an argument, false.
Result<Value> load(Activation& activation, Object self, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::style_sheet
