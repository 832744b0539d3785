// Nodes to text: pretty printing, declarations, escapes and ToString.
#include <gtest/gtest.h>

#include <limits>

#include "e4x_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using e4x::E4XNode;

// Checks the text that E4X nodes are written as, for parsed documents and for nodes built by hand.
// Three routes to text are compared: xml_text follows the indent setting, flat prints without line
// breaks, and to_string gives the value a script would see. The indent lives in the context's
// xml_settings, so a test that changes it affects the prints after it in the same run.
class E4XSerialize : public Avm2Test {};

TEST_F(E4XSerialize, PrettyPrintingIndentsChildrenButNotALoneText) {
  run([](Context& cx, TestRoot&) {
    EXPECT_EQ(xml_text(cx, parse_one(cx, "<a><b/><c/></a>")), "<a>\n  <b/>\n  <c/>\n</a>");
    EXPECT_EQ(xml_text(cx, parse_one(cx, "<a><b> t </b></a>", kKeepAll)), "<a>\n  <b> t </b>\n</a>");
    cx.avm2.xml_settings.pretty_indent = -1;
    EXPECT_EQ(xml_text(cx, parse_one(cx, "<a><b/><c>x</c></a>")), "<a><b/><c>x</c></a>");
    cx.avm2.xml_settings.pretty_indent = 2;
    // Even with an indent of 2, flat adds no line breaks, so the other tests can compare one-line
    // text.
    EXPECT_EQ(flat(cx, parse_one(cx, "<a><b/><c>x</c></a>")), "<a><b/><c>x</c></a>");
  });
}

TEST_F(E4XSerialize, DeclarationsFollowTheAttributesAndRepeatOnAChildPrintedAlone) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<p:a x=\"1\" xmlns:p=\"u\"><p:b/></p:a>");
    EXPECT_EQ(flat(cx, a), "<p:a x=\"1\" xmlns:p=\"u\"><p:b/></p:a>");
    // The declaration sits on the parent, which is not printed here, so the child must carry it
    // for its prefix to stay bound.
    EXPECT_EQ(flat(cx, child(a, 0)), "<p:b xmlns:p=\"u\"/>");
    // A namespace no ancestor declares is declared where it is used.
    const E4XNode c = E4XNode::element(cx.mc, e4x::E4XNamespace{str(cx, "v"), str(cx, "q")}, str(cx, "c"), a);
    a.append_child(cx.mc, c);
    EXPECT_EQ(flat(cx, a), "<p:a x=\"1\" xmlns:p=\"u\"><p:b/><q:c xmlns:q=\"v\"/></p:a>");
    // The prefix written is the one declared for the URI.
    const E4XNode d = E4XNode::element(cx.mc, e4x::E4XNamespace{str(cx, "u"), str(cx, "other")}, str(cx, "d"), a);
    a.append_child(cx.mc, d);
    EXPECT_EQ(flat(cx, d), "<p:d xmlns:p=\"u\"/>");
  });
}

TEST_F(E4XSerialize, EscapesDifferInAttributesAndText) {
  run([](Context& cx, TestRoot&) {
    const AvmString tricky = str(cx, "q\"l\nt\tg>a&<");
    const E4XNode a = E4XNode::element(cx.mc, std::nullopt, str(cx, "a"), std::nullopt);
    a.append_attribute(cx.mc, E4XNode::attribute(cx.mc, std::nullopt, str(cx, "v"), tricky, std::nullopt));
    a.append_child(cx.mc, E4XNode::text(cx.mc, tricky, std::nullopt));
    // Quote, newline and tab are escaped only in the attribute and > only in the text, while & and
    // < are escaped in both.
    EXPECT_EQ(flat(cx, a), "<a v=\"q&quot;l&#xA;t&#x9;g>a&amp;&lt;\">q\"l\nt\tg&gt;a&amp;&lt;</a>");
    EXPECT_EQ(text(e4x::escape_attribute_value(cx.mc, str(cx, "\r"))), "&#xD;");
  });
}

TEST_F(E4XSerialize, OtherKinds) {
  run([](Context& cx, TestRoot&) {
    const E4XNode a = parse_one(cx, "<a><?foo?><!--c--><![CDATA[<x>]]></a>", kKeepAll);
    EXPECT_EQ(flat(cx, a), "<a><?foo ?><!--c--><![CDATA[<x>]]></a>");
    EXPECT_EQ(to_string(cx, child(a, 1)), "<!--c-->");
  });
}

TEST_F(E4XSerialize, ToStringOfSimpleContentSkipsCommentsAndInstructions) {
  run([](Context& cx, TestRoot&) {
    EXPECT_EQ(to_string(cx, parse_one(cx, "<a>x<!--c-->y<?p q?></a>", kKeepAll)), "xy");
    // A child element makes the content complex, so the result is the indented markup and not just
    // "x".
    EXPECT_EQ(to_string(cx, parse_one(cx, "<a><b>x</b></a>")), "<a>\n  <b>x</b>\n</a>");
    EXPECT_EQ(to_string(cx, parse_one(cx, "<a/>")), "");
  });
}

TEST_F(E4XSerialize, AHugeIndentIsRefusedNotWritten) {
  arena_.set_budget(64 << 20);
  run([](Context& cx, TestRoot&) {
    cx.avm2.xml_settings.pretty_indent = std::numeric_limits<std::int32_t>::max();
    // The second document nests two levels, where twice the largest 32-bit indent no longer fits
    // in a signed 32-bit integer.
    for (std::string_view doc : {"<a><b/><c/></a>", "<a><b><c/><d/></b><e/></a>"}) {
      auto s = e4x::xml_to_xml_string(cx, parse_one(cx, doc));
      ASSERT_FALSE(s) << doc;
      EXPECT_EQ(id_of(s.error()), 1000) << doc;
    }
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
