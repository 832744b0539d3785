// The node record, its construction, name matching and the changes of its lists.
#include "core/avm2/e4x/node.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::e4x {

// Holds XML trees as nodes that point to their parent and, for elements, own ordered lists of
// children, attributes and namespace declarations. Content is reached through content and
// content_mut, whose borrows must not conflict, so many methods copy what they need or end a
// borrow before calling another method on the same node. Changes to a list also have to keep the
// parent links in step. Script-level insert and replace first check for cycles and convert their
// value, then use the plain list methods. Searches, copying and normalisation walk the tree with
// explicit stacks instead of recursion.
bool string_eq(AvmString a, AvmString b) {
  if (AvmString::ptr_eq(a, b)) return true;
  if (a.is_interned() && b.is_interned()) return false;
  return a.as_wstr().eq(b.as_wstr());
}

bool string_eq(const std::optional<AvmString>& a, const std::optional<AvmString>& b) {
  // Two missing strings are equal, but a missing one differs from an empty one. For prefixes this
  // keeps "no prefix known" apart from "the empty prefix".
  if (!a || !b) return !a && !b;
  return string_eq(*a, *b);
}

bool operator==(const E4XNamespace& a, const E4XNamespace& b) {
  return string_eq(a.uri, b.uri) && string_eq(a.prefix, b.prefix);
}

namespace {

void require_element(const E4XNodeContent& c) {
  if (c.kind != E4XNodeKind::Element) [[unlikely]]
    base::fatal("E4XNode should be of element kind");
}

}  // namespace

// ----- construction -----

E4XNode E4XNode::make(gc::Mutation& mc, std::optional<E4XNamespace> ns, std::optional<AvmString> local_name,
                      std::optional<E4XNode> parent, E4XNodeKind kind, std::optional<AvmString> value) {
  std::optional<gc::Gc<E4XNodeData>> p;
  if (parent) p = parent->ptr();
  // Only the link from the new node to its parent is set here. The parent's lists are untouched,
  // so the caller still has to put the node into one of them.
  return E4XNode(mc.make<E4XNodeData>(std::move(ns), local_name, p, E4XNodeContent{kind, value, {}, {}, {}}));
}

E4XNode E4XNode::element(gc::Mutation& mc, std::optional<E4XNamespace> ns, AvmString local_name,
                         std::optional<E4XNode> parent) {
  return make(mc, std::move(ns), local_name, parent, E4XNodeKind::Element, std::nullopt);
}

E4XNode E4XNode::empty_element(gc::Mutation& mc, std::optional<E4XNode> parent) {
  return make(mc, std::nullopt, std::nullopt, parent, E4XNodeKind::Element, std::nullopt);
}

E4XNode E4XNode::text(gc::Mutation& mc, AvmString value, std::optional<E4XNode> parent) {
  return make(mc, std::nullopt, std::nullopt, parent, E4XNodeKind::Text, value);
}

E4XNode E4XNode::cdata(gc::Mutation& mc, AvmString value) {
  return make(mc, std::nullopt, std::nullopt, std::nullopt, E4XNodeKind::CData, value);
}

E4XNode E4XNode::comment(gc::Mutation& mc, AvmString value) {
  return make(mc, std::nullopt, std::nullopt, std::nullopt, E4XNodeKind::Comment, value);
}

E4XNode E4XNode::processing_instruction(gc::Mutation& mc, AvmString target, AvmString value) {
  return make(mc, std::nullopt, target, std::nullopt, E4XNodeKind::ProcessingInstruction, value);
}

E4XNode E4XNode::attribute(gc::Mutation& mc, std::optional<E4XNamespace> ns, AvmString local_name, AvmString value,
                           std::optional<E4XNode> parent) {
  return make(mc, std::move(ns), local_name, parent, E4XNodeKind::Attribute, value);
}

// ----- plain fields -----

const std::optional<E4XNamespace>& E4XNode::ns() const { return ptr_->ns; }
const std::optional<AvmString>& E4XNode::local_name() const { return ptr_->local_name; }
std::optional<E4XNode> E4XNode::parent() const {
  if (!ptr_->parent) return std::nullopt;
  return E4XNode(*ptr_->parent);
}
const std::optional<Object>& E4XNode::notification() const { return ptr_->notification; }

