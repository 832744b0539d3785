// The natives of XML instances that rename a node, replace its children,
// merge its texts or set its notification function.
#include "core/avm2/globals/xml_changes.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/is_xml_name.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/xml_queries.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::xml {

namespace {

using e4x::E4XNode;
using e4x::E4XNodeKind;

// Passed to notify_listeners as the way to turn a node into a script value.
Result<Value> xml_of_node(Context& cx, E4XNode node) { return Value(XmlObject::make(cx, node)); }

// `new Namespace(v)` as the node takes it: the URI ("" when unset) and prefix.
Result<e4x::E4XNamespace> namespace_argument(Context& cx, const Value& v) {
  const Value args[] = {v};
  // Going through the class gives the argument the same conversions as in script. It can fail, and
  // it may run script, so callers must not rely on tree state read before this call.
  const Value made = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().namespace_, args));
  const auto ns = NamespaceObject::from(made);
  if (!ns) base::fatal("internal error: new Namespace made no Namespace");
  const std::optional<Namespace>& inner = (*ns)->ns();
  return e4x::E4XNamespace{inner ? inner->uri() : cx.common().empty_string(), (*ns)->prefix()};
}

// Inserts the prepared child at `index` (the end when past it).
Result<void> insert_value(Context& cx, E4XNode parent, std::size_t index, const Value& child) {
  if (auto xml = XmlObject::from(child)) return parent.insert(cx, index, e4x::ChildValue(xml->node()));
  if (auto list = XmlListObject::from(child)) {
    // The span passed on only views this vector, so it has to stay alive until insert returns.
    const std::vector<E4XNode> nodes = list->nodes();
    return parent.insert(cx, index, e4x::ChildValue(std::span<const E4XNode>(nodes)));
  }
  return parent.insert(cx, index, e4x::ChildValue(child));
}

// Shared body of insertChildAfter and insertChildBefore. It returns the receiver after an
// insertion, and undefined when the receiver is no element or the reference is not one of its
// children.
Result<Value> insert_next_to(Context& cx, Value receiver, std::span<const Value> args, bool after) {
  // Must come before the position is looked up, since it may take the child out of this very
  // parent. Moving x after b in [x,b,c]: once x is detached the children are [b,c], b is at 0, and
  // x goes in at 1, giving [b,x,c]. An index found earlier would be one too high.
  const Value child = OSTREL_TRY(value_to_xml_child(cx, arg(args, 1)));
  const E4XNode node = receiver_xml(receiver).node();
  if (!node.is_element()) return Value();
  const Value reference = arg(args, 0);
  if (reference.is_null()) {
    const std::size_t end = node.content()->children.size();
    // With a null reference, "after nothing" means the front and "before nothing" means the end.
    OSTREL_TRY(insert_value(cx, node, after ? 0 : end, child));
    return receiver;
  }
  std::optional<E4XNode> wanted;
  if (auto xml = XmlObject::from(reference)) wanted = xml->node();
  // A list serves as reference only when it holds exactly one node; otherwise nothing is wanted
  // and the call returns undefined.
  if (auto list = XmlListObject::from(reference); list && list->length() == 1) wanted = list->node_at(0);
  if (!wanted) return Value();
  std::optional<std::size_t> at;
  {
    // The block lets go of the content before insert_value changes the children. Only the index is
    // carried out.
    auto c = node.content();
    const auto it = std::find(c->children.begin(), c->children.end(), *wanted);
    if (it != c->children.end()) at = static_cast<std::size_t>(it - c->children.begin());
  }
  if (!at) return Value();
  // In [a,b,c] with b as the reference, the position is 1: after inserts at 2, before at 1.
  OSTREL_TRY(insert_value(cx, node, after ? *at + 1 : *at, child));
  return receiver;
}

}  // namespace

// Prepares a value for use as a child. Below root version 10, anything that is not XML or a list
// is turned into a string and parsed as XML. From 10 on such values are returned unchanged, and
// the node operations deal with them.
Result<Value> value_to_xml_child(Context& cx, const Value& value) {
  const bool xml_kind = XmlObject::from(value) || XmlListObject::from(value);
  if (cx.avm2.root_swf_version < 10) {
    if (xml_kind) return value;
    const Value text[] = {Value(OSTREL_TRY(value.coerce_to_string(cx)))};
    return ClassObject::construct(cx, cx.avm2.classes().xml, text);
  }
  // This depends on the calling code's version, not the root's. From 21 on, an XML child is first
  // removed from its present parent, so that inserting it moves it. Lists are not detached here.
  if (calling_swf_version(cx.avm2) >= 21)
    if (auto xml = XmlObject::from(value)) {
      const E4XNode node = xml->node();
      const std::optional<E4XNode> up = node.parent();
      if (const std::optional<std::size_t> index = node.child_index(); up && index) up->remove_child_at(cx.mc, *index);
    }
  return value;
}

