/*
 * Gives the runtime its C++ entry points for flash.net.Socket: one function that makes the
 * instance and a set of natives that work on it. Apart from allocate they share one signature, so
 * a single function pointer type can hold them; the socket arrives as receiver and the script's
 * arguments as args. The span does not own its values, so an implementation that needs an argument
 * after it returns has to copy the Value. Failure travels in the Result, which a caller has to
 * check before it takes the value.
 */
#pragma once
// The natives of flash.net::Socket.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::net::socket {

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> connect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> close(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> flush(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_connected(Context& cx, Value receiver, std::span<const Value> args);
// Unlike timeout, endian and object_encoding this has no setter, since arriving data and the reads
// decide the number.
Result<Value> get_bytes_available(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_timeout(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_timeout(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_endian(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_endian(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_object_encoding(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_object_encoding(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_boolean(Context& cx, Value receiver, std::span<const Value> args);
// The signed and unsigned reads take the same bytes and differ in how the top bit counts: the byte
// FF is -1 here and 255 from read_unsigned_byte.
Result<Value> read_byte(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_unsigned_byte(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_short(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_unsigned_short(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_int(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_unsigned_int(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_float(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_double(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_boolean(Context& cx, Value receiver, std::span<const Value> args);
// One function serves both signs, because -1 and 255 have the same low byte, FF.
Result<Value> write_byte(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_short(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_int(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_unsigned_int(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_float(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_double(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_utf(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_utf_bytes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_multi_byte(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_bytes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_object(Context& cx, Value receiver, std::span<const Value> args);
// This form puts the byte length in front as an unsigned 16-bit number, while write_utf_bytes
// sends the text alone: "abc" takes 5 bytes here and 3 there.
Result<Value> write_utf(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_utf_bytes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_multi_byte(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_bytes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> write_object(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::net::socket
