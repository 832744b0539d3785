#pragma once
// The classes a movie's SymbolClass tag links to its symbols: the class must
// fit what it is linked to (a display character or the root timeline).
#include <cstdint>

#include "core/avm2/domain.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

// What a SymbolClass entry names a class for, as the timeline sees it.
enum class SymbolTarget : std::uint8_t {
  DisplayCharacter,  // a library character of a display-object kind
  OtherCharacter,    // any other library character (sounds, fonts, data)
  Root,              // the root timeline, which has no class yet
  RootWithClass,     // the root timeline, whose class is already recorded
};

// ReferenceError #1014 when the name defines no class; TypeError #2022 for a
// display character and a class outside DisplayObject, #2023 for the root
// and a class outside Sprite.
Result<ClassObject> resolve_symbol_class(Context& cx, gc::Gc<Domain> domain, AvmString class_name, SymbolTarget target);

}  // namespace kestrune::avm2
