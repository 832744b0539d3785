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

// An enumerant of an object whose value is no function: an array element
// by its index, anything else by its name.
struct Enumerant {
  std::optional<AvmString> name;  // none: an array element
  std::uint32_t index = 0;        // the array element's
  Value value;
};

// Each enumerant in order. An array element and a plain object's entry are
// read in place rather than looked up again by their name; an index name is
// not made into a script string.
// A plain object's enumerants are the enumerable entries of its dynamic
// map: the for-in step and the entry it stands on, key and value, read at
// once. A string key is its own name, an index key named by its digits (as
// the number it reads as would be); no entry when the step ended (`index`
// then 0) or the entry is not a plain one.
std::optional<Enumerant> plain_enumerant(Context& cx, Object object, std::uint32_t& index) {
  auto map = object->dynamic_values().borrow_mut(cx.mc, object.ptr());
  index = map->next_index(index).value_or(0);
  const DynamicMap::Entry* entry = index ? map->entry_at(index) : nullptr;
  if (!entry) return std::nullopt;
  Enumerant e;
  switch (entry->key.form()) {
    case DynamicKey::Form::String: e.name = entry->key.as_string(); break;
    case DynamicKey::Form::Uint: e.index = entry->key.as_index(); break;
    case DynamicKey::Form::Object: return std::nullopt;
  }
  e.value = entry->value;
  return e;
}

template <class F>
Result<void> for_each_enumerant(Context& cx, Object object, F&& f) {
  const bool plain = object.kind() == ObjectKind::ScriptObject;
  std::uint32_t index = 0;
  for (;;) {
    if (plain) {
      std::optional<Enumerant> e = plain_enumerant(cx, object, index);
      if (index == 0) return {};
      if (e) {
        if (!e->value.is_kind(ObjectKind::FunctionObject)) OSTREL_TRY(f(*e));
        continue;
      }
    } else {
      index = OSTREL_TRY(tobject::get_next_enumerant(cx, object, index));
      if (index == 0) return {};
    }
    const Value name = OSTREL_TRY(tobject::get_enumerant_name(cx, object, index));
    Enumerant e;
    if (name.is_integer() && object.kind() == ObjectKind::ArrayObject) {
      e.index = static_cast<std::uint32_t>(name.as_integer());
      e.value = array_object::get_element(*ArrayObject::from(object), e.index).value_or(Value());
    } else {
      e.name = OSTREL_TRY(name.coerce_to_string(cx));
      e.value = object.kind() == ObjectKind::ScriptObject ? ScriptObject::value_at(object, index)
                                                          : OSTREL_TRY(tobject::get_enumerant_value(cx, object, index));
    }
    if (e.value.is_kind(ObjectKind::FunctionObject)) continue;
    OSTREL_TRY(f(e));
  }
}

// The public slots, constants and read-write accessors of a class, sorted by
// their names' code units, with the class definition an AMF3 object of the
// class carries.
const WriteTable::Sealed& sealed_members(Context& cx, Object object, WriteTable& table) {
  const gc::Gc<VTable> vtable = object->vtable();
  auto [it, added] = table.classes.try_emplace(vtable.get());
  if (!added) return *it->second;
  it->second = std::make_unique<WriteTable::Sealed>();
  WriteTable::Sealed& sealed = *it->second;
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

// A vector's element type, elements and fixed flag, copied out: writing an
// element may run script.
struct VectorCopy {
  std::optional<gc::Gc<Class>> type;
  std::vector<Value> values;
  bool fixed = false;
};

VectorCopy copied(VectorObject vector) {
  auto storage = vector.storage_ref();
  return VectorCopy{storage->value_type(), {storage->elements().begin(), storage->elements().end()},
                    storage->is_fixed()};
}

Result<ValueRef> vector_node(Context& cx, VectorObject vector, Version encoding, WriteTable& table,
                             tree::ObjectId id) {
  const auto [type, values, fixed] = copied(vector);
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
    // An object written straight is named in the writer only when a node
    // comes to refer to it.
    if (entry->second.streamed && table.stream) table.stream->name_amf3_entry(entry->second.id, entry->second.index);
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
    for (std::size_t i = 0; i < sealed.names.size(); ++i) {
      const Value v = OSTREL_TRY(Value(object).get_property(cx.public_name(sealed.names[i]), cx));
      elements.push_back(tree::Element{sealed.utf8_names[i], OSTREL_TRY(serialize_value_ref(cx, v, table, encoding))});
      static_names->push_back(sealed.utf8_names[i]);
    }
  }
  // Room for as many enumerants as the last object had (objects in a row
  // tend to look alike): at least a few, and no more than a small object
  // holds, so that one large object does not make every later one large.
  elements.reserve(elements.size() + std::clamp<std::size_t>(table.last_enumerant_count, 4, 64));
  const std::size_t first_enumerant = elements.size();
  OSTREL_TRY(for_each_enumerant(cx, object, [&](const Enumerant& e) -> Result<void> {
    std::string element_name = e.name ? name_of(table, *e.name) : std::to_string(e.index);
    ValueRef node = OSTREL_TRY(serialize_value_ref(cx, e.value, table, encoding));
    elements.push_back(tree::Element{std::move(element_name), std::move(node)});
    return {};
  }));
  table.last_enumerant_count = elements.size() - first_enumerant;
  return {};
}

