/*
 * Checks XMLNode objects: how they are constructed, linked, moved, cloned and how their namespaces
 * resolve. Nodes come from the constructor or from parsing a small document, are changed through
 * script methods, and are then read back as properties or as written text. The helpers read a
 * node's children by two routes, the childNodes array and the firstChild and nextSibling chain, so
 * a change that updates one and not the other is caught.
 */
#include <gtest/gtest.h>

#include "xml_calls.hpp"

namespace kestrune::avm1 {
namespace xml_node_test {

using namespace testing;

Value new_node(Activation& act, std::vector<Value> args) {
  return construct(act, Value(act.prototypes().xml_node_constructor), std::move(args));
}
// Goes through the childNodes array, with the index as a property name, and so depends on that
// array being current.
Value child(Activation& act, Value node, int i) {
  return get(act, get(act, node, "childNodes"), std::to_string(i));
}
// Walks the sibling links instead of childNodes and joins the names, so children a, b and c give
// "abc". The end of the chain must be null; an undefined link would not stop the loop.
std::string names(Activation& act, Value node) {
  std::string out;
  for (Value c = get(act, node, "firstChild"); !c.is_null(); c = get(act, c, "nextSibling"))
    out += text_of(act, get(act, c, "nodeName"));
  return out;
}

TEST(XmlNodeClass, ConstructorTypes) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value item = new_node(act, {Value(1), s(act, "item")});
    EXPECT_EQ(xml_text(act, item), "<item />");
    // The type is kept in eight bits: 257 - 256 = 1, and -1 becomes 255.
    EXPECT_EQ(show(act, get(act, new_node(act, {Value(257), s(act, "x")}), "nodeType")), "1");
    EXPECT_EQ(show(act, get(act, new_node(act, {Value(-1), s(act, "x")}), "nodeType")), "255");
    // With no arguments the result is a text node (type 3) holding the empty string.
    const Value empty = new_node(act, {});
    EXPECT_EQ(show(act, get(act, empty, "nodeType")), "3");
    EXPECT_EQ(show(act, get(act, empty, "nodeValue")), "''");
    // A text node has no name, prefix or local name; an element no value.
    const Value text = new_node(act, {Value(3), s(act, "t")});
    for (const char* name : {"nodeName", "prefix", "localName"}) EXPECT_TRUE(get(act, text, name).is_null()) << name;
    EXPECT_EQ(show(act, get(act, text, "nodeValue")), "'t'");
    EXPECT_TRUE(get(act, item, "nodeValue").is_null());
    // One setter serves both names.
    set(act, item, "nodeValue", s(act, "renamed"));
    // A write to nodeValue renames an element, although reading nodeValue from it gives null. In
    // the same way a write to nodeName replaces the text of a text node.
    EXPECT_EQ(xml_text(act, item), "<renamed />");
    set(act, text, "nodeName", s(act, "changed"));
    EXPECT_EQ(xml_text(act, text), "changed");
    // Without a node: the empty text and null names.
    const Value plain = object_with(act, {});
    // The method is taken from the prototype so that it can be called on an object that was never
    // made a node.
    const Value proto = get(act, Value(act.prototypes().xml_node_constructor), "prototype");
    EXPECT_EQ(show(act, call(act, get(act, proto, "toString"), plain, {})), "''");
  });
}

TEST(XmlNodeClass, AppendingChildrenAlreadyThereChangesNothing) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value doc = new_xml(act, "<r><a/><b/><c/></r>");
    const Value r = get(act, doc, "firstChild");
    // Held from before the changes, to show below that the same array is still in use and has
    // followed them.
    const Value children = get(act, r, "childNodes");
    // Were the first child moved to the end, the order would become "bca"; a node already under
    // this parent stays where it is.
    call_method(act, r, "appendChild", {child(act, r, 0)});
    call_method(act, r, "appendChild", {child(act, r, 2)});
    EXPECT_EQ(names(act, r), "abc");
    // Its own parent, or its document, cannot go below a node.
    const Value a = child(act, r, 0);
    // Accepting an ancestor would close the tree into a loop, and a walk down it would never end.
    call_method(act, a, "appendChild", {r});
    call_method(act, a, "appendChild", {doc});
    EXPECT_EQ(xml_text(act, doc), "<r><a /><b /><c /></r>");
    // childNodes is one array, refreshed by the changes.
    EXPECT_TRUE(same(get(act, r, "childNodes"), children));
    call_method(act, r, "appendChild", {call_method(act, doc, "createElement", {s(act, "d")})});
    EXPECT_EQ(show(act, get(act, children, "length")), "4");
    EXPECT_EQ(show(act, get(act, get(act, children, "3"), "nodeName")), "'d'");
  });
}

