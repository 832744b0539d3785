/*
 * Lets scripts create, inspect and rearrange the nodes of an XML tree. A member function finds the
 * node behind the calling object, works on the tree through the tree namespace and wraps what it
 * finds as script values. Functions that move or remove nodes change the tree first and then
 * refresh the child arrays of the parents involved, so an array a script got from childNodes keeps
 * matching the tree. An object without a node gets a fallback chosen by the member: undefined,
 * null or an empty string.
 */
#include "core/avm1/globals/xml_node.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/xml/xml_node.hpp"

namespace kestrune::avm1::globals::xml_node_class {

namespace {

namespace tree = avm1::xml_node;

Value text_value(Activation& activation, wstr::WStr text) { return Value(AvmString::new_wstr(activation.mc(), text)); }

// Runs f(node) on this's node; `otherwise` for objects without one.
template <class F>
Result<Value> on_node(Object self, Value otherwise, F&& f) {
  const auto node = tree::of(self);
  if (!node) return otherwise;
  return f(*node);
}

// The child arrays of the node's old parent and of the node itself, after a
// move of `child` under `node`.
Result<void> refresh_after_move(Activation& activation, XmlNode node, std::optional<XmlNode> old_parent) {
  // A detached child has no old parent to refresh. Callers return early when the old parent is
  // node itself, so the two refreshes never hit the same node.
  if (old_parent) OSTREL_TRY(tree::refresh_child_array(activation, *old_parent));
  return tree::refresh_child_array(activation, node);
}

Result<Value> clone_node(Activation& activation, Object self, std::span<const Value> args) {
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    // Without an argument this is false, which gives a shallow copy. The version matters because
    // older movies convert strings to booleans by number: "0" is false in version 6 and true in
    // version 7.
    const bool deep = args::at(args, 0).as_bool(activation.swf_version());
    return Value(tree::script_object(activation, tree::duplicate(activation, node, deep)));
  });
}

Result<Value> remove_node(Activation& activation, Object self, std::span<const Value>) {
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    // Saved before remove_child detaches the node, since afterwards the node no longer tells whose
    // array has to be refreshed.
    const auto parent = node.borrow()->parent;
    tree::remove_child(activation.mc(), node);
    if (parent) OSTREL_TRY(tree::refresh_child_array(activation, *parent));
    return Value();
  });
}

Result<Value> insert_before(Activation& activation, Object self, std::span<const Value> args) {
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    const auto child = tree::of(args::at(args, 0));
    const auto before = tree::of(args::at(args, 1));
    if (!child || !before) return Value();
    const auto old_parent = child->borrow()->parent;
    // A node that is already a child here stays where it is, so this call cannot reorder siblings.
    if (old_parent == node) return Value();
    // The reference node has to be a direct child of this one. This is checked before the move, so
    // on failure the child stays with its old parent. With children A, B, C and B as reference,
    // the index passed on is 1.
    const auto index = tree::index_of(node, *before);
    if (!index) return Value();
    tree::insert_child(activation.mc(), node, *index, *child);
    OSTREL_TRY(refresh_after_move(activation, node, old_parent));
    return Value();
  });
}

Result<Value> append_child(Activation& activation, Object self, std::span<const Value> args) {
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    const auto child = tree::of(args::at(args, 0));
    if (!child) return Value();
    const auto old_parent = child->borrow()->parent;
    // As in insert_before, appending a node that is already a child does nothing; it does not move
    // to the end.
    if (old_parent == node) return Value();
    tree::append_child(activation.mc(), node, *child);
    OSTREL_TRY(refresh_after_move(activation, node, old_parent));
    return Value();
  });
}

Result<Value> has_child_nodes(Activation&, Object self, std::span<const Value>) {
  return on_node(self, Value(), [](XmlNode node) -> Result<Value> { return Value(tree::has_children(node)); });
}

Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  // Falls back to an empty string instead of undefined, so toString still yields a string for an
  // object without a node.
  return on_node(self, Value(activation.common().empty_string()), [&](XmlNode node) -> Result<Value> {
    return Value(OSTREL_TRY(tree::into_string(activation, node)));
  });
}

