#pragma once
// The tree behind XML and XMLList objects. An E4XNode is a handle to one
// arena record; handles are copied freely and compared by identity.
//
// A record holds its name (namespace and local name), its parent and its
// change listener as plain fields, replaced through the write barrier; its
// kind, value and lists sit behind a borrow flag, so one node's lists can be
// walked while other nodes change. Borrowing a node's content for change
// while it is borrowed (or the reverse) is fatal.
//
// Invariants kept by the operations:
//   - only elements have attributes, children and declarations; a list
//     operation on another kind does nothing (or finds nothing);
//   - a node put into an element's attribute or child list gets that element
//     as parent; a node taken out loses its parent link;
//   - no operation makes a node its own ancestor (insert and replace refuse
//     with #1118 before changing anything), so every walk of the tree ends.
// The walks over a tree (copy, equality, descendants, normalisation, the
// serialiser) keep their own stacks: nesting depth is bounded by memory only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"
#include "base/fatal.hpp"
#include "gc/gc.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::e4x {

// The string equality of E4X and of the equality operators: the same string
// is equal; two different interned strings are unequal unread; otherwise the
// units are compared (a narrow and a wide string with the same units are equal).
bool string_eq(AvmString a, AvmString b);
bool string_eq(const std::optional<AvmString>& a, const std::optional<AvmString>& b);

// A namespace as a node carries it: a URI and an optional prefix.
struct E4XNamespace {
  AvmString uri;
  std::optional<AvmString> prefix;

  void trace(gc::Tracer& tracer) const {
    tracer.trace(uri);
    tracer.trace(prefix);
  }
  // URIs equal, and prefixes both absent or both present and equal.
  friend bool operator==(const E4XNamespace& a, const E4XNamespace& b);
};

enum class E4XNodeKind : std::uint8_t { Text, CData, Comment, ProcessingInstruction, Attribute, Element };

class E4XNode;
class E4XNodeData;

// The XML object wrapping a node, as the XML class makes them: the listener
// of a change is handed one for the node it was installed on.
using XmlObjectMaker = Result<Value> (*)(Context& cx, E4XNode node);

// What sits behind a node's borrow flag. `value` is set for every kind but
// Element; the three lists are used by elements only.
struct E4XNodeContent {
  E4XNodeKind kind;
  std::optional<AvmString> value;
  std::vector<E4XNode> attributes;
  std::vector<E4XNode> children;
  std::vector<E4XNamespace> declarations;

  void trace(gc::Tracer& tracer) const;
};

// The value given to insert and replace: the node of an XML object, the
// nodes of an XMLList object, or any other value.
using ChildValue = std::variant<E4XNode, std::span<const E4XNode>, Value>;

struct RemovedMatch;

// The borrows of a node's content, kept in the node's own record (one arena
// object per node): any number of shared ones, or one exclusive one. A
// conflicting borrow is fatal ("already borrowed", "already mutably borrowed").
class ContentRef {
public:
  explicit ContentRef(const E4XNodeData& node);
  ContentRef(ContentRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  ContentRef(const ContentRef&) = delete;
  ContentRef& operator=(const ContentRef&) = delete;
  ~ContentRef();
  const E4XNodeContent& operator*() const;
  const E4XNodeContent* operator->() const { return &**this; }

private:
  const E4XNodeData* node_;
};

class ContentMut {
public:
  explicit ContentMut(const E4XNodeData& node);
  ContentMut(ContentMut&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  ContentMut(const ContentMut&) = delete;
  ContentMut& operator=(const ContentMut&) = delete;
  ~ContentMut();
  E4XNodeContent& operator*() const;
  E4XNodeContent* operator->() const { return &**this; }

private:
  const E4XNodeData* node_;
};

class E4XNode {
public:
  static E4XNode element(gc::Mutation& mc, std::optional<E4XNamespace> ns, AvmString local_name,
                         std::optional<E4XNode> parent);
  static E4XNode text(gc::Mutation& mc, AvmString value, std::optional<E4XNode> parent);
  // An element without name or namespace: the slot an assignment fills.
  static E4XNode empty_element(gc::Mutation& mc, std::optional<E4XNode> parent);
  static E4XNode cdata(gc::Mutation& mc, AvmString value);
  static E4XNode comment(gc::Mutation& mc, AvmString value);
  static E4XNode processing_instruction(gc::Mutation& mc, AvmString target, AvmString value);
  static E4XNode attribute(gc::Mutation& mc, std::optional<E4XNamespace> ns, AvmString local_name, AvmString value,
                           std::optional<E4XNode> parent);

