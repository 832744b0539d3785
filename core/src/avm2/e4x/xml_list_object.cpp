// XMLList objects: their entries, their target, and the list forms of the
// property operations.
#include <unordered_set>

#include <fmt/format.h>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/tobject.hpp"

namespace kestrune::avm2 {

using e4x::E4XNode;
using e4x::E4XNodeKind;

// Implements lists of XML nodes, whose entries may start as bare nodes and gain a wrapper object
// when one is asked for. Each list also carries a target object and a target property, which say
// where a write that needs a new node should put it. Appending a single XML value marks that pair
// dirty, and reevaluate_target_object brings it in line with the last entry. A named read starts
// its result off pointing back at the list it came from, so a write to an empty result can walk
// back through resolve_value and create the elements in between. Indexed writes change both the
// tree and the list's own entries.
void XmlListObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  children_.trace(tracer);
  tracer.trace(target_object_);
  target_property_.trace(tracer);
}

XmlListObject XmlListObject::new_with_children(Context& cx, std::vector<E4XOrXml> children,
                                               std::optional<avm2::Object> target_object,
                                               std::optional<Multiname> target_property) {
  // A list born with entries is dirty, so the given target is checked against the last entry at
  // the next re-evaluation. An empty one keeps the target as passed, there being no entry to
  // derive it from.
  const bool dirty = !children.empty();
  auto record = ScriptObject::system_record<XmlListObjectData>(cx.mc, cx.avm2.class_defs().xml_list, std::move(children),
                                                               target_object, std::move(target_property));
  gc::Gc<XmlListObjectData>::write(cx.mc, record).target_dirty_ = dirty;
  return XmlListObject(record);
}

XmlListObject XmlListObject::gathered(Context& cx, const std::vector<E4XNode>& nodes, avm2::Object target) {
  std::vector<E4XOrXml> entries;
  entries.reserve(nodes.size());
  for (E4XNode n : nodes) entries.emplace_back(n);
  const XmlListObject list = new_with_children(cx, std::move(entries), target, std::nullopt);
  // Undoes the flag new_with_children sets for a non-empty list, so the given target stays even
  // where the last node has a different parent.
  gc::Gc<XmlListObjectData>::write(cx.mc, list.ptr).target_dirty_ = false;
  return list;
}

Result<avm2::Object> XmlListObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return avm2::Object(XmlListObject(ScriptObject::instance_record<XmlListObjectData>(
      cx.mc, class_object, std::vector<E4XOrXml>(), std::nullopt, std::nullopt)));
}

// Hands out the bare node and never makes a wrapper. An index past the end gives none, so a caller
// that dereferences the result must have checked the length.
std::optional<E4XNode> XmlListObject::node_at(std::size_t index) const {
  auto children = ptr->children().borrow();
  if (index >= children->size()) return std::nullopt;
  return (*children)[index].node;
}

// Returns a snapshot, so a caller can loop over it with no borrow of the entries held while it
// calls other code.
std::vector<E4XNode> XmlListObject::nodes() const {
  std::vector<E4XNode> out;
  auto children = ptr->children().borrow();
  out.reserve(children->size());
  for (const E4XOrXml& e : *children) out.push_back(e.node);
  return out;
}

// The copied entries keep the wrappers already made, so both holders hand out the same object for
// such a node.
std::vector<E4XOrXml> XmlListObject::clone_children() const { return *ptr->children().borrow(); }

// Makes the wrapper on first request and stores it in the entry, so asking again for the same
// entry yields the same object instead of a second wrapper around its node.
std::optional<XmlObject> XmlListObject::xml_object_child(Context& cx, std::size_t index) const {
  std::optional<E4XNode> node;
  {
    // The inner scope ends this borrow before the mutable one is taken below.
    auto children = ptr->children().borrow();
    if (index >= children->size()) return std::nullopt;
    const E4XOrXml& entry = (*children)[index];
    if (entry.object) return XmlObject(*entry.object);
    node = entry.node;
  }
  const XmlObject made = XmlObject::make(cx, *node);
  auto children = ptr->children().borrow_mut(cx.mc, ptr);
  // The entry is still the bare node: nothing ran between the two borrows.
  (*children)[index].object = made.ptr;
  return made;
}

