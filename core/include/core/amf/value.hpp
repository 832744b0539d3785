#pragma once
// The AMF value tree: what the AMF0 and AMF3 readers produce and the writers
// take. It holds no script values, so both script machines, byte arrays,
// remoting and shared objects share it. Nodes are shared by reference count:
// one node may appear in several places, and a writer that meets a node again
// writes a reference to it instead of a second copy.
//
// Object ids: every Object, EcmaArray, StrictArray, VectorObject, Dictionary
// and Custom node a reader makes carries its index in the reader's object
// table (AMF3) or reference table (AMF0), so a reference read later names it:
// a reference to one of these, AMF3 or AMF0, reads as Amf3ObjectReference{id}
// (no reader makes a Reference node). A reference to a leaf
// (date, XML, byte array, number vector) reads as the earlier node itself.
// Nodes built by a conversion leave the id at kNoId unless a later reference
// must name them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrune::amf {

using ObjectId = std::uint32_t;
inline constexpr ObjectId kNoId = 0xFFFF'FFFFu;

struct Value;
using ValueRef = std::shared_ptr<Value>;

// A named member of an object or an associative array entry.
struct Element {
  std::string name;
  ValueRef value;
};

// The traits of an AMF3 object. AMF0 typed objects read with the name only.
struct ClassDefinition {
  std::string name;  // the registered alias, or empty
  bool dynamic = false;
  bool externalizable = false;
  std::vector<std::string> static_properties;
  friend bool operator==(const ClassDefinition&, const ClassDefinition&) = default;
};
using ClassRef = std::shared_ptr<const ClassDefinition>;

struct Number { double value = 0; };
struct Bool { bool value = false; };
struct String { std::string value; };
// The first class_def->static_properties.size() elements are the sealed
// members, in the order of their names; the rest are dynamic. No class
// definition: an anonymous dynamic object.
struct Object {
  ObjectId id = kNoId;
  std::vector<Element> elements;
  ClassRef class_def;
};
struct Null {};
struct Undefined {};
// A null entry of `dense` is a hole. AMF0 has no dense part: a writer puts
// dense entries first as elements "0", "1", ...; AMF3 has no length field: a
// reader sets it to the dense count.
struct EcmaArray {
  ObjectId id = kNoId;
  std::vector<ValueRef> dense;
  std::vector<Element> elements;
  std::uint32_t length = 0;
};
struct StrictArray {
  ObjectId id = kNoId;
  std::vector<ValueRef> values;
};
struct Date {
  double millis = 0;                 // since 1970-01-01 UTC
  std::optional<std::int16_t> zone;  // AMF0 only
};
struct Unsupported {};
// `flag` set: the E4X kind (AMF3 marker 0x0B); clear: an XMLDocument (0x07).
// AMF0 has one XML kind and reads it with the flag set.
struct Xml {
  std::string text;
  bool flag = true;
};
// An AMF3 value inside an AMF0 stream (the 0x11 switch).
struct Amf3 { ValueRef value; };
struct Integer { std::int32_t value = 0; };
struct ByteArray { std::vector<std::uint8_t> bytes; };
struct VectorInt {
  std::vector<std::int32_t> values;
  bool fixed = false;
};
struct VectorUInt {
  std::vector<std::uint32_t> values;
  bool fixed = false;
};
struct VectorDouble {
  std::vector<double> values;
  bool fixed = false;
};
struct VectorObject {
  ObjectId id = kNoId;
  std::vector<ValueRef> values;
  std::string type_name;
  bool fixed = false;
};
struct Dictionary {
  ObjectId id = kNoId;
  std::vector<std::pair<ValueRef, ValueRef>> pairs;
  bool weak_keys = false;
};
// An externalizable object: its bytes belong to its class, so neither the
// readers nor the writers can carry it; it exists for the conversions' sake.
struct Custom {
  ObjectId id = kNoId;
  std::string class_name;
  std::vector<Element> elements;
};
struct Reference { std::uint16_t index = 0; };
struct Amf3ObjectReference { ObjectId id = 0; };

// The alternatives in the codec's order; Kind follows it.
using Payload = std::variant<Number, Bool, String, Object, Null, Undefined, EcmaArray, StrictArray, Date, Unsupported,
                             Xml, Amf3, Integer, ByteArray, VectorInt, VectorUInt, VectorDouble, VectorObject,
                             Dictionary, Custom, Reference, Amf3ObjectReference>;

enum class Kind : std::uint8_t {
  Number, Bool, String, Object, Null, Undefined, EcmaArray, StrictArray, Date, Unsupported,
  Xml, Amf3, Integer, ByteArray, VectorInt, VectorUInt, VectorDouble, VectorObject,
  Dictionary, Custom, Reference, Amf3ObjectReference,
};
static_assert(std::variant_size_v<Payload> == static_cast<std::size_t>(Kind::Amf3ObjectReference) + 1);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::Dictionary), Payload>, Dictionary>);

struct Value {
  Payload payload;

  Kind kind() const { return static_cast<Kind>(payload.index()); }
  template <class T>
  const T* as() const { return std::get_if<T>(&payload); }
  template <class T>
  T* as() { return std::get_if<T>(&payload); }
};

template <class T>
ValueRef make(T payload) {
  return std::make_shared<Value>(Value{Payload(std::move(payload))});
}
inline ValueRef number(double v) { return make(Number{v}); }
inline ValueRef string(std::string v) { return make(String{std::move(v)}); }
inline ValueRef integer(std::int32_t v) { return make(Integer{v}); }

// Deep equality of two trees, ids included; doubles compare by their bits (so
// NaN equals NaN and -0 differs from 0). For acyclic trees only.
bool equal(const Value& a, const Value& b);
bool equal(const ValueRef& a, const ValueRef& b);

// A one-line form of a tree for test failures and logs.
std::string debug_text(const Value& value);

}  // namespace kestrune::amf
