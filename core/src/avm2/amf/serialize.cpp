#include "core/avm2/amf/conversion.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/globals/date.hpp"
#include "core/avm2/nesting_level.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/runtime/stub.hpp"


namespace kestrune::avm2::amf {

namespace tree = kestrune::amf;

namespace {

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

// The 29-bit signed range of AMF3 integers.
constexpr double kAmf3IntegerMin = -268435456.0;
constexpr double kAmf3IntegerMax = 268435455.0;

bool fits_amf3_integer(double n) {
  if (!(n >= kAmf3IntegerMin && n <= kAmf3IntegerMax)) return false;
  const auto i = static_cast<std::int32_t>(n);
  return std::bit_cast<std::uint64_t>(static_cast<double>(i)) == std::bit_cast<std::uint64_t>(n);  // -0 stays a double
}

constexpr std::size_t kLeavesPerBlock = 256;

// A number, integer or string node in the table's current block of leaves.
ValueRef leaf(WriteTable& table, tree::Payload payload) {
  auto& block = table.leaves;
  if (!block || block->size() == block->capacity()) {
    block = std::make_shared<std::vector<tree::Value>>();
    block->reserve(kLeavesPerBlock);  // never grown past: nodes do not move
  }
  tree::Value& node = block->emplace_back(tree::Value{std::move(payload)});
  return ValueRef(block, &node);
}

enum Constant : std::size_t { kUndefinedNode, kNullNode, kFalseNode, kTrueNode };

ValueRef constant(WriteTable& table, Constant which) {
  ValueRef& node = table.constants[which];
  if (!node) {
    switch (which) {
      case kUndefinedNode: node = tree::make(tree::Undefined{}); break;
      case kNullNode: node = tree::make(tree::Null{}); break;
      case kFalseNode: node = tree::make(tree::Bool{false}); break;
      case kTrueNode: node = tree::make(tree::Bool{true}); break;
    }
  }
  return node;
}

ValueRef number_node(WriteTable& table, double n, Version encoding) {
  if (encoding == Version::Amf3 && fits_amf3_integer(n)) return leaf(table, tree::Integer{static_cast<std::int32_t>(n)});
  return leaf(table, tree::Number{n});
}

ValueRef integer_node(WriteTable& table, std::int32_t i, Version encoding) {
  if (encoding == Version::Amf3 && i >= kAmf3IntegerMin && i <= kAmf3IntegerMax) return leaf(table, tree::Integer{i});
  return leaf(table, tree::Number{static_cast<double>(i)});
}

// A member name as UTF-8, converted once per string.
const std::string& name_of(WriteTable& table, AvmString name) {
  auto [it, added] = table.names.try_emplace(name.as_gc().get());
  if (added) it->second = utf8_of(name);
  return it->second;
}

double numeric(const Value& v) { return v.is_integer() ? static_cast<double>(v.as_integer()) : v.as_number(); }

// The public slots, constants and read-write accessors of a class, sorted by
// their names' code units, with the class definition an AMF3 object of the
// class carries.
const WriteTable::Sealed& sealed_members(Context& cx, Object object, WriteTable& table) {
  const gc::Gc<VTable> vtable = object->vtable();
  auto [it, added] = table.classes.try_emplace(vtable.get());
  WriteTable::Sealed& sealed = it->second;
  if (!added) return sealed;
  vtable->resolved_traits().for_each([&](AvmString name, Namespace ns, const Property& p) {
    if (!ns.is_public()) return;
    const bool data = p.kind == Property::Kind::Slot || p.kind == Property::Kind::ConstSlot;
    const bool read_write = p.kind == Property::Kind::Virtual && p.getter && p.setter;
    if (data || read_write) sealed.names.push_back(name);
  });
  std::sort(sealed.names.begin(), sealed.names.end(),
            [](AvmString a, AvmString b) { return a.as_wstr().cmp(b.as_wstr()) < 0; });
  // A name public in several API versions is one member.
  sealed.names.erase(std::unique(sealed.names.begin(), sealed.names.end(),
                                 [](AvmString a, AvmString b) { return a.as_wstr() == b.as_wstr(); }),
                     sealed.names.end());
  for (AvmString name : sealed.names) sealed.utf8_names.push_back(utf8_of(name));
  const gc::Gc<Class> cls = object->instance_class();
  sealed.amf3_definition = std::make_shared<const tree::ClassDefinition>(
      tree::ClassDefinition{alias_for_class(cx, cls), !cls->is_sealed(), false, sealed.utf8_names});
  return sealed;
}

void report_repeat(Context& cx, WriteTable& table) {
  if (std::exchange(table.reported_repeat, true) || !cx.player) return;
  cx.player->stub_tracker().encounter(
      Stub::avm2_method("flash.utils.ByteArray", "writeObject", "with same Object used multiple times"));
}

Result<ValueRef> array_node(Context& cx, ArrayObject array, Version encoding, WriteTable& table,
                            tree::ObjectId id) {
  std::vector<tree::Element> elements;
  OSTREL_TRY(recursive_serialize(cx, Object(array), elements, nullptr, encoding, table));
  tree::EcmaArray out{id, {}, {}, 0};
  std::size_t first_associative = 0;
  // Under AMF3 the leading run "0", "1", ... is the dense part.
  if (encoding == Version::Amf3) {
    while (first_associative < elements.size() && elements[first_associative].name == std::to_string(first_associative))
      ++first_associative;
    out.dense.reserve(first_associative);
    for (std::size_t i = 0; i < first_associative; ++i) out.dense.push_back(std::move(elements[i].value));
  }
  out.elements.assign(std::make_move_iterator(elements.begin() + static_cast<std::ptrdiff_t>(first_associative)),
                      std::make_move_iterator(elements.end()));
  const std::uint64_t length = array->storage().borrow()->length();
  out.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
  return tree::make(std::move(out));
}

Result<ValueRef> vector_node(Context& cx, VectorObject vector, Version encoding, WriteTable& table,
                             tree::ObjectId id) {
  std::optional<gc::Gc<Class>> type;
  std::vector<Value> values;
  bool fixed = false;
  {
    // Copied out: writing an element may run script.
    auto storage = vector.storage_ref();
    type = storage->value_type();
    fixed = storage->is_fixed();
    values.assign(storage->elements().begin(), storage->elements().end());
  }
  const SystemClassDefs& defs = cx.avm2.class_defs();
  if (type && type->get() == defs.int_.get()) {
    tree::VectorInt out{{}, fixed};
    out.values.reserve(values.size());
    for (const Value& v : values) out.values.push_back(v.is_integer() ? v.as_integer() : static_cast<std::int32_t>(numeric(v)));
    return tree::make(std::move(out));
  }
  if (type && type->get() == defs.uint.get()) {
    tree::VectorUInt out{{}, fixed};
    out.values.reserve(values.size());
    for (const Value& v : values)
      out.values.push_back(v.is_integer() ? static_cast<std::uint32_t>(v.as_integer())
                                          : static_cast<std::uint32_t>(numeric(v)));
    return tree::make(std::move(out));
  }
  if (type && type->get() == defs.number.get()) {
    tree::VectorDouble out{{}, fixed};
    out.values.reserve(values.size());
    for (const Value& v : values) out.values.push_back(numeric(v));
    return tree::make(std::move(out));
  }
  tree::VectorObject out{id, {}, alias_for_class(cx, type ? *type : defs.object), fixed};
  out.values.reserve(values.size());
  for (const Value& v : values) out.values.push_back(OSTREL_TRY(serialize_value_ref(cx, v, table, encoding)));
  return tree::make(std::move(out));
}

Result<ValueRef> dictionary_node(Context& cx, Object dictionary, Version encoding, WriteTable& table,
                                 tree::ObjectId id) {
  tree::Dictionary out{id, {}, false};
  std::uint32_t index = 0;
  for (;;) {
    index = OSTREL_TRY(tobject::get_next_enumerant(cx, dictionary, index));
    if (index == 0) break;
    const Value key = OSTREL_TRY(tobject::get_enumerant_name(cx, dictionary, index));
    const Value value = OSTREL_TRY(tobject::get_enumerant_value(cx, dictionary, index));
    ValueRef key_node = OSTREL_TRY(serialize_value_ref(cx, key, table, encoding));
    ValueRef value_node = OSTREL_TRY(serialize_value_ref(cx, value, table, encoding));
    out.pairs.emplace_back(std::move(key_node), std::move(value_node));
  }
  return tree::make(std::move(out));
}

Result<ValueRef> plain_object_node(Context& cx, Object object, Version encoding, WriteTable& table,
                                   tree::ObjectId id) {
  tree::Object out{id, {}, nullptr};
  std::vector<std::string> static_names;
  OSTREL_TRY(recursive_serialize(cx, object, out.elements, &static_names, encoding, table));
  // AMF0 objects carry no class definition.
  if (encoding == Version::Amf3) out.class_def = sealed_members(cx, object, table).amf3_definition;
  return tree::make(std::move(out));
}

Result<ValueRef> object_node(Context& cx, Object object, Version encoding, WriteTable& table, tree::ObjectId id);

// A vector or dictionary inside AMF0, which the writer switches to AMF3 with
// reference tables of its own: its contents are converted for AMF3 too
// (typed objects keep their class), in a table of their own.
Result<ValueRef> switched_node(Context& cx, Object object) {
  WriteTable inner;
  const tree::ObjectId id = inner.next_id++;
  inner.objects.emplace(object.ptr().get(), WriteTable::Entry{nullptr, id});
  return object_node(cx, object, Version::Amf3, inner, id);
}

// The node of an object by its kind; `id` names it for references.
Result<ValueRef> object_node(Context& cx, Object object, Version encoding, WriteTable& table, tree::ObjectId id) {
  switch (object.kind()) {
    case ObjectKind::ArrayObject: return array_node(cx, *ArrayObject::from(object), encoding, table, id);
    case ObjectKind::VectorObject:
      if (encoding == Version::Amf0) return switched_node(cx, object);
      return vector_node(cx, *VectorObject::from(object), encoding, table, id);
    case ObjectKind::DateObject: {
      const auto date_time = DateObject::from(object)->date_time();
      return tree::make(tree::Date{date_time ? date_to_millis(*date_time) : std::nan(""), std::nullopt});
    }
    case ObjectKind::XmlObject: {
      const AvmString text = OSTREL_TRY(e4x::xml_to_xml_string(cx, XmlObject::from(object)->node()));
      return tree::make(tree::Xml{utf8_of(text), true});
    }
    case ObjectKind::ByteArrayObject: {
      const auto bytes = ByteArrayObject::from(object);
      return tree::make(tree::ByteArray{(*bytes)->storage().borrow()->bytes});
    }
    case ObjectKind::DictionaryObject:
      if (encoding == Version::Amf0) return switched_node(cx, object);
      return dictionary_node(cx, object, encoding, table, id);
    default: return plain_object_node(cx, object, encoding, table, id);
  }
}

// Clears the object id of a node that has one.
void forget_id(tree::Value& node) {
  std::visit(
      [](auto& payload) {
        using Kind = std::decay_t<decltype(payload)>;
        if constexpr (!std::is_same_v<Kind, tree::Amf3ObjectReference> && requires { payload.id = tree::kNoId; })
          payload.id = tree::kNoId;
      },
      node.payload);
}

}  // namespace

Result<ValueRef> serialize_value(Context& cx, Value value, Version encoding, WriteTable& table) {
  if (value.is_undefined()) return constant(table, kUndefinedNode);
  if (value.is_null()) return constant(table, kNullNode);
  if (value.is_bool()) return constant(table, value.as_bool() ? kTrueNode : kFalseNode);
  if (value.is_integer()) return integer_node(table, value.as_integer(), encoding);
  if (value.is_number()) return number_node(table, value.as_number(), encoding);
  if (value.is_string()) return leaf(table, tree::String{utf8_of(value.as_string())});
  const Object object = value.as_object();
  if (object.kind() == ObjectKind::FunctionObject || object.kind() == ObjectKind::StageObject)
    return constant(table, kUndefinedNode);
  // Entered before its members are collected, so that a cycle back to it
  // ends at the entry.
  const void* key = object.ptr().get();
  const auto [entry, added] = table.objects.try_emplace(key, WriteTable::Entry{nullptr, table.next_id});
  if (!added) {
    report_repeat(cx, table);
    if (entry->second.node) return entry->second.node;
    entry->second.referenced = true;
    return tree::make(tree::Amf3ObjectReference{entry->second.id});
  }
  const tree::ObjectId id = table.next_id++;
  WriteTable::Entry* done = &entry->second;
  const std::size_t capacity = table.objects.capacity();
  NestingLevel level = OSTREL_TRY(NestingLevel::enter(cx));
  ValueRef node = OSTREL_TRY(object_node(cx, object, encoding, table, id));
  // Entries met while collecting may have grown the table and moved the
  // entry; it stays where it was unless the table grew.
  if (table.objects.capacity() != capacity) done = &table.objects.find(key)->second;
  done->node = node;
  // References to an object are made only while its members are collected,
  // so none can name it from here on. (Not under AMF0: a vector or
  // dictionary there carries the id of a table of its own.)
  if (!done->referenced && encoding == Version::Amf3) forget_id(*node);
  return node;
}

Result<ValueRef> serialize_alone(Context& cx, Value value, Version encoding) {
  WriteTable table;
  return serialize_value(cx, value, encoding, table);
}

Result<ValueRef> serialize_value_ref(Context& cx, Value value, WriteTable& table, Version encoding) {
  return serialize_value(cx, value, encoding, table);
}

Result<void> recursive_serialize(Context& cx, Object object, std::vector<tree::Element>& elements,
                                 std::vector<std::string>* static_names, Version encoding, WriteTable& table) {
  if (static_names) {
    const WriteTable::Sealed& sealed = sealed_members(cx, object, table);
    // Copied: the table may grow while the members are written.
    const std::vector<AvmString> names = sealed.names;
    const std::vector<std::string> utf8_names = sealed.utf8_names;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const Value v = OSTREL_TRY(Value(object).get_property(cx.public_name(names[i]), cx));
      elements.push_back(tree::Element{utf8_names[i], OSTREL_TRY(serialize_value_ref(cx, v, table, encoding))});
      static_names->push_back(utf8_names[i]);
    }
  }
  // Room for as many enumerants as the last object had (objects in a row
  // tend to look alike): at least a few, and no more than a small object
  // holds, so that one large object does not make every later one large.
  elements.reserve(elements.size() + std::clamp<std::size_t>(table.last_enumerant_count, 4, 64));
  const std::size_t first_enumerant = elements.size();
  std::uint32_t index = 0;
  for (;;) {
    index = OSTREL_TRY(tobject::get_next_enumerant(cx, object, index));
    if (index == 0) break;
    const Value name = OSTREL_TRY(tobject::get_enumerant_name(cx, object, index));
    // An array element and a plain object's entry are read in place rather
    // than looked up again by their name; an index name is written without
    // making its script string.
    Value value;
    std::string element_name;
    if (name.is_integer() && object.kind() == ObjectKind::ArrayObject) {
      element_name = std::to_string(name.as_integer());
      value = array_object::get_element(*ArrayObject::from(object), static_cast<std::uint32_t>(name.as_integer()))
                  .value_or(Value());
    } else {
      element_name = name_of(table, OSTREL_TRY(name.coerce_to_string(cx)));
      value = object.kind() == ObjectKind::ScriptObject ? ScriptObject::value_at(object, index)
                                                        : OSTREL_TRY(tobject::get_enumerant_value(cx, object, index));
    }
    if (value.is_kind(ObjectKind::FunctionObject)) continue;
    ValueRef node = OSTREL_TRY(serialize_value_ref(cx, value, table, encoding));
    elements.push_back(tree::Element{std::move(element_name), std::move(node)});
  }
  table.last_enumerant_count = elements.size() - first_enumerant;
  return {};
}

Result<std::vector<tree::Element>> serialize_properties(Context& cx, Object object, Version encoding,
                                                        WriteTable& table) {
  std::vector<tree::Element> out;
  OSTREL_TRY(recursive_serialize(cx, object, out, nullptr, encoding, table));
  return out;
}

}  // namespace kestrune::avm2::amf
