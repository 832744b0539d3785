/*
 * Holds the XML tree that scripts see: it links nodes, gives them script objects on demand, copies
 * them and writes them out as text. A parent's child list and the parent and sibling links of its
 * children describe the same order, and insert_child and remove_child change them together. The
 * array of children shown to script is separate and follows the tree only when refresh_child_array
 * is called. Several steps can run script, so lists are copied, or read again, around them.
 */
#include "core/avm1/xml/xml_node.hpp"

#include <utility>

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/memory_budget.hpp"
#include "core/avm1/script_limits.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/xml/xml_document.hpp"

namespace kestrune::avm1 {

void native::XmlNode::trace(gc::Tracer& tracer) const { tracer.trace(node); }

namespace xml_node {

namespace {

// A long write or copy reads the script clock and the budget this often.
constexpr std::size_t kNodesBetweenLimitChecks = 4096;

// The pairs come back in a vector of their own, so a caller can run script while it walks them.
std::vector<std::pair<AvmString, Value>> attribute_pairs(XmlNode node) {
  const Object attributes = node.borrow()->attributes;
  return enumerable_stored_pairs(attributes.cell().borrow()->properties);
}

void append_utf8(wstr::WStr text, std::string& out) { out += text.to_utf8_lossy().view(); }

std::optional<std::uint32_t> first_colon(wstr::WStr name) {
  for (std::uint32_t i = 0; i < name.len(); ++i)
    if (name[i] == ':') return i;
  return std::nullopt;
}

}  // namespace

// The value is the tag name for an element and the content for a text node. The new node has no
// parent, siblings or script object yet.
XmlNode make(gc::Mutation& mc, std::uint8_t type, std::optional<AvmString> value) {
  XmlNodeRecord record{.attributes = Object::bare(mc)};
  record.node_value = value;
  record.node_type = type;
  return XmlNode::make(mc, std::move(record));
}

XmlNode make_for(gc::Mutation& mc, std::uint8_t type, std::optional<AvmString> value, Object object) {
  const XmlNode node = make(mc, type, value);
  node.borrow_mut(mc)->script_object = object;
  return node;
}

// A document object stands for its root node, so callers can treat both kinds alike; other objects
// give nothing.
std::optional<XmlNode> of(Object object) {
  const NativeObject& native = object.native();
  if (const auto* p = native.get<native::XmlNode>()) return p->node;
  if (const auto* p = native.get<native::XmlDocument>()) return p->document.borrow()->root;
  return std::nullopt;
}

std::optional<XmlNode> of(Value value) {
  if (!value.is_object()) return std::nullopt;
  return of(value.as_object_unchecked());
}

bool is_element(XmlNode node) { return node.borrow()->node_type == kElementNode; }
bool has_children(XmlNode node) { return !node.borrow()->children.empty(); }

// Empty for a node that is no element and also for an element without a name, such as a document's
// root.
std::optional<AvmString> element_name(XmlNode node) {
  const auto record = node.borrow();
  if (record->node_type != kElementNode) return std::nullopt;
  return record->node_value;
}

// The object is made on first request and kept in the record, so script gets the same object for a
// node each time.
Object script_object(Activation& activation, XmlNode node) {
  if (auto existing = node.borrow()->script_object) return *existing;
  // A failed read of the prototype leaves the object without one.
  const Object constructor = activation.prototypes().xml_node_constructor;
  const auto proto = constructor.get(activation, AvmString::new_static(activation.mc(), "prototype"));
  // The read may have run script that made the object meanwhile.
  if (auto existing = node.borrow()->script_object) return *existing;
  const Object object = Object::make(activation.strings(), proto ? std::optional<Value>(*proto) : std::nullopt,
                                     NativeObject(native::XmlNode{node}));
  node.borrow_mut(activation.mc())->script_object = object;
  return object;
}

Value script_value(Activation& activation, std::optional<XmlNode> node) {
  if (!node) return Value::null();
  return Value(script_object(activation, *node));
}

// The links are copied out before they are cleared, and each record is borrowed in turn, never two
// at once. Removing B from A, B, C leaves A and C pointing at each other. A node without a parent
// is left alone.
void remove_child(gc::Mutation& mc, XmlNode node) {
  const auto parent = node.borrow()->parent;
  if (!parent) return;
  std::optional<XmlNode> prev, next;
  {
    auto n = node.borrow_mut(mc);
    prev = n->prev_sibling;
    next = n->next_sibling;
    n->parent.reset();
    n->prev_sibling.reset();
    n->next_sibling.reset();
  }
  {
    auto p = parent->borrow_mut(mc);
    auto& children = p->children;
    for (auto it = children.begin(); it != children.end(); ++it) {
      if (*it == node) {
        children.erase(it);
        break;
      }
    }
  }
  if (prev) prev->borrow_mut(mc)->next_sibling = next;
  if (next) next->borrow_mut(mc)->prev_sibling = prev;
}

void insert_child(gc::Mutation& mc, XmlNode parent, std::size_t index, XmlNode child) {
  if (child == parent) return;
  // Only a node with children can hold `parent` below it.
  if (has_children(child)) {
    // Walks up from the new parent. Finding the child there means the insertion would close a
    // loop, which the upward and downward walks would never leave, so the tree stays as it is.
    for (auto up = parent.borrow()->parent; up; up = up->borrow()->parent)
      if (*up == child) return;
  }
  // The index counts positions after this removal. Moving A to index 2 in A, B, C first leaves B,
  // C and then gives B, C, A.
  if (child.borrow()->parent) remove_child(mc, child);
  std::optional<XmlNode> prev, next;
  {
    auto p = parent.borrow_mut(mc);
    auto& children = p->children;
    // Needed when append_child moves a node within its own parent: the end was 3 before the
    // removal, but only 2 children are left.
    if (index > children.size()) index = children.size();
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), child);
    // Read after the insertion: X put at index 1 of A, B gives A, X, B, so the neighbours are at 0
    // and 2.
    if (index > 0) prev = children[index - 1];
    if (index + 1 < children.size()) next = children[index + 1];
  }
  {
    auto c = child.borrow_mut(mc);
    c->parent = parent;
    c->prev_sibling = prev;
    c->next_sibling = next;
  }
  if (prev) prev->borrow_mut(mc)->next_sibling = child;
  if (next) next->borrow_mut(mc)->prev_sibling = child;
}

