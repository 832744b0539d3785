#pragma once
// Between AVM2 values and AMF value trees (core/amf). Filled for primitives,
// plain objects and arrays (their dense part and their other enumerable
// properties); every other object is written as a plain object of its
// enumerable properties, and the AMF kinds without a script form here
// (dates, XML, byte arrays, vectors, dictionaries, custom objects) read as
// undefined until their conversions land.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/amf/codec.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::amf {

using kestrune::amf::ValueRef;
using kestrune::amf::Version;

// The objects met during one conversion to AMF: a second meeting gives the
// node made at the first, so a shared object is written once; an object met
// again while its own members are still being collected (a cycle) gives an
// object reference naming the node's id, which the writer resolves.
struct WriteTable {
  struct Entry {
    ValueRef node;
    bool complete = false;
  };
  std::unordered_map<const void*, Entry> objects;
  kestrune::amf::ObjectId next_id = 0;
};

// The objects read during one conversion from AMF, by the node's object id:
// what an Amf3ObjectReference or an AMF0 Reference names.
struct ReadTable {
  std::unordered_map<kestrune::amf::ObjectId, Value> objects;
};

Result<ValueRef> serialize_value(Context& cx, Value value, Version encoding, WriteTable& table);
// The enumerable dynamic properties of an object as named elements; function
// values are left out.
Result<std::vector<kestrune::amf::Element>> serialize_properties(Context& cx, Object object, Version encoding,
                                                                  WriteTable& table);
Result<Value> deserialize_value(Context& cx, const kestrune::amf::Value& node, ReadTable& table);

}  // namespace kestrune::avm2::amf
