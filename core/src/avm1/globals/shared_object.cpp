/*
 * Gives scripts local shared objects: persistent sets of values held in the player's storage.
 * get_local builds a storage key from the movie's location and the requested name, then returns
 * the object already registered under it or makes one and fills its `data` from storage. The
 * native record keeps that key, so that flush, get_size and clear later work from the object
 * alone. Writing goes through write_data, which reads `data` afresh on each call. flush_all saves
 * what the runtime's table holds.
 */
#include "core/avm1/globals/shared_object.hpp"

#include <string>
#include <string_view>

#include "base/log.hpp"
#include "common/url.hpp"
#include "core/amf/shared_object_file.hpp"
#include "core/avm1/amf/conversion.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/runtime/backend/storage.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::shared_object {

namespace {

constexpr std::string_view kLog = "kestrune_core::avm1::globals::shared_object";
// The slash is not among these, so a name may have several parts; get_local marks such names in
// the key.
constexpr std::string_view kRefused = "~%&\\;:\"',<>?# ";

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

const native::SharedObject* payload_of(Object object) { return object.native().get<native::SharedObject>(); }

// An object made by construct alone has no key until get_local stores one, and gives empty text
// here.
std::string key_of(const native::SharedObject& payload) { return payload.record.borrow()->key.value_or(""); }

AvmString name(Activation& activation, std::string_view ascii) {
  return activation.strings().interner.intern_wstr(activation.mc(), wstr::WStr::from_latin1(ascii));
}

Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

// The key's path: the movie's host, then its path or the `localPath` that
// is a leading part of it. None (after the log line) when refused.
std::optional<std::string> location(Activation& activation, std::span<const Value> args) {
  const std::string movie_url = utf8_of(activation.context().display.url(activation.mc(), activation.base_clip()));
  auto url = url::parse_absolute(movie_url);
  if (!url) {
    base::log::error(kLog, "SharedObject::get_local: Unable to parse movie URL");
    return std::nullopt;
  }
  // The third argument asks for a secure object, which is granted only to a movie loaded over
  // https.
  if (arg(args, 2).as_bool(activation.swf_version()) && url->scheme != "https") {
    base::log::warn(kLog, "SharedObject.get_local: Tried to load a secure shared object from non-HTTPS origin");
    return std::nullopt;
  }
  std::string_view path = url->path;
  // One slash is cut from each end because the returned prefix puts in its own separators.
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string host = url->host;
  if (url->scheme == "file") {
    host = "localhost";
    // Drops a drive prefix, so "C:/games/a.swf" becomes "games/a.swf" and no colon enters the key.
    if (path.size() >= 3 && path[1] == ':' && path[2] == '/') path.remove_prefix(3);
  }
  std::string chosen(path);
  // A localPath that is not a string is ignored and the movie's whole path is used. An empty
  // string is refused without a log line, whereas "/" is accepted: it trims to nothing and gives
  // "localhost//" for a local file.
  if (args.size() >= 2 && args[1].is_string()) {
    std::string local = utf8_of(args[1].as_string_unchecked());
    if (local.empty()) return std::nullopt;
    if (local.ends_with('/')) local.pop_back();
    if (local.starts_with('/')) local.erase(0, 1);
    // The match must end at a segment border. For the path "games/a.swf", "/games" is accepted
    // because a slash follows it, while "/gam" is refused because the next character is "e".
    const bool matches = local.empty() || local == path ||
                         (path.starts_with(local) && path.size() > local.size() && path[local.size()] == '/');
    if (!matches) {
      base::log::warn(kLog, "SharedObject.get_local: localPath parameter does not match SWF path");
      return std::nullopt;
    }
    chosen = std::move(local);
  }
  return host + "/" + chosen + "/";
}

// True when some segment begins with a dot, so "a/.b" counts as well as "a/../b".
bool has_dot_segment(std::string_view key) {
  std::size_t start = 0;
  while (start <= key.size()) {
    const std::size_t end = std::min(key.find('/', start), key.size());
    // The length test skips empty segments and also keeps the index in range when the key ends
    // with a slash.
    if (end > start && key[start] == '.') return true;
    start = end + 1;
  }
  return false;
}

// Without storage, without an entry, or with an entry that cannot be parsed, the result is a plain
// empty object, so a first use and a damaged file look the same to the script.
Object read_data(Activation& activation, const std::string& key) {
  const Object data = Object::make(activation.strings(), Value(activation.prototypes().object));
  StorageBackend* storage = activation.context().player.storage();
  if (!storage) return data;
  const auto bytes = storage->get(key);
  if (!bytes) return data;
  auto document = kestrune::amf::read_shared_object(*bytes);
  if (!document) return data;
  // One cache serves the whole document, because a reference in one member may point to a value
  // that came with another.
  amf::ReferenceCache cache;
  for (const kestrune::amf::Element& member : document->elements)
    data.define_value(activation.mc(), AvmString::new_utf8(activation.mc(), member.name),
                      amf::to_avm1(activation, member.value, cache), Attribute::None);
  return data;
}

// Refusals answer null after the checks on name, location and dots, in that order; script errors
// from converting the name or constructing the object are passed on.
Result<Value> get_local(Activation& activation, Object, std::span<const Value> args) {
  const std::string so_name = utf8_of(OSTREL_TRY(arg(args, 0).to_string(activation)));
  if (so_name.find_first_of(kRefused) != std::string::npos) {
    base::log::error(kLog, "SharedObject::get_local: Invalid character in name");
    return Value::null();
  }
  auto prefix = location(activation, args);
  if (!prefix) return Value::null();
  // In the movie "games/a.swf" on a local disk, "save" gives "localhost/games/a.swf/save" and
  // "a/b" gives "localhost/games/a.swf/#a/b".
  const std::string key = *prefix + (so_name.find('/') != std::string::npos ? "#" : "") + so_name;
  if (has_dot_segment(key)) {
    base::log::error(kLog, "SharedObject.get_local: Invalid path with .. segments");
    return Value::null();
  }
  auto& table = activation.context().avm1.shared_objects();
  // Asking again for the same key returns the same object, so unsaved changes stay visible and
  // storage is not read twice.
  if (const auto found = table.find(key); found != table.end()) return Value(found->second);
  const Value made = OSTREL_TRY(activation.prototypes().shared_object_constructor.construct(activation, {}));
  const Object object = OSTREL_TRY(made.coerce_to_object(activation));
  // The key must be on the record before a flush, since flush learns where to write from there.
  if (const auto* payload = payload_of(object)) payload->record.borrow_mut(activation.mc())->key = key;
  object.define_value(activation.mc(), name(activation, "data"), Value(read_data(activation, key)),
                      Attribute::DONT_DELETE);
  // Registered last, so a construction that fails leaves no entry behind for flush_all to find.
  table.insert_or_assign(key, object);
  return Value(object);
}

// The document of `data`'s members under the key's last part.
struct Written {
  std::string key;
  kestrune::amf::SharedObjectDocument document;
};

// Takes the present value of the `data` property, so an object the script has put in its place is
// what gets written.
Result<Written> write_data(Activation& activation, const native::SharedObject& payload, Object object) {
  Written out{key_of(payload), {}};
  const Value data_value = OSTREL_TRY(object.get(activation, name(activation, "data")));
  const Object data = OSTREL_TRY(data_value.coerce_to_object(activation));
  // The document is named after the last part only: "localhost/games/a.swf/#a/b" gives "b".
  const std::size_t slash = out.key.rfind('/');
  out.document.name = slash == std::string::npos ? out.key : out.key.substr(slash + 1);
  out.document.version = kestrune::amf::Version::Amf0;
  out.document.elements = amf::serialize_members(activation, data);
  return out;
}

// Answers undefined for an object that is not a shared object, false when there is data but no
// storage, and otherwise what the storage reports for the write. Empty data removes the entry and
// answers true.
Result<Value> flush(Activation& activation, Object this_object, std::span<const Value>) {
  const auto* payload = payload_of(this_object);
  if (!payload) return Value();
  const Written written = OSTREL_TRY(write_data(activation, *payload, this_object));
  StorageBackend* storage = activation.context().player.storage();
  if (written.document.elements.empty()) {
    // Nothing to keep: what an earlier flush stored must not come back.
    if (storage) storage->remove_key(written.key);
    return Value(true);
  }
  auto bytes = kestrune::amf::write_shared_object(written.document);
  if (!storage) return Value(false);
  return Value(storage->put(written.key, bytes ? *bytes : std::vector<std::uint8_t>()));
}

// Serializes the data to measure it and stores nothing, so each call costs as much as encoding for
// a flush. Empty data counts as 0, without the size of a file header.
Result<Value> get_size(Activation& activation, Object this_object, std::span<const Value>) {
  const auto* payload = payload_of(this_object);
  if (!payload) return Value();
  const Written written = OSTREL_TRY(write_data(activation, *payload, this_object));
  if (written.document.elements.empty()) return Value(0.0);
  auto bytes = kestrune::amf::write_shared_object(written.document);
  return Value(bytes ? double(bytes->size()) : 0.0);
}

// Empties the `data` object in place, so references the script holds to it stay valid. The stored
// entry is removed only when the object carries a native record.
Result<Value> clear(Activation& activation, Object this_object, std::span<const Value>) {
  const Value data_value = OSTREL_TRY(this_object.get(activation, name(activation, "data")));
  const Object data = OSTREL_TRY(data_value.coerce_to_object(activation));
  for (const AvmString key : data.get_keys(activation, false)) data.delete_property(activation, key);
  if (const auto* payload = payload_of(this_object))
    if (StorageBackend* storage = activation.context().player.storage()) storage->remove_key(key_of(*payload));
  return Value();
}

}  // namespace

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value>) {
  this_object.set_native(activation.mc(),
                         NativeObject(native::SharedObject{gc::GcCell<native::SharedObjectRecord>::make(
                             activation.mc(), native::SharedObjectRecord{})}));
  return Value();
}

