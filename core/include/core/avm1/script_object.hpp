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

// The case rule of operations that know the running version: with case from
// SWF 7, without below.
constexpr bool case_sensitive_for(std::uint8_t swf_version) { return swf_version >= 7; }

}  // namespace kestrune::avm1