void append_child(gc::Mutation& mc, XmlNode parent, XmlNode child) {
  const std::size_t end = parent.borrow()->children.size();
  insert_child(mc, parent, end, child);
}

std::optional<std::size_t> index_of(XmlNode parent, XmlNode child) {
  const auto p = parent.borrow();
  for (std::size_t i = 0; i < p->children.size(); ++i)
    if (p->children[i] == child) return i;
  return std::nullopt;
}

Result<void> refresh_child_array(Activation& activation, XmlNode node) {
  const auto array = node.borrow()->child_array;
  if (!array) return {};
  // Emptied first, so that no old entries remain past the end when there are now fewer children.
  // Without an array there is nothing to do.
  OSTREL_TRY(array_object::set_length(activation, *array, 0));
  // One child at a time: the stores may run watchers that change the tree.
  for (std::size_t i = 0;; ++i) {
    std::optional<XmlNode> child;
    {
      const auto record = node.borrow();
      // The size is read again on each pass, and the borrow ends with this block, before script
      // can run.
      if (i >= record->children.size()) break;
      child = record->children[i];
    }
    const Value object(script_object(activation, *child));
    OSTREL_TRY(array->set(activation, avm1::element_name(activation.strings(), static_cast<std::int32_t>(i)), object));
  }
  return {};
}

// The copy stands alone: it has no parent and no script object, and shares no attribute object
// with its source.
XmlNode duplicate(Activation& activation, XmlNode node, bool deep) {
  gc::Mutation& mc = activation.mc();
  auto shallow = [&](XmlNode source) {
    const auto record = source.borrow();
    const XmlNode copy = make(mc, record->node_type, record->node_value);
    const Object attributes = copy.borrow()->attributes;
    for (const auto& [name, value] : attribute_pairs(source)) attributes.define_value(mc, name, value, Attribute::None);
    return copy;
  };
  const XmlNode root = shallow(node);
  if (!deep) return root;
  // A list of pending pairs replaces recursion, so a deep tree does not use up the call stack.
  // Pairs are taken from the back, yet order holds, because a node's children are all appended to
  // its copy before one of them is opened.
  std::vector<std::pair<XmlNode, XmlNode>> pending{{node, root}};
  while (!pending.empty()) {
    const auto [source, copy] = pending.back();
    pending.pop_back();
    const std::vector<XmlNode> children = source.borrow()->children;
    for (const XmlNode child : children) {
      const XmlNode child_copy = shallow(child);
      append_child(mc, copy, child_copy);
      pending.emplace_back(child, child_copy);
    }
  }
  return root;
}

