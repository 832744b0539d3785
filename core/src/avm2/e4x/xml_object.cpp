// XML objects: property reads, writes, deletes and calls on one node.
#include <fmt/format.h>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/is_xml_name.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/tobject.hpp"

namespace kestrune::avm2 {

using e4x::E4XNode;
using e4x::E4XNodeKind;

// Implements property access on a wrapper around one XML node: named reads give lists of matching
// nodes, writes change the tree, and calls can fall back to the node's text. Names are normalised
// against the default XML namespace before matching. A write turns its value into a string or a
// deep copy first, and only then touches the element. Attributes go through put_attribute, which
// also notifies listeners, while children get a slot that is then filled or replaced.
void XmlObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  node_.trace(tracer);
}

// Gives a new wrapper on each call, so two objects can stand for one node and identity has to be
// checked on the nodes. XmlListObject::xml_object_child stores its wrapper for that reason.
XmlObject XmlObject::make(Context& cx, E4XNode node) {
  return XmlObject(ScriptObject::system_record<XmlObjectData>(cx.mc, cx.avm2.class_defs().xml, node));
}

Result<avm2::Object> XmlObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  // An instance starts as an empty text node without a parent, so it has a node from the moment it
  // is allocated.
  const E4XNode empty = E4XNode::text(cx.mc, cx.common().empty_string(), std::nullopt);
  return avm2::Object(XmlObject(ScriptObject::instance_record<XmlObjectData>(cx.mc, class_object, empty)));
}

namespace {

Result<Value> xml_of_node(Context& cx, E4XNode node) { return Value(XmlObject::make(cx, node)); }

std::vector<E4XOrXml> bare(const std::vector<E4XNode>& nodes) {
  std::vector<E4XOrXml> out;
  out.reserve(nodes.size());
  for (E4XNode n : nodes) out.emplace_back(n);
  return out;
}

// The value a write stores: a copied node or list, or a string.
struct Prepared {
  // prepare_value sets exactly one of the three. The readers below test two of them and take the
  // remaining one as set.
  std::optional<AvmString> text;
  std::optional<E4XNode> node;
  std::optional<XmlListObject> list;
};

// A text or attribute node becomes a string, also when it is the only entry of a list. Other XML
// is deep-copied, so the tree written to shares no nodes with the source. An empty list stays a
// list.
Result<Prepared> prepare_value(Context& cx, const Value& value) {
  if (auto xml = XmlObject::from(value)) {
    if (!xml->node().is_text_or_attribute()) return Prepared{std::nullopt, xml->node().deep_copy(cx.mc), std::nullopt};
  } else if (auto list = XmlListObject::from(value)) {
    const std::size_t n = list->length();
    if (n != 1 || !list->node_at(0)->is_text_or_attribute()) return Prepared{std::nullopt, std::nullopt, list->deep_copy(cx)};
  }
  return Prepared{OSTREL_TRY(value.coerce_to_string(cx)), std::nullopt, std::nullopt};
}

Result<AvmString> attribute_text(Context& cx, const Prepared& c) {
  if (c.text) return *c.text;
  if (c.node) return e4x::xml_to_string(cx, *c.node);
  // Entries are joined by single spaces: texts a and b give "a b", and an empty list gives an
  // empty string.
  wstr::WString joined;
  const std::vector<E4XNode> nodes = c.list->nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) joined.push_unit(' ');
    joined.push_str(OSTREL_TRY(e4x::xml_to_string(cx, nodes[i])).as_wstr());
  }
  return AvmString::from_wstring(cx.mc, std::move(joined));
}

