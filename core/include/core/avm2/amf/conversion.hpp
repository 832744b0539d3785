#pragma once
// Between AVM2 values and AMF value trees (core/amf), both ways: what
// ByteArray.readObject and writeObject, shared objects, remoting and local
// connections send and receive.
//
// Writing: primitives by value (integers within the 29 bits of AMF3 as
// integers under AMF3), functions and display objects as undefined, the
// typed vectors, dates, XML, byte arrays and dictionaries as their own AMF
// kinds, arrays as ECMA arrays, every other object by its public read-write
// traits (sealed members, sorted) and then its enumerable properties.
// Reading: each AMF kind as its script class, objects of a registered alias
// as instances of that class.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "core/amf/codec.hpp"
#include "core/avm2/date/date_time.hpp"
#include "core/avm2/dynamic_map.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::amf {

using kestrune::amf::ValueRef;
using kestrune::amf::Version;

// The objects met during one conversion to AMF. An object is entered before
// its members are collected: meeting it again later gives the node made for
// it (a shared object is written once), and meeting it while its members
// are still being collected (a cycle) gives an object reference to its id,
// which the writer resolves; so the tree never holds itself. Under AMF3 a
// node that no reference names is left without an id: the writer then has
// nothing to look up for it once the table no longer holds it.
struct WriteTable {
  struct Entry {
    ValueRef node;  // none while the members are being collected
    kestrune::amf::ObjectId id = kestrune::amf::kNoId;
    bool referenced = false;  // an object reference to the id was made
    // Written straight by write_amf3, without a node: its kind, its index
    // in the writer's object table, and whether its members are still
    // being written (a cycle back to it is then an object reference).
    bool streamed = false;
    bool open = false;
    kestrune::amf::Kind kind = kestrune::amf::Kind::Object;
    std::uint32_t index = 0;
  };
  absl::flat_hash_map<const void*, Entry> objects;
  kestrune::amf::ObjectId next_id = 0;
  // The sealed members of each class written, by its vtable, and its class
  // definition (made once, so the writer meets one definition per class).
  // Held apart from the map, so that a class met while the members of
  // another are written does not move them.
  struct Sealed {
    std::vector<AvmString> names;  // sorted by code units
    std::vector<std::string> utf8_names;
    kestrune::amf::ClassRef amf3_definition;
  };
  absl::flat_hash_map<const void*, std::unique_ptr<Sealed>> classes;
  // The writer that write_amf3 writes to, which names its streamed entries
  // for the object references of nodes made among them.
  kestrune::amf::Writer* stream = nullptr;
  // The member names write_amf3 wrote last by their place in the pairs, by
  // the identity of the script string, with their index in the writer's
  // string table: objects in a row tend to have the same names in the same
  // places.
  std::vector<std::pair<const void*, std::uint32_t>> recent_pair_names;
  // Member names as UTF-8, by the identity of the script string.
  absl::flat_hash_map<const void*, std::string> names;
  // Undefined, null, false and true: made once, shared by every place.
  std::array<ValueRef, 4> constants;
  // Numbers, integers and strings are placed side by side in blocks (one
  // allocation for many nodes); they hold no handles.
  std::shared_ptr<std::vector<kestrune::amf::Value>> leaves;
  bool reported_repeat = false;
  // How many enumerants the last object collected had.
  std::size_t last_enumerant_count = 0;
};

// The objects read during one conversion from AMF, by the node's object id:
// what an Amf3ObjectReference names; and what repeats from node to node.
struct ReadTable {
  // The ids a reader gives count up from 0, so they index a vector (an
  // undefined entry: none read yet); an id far past the ids met goes in the
  // map instead, so that no id makes the vector large.
  std::vector<Value> objects_by_index;
  absl::flat_hash_map<kestrune::amf::ObjectId, Value> objects;
  // A member name as a script string, interned (so that the dynamic map
  // tells two names apart by their pointers), and as a dynamic-property key.
  struct Name {
    AvmString string;
    DynamicKey key;
  };
  // Member names, made once each.
  absl::flat_hash_map<std::string, Name> names;
  // The names of the last object's members by their place: objects in a row
  // tend to have the same members in the same order.
  std::vector<std::pair<std::string, Name>> recent_names;
  // The class of each AMF3 class definition met.
  absl::flat_hash_map<const kestrune::amf::ClassDefinition*, ClassObject> classes;
  // The script string of each string node met in more than one place.
  absl::flat_hash_map<const kestrune::amf::Value*, AvmString> strings;
};

Result<ValueRef> serialize_value(Context& cx, Value value, Version encoding, WriteTable& table);
// One value with a table of its own, which is gone when it returns: a node
// held only by its parent is then seen to be, and the writer keeps no table
// entry for it (what writeObject writes).
Result<ValueRef> serialize_alone(Context& cx, Value value, Version encoding);
// The same node for an object met before in this table (reporting the
// repeat once); a new one otherwise.
Result<ValueRef> serialize_value_ref(Context& cx, Value value, WriteTable& table, Version encoding);
// One value written straight to AMF3 with a table of its own, without its
// tree (what writeObject writes under AMF3): the same bytes as
// serialize_alone and the writer give. Objects are read in the order the
// bytes take (an array's named part before its dense part). A codec
// refusal (nesting, sizes) is the inner error, given once every member has
// been collected, so that a script error among them is still the result;
// the writer's bytes are then of no use.
Result<kestrune::amf::Result<void>> write_amf3(Context& cx, Value value, kestrune::amf::Writer& out);
// The members of an object as elements: with `static_names`, first its
// public slots, constants and read-write accessors (their names appended
// there, sorted); then every enumerant whose value is no function. The
// first error of a read or a name's ToString is the result.
Result<void> recursive_serialize(Context& cx, Object object, std::vector<kestrune::amf::Element>& elements,
                                 std::vector<std::string>* static_names, Version encoding, WriteTable& table);
// The enumerable dynamic properties of an object as named elements; function
// values are left out.
Result<std::vector<kestrune::amf::Element>> serialize_properties(Context& cx, Object object, Version encoding,
                                                                  WriteTable& table);
Result<Value> deserialize_value(Context& cx, const kestrune::amf::Value& node, ReadTable& table);

// The class registered under an alias; the Object class when none is.
ClassObject class_for_alias(Context& cx, AvmString alias);
// The alias registered for a class as UTF-8, empty when it has none.
std::string alias_for_class(Context& cx, gc::Gc<Class> cls);
// A date's instant in whole milliseconds since 1970-01-01 UTC.
double date_to_millis(const date::DateTime& date_time);

}  // namespace kestrune::avm2::amf