Result<Value> get_namespace_for_prefix(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value();
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    const AvmString prefix = OSTREL_TRY(args[0].to_string(activation));
    // An undeclared prefix gives null here, while get_namespace_uri turns the same outcome into an
    // empty string.
    return tree::lookup_namespace_uri(activation, node, prefix.as_wstr()).value_or(Value::null());
  });
}

Result<Value> get_prefix_for_namespace(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value();
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    const AvmString uri = OSTREL_TRY(args[0].to_string(activation));
    const wstr::WStr xmlns = wstr::WStr::from_latin1("xmlns");
    // Starts at the node itself and climbs to the root, so the nearest matching declaration wins.
    for (std::optional<XmlNode> at = node; at; at = at->borrow()->parent) {
      const Object attributes = at->borrow()->attributes;
      const auto pairs = enumerable_stored_pairs(attributes.cell().borrow()->properties);
      for (const auto& [name, value] : pairs) {
        // Scripts can store any kind of value among the attributes, so each is compared as text,
        // and that conversion can fail with a script error.
        const AvmString text = OSTREL_TRY(value.to_string(activation));
        if (text.as_wstr() != uri.as_wstr()) continue;
        const wstr::WStr n = name.as_wstr();
        if (!n.starts_with(xmlns)) continue;
        // For xmlns:foo the colon is at index 5 and the slice from 6 gives foo. The length test
        // has to come first, because plain xmlns has no character at index 5.
        if (n.len() > xmlns.len() && n[xmlns.len()] == ':') return text_value(activation, n.slice_from(xmlns.len() + 1));
        // Plain xmlns declares the default namespace, which has no prefix, so the answer is an
        // empty string; null is kept for a URI that no ancestor declares.
        return Value(activation.common().empty_string());
      }
    }
    return Value::null();
  });
}

Result<Value> get_attributes(Activation&, Object self, std::span<const Value>) {
  // This is the node's own object and not a copy, so what a script writes to it is seen by the
  // prefix search above.
  return on_node(self, Value(), [](XmlNode node) -> Result<Value> { return Value(node.borrow()->attributes); });
}

Result<Value> get_child_nodes(Activation& activation, Object self, std::span<const Value>) {
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    // The array is built on first use and kept on the node, so later reads give the same object
    // and moves can refresh it.
    if (auto array = node.borrow()->child_array) return Value(*array);
    const Object array = array_object::empty(activation.strings(), activation.prototypes().array);
    // Stored before the refresh, because refresh_child_array is given only the node and has to
    // find the array there.
    node.borrow_mut(activation.mc())->child_array = array;
    OSTREL_TRY(tree::refresh_child_array(activation, node));
    return Value(array);
  });
}

// The getters of the node's links: the linked node's object, or null.
template <std::optional<XmlNode> (*Link)(XmlNode)>
Result<Value> get_link(Activation& activation, Object self, std::span<const Value>) {
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> { return tree::script_value(activation, Link(node)); });
}
std::optional<XmlNode> first_child(XmlNode n) {
  const auto r = n.borrow();
  // Needed because front() on an empty list is undefined behaviour; the getter turns the empty
  // result into null.
  if (r->children.empty()) return std::nullopt;
  return r->children.front();
}
std::optional<XmlNode> last_child(XmlNode n) {
  const auto r = n.borrow();
  if (r->children.empty()) return std::nullopt;
  return r->children.back();
}
std::optional<XmlNode> next_sibling(XmlNode n) { return n.borrow()->next_sibling; }
std::optional<XmlNode> previous_sibling(XmlNode n) { return n.borrow()->prev_sibling; }
std::optional<XmlNode> parent_node(XmlNode n) { return n.borrow()->parent; }

Result<Value> get_node_name(Activation&, Object self, std::span<const Value>) {
  return on_node(self, Value::null(), [](XmlNode node) -> Result<Value> {
    if (auto name = tree::element_name(node)) return Value(*name);
    return Value::null();
  });
}

Result<Value> get_node_value(Activation&, Object self, std::span<const Value>) {
  return on_node(self, Value::null(), [](XmlNode node) -> Result<Value> {
    const auto r = node.borrow();
    // An element keeps its name in node_value, so that is hidden here and available through
    // nodeName instead.
    if (r->node_type == kElementNode || !r->node_value) return Value::null();
    return Value(*r->node_value);
  });
}