// Replaces the entries only. The target, its property and the dirty flag stay as they were, so
// entries from another place need a set_target call as well.
void XmlListObject::set_children(Context& cx, std::vector<E4XOrXml> children) const {
  *ptr->children().borrow_mut(cx.mc, ptr) = std::move(children);
}

// Replaces the three together. With dirty false the pair is used as given until a single XML value
// is appended.
void XmlListObject::set_target(Context& cx, std::optional<avm2::Object> object, std::optional<Multiname> property,
                               bool dirty) const {
  auto& data = gc::Gc<XmlListObjectData>::write(cx.mc, ptr);
  data.target_object_ = object;
  data.target_dirty_ = dirty;
  *ptr->target_property_cell().borrow_mut(cx.mc, ptr) = std::move(property);
}

// A single XML value is added with its wrapper. A list adds all its entries and also imposes its
// target and property, even when it is empty. Other values are ignored.
void XmlListObject::append(Context& cx, Value value) const {
  if (auto xml = XmlObject::from(value)) {
    ptr->children().borrow_mut(cx.mc, ptr)->emplace_back(xml->ptr);
    gc::Gc<XmlListObjectData>::write(cx.mc, ptr).target_dirty_ = true;
    return;
  }
  auto other = XmlListObject::from(value);
  if (!other) return;
  // Copied before anything changes, so appending a list to itself inserts from separate storage
  // and not from the vector being grown.
  const std::vector<E4XOrXml> entries = other->clone_children();
  // The last list appended decides where a later write goes. Its pair is taken as it stands and is
  // not worked out again from the entries.
  set_target(cx, (*other)->target_object(), other->target_property(), false);
  auto children = ptr->children().borrow_mut(cx.mc, ptr);
  children->insert(children->end(), entries.begin(), entries.end());
}

// Works the pair out from the last entry. An XML target that wraps another node gives way to the
// entry's real parent, a list target is left alone, and an entry without a parent clears the
// target. A missing target is not made up from the parent.
void XmlListObject::reevaluate_target_object(Context& cx) const {
  if (!ptr->target_dirty()) return;
  std::optional<E4XNode> last;
  {
    auto children = ptr->children().borrow();
    // The flag stays set here, so the pair is still worked out once the list has an entry again.
    if (children->empty()) return;
    last = children->back().node;
  }
  std::optional<avm2::Object> target = ptr->target_object();
  if (const std::optional<E4XNode> parent = last->parent()) {
    if (target) {
      // Nodes are compared, not objects, because XmlObject::make gives a new wrapper each time and
      // one node can have several.
      if (auto xml = XmlObject::from(*target); xml && xml->node() != *parent)
        target = avm2::Object(XmlObject::make(cx, *parent));
    }
  } else {
    target = std::nullopt;
  }
  std::optional<Multiname> property = target_property();
  // A wildcard property stays: the list of all children (appendChild's)
  // would otherwise take the last child's name, and a write past its end
  // would make another such element instead of the value's own node.
  const bool wildcard = property && !property->name();
  // Otherwise the property follows the last entry: after an element named b is appended, a string
  // written past the end makes another b. Processing instructions and unnamed nodes leave the old
  // property in place.
  if (!wildcard && last->kind() != E4XNodeKind::ProcessingInstruction && last->local_name()) {
    const Namespace ns = last->ns() ? Namespace::make(cx.mc, NamespaceKind::Namespace, last->ns()->uri)
                                    : cx.public_namespace();
    property = Multiname::qualified(ns, *last->local_name());
  }
  set_target(cx, target, std::move(property), false);
}

