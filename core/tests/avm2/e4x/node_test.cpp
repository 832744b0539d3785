// The node model on parsed and hand-built trees: matching, changes with their
// cycle checks, copies, equalities, normalisation and namespaces.
#include <gtest/gtest.h>

#include "e4x_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using e4x::E4XNode;
using e4x::E4XNodeKind;

class E4XNodeTest : public Avm2Test {};

// Matches in any namespace and, having no local name, any name; the flags narrow it down.
Multiname any_name(std::uint8_t flags = 0) { return Multiname(NamespaceSet::any(), std::nullopt, flags); }

TEST_F(E4XNodeTest, ANameWithoutLocalNameMatchesTextsAndCommentsUnlessItIsAQName) {
  run([](Context& cx, TestRoot&) {
    // Four children: a text, a comment, a plain b and a b in namespace u. The comment is there
    // only because kKeepAll is passed.
    const E4XNode a = parse_one(cx, "<a>t<!--c--><b/><p:b xmlns:p=\"u\"/></a>", kKeepAll);
    auto count = [&](const Multiname& m) {
      std::size_t n = 0;
      for (E4XNode c : a.content()->children) n += c.matches_name(m);
      return n;
    };
    EXPECT_EQ(count(any_name()), 4u);
    EXPECT_EQ(count(any_name(IS_QNAME)), 2u);
    const Namespace u = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("u"));
    // Leaves p:b alone: the text and the comment drop out by the flag, the plain b by its
    // namespace.
    EXPECT_EQ(count(Multiname(NamespaceSet::single(u), std::nullopt, IS_QNAME)), 1u);
    EXPECT_EQ(count(cx.public_name(cx.intern("b"))), 1u);
    // Names in no plain namespace find only nodes in no namespace.
    const Namespace internal = Namespace::make(cx.mc, NamespaceKind::PackageInternal, cx.intern("u"));
    // The kind of the namespace counts, not its URI. The prefixed b also has the URI u, yet the
    // one match is the plain b.
    EXPECT_EQ(count(Multiname::qualified(internal, cx.intern("b"))), 1u);
    // An attribute name finds no children, even with a local name that two of them have.
    EXPECT_EQ(count(Multiname(NamespaceSet::any(), cx.intern("b"), ATTRIBUTE)), 0u);
  });
}

// A single node acts as a list of one: index 0 exists and index 1 does not, although the element
// has two children. A text answers in the same way.
TEST_F(E4XNodeTest, HasPropertyReadsIndicesAndRefusesQualifiedNames) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a x=\"1\"><p:b xmlns:p=\"u\"/><c/></a>");
    const E4XNode text = E4XNode::text(cx.mc, str(cx, "t"), std::nullopt);
    for (E4XNode n : {a, text}) {
      EXPECT_TRUE(n.has_property(cx.public_name(str(cx, "0"))));
      EXPECT_TRUE(n.has_property(cx.public_name(str(cx, "+0"))));
      EXPECT_FALSE(n.has_property(cx.public_name(str(cx, "1"))));
    }
    EXPECT_TRUE(a.has_property(cx.public_name(str(cx, "c"))));
    EXPECT_TRUE(a.has_property(Multiname(NamespaceSet::single(cx.public_namespace()), str(cx, "x"), ATTRIBUTE)));
    EXPECT_FALSE(text.has_property(cx.public_name(str(cx, "c"))));
    const Namespace u = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("u"));
    // The element does have a child b in u; the answer is false because the name is qualified.
    EXPECT_FALSE(a.has_property(Multiname::qualified(u, cx.intern("b"))));
  });
}

TEST_F(E4XNodeTest, DescendantsComeInDocumentOrderWithAttributesFirst) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a id=\"1\"><b id=\"2\"><b id=\"3\"/></b><c><b id=\"4\"/></c></a>");
    std::vector<E4XNode> out;
    a.descendants(cx.public_name(str(cx, "b")), out);
    ASSERT_EQ(out.size(), 3u);
    // The b with id 4 comes last, after the one nested in the first b, so a subtree is finished
    // before the next sibling.
    EXPECT_EQ(text(*out[2].content()->attributes[0].value()), "4");
    out.clear();
    a.descendants(Multiname(NamespaceSet::any(), str(cx, "id"), ATTRIBUTE), out);
    std::string ids;
    for (E4XNode n : out) ids += text(*n.value());
    // The starting node's own attribute is included, and each element's attribute comes before
    // those of the elements inside it.
    EXPECT_EQ(ids, "1234");
  });
}