void E4XNode::set_namespace(gc::Mutation& mc, std::optional<E4XNamespace> ns) const {
  gc::Gc<E4XNodeData>::write(mc, ptr_).ns = std::move(ns);
}
void E4XNode::set_local_name(gc::Mutation& mc, std::optional<AvmString> name) const {
  gc::Gc<E4XNodeData>::write(mc, ptr_).local_name = name;
}
void E4XNode::set_parent(gc::Mutation& mc, std::optional<E4XNode> parent) const {
  auto& d = gc::Gc<E4XNodeData>::write(mc, ptr_);
  if (parent)
    d.parent = parent->ptr();
  else
    d.parent.reset();
}
void E4XNode::set_notification(gc::Mutation& mc, std::optional<Object> f) const {
  gc::Gc<E4XNodeData>::write(mc, ptr_).notification = f;
}

// ----- content -----

ContentRef E4XNode::content() const { return ContentRef(*ptr_); }
// The borrow is taken before the barrier, so a conflicting one fails first.
ContentMut E4XNode::content_mut(gc::Mutation& mc) const {
  ContentMut guard(*ptr_);
  gc::Gc<E4XNodeData>::write(mc, ptr_);
  return guard;
}
E4XNodeKind E4XNode::kind() const { return content()->kind; }
bool E4XNode::is_text() const {
  const E4XNodeKind k = kind();
  return k == E4XNodeKind::Text || k == E4XNodeKind::CData;
}
std::optional<AvmString> E4XNode::value() const { return content()->value; }
void E4XNode::set_value(gc::Mutation& mc, AvmString value) const {
  auto c = content_mut(mc);
  // The call is silently ignored on an element, whose text lives in child nodes.
  if (c->kind != E4XNodeKind::Element) c->value = value;
}

bool E4XNode::has_simple_content() const {
  auto c = content();
  switch (c->kind) {
    case E4XNodeKind::Text:
    case E4XNodeKind::CData:
    case E4XNodeKind::Attribute: return true;
    case E4XNodeKind::Comment:
    case E4XNodeKind::ProcessingInstruction: return false;
    case E4XNodeKind::Element:
      // Text, comments and processing instructions among the children do not matter, so an element
      // with no children at all is simple too.
      return std::none_of(c->children.begin(), c->children.end(), [](E4XNode n) { return n.is_element(); });
  }
  return false;
}

// ----- reading -----

bool E4XNode::has_complex_content() const {
  auto c = content();
  return c->kind == E4XNodeKind::Element &&
         std::any_of(c->children.begin(), c->children.end(), [](E4XNode n) { return n.is_element(); });
}

std::optional<std::size_t> E4XNode::child_index() const {
  const auto p = parent();
  // Attributes have a parent but sit in its separate attribute list, so they have no child index.
  if (!p || is_attribute()) return std::nullopt;
  auto c = p->content();
  if (c->kind != E4XNodeKind::Element) [[unlikely]]
    base::fatal("parent must be an element");
  // The search compares node identity, not content. A node whose parent does not list it breaks
  // the tree's main invariant, hence the fatal error.
  const auto it = std::find(c->children.begin(), c->children.end(), *this);
  if (it == c->children.end()) [[unlikely]]
    base::fatal("must be an element");
  return static_cast<std::size_t>(it - c->children.begin());
}

bool E4XNode::matches_name(const Multiname& name) const {
  // Attribute names match attributes only, and other names never match them, even for the
  // wildcard.
  if (name.is_attribute() != is_attribute()) return false;
  const auto& own_name = local_name();
  if (name.name()) {
    if (!own_name || !string_eq(*own_name, *name.name())) return false;
  } else if ((name.flags() & IS_QNAME) == 0) {
    return true;
  }
  // Nodes made without a local name, such as text and comments, cannot match a qualified wildcard.
  if (!own_name) return false;
  const NamespaceSet& set = name.ns();
  if (set.is_single_any()) return true;

  std::span<const Namespace> list = set.list();
  std::optional<Namespace> single;
  if (set.is_single()) {
    single = set.single_ns();
    // A single namespace is viewed as a list of one so that the tests below serve both cases. The
    // span points into single, which must therefore outlive it.
    list = std::span<const Namespace>(&*single, 1);
  }
  const AvmString* uri = ns() ? &ns()->uri : nullptr;
  const bool any_plain =
      std::any_of(list.begin(), list.end(), [](Namespace n) { return n.kind() == NamespaceKind::Namespace; });
  // If the name has no namespace of the plain kind, it can only mean nodes without a namespace
  // URI.
  if (!any_plain) return !uri || uri->is_empty();
  for (const Namespace n : list) {
    // A node without a namespace is treated like one with an empty URI.
    if (uri ? string_eq(n.uri(), *uri) : n.uri().is_empty()) return true;
  }
  return false;
}

