#pragma once
// The record behind an avm1::Object: own properties in insertion order, one
// watcher per watched name, the interface list (set at most once) and the
// native payload (attached at most once). The prototype is not a field: it is
// the own property "__proto__".
//
// Every operation keeps its borrow of the record short and drops it before
// calling script code, which may touch the same object again.
#include <optional>
#include <vector>

#include "core/avm1/native_object.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/property_map.hpp"

namespace kestrune::avm1 {

struct ObjectData {
  PropertyMap<Property> properties;
  PropertyMap<Watcher> watchers;
  std::optional<std::vector<Object>> interfaces;
  NativeObject native;

  void trace(gc::Tracer& tracer) const {
    tracer.trace(properties);
    tracer.trace(watchers);
    tracer.trace(interfaces);
    tracer.trace(native);
  }
};

// The properties without DONT_ENUM, newest first, with their stored values
// (no getter called, version bits not consulted).
std::vector<std::pair<AvmString, Value>> enumerable_stored_pairs(const PropertyMap<Property>& map);

// The value a read of `name` through the chain from `start` finds, when that
// read runs no script: nothing when a super object, an accessor or a display
// object comes before a stored value, or when none holds the name (the read
// would then consult __resolve). Fast paths use it and fall back to the full
// read on nothing.
std::optional<Value> plain_stored_on_chain(Activation& activation, Value start, AvmString name);
// The same with the name's property_key_hash given (constant names hash
// once), for a name that need not be a string value yet (an index's digits).
std::optional<Value> plain_stored_on_chain(Activation& activation, Value start, wstr::WStr name,
                                           std::uint64_t name_hash);
// The same for the element `index` (below AvmStringInterner::kIndexNames) of
// an object: an array's own element is found where arrays keep it, by the
// identity of its interned name, with no hash or search.
std::optional<Value> plain_stored_element(Activation& activation, Object object, std::uint32_t index);

// Whether the object's payload is a display object's, read in place: the
// pushes of registers and results ask it of every object they carry, so it
// is inline wherever it is asked, and borrows through the cell straight
// (the handle's wrapper of the borrow is left out of line in large units).
[[gnu::always_inline]] inline bool holds_display_payload(Object object) {
  return is_display_kind(object.cell().as_gc()->borrow()->native.kind());
}

// The case rule of operations that know the running version: with case from
// SWF 7, without below.
constexpr bool case_sensitive_for(std::uint8_t swf_version) { return swf_version >= 7; }

}  // namespace kestrune::avm1
