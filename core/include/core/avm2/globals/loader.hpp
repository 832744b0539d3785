#pragma once
// The natives of flash.display::LoaderInfo (all getters) and of
// flash.display::Loader (its allocator, load, loadBytes and unload).
// A LoaderInfo getter on any other receiver gives undefined.
#include <cstdint>
#include <span>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display {

namespace loader_info {
// Those that need a loaded movie throw #2099 while nothing is loaded.
Result<Value> get_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_frame_rate(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_swf_version(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_action_script_version(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_same_domain(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_child_allows_parent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_parent_allows_child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_is_url_inaccessible(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_bytes_total(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_bytes_loaded(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_url(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_loader_url(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_content(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_content_type(Context& cx, Value receiver, std::span<const Value> args);
// A new object on every call.
Result<Value> get_parameters(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_application_domain(Context& cx, Value receiver, std::span<const Value> args);
// The movie as an uncompressed file ("FWS"): its header, then its tag data.
Result<Value> get_bytes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_loader(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_shared_events(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_uncaught_error_events(Context& cx, Value receiver, std::span<const Value> args);
// The file `bytes` answers; RangeError #2006 past 2^32 - 1 bytes.
Result<std::vector<std::uint8_t>> rebuilt_file(Context& cx, const SwfMovie& movie);
}  // namespace loader_info

namespace loader {
// The loader's display object and its LoaderInfo, before the constructor runs.
Result<Object> loader_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> load(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> load_bytes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> unload(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace loader

}  // namespace kestrune::avm2::globals::flash::display