bool E4XNode::has_property(const Multiname& name) const {
  if (name.ns().is_single()) {
    const auto& ns = name.ns().single_ns();
    if (ns && ns->kind() == NamespaceKind::Namespace && !ns->uri().is_empty()) return false;
  }
  if (name.name()) {
    // A single node acts as a list of one, so "0" is present and "1" is not. A numeric name is
    // settled here and never compared with child names.
    if (auto index = index_of_string(*name.name())) return *index == 0;
  }
  auto c = content();
  if (c->kind != E4XNodeKind::Element) return false;
  const auto& list = name.is_attribute() ? c->attributes : c->children;
  return std::any_of(list.begin(), list.end(), [&](E4XNode n) { return n.matches_name(name); });
}

void E4XNode::descendants(const Multiname& name, std::vector<E4XNode>& out) const {
  struct Frame {
    E4XNode node;
    std::size_t next;
  };
  std::vector<Frame> stack;
  // Entering an element reports its matching attributes before any of its children are visited,
  // which gives document order. Nodes of other kinds are not pushed, as they have nothing below
  // them.
  auto enter = [&](E4XNode n) {
    auto c = n.content();
    if (c->kind != E4XNodeKind::Element) return;
    if (name.is_attribute()) {
      for (E4XNode a : c->attributes)
        if (a.matches_name(name)) out.push_back(a);
    }
    stack.push_back(Frame{n, 0});
  };
  enter(*this);
  while (!stack.empty()) {
    // This reference is good only until enter pushes a frame, which may move the stack's storage.
    // The position is therefore advanced before the child is entered.
    Frame& top = stack.back();
    std::optional<E4XNode> child;
    {
      auto c = top.node.content();
      if (top.next < c->children.size()) child = c->children[top.next++];
    }
    if (!child) {
      stack.pop_back();
      continue;
    }
    if (child->matches_name(name)) out.push_back(*child);
    enter(*child);
  }
}

bool E4XNode::is_self_or_ancestor(E4XNode other) const {
  // The walk begins at this node, so a node counts as its own ancestor here. The cycle checks rely
  // on that to refuse putting an element into itself.
  for (std::optional<E4XNode> n = *this; n; n = n->parent())
    if (*n == other) return true;
  return false;
}

namespace {

template <class Keep>
std::vector<E4XNode> filter_children(const E4XNode& node, Keep keep) {
  std::vector<E4XNode> out;
  auto c = node.content();
  // Only elements have children to offer; every other kind gives an empty result.
  if (c->kind != E4XNodeKind::Element) return out;
  for (E4XNode child : c->children)
    if (keep(child)) out.push_back(child);
  return out;
}

}  // namespace

std::vector<E4XNode> E4XNode::elements(const Multiname& name) const {
  return filter_children(*this, [&](E4XNode n) { return n.is_element() && n.matches_name(name); });
}
std::vector<E4XNode> E4XNode::processing_instructions(const Multiname& name) const {
  return filter_children(
      *this, [&](E4XNode n) { return n.kind() == E4XNodeKind::ProcessingInstruction && n.matches_name(name); });
}
std::vector<E4XNode> E4XNode::text_children() const {
  return filter_children(*this, [](E4XNode n) { return n.is_text(); });
}
std::vector<E4XNode> E4XNode::comments() const {
  return filter_children(*this, [](E4XNode n) { return n.kind() == E4XNodeKind::Comment; });
}

// ----- changing -----

void E4XNode::append_child(gc::Mutation& mc, E4XNode child) const {
  auto c = content_mut(mc);
  if (c->kind != E4XNodeKind::Element) [[unlikely]]
    base::fatal("append_child must be called on an Element node");
  // Link and list entry are set together. A former parent's list is not touched, so a node that is
  // moved has to be taken out there by the caller.
  child.set_parent(mc, *this);
  c->children.push_back(child);
}

