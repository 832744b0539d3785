/*
 * Turns script values into AMF trees with two writers that share the leaf conversions and an id
 * counter. ObjectWriting walks the members of an object and remembers the nested objects and
 * arrays it enters, so a repeat or a cycle becomes a reference. ValueWriting takes a single value:
 * it remembers arrays only, picks a strict or associative form for them, and hands the members of
 * other objects to the first writer through serialize_members. An id is entered before the
 * contents are walked, which is what makes cycles end.
 */
#include <algorithm>
#include <charconv>

#include "core/amf/codec.hpp"
#include "core/avm1/amf/conversion.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/xml/xml_node.hpp"

namespace kestrune::avm1::amf {

namespace tree = kestrune::amf;

struct WriterAccess {
  // The id of an object already written in this serialisation, or a fresh
  // id entered for it.
  static std::pair<tree::ObjectId, bool> open(Writer& writer, Object object) {
    // The counter moves only when the object is new. With next at 5, a first visit yields {5,
    // false} and leaves next at 6; a second visit yields {5, true} and leaves it alone.
    auto [it, added] = writer.written_.try_emplace(object.identity(), writer.ids_->next);
    if (added) ++writer.ids_->next;
    return {it->second, !added};
  }
  // The child takes over the parent's identity map by swap, so objects met at any level are known
  // to the levels below. Until close swaps it back the parent's map lacks those entries, so the
  // parent must not open objects in between.
  static Writer nested(Writer& parent) {
    Writer child(*parent.ids_);
    child.written_.swap(parent.written_);
    return child;
  }
  static void close(Writer& parent, Writer& child) { parent.written_.swap(child.written_); }
  static IdSource& ids(Writer& writer) { return *writer.ids_; }
};

namespace {

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

tree::ValueRef undefined() { return tree::make(tree::Undefined{}); }

// How deep objects may nest when written: the codec refuses deeper trees.
constexpr std::uint32_t kMaxWriteDepth = tree::kMaxDepth - 2;

// None means the object is not an XML node. A node that fails to turn into text is still written,
// with empty text.
std::optional<tree::ValueRef> xml_node_of(Activation& activation, Object object) {
  const auto node = xml_node::of(object);
  if (!node) return std::nullopt;
  auto text = xml_node::into_string(activation, *node);
  return tree::make(tree::Xml{text ? utf8_of(*text) : std::string(), true});
}

std::optional<tree::ValueRef> date_of(Object object) {
  const auto* date = object.native().get<native::Date>();
  if (!date) return std::nullopt;
  return tree::make(tree::Date{*date->time.borrow(), std::nullopt});
}

// The leaves both writers share; none for objects and arrays.
std::optional<tree::ValueRef> leaf(Value value) {
  // Both writers take an empty result as proof that the value is an object and go on to
  // as_object_unchecked, so a tag that holds no object needs its own case here.
  switch (value.tag()) {
    case Value::Tag::Undefined:
    case Value::Tag::MovieClip: return undefined();
    case Value::Tag::Null: return tree::make(tree::Null{});
    case Value::Tag::Bool: return tree::make(tree::Bool{value.as_bool_unchecked()});
    case Value::Tag::Number: return tree::number(value.as_number_unchecked());
    case Value::Tag::String: return tree::string(utf8_of(value.as_string_unchecked()));
    default: return std::nullopt;
  }
}

tree::ClassRef class_definition(std::string name) {
  auto definition = std::make_shared<tree::ClassDefinition>();
  definition->name = std::move(name);
  return definition;
}

// Writes members recursively. The depth counts the objects being walked at the moment, while
// identity and ids travel in the Writer passed along.
struct ObjectWriting {
  Activation& activation;
  std::uint32_t depth = 0;

  void members(Object object, Writer& writer) {
    // The keys are walked from last to first, so the members come out in the reverse of the order
    // get_keys gives.
    const std::vector<AvmString> keys = object.get_keys(activation, false);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
      // A member behind an accessor keeps its name but is written as undefined, without a read
      // through get.
      if (object.has_visible_accessor(activation, *key)) {
        writer.members.push_back({utf8_of(*key), undefined()});
        continue;
      }
      auto read = object.get(activation, *key);
      // A read that fails drops this member only; the rest are still written.
      if (!read) continue;
      if (auto node = value(*read, writer)) writer.members.push_back({utf8_of(*key), std::move(*node)});
    }
  }