namespace {

// Whether a write past the end of the list of all children lands at the
// end of the receiver's children: its last child (if any) still has the
// receiver as parent, so the list keeps the receiver as its target, and
// is listed only there, so "just after it" is the end.
bool appends_at_end(E4XNode node) {
  auto c = node.content();
  if (c->kind != E4XNodeKind::Element || c->children.empty()) return true;
  const E4XNode last = c->children.back();
  if (last.parent() != node) return false;
  // The search stops short of the last entry, so it returns that position exactly when no earlier
  // entry is the same node. For [a,b,a] it finds index 0 and the answer is false.
  return std::find(c->children.begin(), c->children.end() - 1, last) == c->children.end() - 1;
}

// List items are addressed as properties whose public name is the index in decimal, such as "3".
Multiname index_name(Context& cx, std::size_t index) {
  return Multiname(NamespaceSet::single(cx.public_namespace()), AvmString::new_utf8(cx.mc, std::to_string(index)),
                   IS_QNAME);
}

}  // namespace

// The write goes through the list of all children at its length. When that
// write lands at the end anyway, an empty list read from the receiver
// under the same name stands in for it: the same write without gathering
// every child on each call.
Result<Value> append_child(Context& cx, Value receiver, std::span<const Value> args) {
  const Value child = OSTREL_TRY(value_to_xml_child(cx, arg(args, 0)));
  const XmlObject xml = receiver_xml(receiver);
  const Multiname all = e4x::handle_input_multiname(cx, any_name(0), e4x::default_xml_namespace(cx));
  if (appends_at_end(xml.node())) {
    // The list is empty, so index 0 is already past its end and the write appends.
    const XmlListObject none = XmlListObject::new_with_children(cx, {}, avm2::Object(xml), all);
    OSTREL_TRY(none.set_property_local(cx, index_name(cx, 0), child));
    return receiver;
  }
  const XmlListObject children = xml.children_matching(cx, all);
  // The length is the first free index, so this write is an append as well.
  OSTREL_TRY(children.set_property_local(cx, index_name(cx, children.length()), child));
  return receiver;
}

Result<Value> prepend_child(Context& cx, Value receiver, std::span<const Value> args) {
  const Value child = OSTREL_TRY(value_to_xml_child(cx, arg(args, 0)));
  OSTREL_TRY(insert_value(cx, receiver_xml(receiver).node(), 0, child));
  return receiver;
}

Result<Value> insert_child_after(Context& cx, Value receiver, std::span<const Value> args) {
  return insert_next_to(cx, receiver, args, true);
}

Result<Value> insert_child_before(Context& cx, Value receiver, std::span<const Value> args) {
  return insert_next_to(cx, receiver, args, false);
}

Result<Value> add_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  const e4x::E4XNamespace ns = OSTREL_TRY(namespace_argument(cx, arg(args, 0)));
  e4x::add_namespace(cx.mc, receiver_xml(receiver).node(), ns);
  return receiver;
}

Result<Value> normalize(Context& cx, Value receiver, std::span<const Value>) {
  e4x::normalize(cx.mc, receiver_xml(receiver).node());
  return receiver;
}

Result<Value> set_children(Context& cx, Value receiver, std::span<const Value> args) {
  // Assigning to the any-name replaces the children as a whole; the argument is not prepared by
  // value_to_xml_child.
  OSTREL_TRY(receiver_xml(receiver).set_property_local(cx, any_name(0), arg(args, 0)));
  return receiver;
}

Result<Value> set_local_name(Context& cx, Value receiver, std::span<const Value> args) {
  const E4XNode node = receiver_xml(receiver).node();
  const E4XNodeKind kind = node.kind();
  // These kinds carry no name, so the call ends here, before the argument is converted or checked.
  if (kind == E4XNodeKind::Text || kind == E4XNodeKind::CData || kind == E4XNodeKind::Comment) return Value();
  const Value given = arg(args, 0);
  // Stands in when a QName has no local name. It goes through the same validity check as a given
  // name.
  AvmString name = cx.common().ascii_char('*');
  if (auto q = QNameObject::from(given))
    name = (*q)->name().name().value_or(name);
  else
    name = OSTREL_TRY(given.coerce_to_string(cx));
  if (!e4x::is_xml_name::is_xml_name(name.as_wstr())) {
    const error_messages::ErrorArg bad[] = {name};
    return std::unexpected(error::make_error_with(cx, ErrorId::XmlInvalidName, bad));
  }
  // Read before the change, because the listeners receive both the new and the old name. A node
  // that had no name is renamed without a notification.
  const std::optional<AvmString> old = node.local_name();
  node.set_local_name(cx.mc, name);
  if (old) node.notify_listeners(cx, receiver, cx.common().str_nameSet(), Value(name), Value(*old), xml_of_node);
  return Value();
}

