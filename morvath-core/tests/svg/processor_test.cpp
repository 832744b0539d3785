#include "morvath/svg/processor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvath/svg/source_index.hpp"

namespace morvath::svg {
namespace {

using Ids = std::vector<std::string>;

std::string removed(std::string_view svg, const Ids& ids) {
  auto result = processor::remove_elements(svg, ids);
  EXPECT_TRUE(result.has_value()) << result.error().message;
  return result.value_or("");
}

TEST(RemoveElementsTest, CutsElementsByIdKeepingTheTextAround) {
  const std::string svg =
      "<svg>\n  <g id=\"a\"><rect id=\"b\"/></g>\n  <circle id=\"c\" r=\"1\"/>\n  <x:p xmlns:x=\"u\" "
      "x:id=\"c\"/>\n</svg>";
  EXPECT_EQ(removed(svg, {"c"}),
            "<svg>\n  <g id=\"a\"><rect id=\"b\"/></g>\n  \n  <x:p xmlns:x=\"u\" x:id=\"c\"/>\n</svg>");
  // b lies inside a: a is cut once and b passed over, in either order.
  EXPECT_EQ(removed(svg, {"b", "a"}),
            "<svg>\n  \n  <circle id=\"c\" r=\"1\"/>\n  <x:p xmlns:x=\"u\" x:id=\"c\"/>\n</svg>");
  EXPECT_EQ(removed(svg, {"b"}),
            "<svg>\n  <g id=\"a\"></g>\n  <circle id=\"c\" r=\"1\"/>\n  <x:p xmlns:x=\"u\" x:id=\"c\"/>\n</svg>");
  EXPECT_EQ(removed(svg, {"nothing"}), svg);
  EXPECT_EQ(removed(svg, {}), svg);
}

TEST(RemoveElementsTest, EveryElementWithTheIdGoes) {
  EXPECT_EQ(removed("<svg><a id=\"x\">1</a><b id=\"x\"/><c/></svg>", {"x"}), "<svg><c/></svg>");
}

TEST(RemoveElementsTest, BrokenXmlIsAnError) {
  auto result = processor::remove_elements("<svg><g></svg>", Ids{"a"});
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with("Failed to parse SVG: mismatched tag")) << result.error().message;
}

TEST(ReplaceTextTest, ReplacesTheFirstTextNode) {
  struct Case {
    const char* svg;
    const char* expected;
  };
  const Case cases[] = {
      {R"(<svg><g id="d"><text x="1">12</text></g></svg>)", R"(<svg><g id="d"><text x="1">7</text></g></svg>)"},
      // The white space before the tspan is the first text node.
      {"<svg><g id=\"d\"><text>\n  <tspan>12</tspan></text></g></svg>",
       "<svg><g id=\"d\"><text>7<tspan>12</tspan></text></g></svg>"},
      {R"(<svg><g id="d"><text><tspan>12</tspan></text></g></svg>)",
       R"(<svg><g id="d"><text><tspan>7</tspan></text></g></svg>)"},
      {R"(<svg><g id="d"><text>1</text><text>2</text></g></svg>)",
       R"(<svg><g id="d"><text>7</text><text>2</text></g></svg>)"},
      // The element itself may be the text element; entities and CDATA belong to the node.
      {R"(<svg><text id="d">a&amp;b<![CDATA[<c>]]></text></svg>)", R"(<svg><text id="d">7</text></svg>)"},
      // A comment ends a text node.
      {R"(<svg><text id="d">1<!-- x -->2</text></svg>)", R"(<svg><text id="d">7<!-- x -->2</text></svg>)"},
      // Nothing to replace: unchanged.
      {R"(<svg><g id="d"><rect/></g><text>1</text></svg>)", R"(<svg><g id="d"><rect/></g><text>1</text></svg>)"},
      {R"(<svg><g id="d"><text></text></g></svg>)", R"(<svg><g id="d"><text></text></g></svg>)"},
      {R"(<svg><g id="e"><text>1</text></g></svg>)", R"(<svg><g id="e"><text>1</text></g></svg>)"},
      {R"(<svg><g id="d"><text>1</text></svg>)", R"(<svg><g id="d"><text>1</text></svg>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(processor::replace_text(c.svg, "d", "7"), c.expected) << c.svg;
  // The replacement goes in as it is.
  EXPECT_EQ(processor::replace_text(R"(<svg><text id="d">1</text></svg>)", "d", "<b>"),
            R"(<svg><text id="d"><b></text></svg>)");
}

TEST(SourceIndexTest, RangesOfElementsAndText) {
  const std::string svg = "<?xml version=\"1.0\"?>\n<svg><g id=\"a\">hi<e/></g></svg>";
  auto index = SourceIndex::read(svg);
  ASSERT_TRUE(index.has_value()) << index.error().message;
  const auto& nodes = index->nodes();
  ASSERT_EQ(nodes.size(), 4u);
  auto text_of = [&](const SourceNode& n) { return svg.substr(n.begin, n.end - n.begin); };
  EXPECT_EQ(text_of(nodes[0]), "<svg><g id=\"a\">hi<e/></g></svg>");
  EXPECT_EQ(text_of(nodes[1]), "<g id=\"a\">hi<e/></g>");
  EXPECT_EQ(nodes[2].kind, SourceNode::Kind::Text);
  EXPECT_EQ(text_of(nodes[2]), "hi");
  EXPECT_EQ(text_of(nodes[3]), "<e/>");
  EXPECT_EQ(nodes[1].subtree_end, 4u);
  EXPECT_EQ(nodes[3].parent, 1u);
}

// Faces are user files: entity bombs, external entities, huge and deep
// documents end with an error instead of exhausting the machine.
TEST(SourceIndexTest, HostileDocumentsFailCleanly) {
  std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  // Ten levels of ten references each: 10^10 copies of the first entity.
  char previous = 'a';
  for (char name = 'b'; name <= 'k'; ++name, ++previous) {
    std::string refs;
    for (int i = 0; i < 10; ++i) refs += std::string("&") + previous + ";";
    bomb += std::string("<!ENTITY ") + name + " \"" + refs + "\">";
  }
  bomb += "]><svg>&k;</svg>";
  auto expanded = SourceIndex::read(bomb);
  ASSERT_FALSE(expanded.has_value());
  EXPECT_NE(expanded.error().message.find("amplification"), std::string::npos) << expanded.error().message;

  // An external entity is not loaded (and so, being undeclared here, not expanded).
  auto external = SourceIndex::read(
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><svg><text "
      "id=\"t\">&x;</text></svg>");
  ASSERT_TRUE(external.has_value()) << external.error().message;
  EXPECT_EQ(external->nodes().size(), 2u);  // svg and text, and no text node

  SourceOptions small;
  small.limits.max_nodes = 1000;
  std::string many = "<svg>";
  for (int i = 0; i < 1000; ++i) many += "<g/>";
  many += "</svg>";
  auto too_many = SourceIndex::read(many, small);
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error(), (Error{ErrorKind::Svg, "more than 1000 nodes"}));

  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  auto too_deep = SourceIndex::read(deep);
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error(), (Error{ErrorKind::Svg, "elements nested deeper than 256"}));
}

TEST(SourceIndexTest, HonoursTheDeclaredEncoding) {
  // Offsets are bytes of the source; names and values arrive as UTF-8.
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg><text id=\"d\">\xE9t\xE9</text></svg>";
  EXPECT_EQ(processor::replace_text(latin1, "d", "7"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg><text id=\"d\">7</text></svg>");
  auto index = SourceIndex::read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg id=\"\xE9\"/>");
  ASSERT_TRUE(index.has_value()) << index.error().message;
  EXPECT_EQ(index->nodes()[0].id, "\xC3\xA9");
}

TEST(SourceIndexTest, DefaultNodeLimitStopsAMillionElements) {
  std::string huge = "<svg>";
  huge.reserve(4'000'100);
  for (int i = 0; i < 1'000'000; ++i) huge += "<g/>";
  huge += "</svg>";
  auto result = SourceIndex::read(huge);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (Error{ErrorKind::Svg, "more than 100000 nodes"}));
}

}  // namespace
}  // namespace morvath::svg