void E4XNode::append_attribute(gc::Mutation& mc, E4XNode attribute) const {
  auto c = content_mut(mc);
  require_element(*c);
  attribute.set_parent(mc, *this);
  c->attributes.push_back(attribute);
}

void E4XNode::add_declaration(gc::Mutation& mc, E4XNamespace ns) const {
  auto c = content_mut(mc);
  require_element(*c);
  c->declarations.push_back(std::move(ns));
}

void E4XNode::insert_at(gc::Mutation& mc, std::size_t index, E4XNode child) const {
  auto c = content_mut(mc);
  require_element(*c);
  // Inserting at exactly the size appends. Anything beyond is a caller's mistake, so callers with
  // an unchecked index clamp it first.
  if (index > c->children.size()) [[unlikely]]
    base::fatal("insert_at past the end of the child list");
  child.set_parent(mc, *this);
  c->children.insert(c->children.begin() + static_cast<std::ptrdiff_t>(index), child);
}

void E4XNode::insert_attribute_at(gc::Mutation& mc, std::size_t index, E4XNode attribute) const {
  auto c = content_mut(mc);
  require_element(*c);
  attribute.set_parent(mc, *this);
  // Unlike insert_at, an index past the end is accepted and means append.
  c->attributes.insert(c->attributes.begin() + static_cast<std::ptrdiff_t>(std::min(index, c->attributes.size())),
                       attribute);
}

namespace {

void remove_from(std::vector<E4XNode>& list, E4XNode node) {
  const auto it = std::find(list.begin(), list.end(), node);
  // A node that is not in the list is no error, and the list stays as it is.
  if (it != list.end()) list.erase(it);
}

}  // namespace

void E4XNode::remove_child(gc::Mutation& mc, E4XNode node) const {
  {
    auto c = content_mut(mc);
    if (c->kind == E4XNodeKind::Element) remove_from(c->children, node);
  }
  // The link is cleared whether or not the list held the node, so the caller must pass a child of
  // this element.
  node.set_parent(mc, std::nullopt);
}

void E4XNode::remove_attribute(gc::Mutation& mc, E4XNode node) const {
  {
    auto c = content_mut(mc);
    if (c->kind == E4XNodeKind::Element) remove_from(c->attributes, node);
  }
  node.set_parent(mc, std::nullopt);
}

void E4XNode::remove_children(gc::Mutation& mc, std::span<const E4XNode> nodes) const {
  {
    // The set makes this one pass over the children instead of one search per removed node. Each
    // hit is erased from it, so a node is taken out once at most.
    std::unordered_set<const E4XNodeData*> gone;
    for (E4XNode n : nodes) gone.insert(n.ptr().get());
    auto c = content_mut(mc);
    if (c->kind == E4XNodeKind::Element)
      std::erase_if(c->children, [&](E4XNode n) { return gone.erase(n.ptr().get()) > 0; });
  }
  for (E4XNode n : nodes) n.set_parent(mc, std::nullopt);
}

void E4XNode::remove_child_at(gc::Mutation& mc, std::size_t index) const {
  std::optional<E4XNode> removed;
  {
    auto c = content_mut(mc);
    // An index past the end does nothing, which replace relies on when it is given one.
    if (c->kind != E4XNodeKind::Element || index >= c->children.size()) return;
    // The node is kept aside before the erase, as its parent link still has to be cleared.
    removed = c->children[index];
    c->children.erase(c->children.begin() + static_cast<std::ptrdiff_t>(index));
  }
  removed->set_parent(mc, std::nullopt);
}

void E4XNode::remove_all_children(gc::Mutation& mc) const {
  std::vector<E4XNode> removed;
  {
    auto c = content_mut(mc);
    if (c->kind != E4XNodeKind::Element) return;
    // The swap empties the element in one step and leaves the old children in a local list for
    // unlinking.
    removed.swap(c->children);
  }
  for (E4XNode n : removed) n.set_parent(mc, std::nullopt);
}