TEST_F(E4XNodeTest, ReplaceAppendsPastTheEndAndTheListFormRemovesFirst) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a><b/><c/></a>");
    const E4XNode d = E4XNode::element(cx.mc, std::nullopt, str(cx, "d"), std::nullopt);
    // With two children, index 7 lies past the end: the node goes to position 2 and no gap is
    // left.
    ASSERT_TRUE(a.replace(cx, 7, d));
    EXPECT_EQ(flat(cx, a), "<a><b/><c/><d/></a>");
    EXPECT_EQ(d.parent(), std::optional(a));

    // Held before the replacement, so that its cleared parent link can be checked afterwards.
    const E4XNode b = child(a, 0);
    const std::vector<E4XNode> list{E4XNode::text(cx.mc, str(cx, "x"), std::nullopt),
                                    E4XNode::element(cx.mc, std::nullopt, str(cx, "y"), std::nullopt)};
    // One child goes out and two come in at its place, so c and d move up by one.
    ASSERT_TRUE(a.replace(cx, 0, std::span<const E4XNode>(list)));
    EXPECT_EQ(flat(cx, a), "<a>x<y/><c/><d/></a>");
    EXPECT_FALSE(b.parent());

    // A value that is not a node goes in as text: the number 5 takes the place of y at index 1.
    ASSERT_TRUE(a.replace(cx, 1, Value(5)));
    EXPECT_EQ(flat(cx, a), "<a>x5<c/><d/></a>");
    // Insertion removes nothing; the new text pushes x and the rest back.
    ASSERT_TRUE(a.insert(cx, 0, Value(str(cx, "s"))));
    EXPECT_EQ(flat(cx, a), "<a>sx5<c/><d/></a>");
  });
}

TEST_F(E4XNodeTest, AnAncestorCannotBeInsertedAsXmlOrAsAList) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a><b><c/></b></a>");
    const E4XNode b = child(a, 0);
    const E4XNode c = child(b, 0);
    // The harmless text comes first on purpose: the whole list has to be checked before any of it
    // goes in, or "t" would be left behind in c.
    const std::vector<E4XNode> list{E4XNode::text(cx.mc, str(cx, "t"), std::nullopt), a};
    for (const e4x::ChildValue& v : {e4x::ChildValue(a), e4x::ChildValue(std::span<const E4XNode>(list))}) {
      // Since c has no children, replacing at 0 is the appending case, and it needs the cycle
      // check just as insertion does.
      for (bool insert : {true, false}) {
        auto r = insert ? c.insert(cx, 0, v) : c.replace(cx, 0, v);
        ASSERT_FALSE(r);
        EXPECT_EQ(id_of(r.error()), 1118);
        EXPECT_EQ(message_of(r.error()), "Error #1118: Illegal cyclical loop between nodes.");
      }
    }
    // A node counts as its own ancestor here, so b cannot go into b.
    auto self = b.insert(cx, 0, b);
    ASSERT_FALSE(self);
    // Nothing went in, not even a placeholder.
    EXPECT_EQ(flat(cx, a), "<a><b><c/></b></a>");
    EXPECT_EQ(child_count(c), 0u);
  });
}

// Fails with error 1090, which the test looks for to see that the error of the conversion itself
// reaches the caller.
Result<Value> throws(Context& cx, Value, std::span<const Value>) {
  return std::unexpected(error::make_error(cx, ErrorId::XmlMalformedElement));
}