  // ----- plain fields -----
  const std::optional<E4XNamespace>& ns() const;
  const std::optional<AvmString>& local_name() const;
  std::optional<E4XNode> parent() const;
  const std::optional<avm2::Object>& notification() const;
  void set_namespace(gc::Mutation& mc, std::optional<E4XNamespace> ns) const;
  void set_local_name(gc::Mutation& mc, std::optional<AvmString> name) const;
  void set_parent(gc::Mutation& mc, std::optional<E4XNode> parent) const;
  void set_notification(gc::Mutation& mc, std::optional<avm2::Object> f) const;

  // ----- the content behind the borrow flag -----
  ContentRef content() const;
  ContentMut content_mut(gc::Mutation& mc) const;
  E4XNodeKind kind() const;
  bool is_element() const { return kind() == E4XNodeKind::Element; }
  bool is_attribute() const { return kind() == E4XNodeKind::Attribute; }
  // Text or CDATA.
  bool is_text() const;
  // Text (not CDATA) or an attribute: the nodes whose value a write takes as a string.
  bool is_text_or_attribute() const {
    const E4XNodeKind k = kind();
    return k == E4XNodeKind::Text || k == E4XNodeKind::Attribute;
  }
  // The value of a non-element (none for elements).
  std::optional<AvmString> value() const;
  void set_value(gc::Mutation& mc, AvmString value) const;
  // Text, CDATA and attributes, and elements none of whose children is an element.
  bool has_simple_content() const;
  // An element with at least one element child.
  bool has_complex_content() const;

  // ----- reading -----
  // The position in the parent's child list; none without parent or for attributes.
  std::optional<std::size_t> child_index() const;
  bool matches_name(const Multiname& name) const;
  // The own-property test of an XML object: index 0, or a matching attribute or child.
  bool has_property(const Multiname& name) const;
  // Appends the matching descendants in document order (attributes first for
  // an attribute name, then each child followed by its own descendants).
  void descendants(const Multiname& name, std::vector<E4XNode>& out) const;
  // Whether `other` is this node or one of its ancestors.
  bool is_self_or_ancestor(E4XNode other) const;

  // The child filters of XML.elements, processingInstructions, text and comments.
  std::vector<E4XNode> elements(const Multiname& name) const;
  std::vector<E4XNode> processing_instructions(const Multiname& name) const;
  std::vector<E4XNode> text_children() const;
  std::vector<E4XNode> comments() const;

  // ----- changing -----
  void append_child(gc::Mutation& mc, E4XNode child) const;
  void append_attribute(gc::Mutation& mc, E4XNode attribute) const;
  void add_declaration(gc::Mutation& mc, E4XNamespace ns) const;
  void insert_at(gc::Mutation& mc, std::size_t index, E4XNode child) const;
  // Puts an attribute back among the attributes at `index` (at most the end).
  void insert_attribute_at(gc::Mutation& mc, std::size_t index, E4XNode attribute) const;
  void remove_child(gc::Mutation& mc, E4XNode node) const;
  void remove_child_at(gc::Mutation& mc, std::size_t index) const;
  // remove_child for each node in one sweep of the list (each node taken
  // out once, at its first place).
  void remove_children(gc::Mutation& mc, std::span<const E4XNode> nodes) const;
  void remove_attribute(gc::Mutation& mc, E4XNode node) const;
  void remove_all_children(gc::Mutation& mc) const;
  RemovedMatch remove_matching_children(gc::Mutation& mc, const Multiname& name) const;
  RemovedMatch remove_matching_attributes(gc::Mutation& mc, const Multiname& name) const;
  void remove_matching_element_children(gc::Mutation& mc, const Multiname& name) const;
  void remove_declarations_with_uri(gc::Mutation& mc, AvmString uri) const;
  void remove_declaration(gc::Mutation& mc, const E4XNamespace& ns) const;
  // [[Insert]] and [[Replace]]: a value that would make a node its own
  // ancestor fails with #1118 and a failed conversion returns its error,
  // both before anything changes.
  Result<void> insert(Context& cx, std::size_t index, const ChildValue& value) const;
  Result<void> replace(Context& cx, std::size_t index, const ChildValue& value) const;
  // Tells the listeners of this node and of its ancestors, nearest first,
  // about a change ("attributeAdded", "attributeChanged", "nameSet"): each
  // gets (its own node's XML object, command, changed, target, detail), called
  // with its bound receiver or its scope's global object. What a listener
  // throws is dropped and the walk goes on.
  void notify_listeners(Context& cx, Value changed, AvmString command, Value target, Value detail,
                        XmlObjectMaker make_xml) const;
  // A copy of the subtree without parent or notification; declarations are shared.
  E4XNode deep_copy(gc::Mutation& mc) const;