namespace {

// The length of a read result; none for what is no list and no element.
std::optional<std::size_t> length_of(avm2::Object o) {
  if (auto list = XmlListObject::from(o)) return list->length();
  if (auto xml = XmlObject::from(o)) {
    auto c = xml->node().content();
    if (c->kind == E4XNodeKind::Element) return c->children.size();
  }
  return std::nullopt;
}

// Null and undefined both count as nothing found. Any other result must be XML or a list, since
// resolve_value uses it as the base of the next step, and anything else aborts.
Result<std::optional<avm2::Object>> read_target(Context& cx, avm2::Object base, const Multiname& name) {
  const Value v = OSTREL_TRY(tobject::get_property_local(cx, base, name));
  if (v.is_null_or_undefined()) return std::optional<avm2::Object>();
  if (!v.is_kind(ObjectKind::XmlListObject) && !v.is_kind(ObjectKind::XmlObject))
    base::fatal(fmt::format("internal error: entered unreachable code: Invalid value {}, expected "
                            "XmlListObject/XmlObject or a null value",
                            static_cast<int>(v.tag())));
  return std::optional<avm2::Object>(v.as_object());
}

Error long_list_error(Context& cx) { return error::make_error(cx, ErrorId::XmlAssignToLongList); }

}  // namespace

// Each empty list of a chain resolves through its target, which may be
// another empty list: a script can build chains of any length (`l = l.b` in
// a loop), so the chain is walked with a list of its own, not by recursion.
Result<std::optional<avm2::Object>> XmlListObject::resolve_value(Context& cx) const {
  std::vector<XmlListObject> chain;
  // Lists already walked, by record address. Targets that lead back to a list in the chain would
  // otherwise keep the walk going for ever; a repeat resolves to nothing.
  std::unordered_set<const void*> seen;
  std::optional<avm2::Object> base;
  for (XmlListObject list = *this;;) {
    if (list.length() > 0) {
      // A list with entries stands for itself, so the walk ends and the empty lists gathered so
      // far read from it.
      base = avm2::Object(list);
      break;
    }
    list.reevaluate_target_object(cx);
    const std::optional<avm2::Object> target = list->target_object();
    const std::optional<Multiname> property = list.target_property();
    // Creating a node needs a target and a definite child name, so wildcard and attribute
    // properties resolve to nothing here.
    if (!target || !property || !property->name() || property->is_attribute()) return std::optional<avm2::Object>();
    if (!seen.insert(list.ptr.get()).second) return std::optional<avm2::Object>();
    chain.push_back(list);
    const auto next = XmlListObject::from(*target);
    if (!next) {
      base = target;
      break;
    }
    list = *next;
  }
  // The chain is empty only when this list had entries, and base is then the list itself.
  if (chain.empty()) return base;
  // From the innermost list out: each reads its name from what the list
  // inside it resolved to, and makes the node when the read is empty.
  for (std::size_t i = chain.size(); i-- > 0;) {
    // Example: if x has no child a, the empty list for x.a.b gives the chain b, a with base x.
    // Going from the back, a is made under x first, and b is then made under that a.
    const Multiname property = *chain[i].target_property();
    std::optional<avm2::Object> found = OSTREL_TRY(read_target(cx, *base, property));
    if (!found || length_of(*found).value_or(0) == 0) {
      // With several nodes in the base there is no single parent for the new element, so this is
      // an error and not a guess.
      if (auto list = XmlListObject::from(*base); list && list->length() > 1)
        return std::unexpected(long_list_error(cx));
      // An empty string makes the named element without a text child, as
      // XmlObject::set_property_local adds no text for it. The second read then picks up the new
      // element for the next step.
      OSTREL_TRY(tobject::set_property_local(cx, *base, property, Value(cx.common().empty_string())));
      found = OSTREL_TRY(read_target(cx, *base, property));
    }
    if (!found) return found;
    base = found;
  }
  return base;
}

