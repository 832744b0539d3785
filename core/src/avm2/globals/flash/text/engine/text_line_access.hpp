#pragma once
// What TextBlock and TextLine share about lines: a script value to its line,
// a line to its script object, and invalidating a block's chain.
#include <optional>

#include "core/avm2/context.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2::text_line_access {

// The line behind a TextLine's script object; none for anything else.
std::optional<DisplayObject> line_of(const Value& value);
// The line's script object, or null.
Value script_object(std::optional<DisplayObject> line);
// Every line from `first` along the next links turns "invalid".
void invalidate_chain(gc::Mutation& mc, std::optional<DisplayObject> first);

}  // namespace kestrune::avm2::text_line_access
