// The XMP documents of the real fixtures' Metadata tags, as the authoring
// tools wrote them (prefixes, namespaces, attributes in both quote styles):
// each parses, prints and reparses to an equal tree, and its
// rdf:Description elements are found by name in their namespace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/paths.hpp"
#include "core/avm2/e4x/names.hpp"
#include "e4x_fixture.hpp"
#include "real_tags.hpp"

namespace kestrune::avm2::testing {
namespace {

using e4x::E4XNode;

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

struct Document {
  std::string fixture;
  std::string text;
};

std::vector<Document> real_metadata() {
  std::vector<Document> out;
  swf::testing::for_each_real_tag(OSTREL_FIXTURES_DIR, [&](const swf::testing::RealTag& real) {
    if (const auto* m = real.tag.get_if<swf::Metadata>())
      out.push_back({real.fixture.name, std::string(reinterpret_cast<const char*>(m->text.data()), m->text.size())});
  });
  return out;
}

class E4XXmp : public Avm2Test {};

TEST_F(E4XXmp, RealMetadataParsesPrintsAndReparsesToAnEqualTree) {
  const auto documents = real_metadata();
  ASSERT_FALSE(documents.empty()) << "no Metadata tags among the real fixtures";
  std::size_t descriptions = 0;
  for (const Document& doc : documents) {
    run([&](Context& cx, TestRoot&) {
      auto nodes = e4x::parse_utf8(cx, doc.text, std::nullopt, kKeepAll);
      ASSERT_TRUE(nodes) << doc.fixture << ": " << message_of(nodes.error());
      std::size_t elements = 0;
      for (const E4XNode top : *nodes) {
        if (!top.is_element()) continue;
        ++elements;
        for (bool pretty : {false, true}) {
          cx.avm2.xml_settings.pretty_printing = pretty;
          auto printed = e4x::xml_to_xml_string(cx, top);
          ASSERT_TRUE(printed) << doc.fixture;
          auto again = e4x::parse_utf8(cx, printed->as_wstr().to_utf8_lossy().view(), std::nullopt,
                                       pretty ? e4x::ParseSettings{} : kKeepAll);
          ASSERT_TRUE(again) << doc.fixture << ": " << message_of(again.error());
          ASSERT_EQ(again->size(), 1u) << doc.fixture;
          if (!pretty) {
            EXPECT_TRUE(e4x::node_equals(top, again->front())) << doc.fixture;
          }
        }
        const Namespace rdf = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern(kRdf));
        std::vector<E4XNode> found;
        top.descendants(Multiname::qualified(rdf, cx.intern("Description")), found);
        for (const E4XNode d : found) {
          EXPECT_EQ(text(d.ns()->uri), kRdf);
          EXPECT_EQ(text(*d.local_name()), "Description");
        }
        // The same elements under any other namespace are not found.
        std::vector<E4XNode> none;
        top.descendants(cx.public_name(cx.intern("Description")), none);
        EXPECT_TRUE(none.empty()) << doc.fixture;
        descriptions += found.size();
      }
      EXPECT_GE(elements, 1u) << doc.fixture;
    });
  }
  EXPECT_GT(descriptions, 0u);
}

}  // namespace
}  // namespace kestrune::avm2::testing