// The newline goes between entries, not after the last, and an empty list gives an empty string.
Result<AvmString> XmlListObject::to_xml_string(Context& cx) const {
  wstr::WString out;
  const std::vector<E4XNode> items = nodes();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_unit('\n');
    out.push_str(OSTREL_TRY(e4x::xml_to_xml_string(cx, items[i])).as_wstr());
  }
  return AvmString::from_wstring(cx.mc, std::move(out));
}

// A single entry answers for itself. Otherwise one element is enough to make the content complex,
// and an empty list counts as simple.
bool XmlListObject::has_simple_content() const {
  const std::vector<E4XNode> items = nodes();
  if (items.size() == 1) return items[0].has_simple_content();
  return std::none_of(items.begin(), items.end(), [](E4XNode n) { return n.is_element(); });
}

// Simple content is joined without a separator, leaving out comments and processing instructions:
// text a, a comment and text b give ab. Complex content is written as markup instead.
Result<AvmString> XmlListObject::to_string(Context& cx) const {
  if (!has_simple_content()) return to_xml_string(cx);
  const std::vector<E4XNode> items = nodes();
  wstr::WString out;
  for (E4XNode n : items)
    if (n.kind() != E4XNodeKind::Comment && n.kind() != E4XNodeKind::ProcessingInstruction)
      out.push_str(OSTREL_TRY(e4x::xml_to_string(cx, n)).as_wstr());
  return AvmString::from_wstring(cx.mc, std::move(out));
}

XmlListObject XmlListObject::deep_copy(Context& cx) const {
  // Has to run before the pair is read below, or the copy would inherit a target that no longer
  // fits the last entry.
  reevaluate_target_object(cx);
  std::vector<E4XOrXml> copies;
  for (E4XNode n : nodes()) copies.emplace_back(n.deep_copy(cx.mc));
  const XmlListObject copy = new_with_children(cx, std::move(copies), ptr->target_object(), target_property());
  // Keeps the pair taken from the original, instead of having it worked out again from the copied
  // nodes.
  gc::Gc<XmlListObjectData>::write(cx.mc, copy.ptr).target_dirty_ = false;
  return copy;
}

// Undefined equals only an empty list. Two lists are compared pair by pair in order once their
// lengths agree, and a list of one entry compares as that entry. Against anything else, a list of
// another length is unequal.
Result<bool> XmlListObject::equals_value(Context& cx, const Value& other) const {
  if (other.is_undefined()) return length() == 0;
  if (auto list = XmlListObject::from(other)) {
    if (list->length() != length()) return false;
    for (std::size_t i = 0; i < length(); ++i) {
      const std::optional<XmlObject> a = xml_object_child(cx, i);
      const std::optional<XmlObject> b = list->xml_object_child(cx, i);
      if (!a || !b) return false;
      if (!OSTREL_TRY(e4x::equals_value(cx, a->node(), e4x::XmlOperand(b->node())))) return false;
    }
    return true;
  }
  if (length() != 1) return false;
  const E4XNode only = *node_at(0);
  if (auto xml = XmlObject::from(other)) return e4x::equals_value(cx, only, e4x::XmlOperand(xml->node()));
  return e4x::equals_value(cx, only, e4x::XmlOperand(other));
}

// Matches are gathered entry by entry, in list order. The result has no target, so writing a named
// property to it while it is empty creates nothing.
XmlListObject XmlListObject::descendants(Context& cx, const Multiname& name) const {
  const Multiname normal = e4x::handle_input_multiname(cx, name, e4x::default_xml_namespace(cx));
  std::vector<E4XNode> found;
  for (E4XNode n : nodes()) n.descendants(normal, found);
  std::vector<E4XOrXml> entries;
  entries.reserve(found.size());
  for (E4XNode n : found) entries.emplace_back(n);
  return new_with_children(cx, std::move(entries), std::nullopt, std::nullopt);
}

namespace {

// A number counts as an index only when in_plain_namespace_with_uri turns the name down; otherwise
// it is looked up as a child name.
bool plain_index_position(const Multiname& name) { return !e4x::in_plain_namespace_with_uri(name); }

}  // namespace