// A value whose conversion fails goes in nowhere: no placeholder is left for
// the printer to meet.
TEST_F(E4XNodeTest, AFailedConversionChangesNothing) {
  run([](Context& cx, TestRoot&) {
    // A plain object whose own toString fails. Turning it into text for the tree calls that
    // method.
    const Value hostile(ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt));
    ASSERT_TRUE(hostile.set_property(cx.public_name(cx.intern("toString")),
                                     Value(native_function(cx, "toString", &throws)), cx));
    const E4XNode a = parse_one(cx, "<a><b/></a>");
    // The same element serves both turns, which works only because a failed attempt leaves it
    // untouched.
    for (bool insert : {true, false}) {
      auto r = insert ? a.insert(cx, 0, hostile) : a.replace(cx, 0, hostile);
      ASSERT_FALSE(r);
      EXPECT_EQ(id_of(r.error()), 1090);
      EXPECT_EQ(flat(cx, a), "<a><b/></a>");
    }
  });
}

// Global because the native listeners are plain functions and cannot capture; the test empties it
// before use.
std::vector<std::string> listener_calls;

Result<Value> listener(Context&, Value receiver, std::span<const Value> args) {
  // One line per call: the receiver, a colon, then the arguments with a space before each.
  // Anything that is not a string shows as a mark, so a wrong argument type is seen in the
  // comparison.
  std::string line = receiver.is_string() ? receiver.as_string().display() + ":" : "?:";
  for (const Value& v : args) line += " " + (v.is_string() ? v.as_string().display() : std::string("-"));
  listener_calls.push_back(line);
  return Value();
}

Result<Value> failing_listener(Context& cx, Value receiver, std::span<const Value> args) {
  // Logs the call before failing, so the test can tell a listener that failed from one that was
  // not called.
  listener(cx, receiver, args).value();
  return std::unexpected(error::make_error(cx, ErrorId::XmlMalformedElement));
}

// The stand-in of the XML class: a node's "XML object" is its local name.
Result<Value> name_as_xml(Context&, E4XNode node) { return Value(*node.local_name()); }

TEST_F(E4XNodeTest, ListenersOfTheNodeAndItsAncestorsHearAChange) {
  listener_calls.clear();
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a><b><c/></b></a>");
    const E4XNode b = child(a, 0);
    const E4XNode c = child(b, 0);
    // The receiver is a string naming the node that listens, so each logged line tells whose
    // listener ran.
    auto bound = [&](std::string_view receiver, NativeMethod native) {
      return Object(function_from_method(
          cx, BoundMethod{cx.mc.make<Method>("listener", native), Value(str(cx, receiver)), ScopeChain(),
                          std::nullopt, std::nullopt}));
    };
    c.set_notification(cx.mc, bound("on c", &failing_listener));
    a.set_notification(cx.mc, bound("on a", &listener));
    // A listener gets the changed node's XML object first, then the command, then the value passed
    // first here, then the other two. The object is c's in both logged lines, also for the
    // listener on a.
    c.notify_listeners(cx, Value(str(cx, "changed")), str(cx, "attributeAdded"), Value(str(cx, "x")),
                       Value(str(cx, "1")), &name_as_xml);
  });
  // The failing listener on c does not stop the walk; b has none.
  EXPECT_EQ(listener_calls, (std::vector<std::string>{"on c: c attributeAdded changed x 1", "on a: a attributeAdded changed x 1"}));
}

// Neither the width of the characters nor interning affects equality: only the text counts. An
// absent string differs from a present one.
TEST_F(E4XNodeTest, StringEquality) {
  run([](Context& cx, TestRoot&) {
    const std::u16string wide = u"name";
    const AvmString narrow = str(cx, "name");
    EXPECT_TRUE(e4x::string_eq(narrow, AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(wide))));
    EXPECT_TRUE(e4x::string_eq(cx.intern("name"), narrow));
    EXPECT_FALSE(e4x::string_eq(cx.intern("name"), cx.intern("other")));
    EXPECT_TRUE(e4x::string_eq(cx.intern("name"), cx.intern("name")));
    EXPECT_FALSE(e4x::string_eq(std::optional<AvmString>(), std::optional(narrow)));
  });
}

