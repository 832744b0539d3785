// XMLNode._escapeXML: the five special characters escaped in one pass, null
// as "null", and a text without any of them handed back as it came.
#include <string>
#include <vector>

#include "../../../avm2_fixture.hpp"
#include "core/avm2/globals/flash_xml.hpp"

namespace kestrune::avm2::testing {
namespace {

namespace xml_node_natives = globals::flash::xml::xml_node;

class XmlNodeEscapeTest : public Avm2Test {};

Value escape(Context& cx, Value text) { return xml_node_natives::_escape_xml(cx, Value(), std::vector<Value>{text}).value(); }

TEST_F(XmlNodeEscapeTest, SpecialCharactersBecomeEntitiesAndInsertedEntitiesStay) {
  run([](Context& cx, TestRoot&) {
    const struct {
      std::string in, out;
    } cases[] = {
        {R"(a<b & "c" 'd')", "a&lt;b &amp; &quot;c&quot; &apos;d&apos;"},
        {"&lt;", "&amp;lt;"},
        {"x>y", "x&gt;y"},
        {"&&", "&amp;&amp;"},
        {"\xC3\xA9\xE2\x82\xAC<", "\xC3\xA9\xE2\x82\xAC&lt;"},  // wide units pass through
        {"", ""},
    };
    for (const auto& c : cases) {
      const Value out = escape(cx, Value(str(cx, c.in)));
      ASSERT_TRUE(out.is_string()) << c.in;
      EXPECT_EQ(text(out.as_string()), c.out) << c.in;
    }
  });
}

TEST_F(XmlNodeEscapeTest, ATextWithoutSpecialCharactersIsTheSameStringObject) {
  run([](Context& cx, TestRoot&) {
    for (const char* plain : {"plain text; 100% = ok", "\xE2\x82\xAC wide"}) {
      const AvmString source = str(cx, plain);
      const Value out = escape(cx, Value(source));
      ASSERT_TRUE(out.is_string());
      EXPECT_TRUE(AvmString::ptr_eq(out.as_string(), source)) << plain;
    }
    // A text that needs escaping comes back as a new string.
    const AvmString special = str(cx, "a&b");
    EXPECT_FALSE(AvmString::ptr_eq(escape(cx, Value(special)).as_string(), special));
  });
}

TEST_F(XmlNodeEscapeTest, NullIsTheTextNull) {
  run([](Context& cx, TestRoot&) {
    EXPECT_EQ(text(escape(cx, Value::null()).as_string()), "null");
    EXPECT_EQ(text(xml_node_natives::_escape_xml(cx, Value(), {}).value().as_string()), "null");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
