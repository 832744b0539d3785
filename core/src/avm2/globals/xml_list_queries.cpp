// The natives of XMLList instances that read their items and trees.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/xml.hpp"
#include "core/avm2/globals/xml_changes.hpp"
#include "core/avm2/globals/xml_queries.hpp"

namespace kestrune::avm2::globals::xml_list {

namespace {

using e4x::E4XNode;
using NativeFn = Result<Value> (*)(Context&, Value, std::span<const Value>);

XmlListObject receiver_list(const Value& receiver) {
  auto list = XmlListObject::from(receiver);
  if (!list) base::fatal("internal error: XMLList native called on a non-XMLList receiver");
  return *list;
}

// The XML method `xml_native` on the only item; #1086 naming `method` otherwise.
Result<Value> on_only_item(Context& cx, Value receiver, std::span<const Value> args, NativeFn xml_native,
                           std::string_view method) {
  const XmlListObject list = receiver_list(receiver);
  if (list.length() != 1) {
    const error_messages::ErrorArg name[] = {cx.intern(method)};
    return std::unexpected(error::make_error_with(cx, ErrorId::XmlListNeedsOneItem, name));
  }
  return xml_native(cx, Value(*list.xml_object_child(cx, 0)), args);
}

// The children an element item's filter picks, item by item.
template <class Filter>
XmlListObject gather_children(Context& cx, XmlListObject list, Filter pick) {
  std::vector<E4XNode> found;
  for (E4XNode n : list.nodes()) {
    if (!n.is_element()) continue;
    const std::vector<E4XNode> part = pick(n);
    found.insert(found.end(), part.begin(), part.end());
  }
  return XmlListObject::gathered(cx, found, avm2::Object(list));
}

// The child and elements reads: each item's answer appended in turn, so the
// answer ends with the target of the last non-empty one.
template <class Read>
XmlListObject gather_reads(Context& cx, XmlListObject list, std::optional<Multiname> target_property, bool elements_only,
                           Read read) {
  const XmlListObject out = XmlListObject::new_with_children(cx, {}, avm2::Object(list), std::move(target_property));
  for (std::size_t i = 0; i < list.length(); ++i) {
    const std::optional<E4XNode> node = list.node_at(i);
    if (!node || (elements_only && !node->is_element())) continue;
    const XmlListObject part = read(*list.xml_object_child(cx, i));
    if (part.length() > 0) out.append(cx, Value(part));
  }
  return out;
}

}  // namespace

Result<Value> child_index(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::child_index, "childIndex");
}
Result<Value> in_scope_namespaces(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::in_scope_namespaces, "inScopeNamespaces");
}
Result<Value> local_name(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::local_name, "localName");
}
Result<Value> name(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::name, "name");
}
Result<Value> namespace_declarations(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::namespace_declarations, "namespaceDeclarations");
}
Result<Value> node_kind(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::node_kind, "nodeKind");
}
// The XML method `namespace` is this same pair of arguments over its own native.
Result<Value> namespace_internal_impl(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::namespace_internal_impl, "namespace");
}

Result<Value> set_children(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::set_children, "setChildren");
}
Result<Value> set_local_name(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::set_local_name, "setLocalName");
}

Result<Value> add_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::add_namespace, "addNamespace");
}
Result<Value> set_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::set_namespace, "setNamespace");
}

Result<Value> append_child(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::append_child, "appendChild");
}
Result<Value> prepend_child(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::prepend_child, "prependChild");
}
Result<Value> insert_child_after(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::insert_child_after, "insertChildAfter");
}
Result<Value> insert_child_before(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::insert_child_before, "insertChildBefore");
}

Result<Value> replace(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::replace, "replace");
}
Result<Value> set_name(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::set_name, "setName");
}
Result<Value> remove_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  return on_only_item(cx, receiver, args, xml::remove_namespace, "removeNamespace");
}

Result<Value> attributes(Context& cx, Value receiver, std::span<const Value>) {
  return receiver_list(receiver).get_property_local(cx, xml::any_name(ATTRIBUTE));
}

Result<Value> attribute(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(xml::name_argument(cx, arg(args, 0)));
  return receiver_list(receiver).get_property_local(cx, Multiname(name.ns(), name.name(), name.flags() | ATTRIBUTE));
}

Result<Value> child(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(xml::name_argument(cx, arg(args, 0)));
  return Value(gather_reads(cx, receiver_list(receiver), std::nullopt, false,
                            [&](XmlObject item) { return item.child_by_name_or_index(cx, name); }));
}

Result<Value> children(Context& cx, Value receiver, std::span<const Value>) {
  return receiver_list(receiver).get_property_local(cx, xml::any_name(0));
}

Result<Value> comments(Context& cx, Value receiver, std::span<const Value>) {
  return Value(gather_children(cx, receiver_list(receiver), [](E4XNode n) { return n.comments(); }));
}

Result<Value> contains(Context& cx, Value receiver, std::span<const Value> args) {
  const XmlListObject list = receiver_list(receiver);
  const Value value = arg(args, 0);
  const auto xml = XmlObject::from(value);
  const e4x::XmlOperand other = xml ? e4x::XmlOperand(xml->node()) : e4x::XmlOperand(value);
  const std::size_t count = list.length();
  for (std::size_t i = 0; i < count; ++i) {
    // A conversion may have run script that shortened the list: stop at its end.
    const std::optional<XmlObject> item = list.xml_object_child(cx, i);
    if (!item) break;
    if (OSTREL_TRY(e4x::equals_value(cx, item->node(), other))) return Value(true);
  }
  return Value(false);
}

