#pragma once
// The natives of flash.display::ShaderData and flash.display::ShaderJob.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display {

namespace shader_data {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
// Parses the byte code (TypeError #2007 for null; after a warning, EOFError
// #2030 for bytes that end too soon, ArgumentError #2004 for any other
// fault), describes the kernel in the receiver's dynamic properties and
// keeps the kernel as the render backend compiled it (nothing when it could
// not, so that later runs of it fail).
Result<Value> _set_byte_code(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace shader_data

namespace shader_job {
// Runs the job's kernel into its target before returning: a BitmapData
// (its texture, read back later), a ByteArray (written from index 0,
// lengthened if short) or a Vector.<Number> (replaced).
Result<Value> start(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace shader_job

}  // namespace kestrune::avm2::globals::flash::display
