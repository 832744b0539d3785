/*
 * Builds script values from an AMF tree. Reading recurses through value, which bounds the depth,
 * and convert, which picks the script form for each kind of node. Containers are put in the
 * reference cache before their contents are read, so a reference inside a container can already
 * find it. The cache belongs to the caller, and ids in it stay resolvable for later calls that
 * pass the same one.
 */
#include <charconv>

#include "base/fatal.hpp"
#include "core/amf/codec.hpp"
#include "core/avm1/amf/conversion.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::amf {

namespace tree = kestrune::amf;

namespace {

// A signed 32-bit decimal: one optional sign, then digits only (leading
// zeros allowed), within range.
std::optional<std::int32_t> element_index(std::string_view name) {
  std::string_view digits = name;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping here keeps a long run of digits from overflowing the 64-bit value. The bound lets
    // 2147483648 through because "-2147483648" is valid; without the minus sign the range check
    // after the loop turns it down.
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

AvmString text(Activation& activation, std::string_view utf8) {
  return AvmString::new_utf8(activation.strings().mc, utf8);
}

// A constructor of the environment called with one argument; none when it
// does not give an object.
std::optional<Object> construct_with(Activation& activation, Object constructor, Value argument) {
  const Value args[] = {argument};
  auto made = constructor.construct(activation, args);
  // A constructor that fails is treated like one that returns no object.
  if (!made) return std::nullopt;
  return made->as_object();
}

// Nodes without an id cannot be referred to and are not cached. An id seen again replaces the
// earlier object.
void remember(ReferenceCache& cache, tree::ObjectId id, Object object) {
  if (id != tree::kNoId) cache.insert_or_assign(id, Value(object));
}

// For callers that cannot go on without an array: a constructor that gives no object ends the
// program here, whereas ecma_array returns undefined in that case.
Object new_array(Activation& activation, double length) {
  auto made = construct_with(activation, activation.prototypes().array_constructor, Value(length));
  if (!made) ::base::fatal("AVM1 Array constructor should return an object");
  return *made;
}

struct Reading {
  Activation& activation;
  ReferenceCache& cache;
  std::uint32_t depth = 0;

  Value value(const tree::ValueRef& node) {
    // An empty node reads as undefined, so callers may pass one on without a check.
    if (!node) return Value();
    // Trees from the readers are bounded already; this guards built ones.
    if (depth >= tree::kMaxDepth) return Value();
    ++depth;
    const Value result = convert(*node);
    --depth;
    return result;
  }

  Value convert(const tree::Value& node) {
    switch (node.kind()) {
      case tree::Kind::Number: return Value(node.as<tree::Number>()->value);
      case tree::Kind::Bool: return Value(node.as<tree::Bool>()->value);
      case tree::Kind::String: return Value(text(activation, node.as<tree::String>()->value));
      case tree::Kind::Null: return Value::null();
      case tree::Kind::Undefined: return Value();
      case tree::Kind::Object: return object(*node.as<tree::Object>());
      case tree::Kind::EcmaArray: return ecma_array(*node.as<tree::EcmaArray>());
      case tree::Kind::StrictArray: return strict_array(*node.as<tree::StrictArray>());
      case tree::Kind::Date: {
        // The zone is the writer's local offset; the time value is UTC already.
        auto made = construct_with(activation, activation.prototypes().date_constructor,
                                   Value(node.as<tree::Date>()->millis));
        return made ? Value(*made) : Value();
      }
      case tree::Kind::Xml: {
        auto made = construct_with(activation, activation.prototypes().xml_constructor,
                                   Value(text(activation, node.as<tree::Xml>()->text)));
        return made ? Value(*made) : Value();
      }
      // Both kinds of reference look in the same cache, the index of one being used just like the
      // id of the other.
      case tree::Kind::Reference: return cached(node.as<tree::Reference>()->index);
      case tree::Kind::Amf3ObjectReference: return cached(node.as<tree::Amf3ObjectReference>()->id);
      default: return Value();
    }
  }

  // An id that has not been remembered yet, such as one that points forward in the tree, reads as
  // undefined.
  Value cached(tree::ObjectId id) {
    const auto it = cache.find(id);
    return it == cache.end() ? Value() : it->second;
  }

  Value object(const tree::Object& node) {
    const Object made = Object::make(activation.strings(), Value(activation.prototypes().object));
    // Must precede the members: one that refers back to this object would otherwise find nothing
    // and become undefined.
    remember(cache, node.id, made);
    for (const tree::Element& member : node.elements)
      made.define_value(activation.mc(), text(activation, member.name), value(member.value), Attribute::None);
    return Value(made);
  }

  Value ecma_array(const tree::EcmaArray& node) {
    auto made = construct_with(activation, activation.prototypes().array_constructor, Value(double(node.length)));
    if (!made) return Value();
    remember(cache, node.id, *made);
    for (const tree::Element& member : node.elements) {
      const Value element = value(member.value);
      // Names such as "5", "+5" and "005" all set element 5, and set_element raises the length if
      // needed: an array of length 2 grows to 6. Other names, such as "x" or "2147483648", become
      // plain properties and leave the length alone.
      if (const auto index = element_index(member.name)) {
        // Only a setter a script installed on the array can fail here.
        if (!set_element(activation, *made, *index, element)) continue;
      } else {
        made->define_value(activation.mc(), text(activation, member.name), element, Attribute::None);
      }
    }
    return Value(*made);
  }

  Value strict_array(const tree::StrictArray& node) {
    // The array starts at its final length, so setting the elements in order has no need to grow
    // it.
    const Object made = new_array(activation, double(node.values.size()));
    remember(cache, node.id, made);
    for (std::size_t i = 0; i < node.values.size(); ++i) {
      // An element that cannot be set is passed over, and the ones after it keep their own index.
      if (!set_element(activation, made, static_cast<std::int32_t>(i), value(node.values[i])))
        continue;
    }
    return Value(made);
  }
};

}  // namespace

Value to_avm1(Activation& activation, const tree::ValueRef& node, ReferenceCache& cache) {
  return Reading{activation, cache}.value(node);
}

}  // namespace kestrune::avm1::amf