Result<Value> copy(Context& cx, Value receiver, std::span<const Value>) {
  return Value(receiver_list(receiver).deep_copy(cx));
}

Result<Value> descendants(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(xml::name_argument_or_any(cx, args));
  return Value(receiver_list(receiver).descendants(cx, name));
}

Result<Value> elements(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(xml::name_argument_or_any(cx, args));
  return Value(gather_reads(cx, receiver_list(receiver), name, true,
                            [&](XmlObject item) { return item.elements_matching(cx, name); }));
}

Result<Value> has_complex_content(Context&, Value receiver, std::span<const Value>) {
  const std::vector<E4XNode> nodes = receiver_list(receiver).nodes();
  if (nodes.size() == 1) return Value(nodes[0].has_complex_content());
  return Value(std::any_of(nodes.begin(), nodes.end(), [](E4XNode n) { return n.is_element(); }));
}

Result<Value> has_simple_content(Context&, Value receiver, std::span<const Value>) {
  return Value(receiver_list(receiver).has_simple_content());
}

Result<Value> parent(Context& cx, Value receiver, std::span<const Value>) {
  const std::vector<E4XNode> nodes = receiver_list(receiver).nodes();
  if (nodes.empty()) return Value();
  const std::optional<E4XNode> candidate = nodes[0].parent();
  for (E4XNode n : nodes)
    if (n.parent() != candidate) return Value();
  return candidate ? Value(XmlObject::make(cx, *candidate)) : Value();
}

Result<Value> processing_instructions(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(xml::name_argument_or_any(cx, args));
  return Value(
      gather_children(cx, receiver_list(receiver), [&](E4XNode n) { return n.processing_instructions(name); }));
}

Result<Value> text(Context& cx, Value receiver, std::span<const Value>) {
  return Value(gather_children(cx, receiver_list(receiver), [](E4XNode n) { return n.text_children(); }));
}

namespace {

// The items a normalize takes out of the list leave their parents' child
// lists together, one sweep per parent, instead of one search each. A
// node counts as parentless once it is pending, as it would be after its
// own removal.
class PendingRemovals {
public:
  void add(E4XNode node) {
    if (!pending_.insert(node.ptr().get()).second) return;
    const std::optional<E4XNode> parent = node.parent();
    if (!parent) return;
    const auto [at, fresh] = group_of_.try_emplace(parent->ptr().get(), groups_.size());
    if (fresh) groups_.emplace_back(*parent, std::vector<E4XNode>());
    groups_[at->second].second.push_back(node);
  }
  // Whether normalizing `element` could meet a pending removal: one of the
  // parents lies in its subtree. Many parents are not searched: flushed.
  bool touches(E4XNode element) const {
    if (groups_.size() > kSearched) return true;
    return std::any_of(groups_.begin(), groups_.end(),
                       [&](const auto& group) { return group.first.is_self_or_ancestor(element); });
  }
  void flush(gc::Mutation& mc) {
    for (const auto& [parent, nodes] : groups_) parent.remove_children(mc, nodes);
    groups_.clear();
    group_of_.clear();
    pending_.clear();
  }

private:
  static constexpr std::size_t kSearched = 8;
  std::vector<std::pair<E4XNode, std::vector<E4XNode>>> groups_;
  std::unordered_map<const void*, std::size_t> group_of_;
  std::unordered_set<const void*> pending_;
};

}  // namespace

// One pass over the items: each run of text items is merged into its first
// item (an item that is the first one again adds its text once more),
// the rest of the run and an empty result are dropped. Elements are
// normalized in their turn, after the removals below them have been made.
Result<Value> normalize(Context& cx, Value receiver, std::span<const Value>) {
  const XmlListObject list = receiver_list(receiver);
  const std::vector<E4XOrXml> items = list.clone_children();
  std::vector<E4XOrXml> kept;
  kept.reserve(items.size());
  PendingRemovals removals;
  for (std::size_t i = 0; i < items.size();) {
    const E4XNode node = items[i].node;
    if (!node.is_text()) {
      if (node.is_element()) {
        if (removals.touches(node)) removals.flush(cx.mc);
        e4x::normalize(cx.mc, node);
      }
      kept.push_back(items[i++]);
      continue;
    }
    std::size_t end = i + 1;
    while (end < items.size() && items[end].node.is_text()) ++end;
    if (end > i + 1) {
      // Every item adds the text it held when the run began, the first
      // node met again as well: the merged text is the run's text, never
      // a doubling of itself.
      const AvmString first = *node.value();
      wstr::WString merged;
      merged.push_str(first);
      for (std::size_t k = i + 1; k < end; ++k) {
        merged.push_str(items[k].node == node ? first.as_wstr() : items[k].node.value()->as_wstr());
        removals.add(items[k].node);
      }
      node.set_value(cx.mc, AvmString::from_wstring(cx.mc, std::move(merged)));
    }
    if (node.value()->is_empty())
      removals.add(node);
    else
      kept.push_back(items[i]);
    i = end;
  }
  removals.flush(cx.mc);
  list.set_children(cx, std::move(kept));
  return receiver;
}

}  // namespace kestrune::avm2::globals::xml_list
