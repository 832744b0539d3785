#pragma once
// SharedObject: local storage of a movie's `data` object, kept as an AMF0
// shared-object document in the player's storage under a key that carries
// the movie's host and path. Remote shared objects are not provided: their
// members report a stub.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::shared_object {

// Attaches an empty SharedObject payload to `this`.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

// flush of every object getLocal opened (the player's release), each in its
// own try: an error is logged with the key and the rest still flush.
void flush_all(Activation& activation);

}  // namespace kestrune::avm1::globals::shared_object