  gc::Gc<E4XNodeData> ptr() const { return ptr_; }
  friend bool operator==(E4XNode a, E4XNode b) { return a.ptr_ == b.ptr_; }
  void trace(gc::Tracer& tracer) const { tracer.trace(ptr_); }
  explicit E4XNode(gc::Gc<E4XNodeData> ptr) : ptr_(ptr) {}

private:
  static E4XNode make(gc::Mutation& mc, std::optional<E4XNamespace> ns, std::optional<AvmString> local_name,
                      std::optional<E4XNode> parent, E4XNodeKind kind, std::optional<AvmString> value);
  RemovedMatch remove_matching(gc::Mutation& mc, const Multiname& name, bool attributes) const;
  gc::Gc<E4XNodeData> ptr_;
};

// What remove_matching_children and remove_matching_attributes answer: the
// index of the first match and that node, or (list length, none).
struct RemovedMatch {
  std::size_t index;
  std::optional<E4XNode> node;
};

class E4XNodeData final : public gc::Object {
public:
  E4XNodeData(std::optional<E4XNamespace> ns, std::optional<AvmString> local_name,
              std::optional<gc::Gc<E4XNodeData>> parent, E4XNodeContent content)
      : ns(std::move(ns)), local_name(local_name), parent(parent), content(std::move(content)) {}
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(ns);
    tracer.trace(local_name);
    tracer.trace(parent);
    tracer.trace(notification);
    tracer.trace(content);
  }

  std::optional<E4XNamespace> ns;
  std::optional<AvmString> local_name;
  std::optional<gc::Gc<E4XNodeData>> parent;
  std::optional<avm2::Object> notification;
  // Reached only through ContentRef and ContentMut (E4XNode::content and
  // content_mut), which keep the borrow count.
  mutable E4XNodeContent content;
  mutable std::intptr_t borrows = 0;  // > 0: shared borrows; -1: borrowed mutably
};

inline ContentRef::ContentRef(const E4XNodeData& node) : node_(&node) {
  if (node.borrows < 0) [[unlikely]]
    base::fatal("already mutably borrowed");
  ++node.borrows;
}
inline ContentRef::~ContentRef() {
  if (node_) --node_->borrows;
}
inline const E4XNodeContent& ContentRef::operator*() const { return node_->content; }

inline ContentMut::ContentMut(const E4XNodeData& node) : node_(&node) {
  if (node.borrows != 0) [[unlikely]]
    base::fatal("already borrowed");
  node.borrows = -1;
}
inline ContentMut::~ContentMut() {
  if (node_) node_->borrows = 0;
}
inline E4XNodeContent& ContentMut::operator*() const { return node_->content; }

inline void E4XNodeContent::trace(gc::Tracer& tracer) const {
  tracer.trace(value);
  tracer.trace(attributes);
  tracer.trace(children);
  tracer.trace(declarations);
}

// The declarations in scope at a node, nearest first: walking up, each
// element's declarations in order, each kept unless a kept one has the same
// prefix (for one without prefix: the same URI).
std::vector<E4XNamespace> in_scope_namespaces(E4XNode node);
// The serialiser carries scopes down instead of walking up per element:
// the candidates of an element are its own declarations followed by its
// parent's candidates, keeping for each prefix only the first declaration
// with it and, for declarations without prefix, only the first with its URI
// (the later ones can never be kept). The in-scope list of an element is the
// fold of its candidates, the same as in_scope_namespaces gives.
std::vector<E4XNamespace> scope_candidates(std::span<const E4XNamespace> own, std::span<const E4XNamespace> outer);
std::vector<E4XNamespace> in_scope_of_candidates(std::span<const E4XNamespace> candidates);

// [[AddInScopeNamespace]].
void add_namespace(gc::Mutation& mc, E4XNode node, const E4XNamespace& ns);

// Merges adjacent text and CDATA children and drops white ones, through the
// whole subtree.
void normalize(gc::Mutation& mc, E4XNode node);

// Structural equality: names, kinds and values, attributes in any order,
// children in order; prefixes and declarations are not compared.
bool node_equals(E4XNode a, E4XNode b);

// The operand of an equality with an XML object: another XML object's node
// or any other value.
using XmlOperand = std::variant<E4XNode, Value>;
// XML equality with a value (the == operator, XMLList.contains).
Result<bool> equals_value(Context& cx, E4XNode x, const XmlOperand& v);

}  // namespace kestrune::avm2::e4x