TEST_F(E4XNodeTest, ADeepCopyIsEqualParentlessAndIndependent) {
  run([](Context& cx, TestRoot&) {
    // The element is wrapped in r so that the source has a parent, which the copy must not take
    // over.
    const E4XNode a = parse_one(cx, "<r><a x=\"1\" xmlns:p=\"u\"><p:b>t</p:b><!--c--></a></r>", kKeepAll);
    const E4XNode source = child(a, 0);
    const E4XNode copy = source.deep_copy(cx.mc);
    EXPECT_NE(copy, source);
    EXPECT_FALSE(copy.parent());
    EXPECT_TRUE(e4x::node_equals(copy, source));
    // Links inside the copy lead to the copy, not back to the source.
    EXPECT_EQ(child(copy, 0).parent(), std::optional(copy));
    // Changes the text inside the copied p:b. The source still prints "t" below, so the two share
    // no text node.
    child(child(copy, 0), 0).set_value(cx.mc, str(cx, "changed"));
    EXPECT_FALSE(e4x::node_equals(copy, source));
    EXPECT_EQ(flat(cx, source), "<a x=\"1\" xmlns:p=\"u\"><p:b>t</p:b><!--c--></a>");
  });
}

// Attributes are compared without regard to order, children by what they are. Text and CDATA with
// the same value are equal, but a comment with that value is not.
TEST_F(E4XNodeTest, Equalities) {
  run([](Context& cx, TestRoot&) {
    EXPECT_TRUE(e4x::node_equals(parse_one(cx, "<a a=\"1\" b=\"2\"/>"), parse_one(cx, "<a b=\"2\" a=\"1\"/>")));
    EXPECT_FALSE(e4x::node_equals(parse_one(cx, "<a a=\"1\" b=\"2\"/>"), parse_one(cx, "<a b=\"2\" a=\"2\"/>")));
    EXPECT_FALSE(e4x::node_equals(parse_one(cx, "<a><b/></a>"), parse_one(cx, "<a><c/></a>")));
    // Prefixes are not compared, URIs are.
    EXPECT_TRUE(e4x::node_equals(parse_one(cx, "<p:a xmlns:p=\"u\"/>"), parse_one(cx, "<q:a xmlns:q=\"u\"/>")));
    EXPECT_FALSE(e4x::node_equals(parse_one(cx, "<p:a xmlns:p=\"u\"/>"), parse_one(cx, "<p:a xmlns:p=\"v\"/>")));
    const E4XNode text = E4XNode::text(cx.mc, str(cx, "v"), std::nullopt);
    EXPECT_TRUE(e4x::node_equals(text, E4XNode::cdata(cx.mc, str(cx, "v"))));
    EXPECT_FALSE(e4x::node_equals(text, E4XNode::comment(cx.mc, str(cx, "v"))));

    const E4XNode five = parse_one(cx, "<a>5</a>");
    // An element that holds only text compares by that text, so it equals the number 5 as well as
    // a text node "5".
    EXPECT_EQ(e4x::equals_value(cx, five, Value(5)), true);
    EXPECT_EQ(e4x::equals_value(cx, five, Value(str(cx, "6"))), false);
    EXPECT_EQ(e4x::equals_value(cx, five, E4XNode::text(cx.mc, str(cx, "5"), std::nullopt)), true);
    const E4XNode complex = parse_one(cx, "<a><b/></a>");
    // An element with element children does not equal a string, not even its own printed form.
    EXPECT_EQ(e4x::equals_value(cx, complex, Value(str(cx, flat(cx, complex)))), false);
  });
}