Result<Value> set_notification(Context& cx, Value receiver, std::span<const Value> args) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_method("XML", "setNotification"));
  const Value f = arg(args, 0);
  // null or undefined clears the function that was set.
  receiver_xml(receiver).node().set_notification(cx.mc, f.is_null_or_undefined() ? std::nullopt
                                                                                   : std::optional(f.as_object()));
  return Value();
}

Result<Value> replace(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(name_argument(cx, arg(args, 0)));
  const E4XNode node = receiver_xml(receiver).node();
  if (!node.is_element()) return receiver;
  Value value = arg(args, 1);
  // XML and lists are copied deeply, so the tree gets nodes of its own and the argument stays
  // where it is. Other values are parsed as XML only below root version 10.
  if (auto xml = XmlObject::from(value))
    value = Value(XmlObject::make(cx, xml->node().deep_copy(cx.mc)));
  else if (auto list = XmlListObject::from(value))
    value = Value(list->deep_copy(cx));
  else if (cx.avm2.root_swf_version < 10) {
    const Value parsed[] = {value};
    value = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().xml, parsed));
  }
  // The tree is read only now: the conversion above may have run script.
  std::size_t index = 0;
  // A name that spells an index selects the child by position, so nothing has to be searched or
  // removed first.
  if (const std::optional<std::size_t> spelled = e4x::index_of_name(name)) {
    index = *spelled;
  } else {
    const e4x::RemovedMatch first = node.remove_matching_children(cx.mc, name);
    // Without a match nothing has been changed yet, and the receiver is returned.
    if (!first.node) return receiver;
    index = first.index;
    // The matches are gone by now, so replacing at index would hit whichever sibling moved up. The
    // empty element holds the place. Replacing "a" in [a,b,a] by x, with 0 as the reported index:
    // removal leaves [b], the placeholder makes [e,b], and the replacement gives [x,b].
    node.insert_at(cx.mc, index, E4XNode::empty_element(cx.mc, node));
  }
  if (auto xml = XmlObject::from(value)) {
    OSTREL_TRY(node.replace(cx, index, e4x::ChildValue(xml->node())));
  } else if (auto list = XmlListObject::from(value)) {
    // Kept in a variable because the span in the next call only views it.
    const std::vector<E4XNode> nodes = list->nodes();
    OSTREL_TRY(node.replace(cx, index, e4x::ChildValue(std::span<const E4XNode>(nodes))));
  } else {
    OSTREL_TRY(node.replace(cx, index, e4x::ChildValue(value)));
  }
  return receiver;
}

Result<Value> set_name(Context& cx, Value receiver, std::span<const Value> args) {
  const E4XNode node = receiver_xml(receiver).node();
  const E4XNodeKind kind = node.kind();
  if (kind == E4XNodeKind::Text || kind == E4XNodeKind::CData || kind == E4XNodeKind::Comment) return Value();
  Value given = arg(args, 0);
  // A QName whose namespace is "any" is cut down to its local name, so the QName built below gets
  // its namespace as it would from a plain string.
  if (auto q = QNameObject::from(given); q && (*q)->name().ns().is_single_any())
    given = Value((*q)->name().name().value_or(cx.common().ascii_char('*')));
  const Value qname_args[] = {given};
  const Value made = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().qname, qname_args));
  const auto q = QNameObject::from(made);
  if (!q) base::fatal("internal error: new QName made no QName");
  const AvmString local = (*q)->name().name().value_or(cx.common().ascii_char('*'));
  // Checked before the node is touched, so an invalid name leaves both its namespace and its local
  // name as they were.
  if (!e4x::is_xml_name::is_xml_name(local.as_wstr())) {
    const error_messages::ErrorArg bad[] = {local};
    return std::unexpected(error::make_error_with(cx, ErrorId::XmlInvalidName, bad));
  }
  std::optional<e4x::E4XNamespace> ns;
  // Processing instructions take no namespace, and an empty URI counts as none. In both cases ns
  // stays unset, and the write below clears a namespace the node had before.
  if (kind != E4XNodeKind::ProcessingInstruction)
    if (const std::optional<AvmString> uri = (*q)->uri(cx.common().empty_string()); uri && !uri->is_empty())
      ns = e4x::E4XNamespace{*uri, std::nullopt};
  // The new namespace is not declared: the serialiser declares it where the
  // output needs it.
  node.set_namespace(cx.mc, ns);
  node.set_local_name(cx.mc, local);
  node.notify_listeners(cx, receiver, cx.common().str_nameSet(), made, Value(local), xml_of_node);
  return Value();
}