Result<std::vector<tree::Element>> serialize_properties(Context& cx, Object object, Version encoding,
                                                        WriteTable& table) {
  std::vector<tree::Element> out;
  OSTREL_TRY(recursive_serialize(cx, object, out, nullptr, encoding, table));
  return out;
}

namespace {

// ----- Writing straight to AMF3 -----
//
// The same walk as the conversion to a tree, writing each piece as it is
// collected. Dates, XML, byte arrays and number vectors (which hold no
// script values) are still made as nodes and written through the writer,
// which then tells their repeats apart by the node; objects, arrays, object
// vectors and dictionaries are written in place and their repeats told apart
// here. What is collected but not written (the enumerants of a sealed
// object, a member with an empty name, whatever lies past the writer's
// nesting limit) is still converted, as a tree, so that the same getters run
// and the same errors come out.

struct Stream {
  Context& cx;
  WriteTable& table;
  tree::Writer& out;
  std::optional<tree::Error> refused;  // the codec's first refusal

  void refuse(tree::Result<void> written) {
    if (!written && !refused) refused = std::move(written.error());
  }
};

Result<void> stream_value(Stream& s, Value value);

// Whether an object is made as a node and written through the writer.
bool written_as_node(Context& cx, Object object) {
  switch (object.kind()) {
    case ObjectKind::DateObject:
    case ObjectKind::XmlObject:
    case ObjectKind::ByteArrayObject: return true;
    case ObjectKind::VectorObject: {
      const auto type = VectorObject::from(object)->storage_ref()->value_type();
      const SystemClassDefs& defs = cx.avm2.class_defs();
      return type && (type->get() == defs.int_.get() || type->get() == defs.uint.get() || type->get() == defs.number.get());
    }
    default: return false;
  }
}

tree::Kind entry_kind(Object object) {
  switch (object.kind()) {
    case ObjectKind::ArrayObject: return tree::Kind::EcmaArray;
    case ObjectKind::VectorObject: return tree::Kind::VectorObject;
    case ObjectKind::DictionaryObject: return tree::Kind::Dictionary;
    default: return tree::Kind::Object;
  }
}

// Collected as a tree and not written.
Result<void> collect_only(Stream& s, Value value) {
  OSTREL_TRY(serialize_value(s.cx, value, Version::Amf3, s.table));
  return {};
}

// A pair of an object or an array, written under its name (an empty name
// cannot be: its value is only collected).
Result<void> stream_pair(Stream& s, std::size_t place, const std::string& name, Value value) {
  if (name.empty()) return collect_only(s, value);
  auto index = s.out.write_amf3_pair_name(place, name);
  if (!index) s.refused = s.refused.value_or(std::move(index.error()));
  return stream_value(s, value);
}

// The same under a script string's name. A name met at the same place as in
// the last object is the same string-table entry, written by its index
// without making its text again.
Result<void> stream_named_pair(Stream& s, std::size_t place, AvmString name, Value value) {
  auto& recent = s.table.recent_pair_names;
  const void* key = name.as_gc().get();
  if (place < recent.size() && recent[place].first == key) {
    s.out.write_amf3_string_reference(recent[place].second);
    return stream_value(s, value);
  }
  const std::string& text = name_of(s.table, name);
  if (text.empty()) return collect_only(s, value);
  auto index = s.out.write_amf3_pair_name(place, text);
  if (!index) {
    s.refused = s.refused.value_or(std::move(index.error()));
  } else if (place < recent.size()) {
    recent[place] = {key, *index};
  } else if (place == recent.size()) {
    recent.emplace_back(key, *index);
  }
  return stream_value(s, value);
}

Result<void> stream_plain_object(Stream& s, Object object) {
  const WriteTable::Sealed& sealed = sealed_members(s.cx, object, s.table);
  s.refuse(s.out.write_amf3_traits(sealed.amf3_definition));
  for (AvmString name : sealed.names)
    OSTREL_TRY(stream_value(s, OSTREL_TRY(Value(object).get_property(s.cx.public_name(name), s.cx))));
  const bool dynamic = sealed.amf3_definition->dynamic;
  std::size_t place = 0;
  OSTREL_TRY(for_each_enumerant(s.cx, object, [&](const Enumerant& e) -> Result<void> {
    if (!dynamic) return collect_only(s, e.value);
    if (e.name) return stream_named_pair(s, place++, *e.name, e.value);
    return stream_pair(s, place++, std::to_string(e.index), e.value);
  }));
  if (dynamic) s.out.end_amf3_pairs();
  return {};
}

// How many elements ahead of the one written an array's objects are fetched.
constexpr std::size_t kFetchAhead = 8;
constexpr std::size_t kMostReservedEntries = 1 << 17;

// Fetches what writing an element will read first, its record and its place
// in the table: the elements of a large array are far apart in memory, and
// writing each would otherwise wait for them.
void fetch_ahead(const WriteTable& table, const Value& value) {
  if (!value.is_object()) return;
  const void* record = value.as_object().ptr().get();
  table.objects.prefetch(record);
  for (std::size_t offset = 0; offset < sizeof(ObjectBase); offset += 64)
    __builtin_prefetch(static_cast<const char*>(record) + offset);
}

// The bytes carry an array's named part before its dense part (the leading
// run of elements 0, 1, ...), so every element is read before any is written.
Result<void> stream_array(Stream& s, ArrayObject array) {
  std::vector<Enumerant> elements;
  OSTREL_TRY(for_each_enumerant(s.cx, Object(array), [&](const Enumerant& e) -> Result<void> {
    elements.push_back(e);
    return {};
  }));
  std::size_t dense = 0;
  while (dense < elements.size() &&
         (elements[dense].name ? name_of(s.table, *elements[dense].name) == std::to_string(dense)
                               : elements[dense].index == dense))
    ++dense;
  // Room in the table for the objects the array holds, made once rather
  // than by growing it again and again; no more than a large array of
  // distinct records needs, since one object held many times takes one entry.
  std::size_t objects = 0;
  for (const Enumerant& e : elements) objects += e.value.is_object();
  s.table.objects.reserve(s.table.objects.size() + std::min(objects, kMostReservedEntries));
  s.refuse(s.out.write_amf3_count(dense, "an array"));
  for (std::size_t i = dense; i < elements.size(); ++i) {
    const Enumerant& e = elements[i];
    if (e.name)
      OSTREL_TRY(stream_named_pair(s, i - dense, *e.name, e.value));
    else
      OSTREL_TRY(stream_pair(s, i - dense, std::to_string(e.index), e.value));
  }
  s.out.end_amf3_pairs();
  for (std::size_t i = 0; i < dense; ++i) {
    if (i + kFetchAhead < dense) fetch_ahead(s.table, elements[i + kFetchAhead].value);
    OSTREL_TRY(stream_value(s, elements[i].value));
  }
  return {};
}

Result<void> stream_object_vector(Stream& s, VectorObject vector) {
  const auto [type, values, fixed] = copied(vector);
  const std::string type_name = alias_for_class(s.cx, type ? *type : s.cx.avm2.class_defs().object);
  s.refuse(s.out.write_amf3_count(values.size(), "a vector"));
  s.out.write_u8(fixed ? 1 : 0);
  s.refuse(s.out.write_amf3_string(type_name));
  for (const Value& v : values) OSTREL_TRY(stream_value(s, v));
  return {};
}

Result<void> stream_dictionary(Stream& s, Object dictionary) {
  std::vector<std::pair<Value, Value>> pairs;
  std::uint32_t index = 0;
  for (;;) {
    index = OSTREL_TRY(tobject::get_next_enumerant(s.cx, dictionary, index));
    if (index == 0) break;
    const Value key = OSTREL_TRY(tobject::get_enumerant_name(s.cx, dictionary, index));
    pairs.emplace_back(key, OSTREL_TRY(tobject::get_enumerant_value(s.cx, dictionary, index)));
  }
  s.refuse(s.out.write_amf3_count(pairs.size(), "a dictionary"));
  s.out.write_u8(0);  // weak keys are not written
  for (const auto& [key, value] : pairs) {
    OSTREL_TRY(stream_value(s, key));
    OSTREL_TRY(stream_value(s, value));
  }
  return {};
}

// An object met for the first time, entered before its members are written.
Result<void> stream_new_object(Stream& s, Object object) {
  WriteTable& table = s.table;
  const void* key = object.ptr().get();
  const tree::Kind kind = entry_kind(object);
  const auto [entry, added] = table.objects.try_emplace(key, WriteTable::Entry{nullptr, table.next_id});
  if (!added) {
    report_repeat(s.cx, table);
    const WriteTable::Entry& seen = entry->second;
    if (seen.node) {
      s.refuse(s.out.write(*seen.node, Version::Amf3));
    } else if (!seen.streamed) {
      // Made into a node that is still being collected: only a tree can
      // refer to it.
      s.refuse(tree::failure(tree::Error::Kind::BadReference, "an object referred to before it is written"));
    } else {
      // A cycle back to an object still being written is an object reference.
      s.out.write_amf3_repeat(seen.open ? tree::Kind::Object : seen.kind, seen.index);
    }
    return {};
  }
  ++table.next_id;
  WriteTable::Entry* open = &entry->second;
  open->streamed = true;
  open->open = true;
  open->kind = kind;
  open->index = s.out.begin_amf3_entry(kind);
  const std::size_t capacity = table.objects.capacity();
  NestingLevel level = OSTREL_TRY(NestingLevel::enter(s.cx));
  switch (object.kind()) {
    case ObjectKind::ArrayObject: OSTREL_TRY(stream_array(s, *ArrayObject::from(object))); break;
    case ObjectKind::VectorObject: OSTREL_TRY(stream_object_vector(s, *VectorObject::from(object))); break;
    case ObjectKind::DictionaryObject: OSTREL_TRY(stream_dictionary(s, object)); break;
    default: OSTREL_TRY(stream_plain_object(s, object)); break;
  }
  // Entries met while writing may have grown the table and moved the entry;
  // it stays where it was unless the table grew.
  if (table.objects.capacity() != capacity) open = &table.objects.find(key)->second;
  open->open = false;
  return {};
}

Result<void> stream_value(Stream& s, Value value) {
  if (value.is_object() && written_as_node(s.cx, value.as_object())) {
    const ValueRef node = OSTREL_TRY(serialize_value(s.cx, value, Version::Amf3, s.table));
    s.refuse(s.out.write(*node, Version::Amf3));
    return {};
  }
  const tree::Writer::Level level(s.out);
  if (!level.ok()) {
    s.refuse(level.check());
    return value.is_object() ? collect_only(s, value) : Result<void>();
  }
  if (value.is_undefined()) {
    s.out.write_amf3_undefined();
  } else if (value.is_null()) {
    s.out.write_amf3_null();
  } else if (value.is_bool()) {
    s.out.write_amf3_bool(value.as_bool());
  } else if (value.is_integer()) {
    s.out.write_amf3_integer(value.as_integer());
  } else if (value.is_number()) {
    const double n = value.as_number();
    if (fits_amf3_integer(n))
      s.out.write_amf3_integer(static_cast<std::int32_t>(n));
    else
      s.out.write_amf3_double(n);
  } else if (value.is_string()) {
    // Read in place where the string is ASCII already.
    s.refuse(s.out.write_amf3_string_value(value.as_string().as_wstr().to_utf8_lossy().view()));
  } else {
    const Object object = value.as_object();
    if (object.kind() == ObjectKind::FunctionObject || object.kind() == ObjectKind::StageObject) {
      s.out.write_amf3_undefined();
      return {};
    }
    return stream_new_object(s, object);
  }
  return {};
}

}  // namespace

Result<tree::Result<void>> write_amf3(Context& cx, Value value, tree::Writer& out) {
  WriteTable table;
  table.stream = &out;
  Stream s{cx, table, out, std::nullopt};
  OSTREL_TRY(stream_value(s, value));
  if (s.refused) return tree::Result<void>(std::unexpected(std::move(*s.refused)));
  return tree::Result<void>();
}

}  // namespace kestrune::avm2::amf
