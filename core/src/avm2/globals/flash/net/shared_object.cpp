// Natives of flash.net::SharedObject: local shared objects, found by a full
// name made from the movie's URL, a local path and the script's name, and
// kept in the player's storage in the shared-object file form.
#include <algorithm>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "common/url.hpp"
#include "core/amf/shared_object_file.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/runtime/backend/storage.hpp"

namespace kestrune::avm2::globals::flash::net::shared_object {

namespace {

namespace slots = as3_builtins::slots::flash::net::shared_object;
namespace codec = kestrune::amf;
constexpr std::string_view kTarget = "kestrune_core::avm2::globals::flash::net::shared_object";
// Characters a shared object's name may not hold ("/" and "." may appear).
constexpr std::string_view kRefusedCharacters = " \"#%&',:;<>?\\~";

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

// Takes off one slash at most, from the front when leading is true and otherwise from the back, so
// "//a" keeps its second slash.
std::string_view strip_one(std::string_view s, bool leading) {
  if (leading && s.starts_with('/')) s.remove_prefix(1);
  if (!leading && s.ends_with('/')) s.remove_suffix(1);
  return s;
}

std::string name_of(Object so) { return utf8_of(so->get_slot(slots::_name).as_string()); }

// The data as the stored form: a record with no element gives none.
Result<std::optional<codec::SharedObjectDocument>> document_of(Context& cx, Object so) {
  const std::string full = name_of(so);
  const std::optional<Object> data = so->get_slot(slots::_data).object();
  // A data slot that holds no object counts as nothing to store, the same as an object without
  // properties.
  if (!data) return std::nullopt;
  // One table serves the whole document, so it must not be made anew for each property.
  avm2::amf::WriteTable table;
  auto elements = OSTREL_TRY(avm2::amf::serialize_properties(cx, *data, codec::Version::Amf3, table));
  if (elements.empty()) return std::nullopt;
  // The document carries only the last segment of the full name: "localhost/games/a.swf/save" is
  // stored under the name "save". A name without a slash is used whole.
  const std::size_t slash = full.rfind('/');
  return codec::SharedObjectDocument{full.substr(slash == std::string::npos ? 0 : slash + 1), codec::Version::Amf3,
                                   std::move(elements)};
}

// Builds the object straight from the class's instance record, because allocate below refuses to
// make one. Both slots must be filled here: document_of and name_of read them on each later flush,
// size query or clear.
Result<Object> make_instance(Context& cx, const std::string& full, Object data) {
  const ClassObject cls = cx.avm2.classes().shared_object;
  const Object so(ObjectKind::SharedObjectObject, ScriptObject::instance_record(cx.mc, cls.ptr));
  ScriptObject::set_slot(cx.mc, so, slots::_name, Value(AvmString::new_utf8(cx.mc, full)));
  ScriptObject::set_slot(cx.mc, so, slots::_data, Value(data));
  return so;
}

// The stored data as a new plain object; bytes that do not read give an empty one.
Result<Object> stored_data(Context& cx, const std::string& full) {
  // Made before the checks, so that a missing player, absent bytes and unreadable bytes all give
  // the same usable empty object.
  const Object data = ScriptObject::new_object(cx);
  if (!cx.player) return data;
  const auto bytes = cx.player->storage().get(full);
  if (!bytes) return data;
  auto document = codec::read_shared_object(*bytes);
  if (!document) return data;
  // Shared by all elements and kept outside the loop, since the stored data was also written with
  // a single table.
  avm2::amf::ReadTable table;
  for (const codec::Element& element : document->elements) {
    // An element without a value still becomes a property, holding the default Value. A failure to
    // convert a value is passed to the caller, unlike unreadable bytes, which are ignored.
    const Value v = element.value ? OSTREL_TRY(avm2::amf::deserialize_value(cx, *element.value, table)) : Value();
    ScriptObject::set_dynamic_property(cx.mc, data, cx.interner.intern_wstr(cx.mc, wstr::from_utf8(element.name)), v);
  }
  return data;
}

Error flush_failed(Context& cx) { return error::make_error(cx, ErrorId::FlushFailed); }

}  // namespace

std::optional<std::string> full_name(std::string_view movie_url, std::string_view name,
                                     std::optional<std::string_view> local_path, bool secure) {
  if (name.find_first_of(kRefusedCharacters) != std::string_view::npos) {
    base::log::error(kTarget, "SharedObject::get_local: Invalid character in name");
    return std::nullopt;
  }
  auto url = kestrune::url::parse_absolute(movie_url);
  if (!url) {
    base::log::error(kTarget, "SharedObject::get_local: Unable to parse movie URL");
    return std::nullopt;
  }
  if (secure && url->scheme != "https") {
    base::log::warn(kTarget, "SharedObject.get_local: Tried to load a secure shared object from non-HTTPS origin");
    return std::nullopt;
  }
  // These views point into url, which must therefore stay alive until the key has been put
  // together.
  std::string_view movie_path = strip_one(strip_one(url->path, true), false);
  std::string host;
  if (url->scheme == "file") {
    host = "localhost";
    // Drops a drive prefix, so "C:/games/a.swf" becomes "games/a.swf" and a local path given by
    // the script need not name the drive.
    if (movie_path.size() >= 3 && movie_path[1] == ':' && movie_path[2] == '/') movie_path.remove_prefix(3);
  } else {
    host = url->host;
  }
  std::string_view path = movie_path;
  if (local_path) {
    // Only a wholly empty local path is refused here. A path of "/" becomes empty after the
    // stripping below, matches every movie and gives a key such as "host//save".
    if (local_path->empty()) return std::nullopt;
    path = strip_one(strip_one(*local_path, false), true);
    const bool on_boundary = path.empty() || path.size() == movie_path.size() || movie_path[path.size()] == '/';
    // The local path must name whole leading segments of the movie's path. For "games/a.swf",
    // "/games" is accepted, while "/gam" is refused because the next character is "e" and not a
    // slash.
    if (!movie_path.starts_with(path) || !on_boundary) {
      base::log::warn(kTarget, "SharedObject.get_local: localPath parameter does not match SWF path");
      return std::nullopt;
    }
  }
  // A name that itself contains a slash is marked with "#", so "x/save" under "games/a.swf" ends
  // as "games/a.swf/#x/save" and cannot be confused with a plain name under a longer path.
  std::string full = host + "/" + std::string(path) + "/" + (name.find('/') != std::string_view::npos ? "#" : "");
  full += name;
  // Walks the finished key segment by segment and refuses any that begins with a dot, so ".save"
  // fails as well as "..". Empty segments pass, and the test on end keeps them from being indexed.
  for (std::size_t start = 0; start <= full.size();) {
    const std::size_t end = std::min(full.find('/', start), full.size());
    if (end > start && full[start] == '.') {
      base::log::error(kTarget, "SharedObject.get_local: Invalid path with .. segments");
      return std::nullopt;
    }
    start = end + 1;
  }
  return full;
}

// Always fails with error #2012, so scripts cannot construct the class and must go through
// get_local.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return std::unexpected(
      error_messages::make_error_2012(cx, class_object->instance_class()->name().local_name().display()));
}