// The text, the CDATA and the space form one run and are merged before the test for white space.
// The result "xy " therefore keeps its last space, while texts that are white as a whole go, at
// every depth of b.
TEST_F(E4XNodeTest, NormalizeMergesTextsAndDropsWhiteOnes) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = E4XNode::element(cx.mc, std::nullopt, str(cx, "a"), std::nullopt);
    a.append_child(cx.mc, E4XNode::text(cx.mc, str(cx, "x"), std::nullopt));
    const E4XNode y = E4XNode::cdata(cx.mc, str(cx, "y"));
    a.append_child(cx.mc, y);
    a.append_child(cx.mc, E4XNode::text(cx.mc, str(cx, " "), std::nullopt));
    // kKeepAll is needed for the white texts to be there at all; the default settings would drop
    // them while parsing.
    const E4XNode b = parse_one(cx, "<b> <c/><d>\n<e> </e></d></b>", kKeepAll);
    a.append_child(cx.mc, b);
    e4x::normalize(cx.mc, a);
    ASSERT_EQ(child_count(a), 2u);
    EXPECT_EQ(child(a, 0).kind(), E4XNodeKind::Text);
    EXPECT_EQ(text(*child(a, 0).value()), "xy ");
    // The merged text takes the place of the CDATA node, which leaves the tree.
    EXPECT_FALSE(y.parent());
    EXPECT_EQ(flat(cx, b), "<b><c/><d><e/></d></b>");
  });
}

TEST_F(E4XNodeTest, AddNamespace) {
  run([](Context& cx, TestRoot&) {
    const E4XNode plain = parse_one(cx, "<a/>");
    // The element is in no namespace, so an empty prefix is not declared on it. A namespace whose
    // prefix is absent adds no declaration either.
    e4x::add_namespace(cx.mc, plain, e4x::E4XNamespace{str(cx, "u"), str(cx, "")});
    EXPECT_TRUE(plain.content()->declarations.empty());
    e4x::add_namespace(cx.mc, plain, e4x::E4XNamespace{str(cx, "u"), std::nullopt});
    EXPECT_TRUE(plain.content()->declarations.empty());

    const E4XNode a = parse_one(cx, "<p:a xmlns:p=\"u\" p:x=\"1\"/>");
    // Binds p anew, from u to v. The old declaration is replaced, and the element and its
    // attribute, both still in u, lose the prefix that no longer stands for their URI.
    e4x::add_namespace(cx.mc, a, e4x::E4XNamespace{str(cx, "v"), str(cx, "p")});
    ASSERT_EQ(a.content()->declarations.size(), 1u);
    EXPECT_EQ(text(a.content()->declarations[0].uri), "v");
    EXPECT_FALSE(a.ns()->prefix);
    EXPECT_FALSE(a.content()->attributes[0].ns()->prefix);
    EXPECT_EQ(text(a.ns()->uri), "u");
  });
}

TEST_F(E4XNodeTest, InScopeNamespacesNearestFirst) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a xmlns:p=\"u\" xmlns:q=\"w\"><b xmlns:p=\"v\" xmlns=\"w\"><c/></b></a>");
    // The walk starts at c and goes outwards. Since b binds p to v, the p=u of the outer element
    // is hidden, while q stays although its URI is already listed: the prefix decides, not the
    // URI.
    const auto scope = e4x::in_scope_namespaces(child(child(a, 0), 0));
    std::string seen;
    for (const auto& ns : scope) seen += text(*ns.prefix) + "=" + text(ns.uri) + " ";
    EXPECT_EQ(seen, "p=v =w q=w ");
  });
}

TEST_F(E4XNodeTest, RemovalsClearParentLinks) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a x=\"1\" y=\"2\">t<b/><c/><b/></a>");
    const E4XNode first_b = child(a, 1);
    // The children are t, b, c, b. Both b go, and the result names the first one removed with its
    // index, 1.
    const auto removed = a.remove_matching_children(cx.mc, cx.public_name(str(cx, "b")));
    EXPECT_EQ(removed.index, 1u);
    EXPECT_EQ(removed.node, std::optional(first_b));
    EXPECT_FALSE(first_b.parent());
    EXPECT_EQ(flat(cx, a), "<a x=\"1\" y=\"2\">t<c/></a>");
    const auto none = a.remove_matching_children(cx.mc, cx.public_name(str(cx, "z")));
    // With no match the index is the number of children, here 2, and there is no node.
    EXPECT_EQ(none.index, 2u);
    EXPECT_FALSE(none.node);
    a.remove_matching_attributes(cx.mc, Multiname(NamespaceSet::any(), std::nullopt, ATTRIBUTE));
    a.remove_matching_element_children(cx.mc, cx.public_name(str(cx, "c")));
    EXPECT_EQ(flat(cx, a), "<a>t</a>");
    // The text was first from the start, and the removals around it leave its index at 0.
    EXPECT_EQ(child(a, 0).child_index(), std::optional<std::size_t>(0));
  });
}