Result<Value> XmlListObject::get_property_local(Context& cx, const Multiname& name) const {
  if (plain_index_position(name))
    if (auto index = e4x::index_of_name(name)) {
      if (auto item = xml_object_child(cx, *index)) return Value(*item);
      return Value();
    }
  const Multiname normal = e4x::handle_input_multiname(cx, name, e4x::default_xml_namespace(cx));
  // Starts with this list as target, so when nothing matches, a later write to the empty result
  // can resolve back through here and create the element.
  const XmlListObject out = new_with_children(cx, {}, avm2::Object(*this), normal);
  for (std::size_t i = 0; i < length(); ++i) {
    const std::optional<E4XNode> node = node_at(i);
    if (!node || !node->is_element()) continue;
    const XmlListObject part = xml_object_child(cx, i)->children_matching(cx, normal);
    // Empty parts are skipped because append takes over the target even of an empty list. Without
    // the check, a last entry with no match would become the place where later writes go.
    if (part.length() > 0) out.append(cx, Value(part));
  }
  return Value(out);
}

// An index is present when it is below the length, and a name when at least one element entry has
// it. The name is matched as passed, without the normalising step that get_property_local does.
bool XmlListObject::has_own_property(Context&, const Multiname& name) const {
  if (auto index = e4x::index_of_name(name)) return *index < length();
  for (E4XNode n : nodes())
    if (n.is_element() && n.has_property(name)) return true;
  return false;
}

// An index takes the entry out of the list and its node out of the tree, while a name is handed on
// to each element entry. The result is true even when nothing was there to delete.
Result<bool> XmlListObject::delete_property_local(Context& cx, const Multiname& name) const {
  if (!name.is_attribute())
    if (auto index = e4x::index_of_name(name)) {
      std::optional<E4XNode> removed;
      {
        // The entry leaves the list inside this scope, so the borrow has ended by the time the
        // tree is changed.
        auto children = ptr->children().borrow_mut(cx.mc, ptr);
        if (*index < children->size()) {
          removed = (*children)[*index].node;
          children->erase(children->begin() + static_cast<std::ptrdiff_t>(*index));
        }
      }
      if (removed)
        if (const std::optional<E4XNode> parent = removed->parent()) {
          if (removed->is_attribute())
            parent->remove_attribute(cx.mc, *removed);
          else
            parent->remove_child(cx.mc, *removed);
        }
      return true;
    }
  for (std::size_t i = 0; i < length(); ++i) {
    const std::optional<E4XNode> node = node_at(i);
    if (!node || !node->is_element()) continue;
    OSTREL_TRY(xml_object_child(cx, i)->delete_property_local(cx, name));
  }
  return true;
}

Result<Value> XmlListObject::call_property_local(Context& cx, const Multiname& name,
                                                 std::span<const Value> args) const {
  const std::optional<avm2::Object> proto = ptr->prototype();
  if (!proto) base::fatal("XMLList missing prototype");
  // A method found on the prototype wins over children of the same name. If none is found, the
  // undefined value is kept and called at the end, unless the call can be passed to a single
  // entry.
  const Value method = OSTREL_TRY(Value(*proto).get_property(name, cx));
  if (!method.is_undefined()) return method.call(Value(*this), args, cx);
  const Value read = OSTREL_TRY(get_property_local(cx, name));
  auto list = XmlListObject::from(read);
  // A list of one entry acts like that entry when no child has the name.
  // XmlObject::call_property_local may in turn pass the call to the node's text.
  if (list && list->length() == 0 && length() == 1) return Value(*xml_object_child(cx, 0)).call_property(name, args, cx);
  return method.call(Value(*this), args, cx);
}

// ----- [[Put]] -----