Result<Value> get_local(Context& cx, Value, std::span<const Value> args) {
  const Value name_arg = arg(args, 0);
  if (name_arg.is_null_or_undefined()) {
    const error_messages::ErrorArg which[] = {std::string_view("name")};
    return std::unexpected(error::make_error_with(cx, ErrorId::NullParameter, which));
  }
  const std::string name = utf8_of(OSTREL_TRY(name_arg.coerce_to_string(cx)));
  const Value path_arg = arg(args, 1);
  std::optional<std::string> local_path;
  if (!path_arg.is_null_or_undefined()) local_path = utf8_of(OSTREL_TRY(path_arg.coerce_to_string(cx)));
  const bool secure = arg(args, 2).coerce_to_boolean();
  const std::string movie_url = cx.player && cx.player->root_movie() ? cx.player->root_movie()->url : std::string();
  const auto full = full_name(movie_url, name, local_path, secure);
  // A refused name, path or origin gives the script null, not an error; the reason is only logged.
  if (!full) return Value::null();
  // Asking again for the same key returns the live object with its unsaved changes, and storage is
  // not read a second time.
  if (auto it = cx.avm2.shared_objects.find(*full); it != cx.avm2.shared_objects.end()) return Value(it->second);
  const Object data = OSTREL_TRY(stored_data(cx, *full));
  const Object so = OSTREL_TRY(make_instance(cx, *full, data));
  // Registered only after loading succeeded, so a failed load leaves no entry behind. flush_all
  // walks this same table.
  cx.avm2.shared_objects.emplace(*full, so);
  return Value(so);
}

// Shared by the script's flush and by flush_all. The data is converted before storage is touched,
// so a conversion error leaves the older bytes in place.
Result<Value> flush_object(Context& cx, Object so) {
  const auto document = OSTREL_TRY(document_of(cx, so));
  StorageBackend* storage = cx.player ? &cx.player->storage() : nullptr;
  if (!document) {
    // Data whose properties were all deleted must not come back from older bytes.
    if (storage) storage->remove_key(name_of(so));
    return Value(cx.intern("flushed"));
  }
  auto bytes = codec::write_shared_object(*document);
  if (!bytes) {
    base::log::error(kTarget, "SharedObject {} cannot be encoded: {}", name_of(so), bytes.error().message);
    return std::unexpected(flush_failed(cx));
  }
  // The put comes last, so data over the limit never reaches storage. Without a player this fails,
  // whereas flushing empty data above still reports success.
  if (bytes->size() > kMaxStoredBytes || !storage || !storage->put(name_of(so), *bytes))
    return std::unexpected(flush_failed(cx));
  return Value(cx.intern("flushed"));
}

Result<Value> flush(Context& cx, Value receiver, std::span<const Value>) {
  return flush_object(cx, receiver.as_object());
}

// Encodes the data anew on each read, so the result reflects unsaved changes. Data that is empty
// or cannot be encoded counts as 0.
Result<Value> get_size(Context& cx, Value receiver, std::span<const Value>) {
  const auto document = OSTREL_TRY(document_of(cx, receiver.as_object()));
  if (!document) return Value(std::int32_t{0});
  const auto bytes = codec::write_shared_object(*document);
  return Value::from_u32(bytes ? static_cast<std::uint32_t>(std::min<std::size_t>(bytes->size(), 0xFFFF'FFFFu)) : 0);
}

Result<Value> clear(Context& cx, Value receiver, std::span<const Value>) {
  const Object so = receiver.as_object();
  // A fresh object replaces the old one, so a script that kept a reference to the former data no
  // longer changes what gets saved. The shared object itself stays registered.
  ScriptObject::set_slot(cx.mc, so, slots::_data, Value(ScriptObject::new_object(cx)));
  if (cx.player) cx.player->storage().remove_key(name_of(so));
  return Value();
}

void flush_all(Context& cx) {
  for (const auto& entry : cx.avm2.shared_objects) {
    const Object so = entry.second;
    auto flushed = flush_object(cx, so);
    // The failure is logged and the loop goes on, so one object that cannot be saved does not keep
    // the rest from being saved.
    if (!flushed) base::log::error(kTarget, "Error flushing AVM2 shared object");
  }
}

}  // namespace kestrune::avm2::globals::flash::net::shared_object