Result<void> put_attribute(Context& cx, XmlObject self, const Multiname& name, const Prepared& c) {
  const E4XNode element = self.node();
  // Worked out before the old attributes are removed, since a failed conversion would otherwise
  // leave the element without them.
  const AvmString text = OSTREL_TRY(attribute_text(cx, c));
  // All matches come off and one goes back at its old index with the new text, so several matches
  // end up as one.
  const e4x::RemovedMatch removed = element.remove_matching_attributes(cx.mc, name);
  if (removed.node) {
    const E4XNode attribute = *removed.node;
    if (!attribute.is_attribute()) base::fatal("internal error: entered unreachable code: Node should be of Attribute kind");
    // Read before set_value overwrites it, because the listeners are given the old text.
    const std::optional<AvmString> old = attribute.value();
    attribute.set_value(cx.mc, text);
    element.insert_attribute_at(cx.mc, removed.index, attribute);
    const AvmString local = attribute.local_name().value_or(cx.common().empty_string());
    // Sent once the attribute is back in place, so a listener sees the finished change.
    element.notify_listeners(cx, Value(local), cx.common().str_attributeChanged(), Value(self),
                             old ? Value(*old) : Value(), xml_of_node);
    return {};
  }
  // A wildcard that matched nothing offers no name to create an attribute with.
  if (!name.name())
    return std::unexpected(Error::internal_from_str(fmt::format("Cannot set attribute {} without a local name",
                                                                name.debug())));
  const E4XNode attribute = E4XNode::attribute(cx.mc, e4x::node_namespace_of(name), *name.name(), text, element);
  element.append_attribute(cx.mc, attribute);
  element.notify_listeners(cx, Value(*name.name()), cx.common().str_attributeAdded(), Value(self), Value(text),
                           xml_of_node);
  return {};
}

e4x::ChildValue child_value(const Prepared& c, std::vector<E4XNode>& storage) {
  if (c.node) return *c.node;
  if (c.list) {
    // The returned span points into the caller's storage, which has to live until the replacement
    // is done.
    storage = c.list->nodes();
    return std::span<const E4XNode>(storage);
  }
  return Value(*c.text);
}

}  // namespace

// Expects a normalised name. The result records this object and the name, so a write to an empty
// result can create the child.
XmlListObject XmlObject::children_matching(Context& cx, const Multiname& name) const {
  std::vector<E4XNode> found;
  {
    auto c = node().content();
    if (c->kind == E4XNodeKind::Element) {
      for (E4XNode n : name.is_attribute() ? c->attributes : c->children)
        if (n.matches_name(name)) found.push_back(n);
    }
  }
  return XmlListObject::new_with_children(cx, bare(found), avm2::Object(*this), name);
}

// A number selects by position among all child nodes, text included, and the resulting list has no
// target. Past the end it is empty.
XmlListObject XmlObject::child_by_name_or_index(Context& cx, const Multiname& name) const {
  if (auto index = e4x::index_of_name(name)) {
    std::vector<E4XOrXml> one;
    {
      auto c = node().content();
      if (c->kind == E4XNodeKind::Element && *index < c->children.size()) one.emplace_back(c->children[*index]);
    }
    return XmlListObject::new_with_children(cx, std::move(one), std::nullopt, std::nullopt);
  }
  return children_matching(cx, name);
}

// With no property recorded, an empty result cannot create a child when a named property is
// written to it.
XmlListObject XmlObject::list_of_children(Context& cx, const std::vector<E4XNode>& nodes) const {
  return XmlListObject::new_with_children(cx, bare(nodes), avm2::Object(*this), std::nullopt);
}

XmlListObject XmlObject::elements_matching(Context& cx, const Multiname& name) const {
  return list_of_children(cx, node().elements(name));
}

XmlListObject XmlObject::descendants(Context& cx, const Multiname& name) const {
  const Multiname normal = e4x::handle_input_multiname(cx, name, e4x::default_xml_namespace(cx));
  std::vector<E4XNode> found;
  node().descendants(normal, found);
  return XmlListObject::new_with_children(cx, bare(found), std::nullopt, std::nullopt);
}

Result<Value> XmlObject::get_property_local(Context& cx, const Multiname& name) const {
  // A single XML value acts like a list of one: index 0 is the object itself, and other indexes
  // find nothing.
  if (!e4x::in_plain_namespace_with_uri(name))
    if (auto index = e4x::index_of_name(name)) return *index == 0 ? Value(*this) : Value();
  const Multiname normal = e4x::handle_input_multiname(cx, name, e4x::default_xml_namespace(cx));
  return Value(children_matching(cx, normal));
}

