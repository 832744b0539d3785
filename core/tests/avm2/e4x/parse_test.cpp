// Text to nodes: the events, the white-space rules, namespaces and the errors.
#include <gtest/gtest.h>

#include "e4x_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using e4x::E4XNode;
using e4x::E4XNodeKind;

class E4XParse : public Avm2Test {};

// Undefined and null succeed with no nodes at all, unlike text without any tag, which gives a text
// node.
TEST_F(E4XParse, UndefinedAndNullAreEmptyAndBareTextIsOneNode) {
  run([](Context& cx, TestRoot&) {
    for (const Value& v : {Value::undefined(), Value::null()}) {
      auto nodes = e4x::parse(cx, v, std::nullopt, {});
      ASSERT_TRUE(nodes);
      EXPECT_TRUE(nodes->empty());
    }
    auto nodes = e4x::parse(cx, Value(str(cx, "just text")), std::nullopt, {});
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 1u);
    EXPECT_EQ(nodes->front().kind(), E4XNodeKind::Text);
    EXPECT_EQ(text(*nodes->front().value()), "just text");
  });
}

TEST_F(E4XParse, WhiteSpaceIsTrimmedOrDroppedOnlyWhenIgnored) {
  run([](Context& cx, TestRoot&) {
    // The default settings ignore white space: the ends of a text are cut off, and a text of
    // nothing but spaces gives no node. With kKeepAll both stay as written.
    const E4XNode trimmed = parse_one(cx, "<a> x </a>");
    ASSERT_EQ(child_count(trimmed), 1u);
    EXPECT_EQ(text(*child(trimmed, 0).value()), "x");
    EXPECT_EQ(child_count(parse_one(cx, "<a> </a>")), 0u);

    const E4XNode kept = parse_one(cx, "<a> x </a>", kKeepAll);
    EXPECT_EQ(text(*child(kept, 0).value()), " x ");
    const E4XNode white = parse_one(cx, "<a> </a>", kKeepAll);
    ASSERT_EQ(child_count(white), 1u);
    EXPECT_EQ(text(*child(white, 0).value()), " ");
    // A form feed trims but does not make a text white.
    const E4XNode feed = parse_one(cx, "<a>\f</a>");
    ASSERT_EQ(child_count(feed), 1u);
    // The node stays, but trimming has left it with an empty value.
    EXPECT_EQ(text(*child(feed, 0).value()), "");
  });
}

TEST_F(E4XParse, ProcessingInstructionsSplitAtTheFirstSpace) {
  run([](Context& cx, TestRoot&) {
    // Only the first space splits, so "one two" stays whole as the value. Without a space the
    // whole text is the name and the value is empty, not absent.
    const E4XNode a = parse_one(cx, "<a><?foo one two?><?bar?></a>", kKeepAll);
    ASSERT_EQ(child_count(a), 2u);
    EXPECT_EQ(child(a, 0).kind(), E4XNodeKind::ProcessingInstruction);
    EXPECT_EQ(text(*child(a, 0).local_name()), "foo");
    EXPECT_EQ(text(*child(a, 0).value()), "one two");
    EXPECT_EQ(text(*child(a, 1).local_name()), "bar");
    EXPECT_EQ(text(*child(a, 1).value()), "");
    // The XML declaration is not an instruction, and ignored ones are left out.
    EXPECT_EQ(child_count(parse_one(cx, "<?xml version=\"1.0\"?><a><?foo x?><!--c--></a>")), 0u);
  });
}

TEST_F(E4XParse, ReferencesAreDecodedInTextButNotInCdata) {
  run([](Context& cx, TestRoot&) {
    // The unknown reference &foo; stays as written, between the decoded ones. In the attribute,
    // the named and the numeric reference give a quote and an A.
    const E4XNode a = parse_one(cx, "<a x=\"&quot;&#65;\">&lt;&foo;&amp;<![CDATA[&lt;]]></a>", kKeepAll);
    ASSERT_EQ(child_count(a), 2u);
    EXPECT_EQ(text(*child(a, 0).value()), "<&foo;&");
    EXPECT_EQ(child(a, 1).kind(), E4XNodeKind::CData);
    EXPECT_EQ(text(*child(a, 1).value()), "&lt;");
    EXPECT_EQ(text(*a.content()->attributes.at(0).value()), "\"A");
  });
}

// An unprefixed element takes the nearest default namespace, so b is in u without declaring
// anything, and c finds p two levels up.
TEST_F(E4XParse, NamespacesOfElementsAndAttributes) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a xmlns=\"u\" xmlns:p=\"v\" p:x=\"1\" y=\"2\" xml:lang=\"en\"><b><p:c/></b></a>");
    EXPECT_EQ(text(a.ns()->uri), "u");
    EXPECT_FALSE(a.ns()->prefix);
    const E4XNode b = child(a, 0);
    EXPECT_EQ(text(b.ns()->uri), "u");
    EXPECT_FALSE(b.ns()->prefix);
    const E4XNode c = child(b, 0);
    EXPECT_EQ(text(c.ns()->uri), "v");
    EXPECT_EQ(text(*c.ns()->prefix), "p");
    const auto& attributes = a.content()->attributes;
    ASSERT_EQ(attributes.size(), 3u);  // the declarations are not attributes
    EXPECT_EQ(text(attributes[0].ns()->uri), "v");
    EXPECT_FALSE(attributes[1].ns());  // unqualified attributes take no default namespace
    // The prefix xml is bound without a declaration.
    EXPECT_EQ(text(attributes[2].ns()->uri), "http://www.w3.org/XML/1998/namespace");
    const auto& declarations = a.content()->declarations;
    ASSERT_EQ(declarations.size(), 2u);
    // The default namespace is recorded as a declaration with an empty prefix, while the elements
    // it names carry no prefix at all.
    EXPECT_EQ(text(*declarations[0].prefix), "");
    EXPECT_EQ(text(*declarations[1].prefix), "p");
    // xmlns="" leaves the default namespace.
    EXPECT_FALSE(child(parse_one(cx, "<a xmlns=\"u\"><b xmlns=\"\"><c/></b></a>"), 0).content()->children[0].ns());
  });
}