std::optional<Value> lookup_namespace_uri(Activation&, XmlNode node, wstr::WStr prefix) {
  const wstr::WStr xmlns = wstr::WStr::from_latin1("xmlns");
  // The nearest declaration wins: the node itself is searched first, then its ancestors.
  for (std::optional<XmlNode> at = node; at; at = at->borrow()->parent) {
    for (const auto& [name, value] : attribute_pairs(*at)) {
      const wstr::WStr n = name.as_wstr();
      if (!n.starts_with(xmlns)) continue;
      if (prefix.is_empty()) return value;
      // For the prefix "ab" the name must be 5 + 1 + 2 = 8 units long, have ':' at 5 and "ab" from
      // 6. The length test comes first and keeps those positions in range.
      if (n.len() == xmlns.len() + 1 + prefix.len() && n[xmlns.len()] == ':' && n.slice_from(xmlns.len() + 1) == prefix)
        return value;
    }
  }
  return std::nullopt;
}

// Going byte by byte suits UTF-8, as the bytes of longer characters never equal these ASCII marks.
// An '&' is escaped even before "lt;", so "&lt;" becomes "&amp;lt;" and reads back unchanged.
void escape_into(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

// An element a with attribute b of 1, holding an empty element c and the text x, is written as <a
// b="1"><c />x</a>. On an error `out` keeps what was written so far.
Result<void> write_to_string(Activation& activation, XmlNode node, std::string& out) {
  // Each open element: its name and the children still to write, copied when
  // it was opened so that script run by a conversion cannot invalidate them.
  struct Open {
    std::optional<AvmString> name;
    std::vector<XmlNode> children;
    std::size_t next = 0;
  };
  std::vector<Open> stack;
  std::size_t written = 0;
  auto open = [&](XmlNode n) -> Result<void> {
    if (++written % kNodesBetweenLimitChecks == 0) {
      OSTREL_TRY(check_script_limits(activation.context()));
      OSTREL_TRY(check_string_fits(activation.context(), out.size()));
    }
    std::optional<AvmString> name;
    std::uint8_t type;
    std::optional<AvmString> value;
    {
      const auto record = n.borrow();
      type = record->node_type;
      value = record->node_value;
    }
    // A node that is no element is written as its escaped value, and without a value adds nothing.
    if (type != kElementNode) {
      if (value) escape_into(value->as_wstr().to_utf8_lossy().view(), out);
      return {};
    }
    // An element without a name writes no tags and no attributes, only its children.
    if (value) {
      out += '<';
      append_utf8(value->as_wstr(), out);
      for (const auto& [attribute, attribute_value] : attribute_pairs(n)) {
        out += ' ';
        append_utf8(attribute.as_wstr(), out);
        out += "=\"";
        // This conversion can run script, so no borrow of the record is held here.
        const AvmString text = OSTREL_TRY(attribute_value.to_string(activation));
        escape_into(text.as_wstr().to_utf8_lossy().view(), out);
        out += '"';
      }
      name = value;
    }
    std::vector<XmlNode> children = n.borrow()->children;
    if (children.empty() && name) {
      out += " />";
      return {};
    }
    if (name) out += '>';
    // A nameless element without children gets here too; the loop pops it again and writes
    // nothing.
    stack.push_back(Open{name, std::move(children), 0});
    return {};
  };
  // For a text node the stack stays empty and the loop below does not run.
  OSTREL_TRY(open(node));
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.next < top.children.size()) {
      const XmlNode child = top.children[top.next++];
      OSTREL_TRY(open(child));  // may grow the stack: `top` is not used after
      continue;
    }
    if (top.name) {
      out += "</";
      append_utf8(top.name->as_wstr(), out);
      out += '>';
    }
    stack.pop_back();
  }
  // Catches what was added since the last periodic check, and is the only size check when fewer
  // than 4096 nodes were written.
  OSTREL_TRY(check_string_fits(activation.context(), out.size()));
  return {};
}

Result<AvmString> into_string(Activation& activation, XmlNode node) {
  std::string out;
  OSTREL_TRY(write_to_string(activation, node, out));
  return AvmString::new_utf8_cow(activation.mc(), std::move(out));
}

// "a:b" has the prefix "a" and the local name "b". A colon at the very end does not count: "a:"
// has an empty prefix and stays whole as a local name.
wstr::WStr prefix_of(wstr::WStr name) {
  const auto colon = first_colon(name);
  if (!colon || *colon + 1 == name.len()) return name.slice(0, 0);
  return name.slice_to(*colon);
}

// Only the first colon splits, so "a:b:c" gives "b:c".
wstr::WStr local_name_of(wstr::WStr name) {
  const auto colon = first_colon(name);
  if (!colon || *colon + 1 == name.len()) return name;
  return name.slice_from(*colon + 1);
}

}  // namespace xml_node

}  // namespace kestrune::avm1
