/*
 * Passes the function a native payload holds to the garbage collector's tracer.
 */
#include "core/avm1/native_object.hpp"

#include "core/avm1/function.hpp"

namespace kestrune::avm1 {

void native::Function::trace(gc::Tracer& tracer) const { tracer.trace(function); }

}  // namespace kestrune::avm1