void flush_all(Activation& activation) {
  // Works on a copy of the table: flushing reads script properties, and script run that way could
  // call getLocal and add entries during the loop.
  const auto table = activation.context().avm1.shared_objects();
  for (const auto& [key, object] : table) {
    auto flushed = flush(activation, object, {});
    // A failure is logged and the loop goes on, so one bad object does not keep the others from
    // being saved.
    if (!flushed) base::log::error(kLog, "Error flushing AVM1 shared object `{}`: {}", key, flushed.error().message());
  }
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration table[] = {
      decl::method("connect", stub<"SharedObject", "connect">, DE_DD),
      decl::method("send", stub<"SharedObject", "send">, DE_DD),
      decl::method("flush", flush, DE_DD),
      decl::method("close", stub<"SharedObject", "close">, DE_DD),
      decl::method("getSize", get_size, DE_DD),
      decl::method("setFps", stub<"SharedObject", "setFps">, DE_DD),
      decl::method("clear", clear, DE_DD),
      decl::method("onStatus", stub<"SharedObject", "onStatus">, DE_DD),
      decl::method("onSync", stub<"SharedObject", "onSync">, DE_DD),
  };
  return table;
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {
      decl::method("deleteAll", stub<"SharedObject", "deleteAll">, DE),
      decl::method("getDiskUsage", stub<"SharedObject", "getDiskUsage">, DE),
      decl::method("getLocal", get_local),
      decl::method("getRemote", stub<"SharedObject", "getRemote">),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::shared_object
