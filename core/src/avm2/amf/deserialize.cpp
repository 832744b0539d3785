#include "core/avm2/amf/conversion.hpp"

#include <algorithm>
#include <optional>

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/nesting_level.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/vector_object.hpp"


namespace kestrune::avm2::amf {

namespace tree = kestrune::amf;

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm2::amf";


Value string_value(Context& cx, const std::string& text) { return Value(AvmString::new_utf8(cx.mc, text)); }

// How far past the ids met an id may lie and still index the vector.
constexpr std::size_t kIdsAhead = 1024;

void remember(ReadTable& table, tree::ObjectId id, Value value) {
  if (id == tree::kNoId) return;
  std::vector<Value>& by_index = table.objects_by_index;
  if (id < by_index.size() + kIdsAhead) {
    if (id >= by_index.size()) by_index.resize(id + 1);
    by_index[id] = value;
  } else {
    table.objects.insert_or_assign(id, value);
  }
}

// The value of a node that holds no other node and makes no object; none
// for the other kinds.
[[gnu::always_inline]] inline std::optional<Value> leaf_value(const tree::Value& node) {
  switch (node.kind()) {
    case tree::Kind::Number: return Value(node.as<tree::Number>()->value);
    case tree::Kind::Bool: return Value(node.as<tree::Bool>()->value);
    case tree::Kind::Integer: return Value(node.as<tree::Integer>()->value);
    case tree::Kind::Null: return Value::null();
    case tree::Kind::Undefined:
    case tree::Kind::Unsupported: return Value();
    default: return std::nullopt;
  }
}

// Inline, as members and elements are mostly leaves: their value is made
// here, without a call that returns it through memory.
[[gnu::always_inline]] inline Result<Value> read_or_undefined(Context& cx, const ValueRef& node, ReadTable& table) {
  if (!node) return Value();
  if (const std::optional<Value> leaf = leaf_value(*node)) {
    // A leaf counts as a level, as every value read does.
    OSTREL_TRY(NestingLevel::check(cx));
    return *leaf;
  }
  // A string node held in several places (the reader gives one node per
  // string-table entry) becomes one script string.
  if (node.use_count() > 1 && node->kind() == tree::Kind::String) {
    NestingLevel level = OSTREL_TRY(NestingLevel::enter(cx));
    if (auto it = table.strings.find(node.get()); it != table.strings.end()) return Value(it->second);
    const AvmString made = AvmString::new_utf8(cx.mc, node->as<tree::String>()->value);
    table.strings.emplace(node.get(), made);
    return Value(made);
  }
  return deserialize_value(cx, *node, table);
}

// An associative name that is an array index: an optional "+", then one or
// more decimal digits (leading zeros allowed) of an unsigned 32-bit value
// other than 4294967295.
std::optional<std::uint32_t> array_index(std::string_view name) {
  if (!name.empty() && name.front() == '+') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value >= 0xFFFF'FFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// A member name as a script string and a key, made once per read.
const ReadTable::Name& name_of(Context& cx, ReadTable& table, const std::string& name) {
  if (auto it = table.names.find(name); it != table.names.end()) return it->second;
  const AvmString made = cx.interner.intern(cx.mc, AvmString::new_utf8(cx.mc, name));
  return table.names.emplace(name, ReadTable::Name{made, DynamicKey::from_name(made)}).first->second;
}

// The name of the member at `place` of an object: the last object's name at
// that place when it is the same, else through the table. What it refers to
// holds until the next name is asked for.
const ReadTable::Name& member_name_of(Context& cx, ReadTable& table, std::size_t place, const std::string& name) {
  auto& recent = table.recent_names;
  if (place < recent.size() && recent[place].first == name) return recent[place].second;
  const ReadTable::Name& made = name_of(cx, table, name);
  if (place < recent.size()) {
    recent[place] = {name, made};
  } else if (place == recent.size()) {
    recent.emplace_back(name, made);
  }
  return made;
}

// A member written on a read object. A refused write is logged (a thrown
// value also traced) and the next member follows; an internal error, which
// no script may see past, still ends the read.
Result<void> set_member(Context& cx, Object target, bool plain, const tree::Element& element, std::size_t place,
                        ReadTable& table) {
  const Value v = OSTREL_TRY(read_or_undefined(cx, element.value, table));
  const ReadTable::Name& member = member_name_of(cx, table, place, element.name);
  // An instance of Object itself has no traits to look through, and every
  // public name is a dynamic property of it.
  if (plain) {
    ScriptObject::set_dynamic_property(cx.mc, target, member.key, v);
    return {};
  }
  const Multiname name = Multiname::qualified(cx.avm2.namespaces.public_all(), member.string);
  auto written = Value(target).set_property(name, v, cx);
  if (written) return {};
  Error error = std::move(written.error());
  if (error.is_internal()) return std::unexpected(std::move(error));
  base::log::warn(kLogTarget, "Ignoring error deserializing AMF property for field {}: {}", element.name,
                  error.fmt(cx));
  auto text = error.value().coerce_to_string(cx);
  if (text && cx.avm2.trace_output) {
    std::string line = text->display();
    std::replace(line.begin(), line.end(), '\r', '\n');
    cx.avm2.trace_output(line);
  }
  return {};
}

// The class an object node reads as: its alias's, the same for every node
// of one class definition; Object without one.
ClassObject class_of(Context& cx, const tree::Object& node, ReadTable& table) {
  if (!node.class_def) return cx.avm2.classes().object;
  auto it = table.classes.find(node.class_def.get());
  if (it == table.classes.end())
    it = table.classes.emplace(node.class_def.get(), class_for_alias(cx, name_of(cx, table, node.class_def->name).string)).first;
  return it->second;
}

Result<Value> read_object(Context& cx, const tree::Object& node, ReadTable& table) {
  const ClassObject cls = class_of(cx, node, table);
  // Object's constructor does nothing past making the object.
  const bool plain = cls.ptr == cx.avm2.classes().object.ptr;
  const Value instance =
      plain ? Value(ScriptObject::new_object(cx)) : OSTREL_TRY(ClassObject::construct(cx, cls, {}));
  remember(table, node.id, instance);
  if (const auto target = instance.object())
    for (std::size_t i = 0; i < node.elements.size(); ++i)
      OSTREL_TRY(set_member(cx, *target, plain, node.elements[i], i, table));
  return instance;
}

Result<Value> read_array(Context& cx, tree::ObjectId id, const std::vector<ValueRef>& dense,
                         const std::vector<tree::Element>* associative, ReadTable& table) {
  const ArrayObject array = ArrayObject::empty(cx);
  remember(table, id, Value(Object(array)));
  // The associative part comes first in the bytes, so what it holds is read
  // (and can be referred to by the dense part) first; the values are stored
  // dense part first.
  std::vector<Value> named;
  if (associative) {
    named.reserve(associative->size());
    for (const tree::Element& element : *associative)
      named.push_back(OSTREL_TRY(read_or_undefined(cx, element.value, table)));
  }
  for (std::size_t i = 0; i < dense.size(); ++i) {
    if (!dense[i]) continue;  // a hole stays one
    OSTREL_TRY(array_object::set_element(cx, array, i, OSTREL_TRY(read_or_undefined(cx, dense[i], table))));
  }
  for (std::size_t k = 0; k < named.size(); ++k) {
    const tree::Element& element = (*associative)[k];
    if (const auto index = array_index(element.name)) {
      OSTREL_TRY(array_object::set_element(cx, array, *index, named[k]));
    } else {
      OSTREL_TRY(Value(Object(array)).set_property(cx.public_name(name_of(cx, table, element.name).string), named[k], cx));
    }
  }
  return Value(Object(array));
}

template <class Numbers, class Convert>
Value number_vector(Context& cx, gc::Gc<Class> type, const Numbers& node, Convert convert) {
  VectorStorage storage = VectorStorage::of_type(type);
  std::vector<Value> values;
  values.reserve(node.values.size());
  for (const auto& n : node.values) values.push_back(convert(n));
  storage.replace(std::move(values));
  storage.set_fixed(node.fixed);
  return Value(Object(VectorObject::from_vector(cx, std::move(storage))));
}

Result<Value> read_object_vector(Context& cx, const tree::VectorObject& node, ReadTable& table) {
  const ClassObject type = class_for_alias(cx, AvmString::new_utf8(cx.mc, node.type_name));
  const VectorObject vector = VectorObject::from_vector(cx, VectorStorage::of_type(type->inner_class()));
  remember(table, node.id, Value(Object(vector)));
  for (const ValueRef& element : node.values) {
    const Value read = OSTREL_TRY(read_or_undefined(cx, element, table));
    const Value stored = OSTREL_TRY(vector_object::coerce_element(cx, vector, read));
    vector.storage_mut(cx)->push(stored);
  }
  vector.storage_mut(cx)->set_fixed(node.fixed);
  return Value(Object(vector));
}

Result<Value> read_dictionary(Context& cx, const tree::Dictionary& node, ReadTable& table) {
  const Value weak[] = {Value(node.weak_keys)};
  const Value made = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().dictionary, weak));
  remember(table, node.id, made);
  const auto dictionary = DictionaryObject::from(made);
  for (const auto& [key_node, value_node] : node.pairs) {
    const Value key = OSTREL_TRY(read_or_undefined(cx, key_node, table));
    const Value value = OSTREL_TRY(read_or_undefined(cx, value_node, table));
    if (dictionary && key.is_object()) {
      dictionary->set_by_object(cx.mc, key.as_object(), value);
    } else {
      OSTREL_TRY(made.set_property(cx.public_name(OSTREL_TRY(key.coerce_to_string(cx))), value, cx));
    }
  }
  return made;
}

