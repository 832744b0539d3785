#include "core/avm2/amf/conversion.hpp"

#include <cmath>

#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/tobject.hpp"

namespace kestrune::avm2::amf {

namespace tree = kestrune::amf;

namespace {

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

bool fits_amf3_integer(double n) {
  if (!(n >= -268435456.0 && n <= 268435455.0)) return false;
  const auto i = static_cast<std::int32_t>(n);
  return std::bit_cast<std::uint64_t>(static_cast<double>(i)) == std::bit_cast<std::uint64_t>(n);  // -0 stays a double
}

ValueRef number_node(double n, Version encoding) {
  if (encoding == Version::Amf3 && fits_amf3_integer(n)) return tree::integer(static_cast<std::int32_t>(n));
  return tree::number(n);
}

// Every enumerant of `object` as (name, value), function values left out.
Result<std::vector<std::pair<AvmString, Value>>> enumerants(Context& cx, Object object) {
  std::vector<std::pair<AvmString, Value>> out;
  std::uint32_t index = 0;
  for (;;) {
    index = OSTREL_TRY(tobject::get_next_enumerant(cx, object, index));
    if (index == 0) break;
    const Value name = OSTREL_TRY(tobject::get_enumerant_name(cx, object, index));
    const AvmString key = OSTREL_TRY(name.coerce_to_string(cx));
    const Value value = OSTREL_TRY(tobject::get_enumerant_value(cx, object, index));
    if (value.is_kind(ObjectKind::FunctionObject)) continue;
    out.emplace_back(key, value);
  }
  return out;
}

Result<ValueRef> serialize_object(Context& cx, Object object, Version encoding, WriteTable& table,
                                  WriteTable::Entry& entry) {
  const auto id = entry.node->as<tree::Object>() ? entry.node->as<tree::Object>()->id
                                                 : entry.node->as<tree::EcmaArray>()->id;
  auto members = OSTREL_TRY(enumerants(cx, object));
  std::vector<tree::Element> elements;
  std::vector<ValueRef> dense;
  const bool is_array = object.kind() == ObjectKind::ArrayObject;
  for (auto& [key, value] : members) {
    std::string name = utf8_of(key);
    ValueRef node = OSTREL_TRY(serialize_value(cx, value, encoding, table));
    // Under AMF3 the leading run "0", "1", ... of an array is its dense part.
    if (is_array && encoding == Version::Amf3 && elements.empty() && name == std::to_string(dense.size())) {
      dense.push_back(std::move(node));
    } else {
      elements.push_back(tree::Element{std::move(name), std::move(node)});
    }
  }
  if (auto* array = entry.node->as<tree::EcmaArray>()) {
    const Value length = OSTREL_TRY(Value(object).get_property(cx.public_name(cx.common().str_length()), cx));
    *array = tree::EcmaArray{id, std::move(dense), std::move(elements), OSTREL_TRY(length.coerce_to_u32(cx))};
  } else {
    auto* plain = entry.node->as<tree::Object>();
    plain->elements = std::move(elements);
  }
  return entry.node;
}

}  // namespace

Result<ValueRef> serialize_value(Context& cx, Value value, Version encoding, WriteTable& table) {
  if (value.is_undefined()) return tree::make(tree::Undefined{});
  if (value.is_null()) return tree::make(tree::Null{});
  if (value.is_bool()) return tree::make(tree::Bool{value.as_bool()});
  if (value.is_integer()) return number_node(value.as_integer(), encoding);
  if (value.is_number()) return number_node(value.as_number(), encoding);
  if (value.is_string()) return tree::string(utf8_of(value.as_string()));
  const Object object = value.as_object();
  if (object.kind() == ObjectKind::FunctionObject || object.kind() == ObjectKind::StageObject)
    return tree::make(tree::Undefined{});
  const void* key = object.ptr().get();
  if (auto it = table.objects.find(key); it != table.objects.end()) {
    if (it->second.complete) return it->second.node;
    const auto id = it->second.node->as<tree::Object>() ? it->second.node->as<tree::Object>()->id
                                                        : it->second.node->as<tree::EcmaArray>()->id;
    return tree::make(tree::Amf3ObjectReference{id});
  }
  const tree::ObjectId id = table.next_id++;
  ValueRef node;
  if (object.kind() == ObjectKind::ArrayObject) {
    node = tree::make(tree::EcmaArray{id, {}, {}, 0});
  } else {
    // AMF0 objects carry no class definition; AMF3 ones are anonymous and dynamic.
    tree::ClassRef def = encoding == Version::Amf3 ? std::make_shared<const tree::ClassDefinition>(
                                                         tree::ClassDefinition{"", true, false, {}})
                                                   : nullptr;
    node = tree::make(tree::Object{id, {}, std::move(def)});
  }
  auto& entry = table.objects[key];
  entry.node = node;
  auto done = serialize_object(cx, object, encoding, table, entry);
  table.objects[key].complete = true;
  return done;
}

Result<std::vector<tree::Element>> serialize_properties(Context& cx, Object object, Version encoding,
                                                        WriteTable& table) {
  std::vector<tree::Element> out;
  for (auto& [key, value] : OSTREL_TRY(enumerants(cx, object)))
    out.push_back(tree::Element{utf8_of(key), OSTREL_TRY(serialize_value(cx, value, encoding, table))});
  return out;
}

namespace {

Value string_value(Context& cx, const std::string& text) { return Value(AvmString::new_utf8(cx.mc, text)); }

void remember(ReadTable& table, tree::ObjectId id, Value value) {
  if (id != tree::kNoId) table.objects.insert_or_assign(id, value);
}

Result<void> set_members(Context& cx, Object target, const std::vector<tree::Element>& elements, ReadTable& table) {
  for (const tree::Element& element : elements) {
    const Value v = element.value ? OSTREL_TRY(deserialize_value(cx, *element.value, table)) : Value();
    OSTREL_TRY(Value(target).set_property(cx.public_name(AvmString::new_utf8(cx.mc, element.name)), v, cx));
  }
  return {};
}

Value referenced(const ReadTable& table, tree::ObjectId id) {
  auto it = table.objects.find(id);
  return it == table.objects.end() ? Value() : it->second;
}

}  // namespace

Result<Value> deserialize_value(Context& cx, const tree::Value& node, ReadTable& table) {
  switch (node.kind()) {
    case tree::Kind::Number: return Value(node.as<tree::Number>()->value);
    case tree::Kind::Bool: return Value(node.as<tree::Bool>()->value);
    case tree::Kind::String: return string_value(cx, node.as<tree::String>()->value);
    case tree::Kind::Integer: return Value(node.as<tree::Integer>()->value);
    case tree::Kind::Null: return Value::null();
    case tree::Kind::Amf3: {
      const ValueRef& inner = node.as<tree::Amf3>()->value;
      return inner ? deserialize_value(cx, *inner, table) : Value();
    }
    case tree::Kind::Object: {
      const auto& o = *node.as<tree::Object>();
      const Object target = ScriptObject::new_object(cx);
      remember(table, o.id, Value(target));
      OSTREL_TRY(set_members(cx, target, o.elements, table));
      return Value(target);
    }
    case tree::Kind::StrictArray:
    case tree::Kind::EcmaArray: {
      const ArrayObject array = ArrayObject::empty(cx);
      const auto* strict = node.as<tree::StrictArray>();
      const auto* ecma = node.as<tree::EcmaArray>();
      remember(table, strict ? strict->id : ecma->id, Value(Object(array)));
      const auto& dense = strict ? strict->values : ecma->dense;
      for (std::size_t i = 0; i < dense.size(); ++i) {
        if (!dense[i]) continue;  // a hole stays one
        const Value v = OSTREL_TRY(deserialize_value(cx, *dense[i], table));
        OSTREL_TRY(array_object::set_element(cx, array, i, v));
      }
      if (ecma) OSTREL_TRY(set_members(cx, Object(array), ecma->elements, table));
      return Value(Object(array));
    }
    case tree::Kind::Reference: return referenced(table, node.as<tree::Reference>()->index);
    case tree::Kind::Amf3ObjectReference: return referenced(table, node.as<tree::Amf3ObjectReference>()->id);
    default: return Value();
  }
}

}  // namespace kestrune::avm2::amf
