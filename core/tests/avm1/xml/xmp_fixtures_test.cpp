// The XMP documents of the real movies' Metadata tags: each parses without
// error, and its text written back parses to the same tree.
#include <gtest/gtest.h>

#include <string>

#include "../globals/xml_calls.hpp"
#include "base/testing/paths.hpp"
#include "real_tags.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(XmlRealMetadata, EveryXmpDocumentParsesAndWritesBackTheSameTree) {
  std::vector<std::pair<std::string, std::string>> documents;  // fixture name, text
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR))
    swf::testing::for_each_tag(fixture, [&](const swf::testing::RealTag& t) {
      if (const auto* metadata = t.tag.get_if<swf::Metadata>()) {
        const auto bytes = metadata->text.bytes();
        documents.emplace_back(fixture.name, std::string(bytes.begin(), bytes.end()));
      }
    });
  ASSERT_FALSE(documents.empty());
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    for (const auto& [name, text] : documents) {
      const Value doc = new_xml(act, text);
      EXPECT_EQ(status_of(act, doc), 0) << name;
      const std::string written = xml_text(act, doc);
      EXPECT_NE(written.find("rdf:RDF"), std::string::npos) << name;
      const Value again = new_xml(act, written);
      EXPECT_EQ(status_of(act, again), 0) << name;
      EXPECT_EQ(xml_text(act, again), written) << name;
    }
  });
}

}  // namespace
}  // namespace kestrune::avm1