Result<void> XmlObject::set_property_local(Context& cx, const Multiname& raw, Value value) const {
  const Multiname name = e4x::handle_input_multiname(cx, raw, e4x::default_xml_namespace(cx));
  if (name.name() && e4x::index_of_string(*name.name()))
    return std::unexpected(error::make_error(cx, ErrorId::XmlAssignToIndexed));
  const E4XNode element = node();
  if (!element.is_element()) return {};
  // Done before any child is removed: the conversion can fail, and the value may be one of the
  // very children about to be replaced.
  const Prepared c = OSTREL_TRY(prepare_value(cx, value));
  if (name.is_attribute()) return put_attribute(cx, *this, name, c);

  if (name.name() && !e4x::is_xml_name::is_xml_name(name.name()->as_wstr())) return {};
  // A string written under a definite name keeps the matching element and changes its content.
  // Other writes replace the slot itself.
  const bool primitive = name.name() && c.text;
  const e4x::RemovedMatch removed = element.remove_matching_children(cx.mc, name);
  std::size_t i = removed.index;
  if (removed.node) {
    // The node goes back only to hold the position, so both paths below have a slot to work on.
    // The other matches stay removed.
    element.insert_at(cx.mc, i, *removed.node);
  } else {
    // The slot at the end: an empty element, which a text write names
    // at once. A new element can be no ancestor, so it goes in without the
    // cycle check's walk up the tree.
    i = element.content()->children.size();
    if (primitive) {
      std::optional<e4x::E4XNamespace> ns = e4x::node_namespace_of(name);
      if (!ns)
        if (auto dxns = e4x::default_xml_namespace(cx)) ns = e4x::E4XNamespace{*dxns, std::nullopt};
      element.append_child(cx.mc, E4XNode::element(cx.mc, ns, *name.name(), element));
    } else {
      element.append_child(cx.mc, E4XNode::empty_element(cx.mc, element));
    }
  }
  if (!primitive) {
    std::vector<E4XNode> storage;
    return element.replace(cx, i, child_value(c, storage));
  }
  std::optional<E4XNode> child;
  {
    auto content = element.content();
    if (i < content->children.size()) child = content->children[i];
  }
  if (!child) return {};
  // The element itself stays and only its children go. An empty string adds no text node, which
  // XmlListObject::resolve_value uses to create empty elements.
  child->remove_all_children(cx.mc);
  if (!c.text->is_empty()) return child->replace(cx, 0, e4x::ChildValue(Value(*c.text)));
  return {};
}

Result<bool> XmlObject::delete_property_local(Context& cx, const Multiname& raw) const {
  const Multiname name = e4x::handle_input_multiname(cx, raw, e4x::default_xml_namespace(cx));
  // An index deletes nothing but still reports success.
  if (e4x::index_of_name(name)) return true;
  const E4XNode element = node();
  if (name.is_attribute())
    element.remove_matching_attributes(cx.mc, name);
  else if (element.is_element())
    element.remove_matching_children(cx.mc, name);
  return true;
}

bool XmlObject::has_own_property(Context&, const Multiname& name) const {
  if (node().has_property(name)) return true;
  // Only public, non-attribute names with a local part can also be dynamic properties of the
  // object.
  if (name.is_attribute() || !name.name() || !name.ns().contains_public_namespace()) return false;
  return ScriptObject::has_own_dynamic_property(avm2::Object(*this), name);
}

Result<bool> XmlObject::has_property(Context& cx, const Multiname& raw) const {
  const Multiname name = e4x::handle_input_multiname(cx, raw, e4x::default_xml_namespace(cx));
  // The walk starts at this object and goes up its prototypes, so inherited methods count as
  // present too.
  for (std::optional<avm2::Object> p = avm2::Object(*this); p; p = (*p)->prototype())
    if (tobject::has_own_property(cx, *p, name)) return true;
  return false;
}

Result<Value> XmlObject::call_property_local(Context& cx, const Multiname& name, std::span<const Value> args) const {
  const std::optional<avm2::Object> proto = ptr->prototype();
  if (!proto) base::fatal("XMLList missing prototype");
  const Value method = OSTREL_TRY(Value(*proto).get_property(name, cx));
  if (!method.is_undefined()) return method.call(Value(*this), args, cx);
  if (!e4x::index_of_name(name)) {
    const Multiname normal = e4x::handle_input_multiname(cx, name, e4x::default_xml_namespace(cx));
    // Only a name no child bears, on a node with simple content, goes to the text: an element
    // holding abc can thus answer a string method such as toUpperCase.
    if (children_matching(cx, normal).length() == 0 && node().has_simple_content()) {
      const AvmString text = OSTREL_TRY(e4x::xml_to_string(cx, node()));
      return Value(text).call_property(name, args, cx);
    }
  }
  return method.call(Value(*this), args, cx);
}

}  // namespace kestrune::avm2