// Nesting is bounded by memory, not by the native stack: every walk keeps its
// own stack, and the tree survives a collection.
TEST_F(E4XNodeTest, AMillionNestedElements) {
  constexpr int kDepth = 1'000'000;
  std::string doc;
  for (int i = 0; i < kDepth; ++i) doc += "<a>";
  doc += "x";
  for (int i = 0; i < kDepth; ++i) doc += "</a>";
  run([&](Context& cx, TestRoot& root) {
    const E4XNode a = parse_one(cx, doc);
    root.keep.push_back(Value(a.value().value_or(str(cx, ""))));
    const std::string printed = flat(cx, a);
    EXPECT_EQ(printed, doc);
    const E4XNode copy = a.deep_copy(cx.mc);
    EXPECT_TRUE(e4x::node_equals(a, copy));
    std::vector<E4XNode> out;
    a.descendants(cx.public_name(str(cx, "a")), out);
    // One less than the depth, because an element is not among its own descendants.
    EXPECT_EQ(out.size(), static_cast<std::size_t>(kDepth - 1));
    e4x::normalize(cx.mc, a);
    // The last match is the innermost element, so this walk goes up through all the ancestors and
    // finds no declaration on the way.
    EXPECT_EQ(e4x::in_scope_namespaces(out.back()).size(), 0u);
  });
  collect();
}

}  // namespace
}  // namespace kestrune::avm2::testing

namespace kestrune::avm2::testing {
namespace {

// A root of its own in place of the fixture's, so that the test decides exactly which nodes are
// held.
struct TreeRoot {
  AvmStringInterner strings;
  Avm2 avm2;
  std::vector<e4x::E4XNode> nodes;
  // Each field has to be visited: what is reached only through a skipped one would be freed by the
  // collection.
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
    t.trace(nodes);
  }
};

// Everything a tree holds survives a collection: names, namespaces, values,
// the three lists, parents and listeners (a missed one is a use after free
// under the address sanitizer).
TEST(E4XNodeTrace, ATreeSurvivesACollection) {
  gc::Arena<TreeRoot> arena([](gc::Mutation& mc) {
    // The interner comes first because the rest is built with it; both are moved into the root
    // only once the classes are installed.
    AvmStringInterner strings(mc);
    Avm2 avm2(mc, strings);
    install_provisional_classes(mc, strings, avm2);
    return TreeRoot{std::move(strings), std::move(avm2), {}};
  });
  // One of each: attribute, declaration, element, text, CDATA, comment and instruction, so a
  // comparison of the printed text covers them all.
  const std::string doc = "<p:a x=\"1\" xmlns:p=\"u\"><b>t<![CDATA[c]]></b><!--n--><?i v?></p:a>";
  arena.mutate([&](gc::Mutation& mc, TreeRoot& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    auto nodes = e4x::parse_utf8(cx, doc, std::nullopt, kKeepAll);
    ASSERT_TRUE(nodes);
    const E4XNode a = nodes->front();
    // Any object will do as a listener, as it is only kept and not called.
    a.set_notification(mc, ScriptObject::make(mc, cx.avm2.class_defs().object, std::nullopt));
    // Only the innermost text is rooted: the rest is reached through parents.
    root.nodes.push_back(child(child(a, 0), 0));
  });
  // Runs between the two mutations, when no local handle is in use and only the root keeps the
  // tree alive.
  arena.collect_all();
  arena.mutate([&](gc::Mutation& mc, TreeRoot& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    // Two steps up: from the text to b, and from b to the outer element.
    const E4XNode a = *root.nodes.front().parent()->parent();
    EXPECT_TRUE(a.notification().has_value());
    EXPECT_EQ(flat(cx, a), doc);
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
