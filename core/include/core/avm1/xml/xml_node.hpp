#pragma once
// The tree behind the XML and XMLNode classes. A node is a cell in the arena
// (XmlNode, compared by identity) with parent and sibling links, an
// attributes object without prototype, its children in document order, and
// the one script object that stands for it, made on first use.
//
// Invariants: a node is in its parent's children exactly once; the sibling
// links are its neighbours there (none at the ends); a node without parent
// has no sibling links; no node is its own ancestor.
//
// Trees may be as deep as their text allows (a hostile document nests
// thousands of elements), so nothing here recurses over the tree: copying,
// writing and refreshing walk it with explicit stacks. No borrow of a node is
// held while script runs (attribute conversions, watchers of the child
// array), since that script may change the tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"
#include "gc/cell.hpp"

namespace kestrune::avm1 {

struct XmlNodeRecord;
using XmlNode = gc::GcCell<XmlNodeRecord>;

inline constexpr std::uint8_t kElementNode = 1;
inline constexpr std::uint8_t kTextNode = 3;

struct XmlNodeRecord {
  Object attributes;
  std::optional<Object> script_object{};
  std::optional<XmlNode> parent{};
  std::optional<XmlNode> prev_sibling{};
  std::optional<XmlNode> next_sibling{};
  // The element name of an element, the text of other nodes.
  std::optional<AvmString> node_value{};
  // The array `childNodes` answered, kept and refreshed from then on.
  std::optional<Object> child_array{};
  std::vector<XmlNode> children{};
  // 1 element, 3 text; any other value is kept and is no element.
  std::uint8_t node_type = kElementNode;

  void trace(gc::Tracer& tracer) const {
    tracer.trace(attributes);
    tracer.trace(script_object);
    tracer.trace(parent);
    tracer.trace(prev_sibling);
    tracer.trace(next_sibling);
    tracer.trace(node_value);
    tracer.trace(child_array);
    tracer.trace(children);
  }
};

namespace xml_node {

// A detached node with a fresh attributes object and no script object.
XmlNode make(gc::Mutation& mc, std::uint8_t type, std::optional<AvmString> value);
// A detached node whose script object is `object` (which the caller gives
// the node's payload): the XML and XMLNode constructors.
XmlNode make_for(gc::Mutation& mc, std::uint8_t type, std::optional<AvmString> value, Object object);

// The node of an object: its XmlNode payload's, or the root of its
// XmlDocument payload; none for other objects.
std::optional<XmlNode> of(Object object);
std::optional<XmlNode> of(Value value);

bool is_element(XmlNode node);
bool has_children(XmlNode node);
// The element name when the node is an element with one.
std::optional<AvmString> element_name(XmlNode node);

// The node's script object, made on first use with the prototype of the
// environment's XMLNode.
Object script_object(Activation& activation, XmlNode node);
Value script_value(Activation& activation, std::optional<XmlNode> node);

// Inserts `child` at `index` (at most the count) under `parent`, first taking
// it from its old parent. Refused (nothing happens) when `child` is `parent`
// or one of its ancestors.
void insert_child(gc::Mutation& mc, XmlNode parent, std::size_t index, XmlNode child);
// insert_child at the end.
void append_child(gc::Mutation& mc, XmlNode parent, XmlNode child);
// Takes the node out of its parent and relinks the old neighbours.
void remove_child(gc::Mutation& mc, XmlNode node);
// The index of `child` among the children of `parent`, found by identity.
std::optional<std::size_t> index_of(XmlNode parent, XmlNode child);

// Refills the cached child array, when there is one, with the children's
// script objects; the watchers of its elements may throw.
Result<void> refresh_child_array(Activation& activation, XmlNode node);

// A detached copy: the attributes copied in enumeration order (so the copy
// enumerates them reversed), with the children copied too when `deep`.
XmlNode duplicate(Activation& activation, XmlNode node, bool deep);

// The value of the first matching "xmlns" attribute from the node up; for the
// empty prefix any attribute whose name starts with "xmlns" matches.
std::optional<Value> lookup_namespace_uri(Activation& activation, XmlNode node, wstr::WStr prefix);

// The node written as XML text: elements with their attributes (newest
// first), text escaped; a nameless element only its children. Attribute
// values are converted with toString, which may throw.
Result<void> write_to_string(Activation& activation, XmlNode node, std::string& out);
Result<AvmString> into_string(Activation& activation, XmlNode node);

// The name split at the first ":" that is not its last character.
wstr::WStr prefix_of(wstr::WStr name);
wstr::WStr local_name_of(wstr::WStr name);

// The five XML escapes (&amp; &lt; &gt; &quot; &apos;) appended to `out`.
void escape_into(std::string_view text, std::string& out);

}  // namespace xml_node

}  // namespace kestrune::avm1
