#pragma once
// The natives of flash.net: navigateToURL, the class aliases, ObjectEncoding's
// stubs, URLLoader's load, SharedObject, NetConnection and Responder, and the
// engine operations on shared objects.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::net {

Result<Value> navigate_to_url(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> register_class_alias(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_class_by_alias(Context& cx, Value receiver, std::span<const Value> args);

namespace xml_socket {
Result<Value> get_domain(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace xml_socket

namespace object_encoding {
Result<Value> get_dynamic_property_writer(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_dynamic_property_writer(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace object_encoding

namespace url_loader {
Result<Value> load(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace url_loader

namespace shared_object {
// Scripts cannot make one with `new`: ArgumentError #2012.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> get_local(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> flush(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_size(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> clear(Context& cx, Value receiver, std::span<const Value> args);

// The key a shared object is stored and tabled under: from the movie's URL,
// the local path (none: the movie's own path) and the name; none when a rule
// refuses them (each refusal is logged, but for an empty local path).
std::optional<std::string> full_name(std::string_view movie_url, std::string_view name,
                                     std::optional<std::string_view> local_path, bool secure);
// Stores the object's data: "flushed", or Error #2130 when the data cannot be
// encoded, is larger than kMaxStoredBytes, or the storage refuses it; the
// bytes stored before then stay. Data without properties removes the key.
Result<Value> flush_object(Context& cx, Object shared_object);
// Flushes every shared object of the player, logging each failure.
void flush_all(Context& cx);
inline constexpr std::size_t kMaxStoredBytes = 16u << 20;
}  // namespace shared_object

namespace net_connection {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> connect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> close(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> call(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> add_header(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_connected(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_protocol(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_far_id(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_near_id(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_far_nonce(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_near_nonce(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_using_tls(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_connected_proxy_type(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace net_connection

namespace net_stream {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> play(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> pause(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> resume(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> toggle_pause(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> seek(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> append_bytes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_time(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_bytes_loaded(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_bytes_total(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_client(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_client(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace net_stream

namespace responder {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace responder

namespace file_reference {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> browse(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> load(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> save_internal(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_size(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_creation_date(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_modification_date(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_data(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace file_reference

}  // namespace kestrune::avm2::globals::flash::net
