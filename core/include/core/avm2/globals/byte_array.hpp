#pragma once
// The natives of flash.utils::ByteArray and flash.crypto::generateRandomBytes.
// Each borrows the storage for its own duration and never across script
// code (argument conversions run before the borrow).
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::utils::byte_array {

// An empty array, or the bytes of the binary-data character the class (or
// a superclass) is bound to.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);

#define OSTREL_BYTE_ARRAY_NATIVE(name) Result<Value> name(Context& cx, Value receiver, std::span<const Value> args);
// Storage, position and numbers (byte_array.cpp).
OSTREL_BYTE_ARRAY_NATIVE(get_length)
OSTREL_BYTE_ARRAY_NATIVE(set_length)
OSTREL_BYTE_ARRAY_NATIVE(get_position)
OSTREL_BYTE_ARRAY_NATIVE(set_position)
OSTREL_BYTE_ARRAY_NATIVE(get_bytes_available)
OSTREL_BYTE_ARRAY_NATIVE(get_endian)
OSTREL_BYTE_ARRAY_NATIVE(set_endian)
OSTREL_BYTE_ARRAY_NATIVE(get_object_encoding)
OSTREL_BYTE_ARRAY_NATIVE(set_object_encoding)
OSTREL_BYTE_ARRAY_NATIVE(get_default_object_encoding)
OSTREL_BYTE_ARRAY_NATIVE(set_default_object_encoding)
OSTREL_BYTE_ARRAY_NATIVE(clear)
OSTREL_BYTE_ARRAY_NATIVE(read_boolean)
OSTREL_BYTE_ARRAY_NATIVE(read_byte)
OSTREL_BYTE_ARRAY_NATIVE(read_unsigned_byte)
OSTREL_BYTE_ARRAY_NATIVE(read_short)
OSTREL_BYTE_ARRAY_NATIVE(read_unsigned_short)
OSTREL_BYTE_ARRAY_NATIVE(read_int)
OSTREL_BYTE_ARRAY_NATIVE(read_unsigned_int)
OSTREL_BYTE_ARRAY_NATIVE(read_float)
OSTREL_BYTE_ARRAY_NATIVE(read_double)
OSTREL_BYTE_ARRAY_NATIVE(write_boolean)
OSTREL_BYTE_ARRAY_NATIVE(write_byte)
OSTREL_BYTE_ARRAY_NATIVE(write_short)
OSTREL_BYTE_ARRAY_NATIVE(write_int)
OSTREL_BYTE_ARRAY_NATIVE(write_unsigned_int)
OSTREL_BYTE_ARRAY_NATIVE(write_float)
OSTREL_BYTE_ARRAY_NATIVE(write_double)
OSTREL_BYTE_ARRAY_NATIVE(read_bytes)
OSTREL_BYTE_ARRAY_NATIVE(write_bytes)
// Text and character sets (byte_array_text.cpp).
OSTREL_BYTE_ARRAY_NATIVE(read_utf)
OSTREL_BYTE_ARRAY_NATIVE(read_utf_bytes)
OSTREL_BYTE_ARRAY_NATIVE(write_utf)
OSTREL_BYTE_ARRAY_NATIVE(write_utf_bytes)
OSTREL_BYTE_ARRAY_NATIVE(read_multi_byte)
OSTREL_BYTE_ARRAY_NATIVE(write_multi_byte)
OSTREL_BYTE_ARRAY_NATIVE(to_string)
// Compression (byte_array_compression.cpp).
OSTREL_BYTE_ARRAY_NATIVE(compress)
OSTREL_BYTE_ARRAY_NATIVE(uncompress)
// AMF objects (byte_array_objects.cpp).
OSTREL_BYTE_ARRAY_NATIVE(read_object)
OSTREL_BYTE_ARRAY_NATIVE(write_object)
#undef OSTREL_BYTE_ARRAY_NATIVE

}  // namespace kestrune::avm2::globals::flash::utils::byte_array

namespace kestrune::avm2::globals::flash::crypto {

Result<Value> generate_random_bytes(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::crypto