RemovedMatch E4XNode::remove_matching(gc::Mutation& mc, const Multiname& name, bool attributes) const {
  std::vector<E4XNode> removed;
  RemovedMatch first{0, std::nullopt};
  {
    auto c = content_mut(mc);
    if (c->kind != E4XNodeKind::Element) return first;
    auto& list = attributes ? c->attributes : c->children;
    // With no match the result holds the list's size, a position where a new node can be appended.
    // A node that is not an element gives 0 instead.
    first.index = list.size();
    // A missing name takes the whole list without looking at namespaces.
    const bool any = !name.name().has_value();
    std::vector<E4XNode> kept;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const E4XNode n = list[i];
      if (any || n.matches_name(name)) {
        // Only the first hit is reported, with its index before the removal. Among children a, b,
        // c, b the name "b" gives index 1 and the first b, while both are removed.
        if (!first.node) first = RemovedMatch{i, n};
        removed.push_back(n);
      } else {
        kept.push_back(n);
      }
    }
    list.swap(kept);
  }
  for (E4XNode n : removed) n.set_parent(mc, std::nullopt);
  return first;
}

RemovedMatch E4XNode::remove_matching_children(gc::Mutation& mc, const Multiname& name) const {
  return remove_matching(mc, name, false);
}

RemovedMatch E4XNode::remove_matching_attributes(gc::Mutation& mc, const Multiname& name) const {
  return remove_matching(mc, name, true);
}

void E4XNode::remove_matching_element_children(gc::Mutation& mc, const Multiname& name) const {
  // The wildcard clears text, comments and processing instructions as well; a given name removes
  // elements only.
  if (!name.name()) {
    remove_all_children(mc);
    return;
  }
  std::vector<E4XNode> removed;
  {
    auto c = content_mut(mc);
    if (c->kind != E4XNodeKind::Element) return;
    std::vector<E4XNode> kept;
    for (E4XNode n : c->children)
      (n.is_element() && n.matches_name(name) ? removed : kept).push_back(n);
    c->children.swap(kept);
  }
  for (E4XNode n : removed) n.set_parent(mc, std::nullopt);
}

void E4XNode::remove_declarations_with_uri(gc::Mutation& mc, AvmString uri) const {
  auto c = content_mut(mc);
  if (c->kind != E4XNodeKind::Element) return;
  std::erase_if(c->declarations, [&](const E4XNamespace& d) { return string_eq(d.uri, uri); });
}

void E4XNode::remove_declaration(gc::Mutation& mc, const E4XNamespace& ns) const {
  auto c = content_mut(mc);
  if (c->kind != E4XNodeKind::Element) return;
  // URI and prefix both have to agree, and a declaration without a prefix equals only another
  // without one.
  std::erase_if(c->declarations, [&](const E4XNamespace& d) { return d == ns; });
}

// ----- insert and replace -----

namespace {

Error cyclical_loop(Context& cx) { return error::make_error(cx, ErrorId::XmlCyclicalLoop); }

// The node a single value becomes in a child list: an XML object's own node
// (unless an attribute) after the cycle check, otherwise a new text node of
// the value's string. Nothing changes when this fails.
Result<E4XNode> child_node_of(Context& cx, E4XNode self, const ChildValue& value) {
  if (const E4XNode* node = std::get_if<E4XNode>(&value)) {
    if (!node->is_attribute()) {
      // Only an element can contain self, so other kinds skip the climb to the root.
      if (node->is_element() && self.is_self_or_ancestor(*node)) return std::unexpected(cyclical_loop(cx));
      return *node;
    }
    // An attribute goes in as a text node holding its value.
    return E4XNode::text(cx.mc, *node->value(), self);
  }
  const Value& v = std::get<Value>(value);
  // The conversion can fail, and it runs before any node is made or any list is changed.
  const AvmString s = OSTREL_TRY(v.coerce_to_string(cx));
  return E4XNode::text(cx.mc, s, self);
}

// Every node of a list is checked before any goes in: a list holding this
// element or an ancestor of it would make the tree cyclic.
Result<void> check_list(Context& cx, E4XNode self, std::span<const E4XNode> nodes) {
  for (E4XNode n : nodes)
    if (self.is_self_or_ancestor(n)) return std::unexpected(cyclical_loop(cx));
  return {};
}

void insert_list(gc::Mutation& mc, E4XNode self, std::size_t index, std::span<const E4XNode> nodes) {
  index = std::min(index, self.content()->children.size());
  // Each node goes one place further on, which keeps the order: inserting x, y at 1 into a, b
  // gives a, x, y, b.
  for (std::size_t i = 0; i < nodes.size(); ++i) self.insert_at(mc, index + i, nodes[i]);
}

}  // namespace