namespace {

// The namespace a node uses as removeNamespace compares it: its URI with the
// prefix of the first declaration of that URI in scope.
e4x::E4XNamespace namespace_in_scope(Context& cx, const std::optional<e4x::E4XNamespace>& own,
                                     const std::vector<e4x::E4XNamespace>& scope) {
  const AvmString uri = own ? own->uri : cx.common().empty_string();
  // The node's own prefix is ignored. With a and b both declared for the same URI, in that order,
  // a node written with prefix b is compared as if it used a. Without a declaration the prefix is
  // unset.
  const auto declared = std::find_if(scope.begin(), scope.end(),
                                     [&](const e4x::E4XNamespace& d) { return e4x::string_eq(d.uri, uri); });
  return e4x::E4XNamespace{uri, declared != scope.end() ? declared->prefix : std::nullopt};
}

using Scope = std::shared_ptr<const std::vector<e4x::E4XNamespace>>;

// The scope candidates an element's children see: its declarations before
// those its ancestors pass down.
Scope candidates_below(E4XNode element, const Scope& outer) {
  const std::vector<e4x::E4XNamespace> own = element.content()->declarations;
  // An element that declares nothing shares its parent's list, so long chains of such elements
  // cost no copies.
  if (own.empty()) return outer;
  return std::make_shared<const std::vector<e4x::E4XNamespace>>(e4x::scope_candidates(own, *outer));
}

}  // namespace

// The walk goes down the subtree with its own stack, carrying each
// element's scope candidates to its children instead of walking up from
// every element. Each element converts the argument again, as a call on it
// would.
Result<Value> remove_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  const E4XNode top = receiver_xml(receiver).node();
  if (!top.is_element()) return receiver;
  std::vector<e4x::E4XNamespace> above;
  for (std::optional<E4XNode> p = top.parent(); p; p = p->parent()) {
    auto c = p->content();
    // Ancestors are visited from the nearest outward, so inner declarations come first in the
    // list, as the lookups by first match need.
    if (c->kind == E4XNodeKind::Element) above.insert(above.end(), c->declarations.begin(), c->declarations.end());
  }
  std::vector<std::pair<E4XNode, Scope>> stack{
      {top, std::make_shared<const std::vector<e4x::E4XNamespace>>(e4x::scope_candidates({}, above))}};
  while (!stack.empty()) {
    const auto [node, outer] = std::move(stack.back());
    stack.pop_back();
    const e4x::E4XNamespace gone = OSTREL_TRY(namespace_argument(cx, arg(args, 0)));
    // Tested again because the conversion just above may have run script.
    if (!node.is_element()) continue;
    // Computed when the element is reached, so it reflects declarations that script may have
    // changed since the element was put on the stack.
    const std::vector<e4x::E4XNamespace> scope = e4x::in_scope_of_candidates(*candidates_below(node, outer));
    // An element that uses the namespace keeps its declaration, and its whole subtree is left
    // alone, since its children are not put on the stack. The same goes for a use by one of its
    // attributes.
    if (namespace_in_scope(cx, node.ns(), scope) == gone) continue;
    const std::vector<E4XNode> attributes = node.content()->attributes;
    if (std::any_of(attributes.begin(), attributes.end(),
                    [&](E4XNode a) { return namespace_in_scope(cx, a.ns(), scope) == gone; }))
      continue;
    // With a prefix only the matching declaration goes; without one, every declaration of the URI
    // on this element does.
    if (gone.prefix)
      node.remove_declaration(cx.mc, gone);
    else
      node.remove_declarations_with_uri(cx.mc, gone.uri);
    // Built again after the removal, so the children no longer see the removed declaration as in
    // scope.
    const Scope inner = candidates_below(node, outer);
    const std::vector<E4XNode> children = node.content()->children;
    // Pushed in reverse so that they are taken off in document order: for children a and b, b is
    // pushed first and a is handled first, together with its subtree.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (it->is_element()) stack.emplace_back(*it, inner);
  }
  return receiver;
}

Result<Value> set_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  const E4XNode node = receiver_xml(receiver).node();
  // Other kinds cannot carry a namespace here; the argument is not even converted for them.
  if (!node.is_element() && !node.is_attribute()) return Value();
  const e4x::E4XNamespace ns = OSTREL_TRY(namespace_argument(cx, arg(args, 0)));
  node.set_namespace(cx.mc, ns);
  if (node.is_element())
    e4x::add_namespace(cx.mc, node, ns);
  else if (const std::optional<E4XNode> up = node.parent())
    e4x::add_namespace(cx.mc, *up, ns);
  return Value();
}

}  // namespace kestrune::avm2::globals::xml
