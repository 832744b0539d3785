/*
 * Declares the native entry points behind a script-visible local connection; each returns a
 * Result, so a failure reaches the caller as an error in place of the value.
 */
#pragma once
// The natives of flash.net::LocalConnection.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::net::local_connection {

// Method names a send may not call.
inline constexpr std::string_view kReservedMethods[] = {
    "send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"};

// Takes the class object because no instance exists yet; the natives below get a `receiver`
// instead.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> connect(Context& cx, Value receiver, std::span<const Value> args);
// The names in kReservedMethods are off limits here, so a send naming "close" may not go through.
Result<Value> send(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> close(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_domain(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_client(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_client(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::net::local_connection