Result<Value> construct_with(Context& cx, ClassObject cls, Value argument) {
  const Value args[] = {argument};
  return ClassObject::construct(cx, cls, args);
}

Value referenced(const ReadTable& table, tree::ObjectId id) {
  if (id < table.objects_by_index.size() && !table.objects_by_index[id].is_undefined())
    return table.objects_by_index[id];
  auto it = table.objects.find(id);
  if (it != table.objects.end()) return it->second;
  base::log::warn(kLogTarget, "AMF3 deserializer got an object reference {} to an object we've not seen yet", id);
  return Value();
}

}  // namespace

Result<Value> deserialize_value(Context& cx, const tree::Value& node, ReadTable& table) {
  NestingLevel level = OSTREL_TRY(NestingLevel::enter(cx));
  if (const std::optional<Value> leaf = leaf_value(node)) return *leaf;
  const SystemClassDefs& defs = cx.avm2.class_defs();
  switch (node.kind()) {
    case tree::Kind::Number:
    case tree::Kind::Bool:
    case tree::Kind::Integer:
    case tree::Kind::Null:
    case tree::Kind::Undefined:
    case tree::Kind::Unsupported: return Value();  // leaves, made above
    case tree::Kind::String: return string_value(cx, node.as<tree::String>()->value);
    case tree::Kind::Amf3: {
      // The switch to AMF3 started object ids of its own: its references
      // name objects inside it only.
      ReadTable inner;
      return read_or_undefined(cx, node.as<tree::Amf3>()->value, inner);
    }
    case tree::Kind::Date:
      // The time zone of an AMF0 date is not used.
      return construct_with(cx, cx.avm2.classes().date, Value(node.as<tree::Date>()->millis));
    case tree::Kind::Xml:
      return construct_with(cx, cx.avm2.classes().xml, string_value(cx, node.as<tree::Xml>()->text));
    case tree::Kind::ByteArray:
      return Value(Object(ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, node.as<tree::ByteArray>()->bytes)));
    case tree::Kind::VectorInt:
      return number_vector(cx, defs.int_, *node.as<tree::VectorInt>(), [](std::int32_t n) { return Value(n); });
    case tree::Kind::VectorUInt:
      return number_vector(cx, defs.uint, *node.as<tree::VectorUInt>(), [](std::uint32_t n) {
        return n < 0x8000'0000u ? Value(static_cast<std::int32_t>(n)) : Value(static_cast<double>(n));
      });
    case tree::Kind::VectorDouble:
      return number_vector(cx, defs.number, *node.as<tree::VectorDouble>(), [](double n) { return Value(n); });
    case tree::Kind::VectorObject: return read_object_vector(cx, *node.as<tree::VectorObject>(), table);
    case tree::Kind::Object: return read_object(cx, *node.as<tree::Object>(), table);
    case tree::Kind::EcmaArray: {
      const auto& a = *node.as<tree::EcmaArray>();
      return read_array(cx, a.id, a.dense, &a.elements, table);
    }
    case tree::Kind::StrictArray: {
      const auto& a = *node.as<tree::StrictArray>();
      return read_array(cx, a.id, a.values, nullptr, table);
    }
    case tree::Kind::Dictionary: return read_dictionary(cx, *node.as<tree::Dictionary>(), table);
    case tree::Kind::Custom:
      base::log::warn(kLogTarget, "Deserialization not yet implemented for Custom: {}", tree::debug_text(node));
      return Value();
    case tree::Kind::Reference:
      base::log::warn(kLogTarget, "Deserialization not yet implemented for Reference: {}", tree::debug_text(node));
      return Value();
    case tree::Kind::Amf3ObjectReference: return referenced(table, node.as<tree::Amf3ObjectReference>()->id);
  }
  return Value();
}

}  // namespace kestrune::avm2::amf