namespace {

// The new item a write past the end makes; none when nothing is to be made.
Result<std::optional<E4XNode>> new_item(Context& cx, XmlListObject list, std::optional<avm2::Object> r,
                                        const Value& value) {
  // Stays empty without r, and the new node then belongs to the list alone and not to a tree.
  std::optional<E4XNode> parent;
  if (r) {
    if (auto rl = XmlListObject::from(*r)) {
      // A resolved list stands for its single node. With none or several there is no one parent,
      // so nothing is made and the write is dropped.
      if (rl->length() != 1) return std::optional<E4XNode>();
      parent = rl->node_at(0);
    } else {
      parent = XmlObject::from(*r)->node();
    }
    if (!parent->is_element()) return std::optional<E4XNode>();
  }
  const std::optional<Multiname> property = list.target_property();
  const auto xml_value = XmlObject::from(value);
  if (property && property->is_attribute()) {
    // A wildcard attribute, or an attribute with nowhere to go, makes nothing.
    if (!property->name() || !r) return std::optional<E4XNode>();
    // An attribute the target already has is not made a second time, and the write then leaves it
    // unchanged.
    const Value existing = OSTREL_TRY(tobject::get_property_local(cx, *r, *property));
    if (auto found = XmlListObject::from(existing); found && found->length() > 0) return std::optional<E4XNode>();
    // The node names its parent but is not yet among the element's attributes. The write through
    // the parent in set_property_local puts the attribute there.
    return std::optional<E4XNode>(E4XNode::attribute(cx.mc, e4x::node_namespace_of(*property), *property->name(),
                                                     cx.common().empty_string(), parent));
  }
  // Without a definite name, or for a value that is itself text or an attribute, the item is a
  // text node. It starts out empty and the caller fills it in.
  if (!property || !property->name() || (xml_value && (xml_value->node().is_text() || xml_value->node().is_attribute())))
    return std::optional<E4XNode>(E4XNode::text(cx.mc, cx.common().empty_string(), parent));
  // A property without a namespace takes the default XML namespace, and the element has none if
  // that is unset too.
  std::optional<e4x::E4XNamespace> ns = e4x::node_namespace_of(*property);
  if (!ns)
    if (auto dxns = e4x::default_xml_namespace(cx)) ns = e4x::E4XNamespace{*dxns, std::nullopt};
  return std::optional<E4XNode>(E4XNode::element(cx.mc, ns, *property->name(), parent));
}

// The position of `node` among its element parent's children. `known` is
// where a node listed only once was put, when nothing could move it since.
std::optional<std::pair<E4XNode, std::size_t>> place_in_parent(E4XNode node,
                                                               const std::optional<std::size_t>& known = std::nullopt) {
  const std::optional<E4XNode> parent = node.parent();
  if (!parent || !parent->is_element()) return std::nullopt;
  if (known) {
    // The hint counts only while the slot still holds this very node. It saves searching the
    // siblings for a node that was just inserted.
    auto c = parent->content();
    if (*known < c->children.size() && c->children[*known] == node) return std::pair{*parent, *known};
  }
  const std::optional<std::size_t> at = node.child_index();
  if (!at) return std::nullopt;
  return std::pair{*parent, *at};
}

}  // namespace

