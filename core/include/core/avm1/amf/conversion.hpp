#pragma once
// AVM1 values to and from the AMF value tree of core/amf: shared objects,
// remoting replies and calls, local-connection messages.
//
// Reading: a reader gives every object and array node its position in the
// reader's table, and a reference reads as that position. The cache of one
// run (one document, one message) maps positions to the objects made, so two
// equal but distinct objects stay distinct and a shared one is made once.
//
// Writing: the writer keys nested objects and arrays by the script object's
// identity; meeting one again writes a reference to it, so a self-containing
// object ends. Ids come from an IdSource: every tree that goes into one
// encoding (the arguments of one message) must draw on the same source, or
// their references would name each other's nodes.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "core/amf/value.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1::amf {

// Reader position → the script value made for it. Held only within one
// mutation, so the values need no rooting.
using ReferenceCache = std::map<kestrune::amf::ObjectId, Value>;

// Never fails: what it cannot convert is undefined.
Value to_avm1(Activation& activation, const kestrune::amf::ValueRef& node, ReferenceCache& cache);

struct IdSource {
  kestrune::amf::ObjectId next = 0;
};

// Collects the members of one serialisation; nested writers share its table.
class Writer {
public:
  explicit Writer(IdSource& ids) : ids_(&ids) {}

  std::vector<kestrune::amf::Element> members;

private:
  friend struct WriterAccess;
  IdSource* ids_;
  absl::flat_hash_map<const void*, kestrune::amf::ObjectId> written_;
};

// The enumerable members of `object`, oldest own key first; members whose
// read throws are left out.
void serialize_object(Activation& activation, Object object, Writer& writer);
// serialize_object on a fresh writer.
std::vector<kestrune::amf::Element> serialize_members(Activation& activation, Object object, IdSource& ids);
std::vector<kestrune::amf::Element> serialize_members(Activation& activation, Object object);
// One value; never fails.
kestrune::amf::ValueRef serialize_value(Activation& activation, Value value, IdSource& ids);
kestrune::amf::ValueRef serialize_value(Activation& activation, Value value);
// The arguments of one message, drawing on one id source.
std::vector<kestrune::amf::ValueRef> serialize_values(Activation& activation, std::span<const Value> values);
// The export name the object's class was registered under.
std::optional<std::string> registered_class_name(Activation& activation, Object object);

}  // namespace kestrune::avm1::amf