TEST_F(E4XParse, TheDefaultXmlNamespaceNamesUnprefixedElementsOnly) {
  run([](Context& cx, TestRoot&) {
    // The namespace d is passed to the parser and is not in the text. The prefixed child keeps its
    // own namespace v.
    auto nodes = e4x::parse_utf8(cx, "<a x=\"1\" xmlns:p=\"v\"><p:b/></a>", str(cx, "d"), {});
    ASSERT_TRUE(nodes);
    const E4XNode a = nodes->front();
    EXPECT_EQ(text(a.ns()->uri), "d");
    EXPECT_FALSE(a.content()->attributes[0].ns());
    EXPECT_EQ(text(child(a, 0).ns()->uri), "v");
  });
}

TEST_F(E4XParse, EndTags) {
  run([](Context& cx, TestRoot&) {
    // White space after the name is allowed in an end tag, and anything after that space is
    // ignored, as in the next check.
    EXPECT_EQ(child_count(parse_one(cx, "<a><b></b ></a >")), 1u);
    EXPECT_EQ(text(*parse_one(cx, "<a></a b>").local_name()), "a");
    EXPECT_EQ(text(*parse_one(cx, "<p:a xmlns:p=\"u\"></p:a>").local_name()), "a");
    // Three nodes at the top level, with the text between the elements counted as one.
    auto two = e4x::parse_utf8(cx, "<a/>text<b></b>", std::nullopt, {});
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 3u);
    EXPECT_EQ(text(*(*two)[2].local_name()), "b");
  });
}

TEST_F(E4XParse, EachMalformationHasItsError) {
  struct Case {
    std::string_view text;
    std::int32_t id;
  };
  run([](Context& cx, TestRoot&) {
    // An expected 0 means that the text parses: a reference to a lone surrogate is no error. An
    // end tag is compared by its full name, so "ab" does not close "a".
    for (const Case& c : {Case{"<p:a/>", 1083}, Case{"<a p:x=\"1\"/>", 1083}, Case{"<:a/>", 1084},
                          Case{"<a>", 1085}, Case{"<a></b>", 1085}, Case{"<a></ab>", 1085}, Case{"</a>", 1088},
                          Case{"<a/></a>", 1088}, Case{"<a x=1/>", 1090}, Case{"<a x=\"1\"", 1090},
                          Case{"<!ELEMENT a>", 1090}, Case{"<a xmlns:p=\"\"/>", 1090}, Case{"<a>&#xD800;</a>", 0},
                          Case{"<![CDATA[x", 1091}, Case{"<!DOCTYPE a [", 1093}, Case{"<!-- x", 1094},
                          Case{"<?x y", 1097}, Case{"<a b=\"1\" b=\"2\"/>", 1104}, Case{"<a>\xFF</a>", 1090}})
      EXPECT_EQ(parse_error(cx, c.text), c.id) << c.text;
    // The texts, with their placeholders.
    auto unclosed = e4x::parse_utf8(cx, "<r><a>", std::nullopt, {});
    EXPECT_EQ(message_of(unclosed.error()),
              "Error #1085: The element type \"a\" must be terminated by the matching end-tag \"</a>\".");
    // Both names stay empty in this message.
    auto duplicate = e4x::parse_utf8(cx, "<a b=\"1\" b=\"2\"/>", std::nullopt, {});
    EXPECT_EQ(message_of(duplicate.error()), "Error #1104: Attribute \"\" was already specified for element \"\".");
    // The message speaks of an element, but the name it gives is that of the attribute.
    auto unbound = e4x::parse_utf8(cx, "<a p:x=\"1\"/>", std::nullopt, {});
    EXPECT_EQ(message_of(unbound.error()), "Error #1083: The prefix \"p\" for element \"x\" is not bound.");
  });
}

TEST_F(E4XParse, DoctypeIsSkippedWithoutExpansion) {
  run([](Context& cx, TestRoot&) {
    // The first closing bracket belongs to the entity declaration, so the skip has to go on to the
    // one after the square bracket. The entity is not recorded, and its reference stays as text.
    const E4XNode a = parse_one(cx, "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>");
    EXPECT_EQ(text(*child(a, 0).value()), "&e;");
  });
}

TEST_F(E4XParse, AParseFailsAtTheMemoryBudget) {
  // 8 MiB, set before the parse. The text below makes 200,000 elements, each with an attribute and
  // a text, so 600,000 nodes would have less than 14 bytes each.
  arena_.set_budget(8 << 20);
  run([](Context& cx, TestRoot&) {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += "<b x=\"1\">t</b>";
    // Running out of budget comes back as an ordinary parse error, number 1000.
    EXPECT_EQ(parse_error(cx, "<a>" + big + "</a>"), 1000);
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