// Without an index, the write is passed to the list's one entry, which an empty list first obtains
// by resolving itself. With an index, the item is made if it lies past the end and then replaced
// according to its kind: attributes through their element, lists by splicing, XML and text-like
// items by swapping the node, and strings on elements by changing the element's content.
Result<void> XmlListObject::set_property_local(Context& cx, const Multiname& name, Value value) const {
  const std::optional<std::size_t> index =
      name.name() && !name.is_attribute() ? e4x::index_of_string(*name.name()) : std::nullopt;
  if (!index) {
    if (length() > 1) return std::unexpected(long_list_error(cx));
    if (length() == 0) {
      // Example: for x.a.b = 1 where x has no child a, this is the empty x.a list. Resolving it
      // makes a under x, and b is then written on that new element.
      const std::optional<avm2::Object> resolved = OSTREL_TRY(resolve_value(cx));
      if (!resolved) return {};
      if (auto rl = XmlListObject::from(*resolved)) {
        if (rl->length() != 1) return {};
      } else {
        auto c = XmlObject::from(*resolved)->node().content();
        if (c->kind != E4XNodeKind::Element || c->children.size() != 1) return {};
      }
      // Both accepted forms add exactly one entry, so the entry dereferenced below is there.
      append(cx, Value(*resolved));
    }
    return xml_object_child(cx, 0)->set_property_local(cx, name, value);
  }

  std::size_t i = *index;
  // Where the new item's node went, while no script has run since.
  std::optional<std::size_t> made_at;
  // Must come before the target is read, since an append may have left it naming the parent of an
  // earlier entry.
  reevaluate_target_object(cx);
  std::optional<avm2::Object> r;
  if (const std::optional<avm2::Object> target = ptr->target_object()) {
    if (XmlObject::from(*target)) {
      r = target;
    } else {
      // Resolving a list target may itself create elements. If it comes to nothing, there is no
      // place for the item and the write ends quietly.
      r = OSTREL_TRY(XmlListObject::from(*target)->resolve_value(cx));
      if (!r) return {};
    }
  }
  if (i >= length()) {
    const std::optional<E4XNode> y = OSTREL_TRY(new_item(cx, *this, r, value));
    if (!y) return {};
    if (!y->is_attribute()) {
      const std::optional<E4XNode> parent = y->parent();
      if (parent && parent->is_element()) {
        // The item goes right after the list's last entry when that is a child of the same parent,
        // and at the end otherwise. With children a, b, a, c and a list of both a's, the last is
        // at 2, so the new one goes in at 3, before c.
        std::size_t at = parent->content()->children.size();
        if (const std::optional<E4XNode> last = length() > 0 ? node_at(length() - 1) : std::nullopt) {
          auto c = parent->content();
          const auto it = std::find(c->children.begin(), c->children.end(), *last);
          if (it != c->children.end()) at = static_cast<std::size_t>(it - c->children.begin()) + 1;
        }
        made_at = std::min(at, parent->content()->children.size());
        OSTREL_TRY(parent->insert(cx, at, e4x::ChildValue(*y)));
      }
      // The placeholder takes the name and namespace of an XML value, or those of a list value's
      // target property. For other values it keeps what new_item gave it.
      if (auto xml = XmlObject::from(value)) {
        if (xml->node().local_name()) y->set_local_name(cx.mc, xml->node().local_name());
        y->set_namespace(cx.mc, xml->node().ns());
      } else if (auto list = XmlListObject::from(value)) {
        if (const std::optional<Multiname> p = list->target_property()) {
          if (p->name()) y->set_local_name(cx.mc, p->name());
          if (auto ns = e4x::node_namespace_of(*p))
            y->set_namespace(cx.mc, ns);
          else if (auto dxns = e4x::default_xml_namespace(cx))
            y->set_namespace(cx.mc, e4x::E4XNamespace{*dxns, std::nullopt});
        }
      }
    }
    // Any index past the end adds a single item: a write to index 7 of a list of two fills index
    // 2.
    i = length();
    ptr->children().borrow_mut(cx.mc, ptr)->emplace_back(XmlObject::make(cx, *y).ptr);
  }

  // Taken before the conversion below, so xml_value still refers to a text node after value has
  // become a string, and the replacing branch can insert that node itself.
  const auto xml_value = XmlObject::from(value);
  const auto list_value = XmlListObject::from(value);
  if ((!xml_value && !list_value) || (xml_value && xml_value->node().is_text_or_attribute()) ||
      (list_value && list_value->length() == 1 && list_value->node_at(0)->is_text_or_attribute())) {
    // An object's conversion may run script that moves the new node.
    if (value.is_object()) made_at.reset();
    value = Value(OSTREL_TRY(value.coerce_to_string(cx)));
  }

  const E4XNode n = *node_at(i);
  if (n.is_attribute()) {
    if (!n.local_name()) base::fatal("Attribute should have a name");
    const std::optional<E4XNode> parent = n.parent();
    // An attribute without an element has nowhere to store the value, so the write is dropped.
    if (!parent) return {};
    const Multiname z(NamespaceSet::single(cx.public_namespace()), n.local_name(), ATTRIBUTE);
    const XmlObject p = XmlObject::make(cx, *parent);
    OSTREL_TRY(p.set_property_local(cx, z, value));
    // The write ran the element's listeners: a listener may have taken the
    // attribute away again, which leaves item i as it was.
    const Value read = OSTREL_TRY(p.get_property_local(cx, z));
    auto found = XmlListObject::from(read);
    if (!found) base::fatal("XmlObject get_property_local should return XmlListObject");
    // For an attribute new_item has just made, the element adds a node of its own, so the entry is
    // swapped for the one read back.
    const std::vector<E4XOrXml> entries = found->clone_children();
    if (!entries.empty()) {
      auto children = ptr->children().borrow_mut(cx.mc, ptr);
      if (i < children->size()) (*children)[i] = entries.front();
    }
    return {};
  }
  if (auto source = XmlListObject::from(value)) {
    // Item i gives way to all entries of the value: a list of three written to index 1 of a list
    // of two leaves four entries, and an empty list just takes the item out.
    std::vector<E4XOrXml> c = source->clone_children();
    if (auto place = place_in_parent(n, made_at)) {
      std::vector<E4XNode> nodes;
      for (const E4XOrXml& e : c) nodes.push_back(e.node);
      OSTREL_TRY(place->first.replace(cx, place->second, e4x::ChildValue(std::span<const E4XNode>(nodes))));
      // The entries are read back from the parent, so the list holds the nodes that sit in the
      // tree after the replacement.
      auto content = place->first.content();
      for (std::size_t k = 0; k < c.size() && place->second + k < content->children.size(); ++k)
        c[k] = E4XOrXml(content->children[place->second + k]);
    }
    auto children = ptr->children().borrow_mut(cx.mc, ptr);
    if (i < children->size()) {
      children->erase(children->begin() + static_cast<std::ptrdiff_t>(i));
      children->insert(children->begin() + static_cast<std::ptrdiff_t>(i), c.begin(), c.end());
    }
    return {};
  }
  // Taken for an XML value, or for a string written to an item that is not an element. A string
  // written to an element goes on to the last lines, which keep the element.
  if (xml_value || n.kind() != E4XNodeKind::Element) {
    if (auto place = place_in_parent(n, made_at)) {
      const e4x::ChildValue cv = xml_value ? e4x::ChildValue(xml_value->node()) : e4x::ChildValue(value);
      OSTREL_TRY(place->first.replace(cx, place->second, cv));
      // Stays empty when the slot no longer exists after the replacement, and value is then stored
      // as it is.
      std::optional<E4XNode> now;
      {
        auto content = place->first.content();
        if (place->second < content->children.size()) now = content->children[place->second];
      }
      if (now) value = Value(XmlObject::make(cx, *now));
    }
    std::optional<E4XOrXml> item;
    if (auto xml = XmlObject::from(value)) {
      item = E4XOrXml(xml->ptr);
    } else {
      // Still a string when the item has no place in an element parent. The XML constructor turns
      // it into an object the list can hold.
      const Value args[] = {value};
      const Value made = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().xml, args));
      auto made_xml = XmlObject::from(made);
      if (!made_xml) base::fatal("Should be XML Object");
      item = E4XOrXml(made_xml->ptr);
    }
    auto children = ptr->children().borrow_mut(cx.mc, ptr);
    if (i < children->size()) (*children)[i] = *item;
    return {};
  }
  // A wildcard over any namespace matches the element's children, so the string takes their place
  // while the element keeps its position and its entry in the list.
  const Multiname any(NamespaceSet::any(), std::nullopt, 0);
  return xml_object_child(cx, i)->set_property_local(cx, any, value);
}

}  // namespace kestrune::avm2
