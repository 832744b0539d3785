// Namespace scopes and the equalities of nodes.
#include <algorithm>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/serialize.hpp"

namespace kestrune::avm2::e4x {

namespace {

// The fold of in-scope lists: a declaration is kept unless a kept one has
// its prefix (without prefix: its URI).
void fold_declaration(std::vector<E4XNamespace>& kept, const E4XNamespace& d) {
  // A declaration without a prefix falls to any kept entry with its URI, prefixed or not: after p
  // bound to u, a bare u is dropped.
  const bool shadowed = std::any_of(kept.begin(), kept.end(), [&](const E4XNamespace& k) {
    return d.prefix ? (k.prefix && string_eq(*k.prefix, *d.prefix)) : string_eq(k.uri, d.uri);
  });
  if (!shadowed) kept.push_back(d);
}

}  // namespace

// Climbs from the node to the root, so the nearest declaration of a prefix is met first and wins.
// A start node that is not an element adds nothing itself.
std::vector<E4XNamespace> in_scope_namespaces(E4XNode node) {
  std::vector<E4XNamespace> kept;
  for (std::optional<E4XNode> n = node; n; n = n->parent()) {
    auto c = n->content();
    if (c->kind != E4XNodeKind::Element) continue;
    for (const E4XNamespace& d : c->declarations) fold_declaration(kept, d);
  }
  return kept;
}

// Keeps more than the fold does: a bare URI is dropped only for an equal bare one. Say p=u and a
// bare u are declared outside and p=v inside. Folding the outer list first would leave p=u alone,
// and u would be lost once p is rebound; the candidates still fold to p=v and u. Own entries go in
// first so that they win.
std::vector<E4XNamespace> scope_candidates(std::span<const E4XNamespace> own, std::span<const E4XNamespace> outer) {
  std::vector<E4XNamespace> out;
  out.reserve(own.size() + outer.size());
  auto add = [&](const E4XNamespace& d) {
    const bool later = std::any_of(out.begin(), out.end(), [&](const E4XNamespace& k) {
      return d.prefix ? (k.prefix && string_eq(*k.prefix, *d.prefix)) : (!k.prefix && string_eq(k.uri, d.uri));
    });
    if (!later) out.push_back(d);
  };
  for (const E4XNamespace& d : own) add(d);
  for (const E4XNamespace& d : outer) add(d);
  return out;
}

// The fold keeps the first of two rivals, so candidates must still run from the innermost
// declaration outwards.
std::vector<E4XNamespace> in_scope_of_candidates(std::span<const E4XNamespace> candidates) {
  std::vector<E4XNamespace> kept;
  for (const E4XNamespace& d : candidates) fold_declaration(kept, d);
  return kept;
}

namespace {

// Prefixes do not count, and a missing namespace equals only another missing one.
bool uri_eq(const std::optional<E4XNamespace>& a, const std::optional<E4XNamespace>& b) {
  if (!a || !b) return !a && !b;
  return string_eq(a->uri, b->uri);
}

// Names, kinds and values; the lists of elements are compared by the caller.
bool shallow_equals(E4XNode a, E4XNode b) {
  if (!string_eq(a.local_name(), b.local_name()) || !uri_eq(a.ns(), b.ns())) return false;
  auto ca = a.content();
  auto cb = b.content();
  const bool a_text = ca->kind == E4XNodeKind::Text || ca->kind == E4XNodeKind::CData;
  const bool b_text = cb->kind == E4XNodeKind::Text || cb->kind == E4XNodeKind::CData;
  // Text and CDATA count as one kind, so they are equal when their values are.
  if (a_text != b_text || (!a_text && ca->kind != cb->kind)) return false;
  if (ca->kind != E4XNodeKind::Element) return string_eq(*ca->value, *cb->value);
  // Equal counts are what lets attributes_equal and node_equals index both lists with one i.
  return ca->attributes.size() == cb->attributes.size() && ca->children.size() == cb->children.size();
}

bool attributes_equal(const std::vector<E4XNode>& a, const std::vector<E4XNode>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Attributes in the same order are the common case: try the same place first.
    if (shallow_equals(a[i], b[i])) continue;
    if (std::none_of(b.begin(), b.end(), [&](E4XNode other) { return shallow_equals(a[i], other); })) return false;
  }
  return true;
}

}  // namespace

// Works through pairs on its own stack, so deep trees cost no native stack.
bool node_equals(E4XNode a, E4XNode b) {
  std::vector<std::pair<E4XNode, E4XNode>> stack{{a, b}};
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    if (x == y) continue;
    if (!shallow_equals(x, y)) return false;
    auto cx = x.content();
    if (cx->kind != E4XNodeKind::Element) continue;
    auto cy = y.content();
    if (!attributes_equal(cx->attributes, cy->attributes)) return false;
    // Pushed last to first, so that pairs are popped in document order.
    for (std::size_t i = cx->children.size(); i-- > 0;) stack.emplace_back(cx->children[i], cy->children[i]);
  }
  return true;
}

Result<bool> equals_value(Context& cx, E4XNode x, const XmlOperand& v) {
  auto is_value_node = [](E4XNode n) { return n.is_text() || n.is_attribute(); };
  if (const E4XNode* other = std::get_if<E4XNode>(&v)) {
    // A text or attribute against simple content is compared as a string: the text 1 equals an
    // element holding 1. Two elements go to node_equals, where their names count too.
    if ((is_value_node(x) && other->has_simple_content()) || (is_value_node(*other) && x.has_simple_content()))
      return simple_content_string(cx.mc, x).as_wstr() == simple_content_string(cx.mc, *other).as_wstr();
    return node_equals(x, *other);
  }
  // Tested before the coercion, so the operand is not converted when the answer is already no.
  if (!x.has_simple_content()) return false;
  const AvmString s = OSTREL_TRY(std::get<Value>(v).coerce_to_string(cx));
  return simple_content_string(cx.mc, x).as_wstr() == s.as_wstr();
}

}  // namespace kestrune::avm2::e4x
