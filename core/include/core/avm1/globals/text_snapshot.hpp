#pragma once
// TextSnapshot: the static texts of a movie clip, taken once when the object
// is made, as one searchable text. Selection and hit tests of static text
// are not supported; their members report themselves as stubs.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::text_snapshot {

// Both a call and `new`: with exactly one argument that is a movie clip's
// object, the receiver gets that clip's snapshot; otherwise no payload.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::text_snapshot