Result<void> E4XNode::insert(Context& cx, std::size_t index, const ChildValue& value) const {
  if (!is_element()) return {};
  if (const auto* list = std::get_if<std::span<const E4XNode>>(&value)) {
    // The check covers the whole list before the first insertion, so a refused list leaves the
    // element unchanged.
    OSTREL_TRY(check_list(cx, *this, *list));
    insert_list(cx.mc, *this, index, *list);
    return {};
  }
  if (const E4XNode* node = std::get_if<E4XNode>(&value)) {
    if (is_self_or_ancestor(*node)) return std::unexpected(cyclical_loop(cx));
  }
  // The converted node takes the index directly: no placeholder is left
  // behind when the conversion or the check fails.
  const E4XNode child = OSTREL_TRY(child_node_of(cx, *this, value));
  // The size is read after the conversion, because turning a value into a string may run script
  // that changes this list. The read borrow ends with this statement, before insert_at asks for a
  // mutable one.
  const std::size_t at = std::min(index, content()->children.size());
  insert_at(cx.mc, at, child);
  return {};
}

Result<void> E4XNode::replace(Context& cx, std::size_t index, const ChildValue& value) const {
  if (!is_element()) return {};
  if (const auto* list = std::get_if<std::span<const E4XNode>>(&value)) {
    OSTREL_TRY(check_list(cx, *this, *list));
    // Removal comes first, so replacing index 1 of a, b, c by x, y gives a, x, y, c. It also lets
    // a list that holds the replaced node link it again afterwards.
    remove_child_at(cx.mc, index);
    insert_list(cx.mc, *this, index, *list);
    return {};
  }
  const E4XNode child = OSTREL_TRY(child_node_of(cx, *this, value));
  child.set_parent(cx.mc, *this);
  std::optional<E4XNode> old;
  {
    auto c = content_mut(cx.mc);
    // An index past the end appends the child and replaces nothing.
    if (index < c->children.size()) {
      old = c->children[index];
      c->children[index] = child;
    } else {
      c->children.push_back(child);
    }
  }
  // When a node replaces itself its parent link must stay, so it is cleared only for a different
  // old node.
  if (old && *old != child) old->set_parent(cx.mc, std::nullopt);
  return {};
}

// ----- notification -----

void E4XNode::notify_listeners(Context& cx, Value changed, AvmString command, Value target, Value detail,
                               XmlObjectMaker make_xml) const {
  // Listeners run from the changed node up to the root. The parent is read after the call, so if a
  // listener moves the node, the walk follows its new parent.
  for (std::optional<E4XNode> n = *this; n; n = n->parent()) {
    const std::optional<avm2::Object> listener = n->notification();
    if (!listener) continue;
    auto current = make_xml(cx, *n);
    // A node whose XML object cannot be made is skipped, and its ancestors are still told.
    if (!current) continue;
    // The first argument is the node the listener is attached to, which differs at each level; the
    // other four stay the same.
    const Value args[] = {*current, Value(command), changed, target, detail};
    auto called = Value(*listener).call(Value::null(), args, cx);
    if (!called) continue;  // dropped: the change the listener hears about has happened

  }
}

// ----- copy -----

E4XNode E4XNode::deep_copy(gc::Mutation& mc) const {
  // Copies kind, names and value but neither lists nor the notification function, so listeners do
  // not follow a copy.
  auto shallow = [&](E4XNode n, std::optional<E4XNode> parent) {
    auto c = n.content();
    return make(mc, n.ns(), n.local_name(), parent, c->kind, c->value);
  };
  const E4XNode root = shallow(*this, std::nullopt);
  std::vector<std::pair<E4XNode, E4XNode>> stack{{*this, root}};
  while (!stack.empty()) {
    // Taken by value, since pop_back destroys the stack entry.
    const auto [from, to] = stack.back();
    stack.pop_back();
    std::vector<E4XNode> attributes, children;
    std::vector<E4XNamespace> declarations;
    {
      auto c = from.content();
      if (c->kind != E4XNodeKind::Element) continue;
      declarations = c->declarations;
      // Attributes and children are linked to the copy, never to the source element, so the two
      // trees share no nodes.
      for (E4XNode a : c->attributes) attributes.push_back(shallow(a, to));
      for (E4XNode child : c->children) {
        const E4XNode copy = shallow(child, to);
        children.push_back(copy);
        // Only elements have lists left to fill. The copy is already in its place among the
        // children, so the order in which the stack is worked off does not affect the result.
        if (child.is_element()) stack.emplace_back(child, copy);
      }
    }
    auto c = to.content_mut(mc);
    c->attributes = std::move(attributes);
    c->children = std::move(children);
    c->declarations = std::move(declarations);
  }
  return root;
}