TEST(XmlNodeClass, MovingANodeRelinksBothParents) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value doc = new_xml(act, "<r><p><x/><b/><y/></p><q><z/></q></r>");
    const Value p = get(act, get(act, doc, "firstChild"), "firstChild");
    const Value q = get(act, p, "nextSibling");
    // Fetched while p still has three children; after the move this same array must show two.
    const Value old_children = get(act, p, "childNodes");
    const Value b = child(act, p, 1);
    // Appending a node that has another parent moves it. It leaves p, joins q after z, and x and y
    // must then point at each other across the gap.
    call_method(act, q, "appendChild", {b});
    EXPECT_TRUE(same(get(act, b, "parentNode"), q));
    EXPECT_TRUE(same(get(act, b, "previousSibling"), get(act, q, "firstChild")));
    EXPECT_TRUE(get(act, b, "nextSibling").is_null());
    EXPECT_EQ(names(act, p), "xy");
    EXPECT_TRUE(same(get(act, child(act, p, 0), "nextSibling"), child(act, p, 1)));
    EXPECT_TRUE(same(get(act, child(act, p, 1), "previousSibling"), child(act, p, 0)));
    EXPECT_EQ(show(act, get(act, old_children, "length")), "2");

    // insertBefore a node that is not a child does nothing; before one moves.
    const Value z = get(act, q, "firstChild");
    // b now belongs to q, so it marks no place within p and z stays put.
    call_method(act, p, "insertBefore", {z, b});
    EXPECT_EQ(names(act, p), "xy");
    // Here the reference node is y, a real child of p: z leaves q and lands between x and y.
    call_method(act, p, "insertBefore", {z, child(act, p, 1)});
    EXPECT_EQ(names(act, p), "xzy");
    EXPECT_EQ(names(act, q), "b");
    call_method(act, z, "removeNode", {});
    EXPECT_EQ(names(act, p), "xy");
    EXPECT_TRUE(get(act, z, "parentNode").is_null());
  });
}

TEST(XmlNodeClass, CloneEnumeratesAttributesReversed) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value a = get(act, new_xml(act, "<a x=\"1\" y=\"2\"><b/></a>"), "firstChild");
    // Without an argument the clone has no children. The attributes come out as y, x, the reverse
    // of the original's order.
    EXPECT_EQ(xml_text(act, call_method(act, a, "cloneNode", {})), "<a y=\"2\" x=\"1\" />");
    EXPECT_EQ(xml_text(act, call_method(act, a, "cloneNode", {Value(true)})), "<a y=\"2\" x=\"1\"><b /></a>");
    set(act, get(act, a, "attributes"), "z", s(act, "3"));
    // The parsed attributes keep their source order, while one added by script is written ahead of
    // them.
    EXPECT_EQ(xml_text(act, a), "<a z=\"3\" x=\"1\" y=\"2\"><b /></a>");
    EXPECT_TRUE(get(act, call_method(act, a, "cloneNode", {Value(true)}), "parentNode").is_null());
  });
}

TEST(XmlNodeClass, Namespaces) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // The prefix is declared on the very element that uses it, and that declaration must already
    // count for its own name.
    const Value item = get(act, new_xml(act, "<p:item xmlns:p='urn:a'/>"), "firstChild");
    EXPECT_EQ(show(act, get(act, item, "prefix")), "'p'");
    EXPECT_EQ(show(act, get(act, item, "localName")), "'item'");
    EXPECT_EQ(show(act, get(act, item, "namespaceURI")), "'urn:a'");
    EXPECT_EQ(show(act, call_method(act, item, "getPrefixForNamespace", {s(act, "urn:a")})), "'p'");
    EXPECT_EQ(show(act, call_method(act, item, "getNamespaceForPrefix", {s(act, "p")})), "'urn:a'");
    EXPECT_TRUE(call_method(act, item, "getPrefixForNamespace", {s(act, "urn:b")}).is_null());

    const Value plain = get(act, new_xml(act, "<item/>"), "firstChild");
    EXPECT_EQ(show(act, get(act, plain, "namespaceURI")), "''");
    // The two answers for no namespace differ: the namespaceURI property gives the empty string,
    // the lookup method gives null.
    EXPECT_TRUE(call_method(act, plain, "getNamespaceForPrefix", {s(act, "")}).is_null());

    // c declares nothing itself, so the answers below come from its parent. The empty prefix is
    // expected to yield 'u', from the xmlns:p that stands first, and not 'd' from the default
    // declaration.
    const Value c = get(act, get(act, new_xml(act, "<r xmlns:p=\"u\" xmlns=\"d\"><c/></r>"), "firstChild"), "firstChild");
    EXPECT_EQ(show(act, call_method(act, c, "getNamespaceForPrefix", {s(act, "")})), "'u'");
    EXPECT_EQ(show(act, call_method(act, c, "getNamespaceForPrefix", {s(act, "p")})), "'u'");
    EXPECT_TRUE(call_method(act, c, "getNamespaceForPrefix", {s(act, "q")}).is_null());
    EXPECT_EQ(show(act, call_method(act, c, "getPrefixForNamespace", {s(act, "d")})), "''");

    struct Split {
      const char* name;
      const char* prefix;
      const char* local;
    };
    // A name splits at its first colon, so "a:b:c" gives a and b:c. A colon in last place does not
    // split: "p:" stays whole as the local name, with an empty prefix.
    for (const Split& n : {Split{"p:", "''", "'p:'"}, Split{":x", "''", "'x'"}, Split{"a:b:c", "'a'", "'b:c'"}}) {
      const Value e = new_node(act, {Value(1), s(act, n.name)});
      EXPECT_EQ(show(act, get(act, e, "prefix")), n.prefix) << n.name;
      EXPECT_EQ(show(act, get(act, e, "localName")), n.local) << n.name;
    }
  });
}

}  // namespace xml_node_test
}  // namespace kestrune::avm1
