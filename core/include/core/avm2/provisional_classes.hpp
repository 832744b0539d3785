#pragma once
// The system tables of a runtime that runs bytecode without the built-in
// library (tests, benchmarks, fuzz targets): Object, Class, Function and the
// error classes as empty dynamic classes, each with a class object made by
// hand; every other entry holds the placeholder until its user fills it.
#include "common/string_interner.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm2 {

class Avm2;

void install_provisional_classes(gc::Mutation& mc, AvmStringInterner& interner, Avm2& avm2);

}  // namespace kestrune::avm2