// The one setter of nodeName and nodeValue: both write the node's value.
Result<Value> set_node_value(Activation& activation, Object self, std::span<const Value> args) {
  const Value v = args::at(args, 0);
  const auto node = tree::of(self);
  // Assigning undefined is ignored, but null is not: it is converted to text and stored.
  if (v.is_undefined() || !node) return Value();
  // Converted before the node is borrowed for writing, since the conversion can run script that
  // touches the same node.
  const AvmString text = OSTREL_TRY(v.to_string(activation));
  // On an element this changes its name even when written through nodeValue, which goes on reading
  // as null.
  node->borrow_mut(activation.mc())->node_value = text;
  return Value();
}

Result<Value> get_node_type(Activation&, Object self, std::span<const Value>) {
  return on_node(self, Value(), [](XmlNode node) -> Result<Value> {
    return Value(static_cast<double>(node.borrow()->node_type));
  });
}

// prefix and localName: the part of an element's name; null otherwise.
template <wstr::WStr (*Part)(wstr::WStr)>
Result<Value> get_name_part(Activation& activation, Object self, std::span<const Value>) {
  return on_node(self, Value::null(), [&](XmlNode node) -> Result<Value> {
    const auto name = tree::element_name(node);
    // Nodes that are not elements have no name to split, so both properties give null for them.
    if (!name) return Value::null();
    return text_value(activation, Part(name->as_wstr()));
  });
}

Result<Value> get_namespace_uri(Activation& activation, Object self, std::span<const Value>) {
  return on_node(self, Value(), [&](XmlNode node) -> Result<Value> {
    const auto name = tree::element_name(node);
    if (!name) return Value::null();
    // The three outcomes differ: an element with no matching declaration gives an empty string, a
    // node that is not an element gives null, and an object without a node gives undefined.
    return tree::lookup_namespace_uri(activation, node, tree::prefix_of(name->as_wstr()))
        .value_or(Value(activation.common().empty_string()));
  });
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  // A call without `new` on an object of another kind leaves it alone.
  if (!self.native_is(NativeKind::None)) return Value(self);
  std::uint8_t type = kTextNode;
  AvmString value = activation.common().empty_string();
  // With fewer than two arguments they are ignored and the result is an empty text node. With two,
  // only the low byte of the type is kept: 257 becomes 1 and -1 becomes 255.
  if (args.size() >= 2) {
    // Truncated and taken modulo 256 (the low byte of ToUint32).
    type = static_cast<std::uint8_t>(args::to_uint32(OSTREL_TRY(args[0].to_number(activation))));
    value = OSTREL_TRY(args[1].to_string(activation));
  }
  // The link runs both ways: the node is made for self, and the payload set next lets tree::of
  // find the node from self.
  const XmlNode node = tree::make_for(activation.mc(), type, value, self);
  self.set_native(activation.mc(), NativeObject(native::XmlNode{node}));
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  // Only nodeName and nodeValue have a setter, and they share one. The link and name-part rows are
  // instances of two templates, so another such property needs just a small function and a row.
  static const Declaration t[] = {
      decl::method("cloneNode", clone_node),
      decl::method("removeNode", remove_node),
      decl::method("insertBefore", insert_before),
      decl::method("appendChild", append_child),
      decl::method("hasChildNodes", has_child_nodes),
      decl::method("toString", to_string),
      decl::method("getNamespaceForPrefix", get_namespace_for_prefix),
      decl::method("getPrefixForNamespace", get_prefix_for_namespace),
      decl::property("attributes", get_attributes),
      decl::property("childNodes", get_child_nodes),
      decl::property("firstChild", get_link<first_child>),
      decl::property("lastChild", get_link<last_child>),
      decl::property("nextSibling", get_link<next_sibling>),
      decl::property("nodeName", get_node_name, set_node_value),
      decl::property("nodeType", get_node_type),
      decl::property("nodeValue", get_node_value, set_node_value),
      decl::property("parentNode", get_link<parent_node>),
      decl::property("previousSibling", get_link<previous_sibling>),
      decl::property("prefix", get_name_part<tree::prefix_of>),
      decl::property("localName", get_name_part<tree::local_name_of>),
      decl::property("namespaceURI", get_namespace_uri),
  };
  // Makes the build fail when a row is added or dropped without updating the count.
  static_assert(std::size(t) == 21);
  return t;
}

}  // namespace kestrune::avm1::globals::xml_node_class
