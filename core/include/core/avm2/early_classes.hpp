#pragma once
// The bootstrap of the built-in library: Object and Class are loaded by hand,
// because every class object needs both and the class half of Object extends
// the instance half of Class. Then every other class of the library's file
// is loaded and exported.
#include <cstdint>

#include "core/avm2/error.hpp"
#include "core/avm2/translation_unit.hpp"

namespace kestrune::avm2 {

struct Context;

// Object is class 0 and Class class 1 of the file: both halves, their
// vtables, null and void, the class objects with their prototypes, and the
// system-class entries of Object, Class, null and void.
Result<void> load_early_classes(Context& cx, gc::Gc<TranslationUnit> tu);
// Every class of the file, each exported into the unit's domain (a name
// defined there already keeps its first definition).
Result<void> load_classes_of_unit(Context& cx, gc::Gc<TranslationUnit> tu);

}  // namespace kestrune::avm2