  // None: the member is left out.
  std::optional<tree::ValueRef> value(Value value, Writer& writer) {
    if (auto node = leaf(value)) return node;
    const Object object = value.as_object_unchecked();
    const NativeKind kind = object.native_kind();
    // Functions vanish together with their member name, whereas display objects below keep the
    // name and become undefined.
    if (kind == NativeKind::Function) return std::nullopt;
    if (is_display_kind(kind)) return undefined();
    if (kind != NativeKind::Array) {
      if (auto node = xml_node_of(activation, object)) return node;
      if (auto node = date_of(object)) return node;
    }
    // This has to come before the members are walked: an object that contains itself then finds
    // its own id and ends as a reference.
    const auto [id, seen] = WriterAccess::open(writer, object);
    if (seen) return tree::make(tree::Amf3ObjectReference{id});
    if (depth >= kMaxWriteDepth) return undefined();
    ++depth;
    Writer nested = WriterAccess::nested(writer);
    members(object, nested);
    // The map, now holding what the nested walk added, must go back before the next sibling is
    // written, or that sibling would miss objects already written.
    WriterAccess::close(writer, nested);
    --depth;
    if (kind == NativeKind::Array) {
      // A failed length counts as 0. A negative one wraps in the cast below, so -1 is written as
      // 4294967295.
      const auto length = avm1::length(activation, object);
      const std::int32_t n = length ? *length : 0;
      return tree::make(tree::EcmaArray{id, {}, std::move(nested.members), static_cast<std::uint32_t>(n)});
    }
    tree::ClassRef definition;
    if (auto name = registered_class_name(activation, object)) definition = class_definition(std::move(*name));
    return tree::make(tree::Object{id, std::move(nested.members), std::move(definition)});
  }
};

// One optional "+" then decimal digits fitting 64 unsigned bits.
std::optional<std::uint64_t> numeric_key(AvmString key) {
  std::string text = utf8_of(key);
  std::string_view digits = text;
  // std::from_chars takes no leading plus, so it is cut off here: "+7" gives 7, while "-1", "+"
  // and the empty key give none.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Only digits get this far, so what remains to catch is overflow: 18446744073709551616 is one
  // too large and gives none.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A strict array lists every index up to its length. One is written only
// when that list stays near what the array holds: a sparse array (one high
// element, or a huge length) goes out as an associative array of its keys.
constexpr std::uint64_t kDenseSlack = 1024;

// Unlike ObjectWriting, this writer has no case that leaves a value out: each one yields a node,
// because its place in a list matters.
struct ValueWriting {
  Activation& activation;
  IdSource& ids;
  // Arrays being written or written, so a self-containing array ends.
  absl::flat_hash_map<const void*, tree::ObjectId> arrays;
  std::uint32_t depth = 0;

  tree::ValueRef value(Value value) {
    if (auto node = leaf(value)) return *node;
    const Object object = value.as_object_unchecked();
    const NativeKind kind = object.native_kind();
    if (is_display_kind(kind)) return undefined();
    if (kind == NativeKind::Array) return array(object);
    if (auto node = xml_node_of(activation, object)) return *node;
    if (auto node = date_of(object)) return *node;
    tree::ClassRef definition;
    if (auto name = registered_class_name(activation, object)) definition = class_definition(std::move(*name));
    // The members get a fresh identity map but the same id counter, so ids stay distinct across
    // both writers. An array already entered here is entered anew if it is met again among these
    // members.
    return tree::make(tree::Object{tree::kNoId, serialize_members(activation, object, ids), std::move(definition)});
  }

  tree::ValueRef element(Object array, AvmString key) {
    // A failed read becomes undefined instead of being skipped, so later elements keep their
    // index.
    auto read = array.get(activation, key);
    return value(read ? *read : Value());
  }

  tree::ValueRef array(Object object) {
    auto [it, added] = arrays.try_emplace(object.identity(), ids.next);
    if (!added) return tree::make(tree::Amf3ObjectReference{it->second});
    // The id is copied out because writing the elements may add to the map, and a rehash of a
    // flat_hash_map invalidates its iterators.
    const tree::ObjectId id = ids.next++;
    if (depth >= kMaxWriteDepth) return undefined();
    ++depth;
    const auto length = avm1::length(activation, object);
    const std::uint64_t declared = length && *length > 0 ? static_cast<std::uint64_t>(*length) : 0;
    const std::vector<AvmString> keys = object.get_keys(activation, false);
    std::uint64_t count = declared;
    bool all_numeric = true;
    for (const AvmString key : keys) {
      const auto index = numeric_key(key);
      if (!index) {
        all_numeric = false;
        continue;
      }
      // The count covers the declared length and the highest index: length 2 with a key "5" gives
      // 6. The largest 64-bit index is kept as it is, since adding one would wrap to 0.
      count = std::max(count, *index == UINT64_MAX ? *index : *index + 1);
    }
    tree::ValueRef node;
    // With 3 numeric keys the limit is 1027: a length of 1000 is written as a strict array, one of
    // 2000 as an associative array. A single key that is not numeric also forces the associative
    // form. The test bounds the reserve and the 32-bit index cast below.
    if (all_numeric && count <= keys.size() + kDenseSlack) {
      tree::StrictArray strict{id, {}};
      strict.values.reserve(count);
      for (std::uint64_t i = 0; i < count; ++i)
        strict.values.push_back(element(object, element_name(activation.strings(), std::int32_t(i))));
      node = tree::make(std::move(strict));
    } else {
      tree::EcmaArray ecma{id, {}, {}, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX))};
      for (auto key = keys.rbegin(); key != keys.rend(); ++key) ecma.elements.push_back({utf8_of(*key), element(object, *key)});
      node = tree::make(std::move(ecma));
    }
    --depth;
    return node;
  }
};

}  // namespace