// ----- namespaces and normalisation -----

void add_namespace(gc::Mutation& mc, E4XNode node, const E4XNamespace& ns) {
  if (!ns.prefix || !node.is_element()) return;
  // The empty prefix would declare a default namespace, which cannot hold for an element that
  // itself has no namespace.
  if (ns.prefix->is_empty() && (!node.ns() || node.ns()->uri.is_empty())) return;
  {
    auto c = node.content_mut(mc);
    auto& decls = c->declarations;
    const auto same_prefix = std::find_if(decls.begin(), decls.end(),
                                          [&](const E4XNamespace& d) { return string_eq(d.prefix, ns.prefix); });
    // A prefix can stand for one URI only, so a declaration that binds it to a different URI gives
    // way to the new one.
    if (same_prefix != decls.end() && !string_eq(same_prefix->uri, ns.uri)) decls.erase(same_prefix);
    decls.push_back(ns);
  }
  auto clear_prefix = [&](E4XNode n) {
    // Names that used this prefix keep their URI but lose the prefix, on the element itself and on
    // its attributes. Names of child elements are left alone.
    if (n.ns() && string_eq(n.ns()->prefix, ns.prefix)) n.set_namespace(mc, E4XNamespace{n.ns()->uri, std::nullopt});
  };
  clear_prefix(node);
  std::vector<E4XNode> attributes = node.content()->attributes;
  for (E4XNode a : attributes) clear_prefix(a);
}

namespace {

bool is_xml_white(wstr::WStr s) {
  // An empty string passes as well, so normalize also drops empty text nodes.
  return std::all_of(s.begin(), s.end(), [](std::uint16_t u) { return u == '\t' || u == '\n' || u == '\r' || u == ' '; });
}

}  // namespace

void normalize(gc::Mutation& mc, E4XNode node) {
  std::vector<E4XNode> stack{node};
  while (!stack.empty()) {
    const E4XNode element = stack.back();
    stack.pop_back();
    if (!element.is_element()) continue;
    // The list is copied so that no borrow of the element is open when content_mut is called
    // below.
    std::vector<E4XNode> children = element.content()->children;
    std::vector<E4XNode> kept, removed;
    for (std::size_t i = 0; i < children.size();) {
      const E4XNode child = children[i];
      if (!child.is_text()) {
        if (child.is_element()) stack.push_back(child);
        kept.push_back(child);
        ++i;
        continue;
      }
      // Finds the end of the run of neighbouring text and CDATA nodes; j is the first index after
      // it.
      std::size_t j = i + 1;
      while (j < children.size() && children[j].is_text()) ++j;
      if (j > i + 1) {
        wstr::WString merged;
        // The first node of a run takes the joined text and the others are dropped, so a reference
        // to the first stays in the tree. It keeps its own kind, text or CDATA.
        for (std::size_t k = i; k < j; ++k) merged.push_str(*children[k].value());
        child.set_value(mc, AvmString::from_wstring(mc, std::move(merged)));
        for (std::size_t k = i + 1; k < j; ++k) removed.push_back(children[k]);
      }
      (is_xml_white(child.value()->as_wstr()) ? removed : kept).push_back(child);
      // The white-space test came after the merge, so a blank next to real text survives as part
      // of it. For example " ", "a", an element and " " leave " a" and the element.
      i = j;
    }
    // Merging and dropping both shorten the list, so equal sizes mean nothing changed and the
    // element is not written to.
    if (kept.size() != children.size()) {
      element.content_mut(mc)->children = std::move(kept);
      for (E4XNode n : removed) n.set_parent(mc, std::nullopt);
    }
  }
}

}  // namespace kestrune::avm2::e4x
