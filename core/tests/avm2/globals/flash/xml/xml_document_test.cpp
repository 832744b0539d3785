// XMLDocument.readEvents: the source as (kind, text, attributes) triples,
// well nested, stopping at the first malformed construct; and a source past
// the memory budget refused with Error #1000.
#include <string>
#include <vector>

#include "../../../builtins_fixture.hpp"
#include "core/avm2/globals/flash_xml.hpp"

namespace kestrune::avm2::testing {
namespace {

namespace xml_document_natives = globals::flash::xml::xml_document;

class XmlDocumentEventsTest : public Avm2BuiltinsTest {};

// Reads an element as a script would, through the public property named by the decimal index. The
// failure message is evaluated only when the check fails, so error() is not touched on success.
Value element(Context& cx, Value array, std::uint64_t i) {
  const auto v = array.get_property(cx.public_name(cx.intern(std::to_string(i))), cx);
  EXPECT_TRUE(v) << message_of(v.error());
  return v ? *v : Value();
}
// A failed read counts as length 0, which ends the loops that use it after the failure has been
// recorded.
std::uint64_t length_of(Context& cx, Value array) {
  const auto v = array.get_property(cx.public_name(cx.intern("length")), cx);
  EXPECT_TRUE(v) << message_of(v.error());
  return v ? static_cast<std::uint64_t>(v->as_f64(cx).value()) : 0;
}

// "kind:text[name=value,...]" per event, blank-separated; a null text as "-".
std::string events_of(Context& cx, const std::string& source, bool ignore_white = false) {
  const Value args[] = {Value(str(cx, source)), Value(ignore_white)};
  const Result<Value> events = xml_document_natives::read_events(cx, Value(), args);
  // An error becomes part of the text, so a refusal can be compared like an ordinary event list.
  if (!events) return "error " + message_of(events.error());
  std::string out;
  // Events lie flat in the array, three slots each: kind, text, attributes.
  for (std::uint64_t i = 0; i < length_of(cx, *events); i += 3) {
    const Value kind = element(cx, *events, i);
    const Value text_value = element(cx, *events, i + 1);
    const Value pairs = element(cx, *events, i + 2);
    if (!out.empty()) out += ' ';
    out += std::to_string(kind.as_integer()) + ":" + (text_value.is_string() ? text(text_value.as_string()) : "-");
    // Null attributes print no brackets, while an element without attributes has an empty array
    // and prints "[]". That is why <e/> appears as "1:e[]" and its end as "2:-".
    if (pairs.is_null()) continue;
    out += '[';
    // Names and values alternate, so the step is 2 and the value is at a + 1.
    for (std::uint64_t a = 0; a < length_of(cx, pairs); a += 2) {
      if (a > 0) out += ',';
      out += text(element(cx, pairs, a).as_string()) + "=" + text(element(cx, pairs, a + 1).as_string());
    }
    out += ']';
  }
  return out;
}

TEST_F(XmlDocumentEventsTest, TheSourceBecomesWellNestedEvents) {
  run([](Context& cx, TestRoot& root) {
    cx.domain = root.avm2.builtins_domain;
    // In the expected texts 1 opens an element, 2 closes one, 3 is text, 10 a doctype and 13 the
    // XML declaration. An empty element gives both a 1 and a 2. The flag drops texts made up of
    // white space but does not trim others, so " x " keeps its blanks.
    const struct {
      const char* source;
      bool ignore_white;
      const char* events;
    } cases[] = {
        {R"(<?xml version="1.0"?><!DOCTYPE r><r a="1" b="x&amp;y">one &lt; two<e/></r>)", false,
         R"(13:<?xml version="1.0"?> 10:<!DOCTYPE r> 1:r[a=1,b=x&y] 3:one < two 1:e[] 2:- 2:-)"},
        // Comments and other processing instructions are dropped, CDATA is text as written.
        {"<a><!--c--><?pi x?><![CDATA[&lt;]]></a>", false, "1:a[] 3:&lt; 2:-"},
        {"<a> <b> x </b>\n</a>", false, "1:a[] 3:  1:b[] 3: x  2:- 3:\n 2:-"},
        {"<a> <b> x </b>\n</a>", true, "1:a[] 1:b[] 3: x  2:- 2:-"},
        // Reading stops at the fault, keeping what came before it.
        {"<a><b></a><c/>", false, "1:a[] 1:b[]"},
        {"</a><b/>", false, ""},
        {"<a x=1/>", false, ""},
        {"<a>t<b", false, "1:a[] 3:t"},
        {"", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(events_of(cx, c.source, c.ignore_white), c.events) << c.source;
  });
}

TEST_F(XmlDocumentEventsTest, ASourcePastTheMemoryBudgetIsRefused) {
  // The budget is 8 MiB, set before the run so that it already applies while the events are built.
  arena_.set_budget(8 << 20);
  run([](Context& cx, TestRoot& root) {
    cx.domain = root.avm2.builtins_domain;
    std::string big;
    // Each piece has 14 characters, 2.8 million in total, which fits the budget. It would expand
    // to 600,000 events, or 1.8 million array slots, and those do not fit even at 8 bytes a slot.
    for (int i = 0; i < 200000; ++i) big += "<b x=\"1\">t</b>";
    EXPECT_EQ(events_of(cx, "<a>" + big + "</a>"), "error Error #1000: The system is out of memory.");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