// The starting object itself is not entered in the map. If o.self is o, the member is written out
// once as a nested object, and the self inside that one is a reference.
void serialize_object(Activation& activation, Object object, Writer& writer) {
  ObjectWriting{activation}.members(object, writer);
}

std::vector<tree::Element> serialize_members(Activation& activation, Object object, IdSource& ids) {
  Writer root(ids);
  serialize_object(activation, object, root);
  return std::move(root.members);
}

std::vector<tree::Element> serialize_members(Activation& activation, Object object) {
  IdSource ids;
  return serialize_members(activation, object, ids);
}

tree::ValueRef serialize_value(Activation& activation, Value value, IdSource& ids) {
  ValueWriting writing{activation, ids, {}};
  return writing.value(value);
}

tree::ValueRef serialize_value(Activation& activation, Value value) {
  IdSource ids;
  return serialize_value(activation, value, ids);
}

// One id source serves the whole list, so ids do not repeat between values. The array map lasts
// for one value only: the same array passed twice is written in full twice, under two ids.
std::vector<tree::ValueRef> serialize_values(Activation& activation, std::span<const Value> values) {
  IdSource ids;
  std::vector<tree::ValueRef> nodes;
  nodes.reserve(values.size());
  for (const Value& value : values) nodes.push_back(serialize_value(activation, value, ids));
  return nodes;
}

std::optional<std::string> registered_class_name(Activation& activation, Object object) {
  std::optional<Value> constructor;
  const AvmString name = activation.common().str_constructor();
  bool own_visible = false;
  {
    // The borrow ends with this block, before the get below, which may run script that touches the
    // object.
    auto data = object.cell().borrow();
    const Property* p = data->properties.get(name, activation.is_case_sensitive());
    own_visible = p != nullptr && !p->is_hidden(activation.swf_version());
  }
  if (own_visible) {
    if (auto read = object.get(activation, name)) constructor = *read;
  } else {
    constructor = object.get_stored_unless_accessor(activation, activation.common().str_dunder_constructor());
  }
  if (!constructor || !constructor->is_object()) return std::nullopt;
  const Object wanted = constructor->as_object_unchecked();
  const auto& entries = activation.environment().registry.entries();
  // The search runs from the last entry back, so a constructor registered under several names
  // gives the one latest in the registry.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    if (entry->value == wanted) return utf8_of(entry->key);
  return std::nullopt;
}

}  // namespace kestrune::avm1::amf
