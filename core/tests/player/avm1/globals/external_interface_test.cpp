// AVM1 ExternalInterface in a real player: the quoting members, the XML
// forms of values, _toAS, and call and addCallback without a host and with a
// fake one (its answers converted by the movie's version).
#include <gtest/gtest.h>

#include "movie_clip_scene.hpp"

namespace kestrune::avm1::testing {
namespace {

Arg external() { return get_member(get_member(var("flash"), "external"), "ExternalInterface"); }
// InitArray pops the count first and then the elements from index 0 upwards, so the items are
// pushed last to first with the count on top. For the items 1 and "a" the pushes are "a", 1, 2.
Arg array_of(std::vector<Arg> items) {
  // The items are captured by copy because the returned Arg runs after this call has ended.
  return [items](Code& c) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)(c);
    c.push_int(static_cast<std::int32_t>(items.size())).op(ActionCode::InitArray);
  };
}

using Traces = std::vector<std::string>;

TEST(Avm1ExternalInterface, QuotingMembersReplaceInTheirOrder) {
  ClipScene scene;
  // Two rows depend on the order of replacement. Escaping must treat & first, or the & of a new
  // &quot; would be escaped again. Unescaping must treat &amp; after &lt;, so that "&amp;lt;"
  // stops at "&lt;" and does not go on to "<".
  const struct {
    const char* member;
    std::optional<std::string> text;
    const char* expected;
  } cases[] = {
      {"_escapeXML", "a&\"'<>b", "a&amp;&quot;&apos;&lt;&gt;b"},
      {"_escapeXML", "", "null"},
      {"_escapeXML", std::nullopt, "null"},
      {"_unescapeXML", "&amp;lt;", "&lt;"},
      {"_unescapeXML", "&gt;&quot;&apos;", ">\"'"},
      {"_jsQuoteString", "a\\\"b", "a\\\\\"b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.text.value_or("(none)"));
    EXPECT_EQ(scene.run([&](Code& code) {
      // No text means a call with no argument at all, which is a different case from passing an
      // empty string, though both are expected to give null.
      trace(code, call(external(), c.member, c.text ? std::vector<Arg>{s(*c.text)} : std::vector<Arg>{}));
    }),
              Traces{c.expected});
  }
}

TEST(Avm1ExternalInterface, ValuesTakeTheirXmlForms) {
  ClipScene scene;
  // A length member is enough for an object to be written as an array: {length: 1, 0: "<"} gives
  // one property with id 0, and length itself is not written. _argumentsToXML leaves out element
  // 0, so ["name", 2, false] yields only the 2 and the false. A function has no form of its own
  // and becomes null.
  const struct {
    const char* member;
    Arg value;
    const char* expected;
  } cases[] = {
      {"_toXML", array_of({n(1), s("a")}),
       "<array><property id=\"0\"><number>1</number></property><property id=\"1\"><string>a</string></property>"
       "</array>"},
      {"_toXML", obj({{"t", b(true)}}), "<object><property id=\"t\"><true/></property></object>"},
      {"_toXML", obj({{"length", n(1)}, {"0", s("<")}}),
       "<array><property id=\"0\"><string>&lt;</string></property></array>"},
      {"_toXML", function(Code()), "<null/>"},
      {"_toXML", s(""), "<string>null</string>"},
      {"_toXML", undef(), "<undefined/>"},
      {"_toXML", null_value(), "<null/>"},
      {"_argumentsToXML", array_of({s("name"), n(2), b(false)}), "<arguments><number>2</number><false/></arguments>"},
      // Newest first: the literal stores its last member first.
      {"_objectToXML", obj({{"a", n(1)}, {"b", n(2)}}),
       "<object><property id=\"a\"><number>1</number></property><property id=\"b\"><number>2</number></property>"
       "</object>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(scene.run([&](Code& code) { trace(code, call(external(), c.member, {c.value})); }),
              Traces{c.expected});
  }
}

// An array that holds itself, and one of a huge length, end.
TEST(Avm1ExternalInterface, CyclesAndHugeLengthsEnd) {
  // Without a bound in the conversion, the self reference would recurse without end and the length
  // of 2147483647 would ask for that many elements. The test only requires a result that is not
  // empty; how much of it is written is left open.
  ClipScene scene;
  const Traces heard = scene.run([](Code& c) {
    set(c, "a", array_of({}));
    set_member(c, var("a"), "0", var("a"));
    trace(c, get_member(call(external(), "_toXML", {var("a")}), "length"));
    set(c, "h", obj({{"length", n(2147483647)}}));
    trace(c, get_member(call(external(), "_arrayToXML", {var("h")}), "length"));
  });
  ASSERT_EQ(heard.size(), 2u);
  // Traces are text, and std::stod throws on "undefined", so a call that returned no string fails
  // here as well.
  EXPECT_GT(std::stod(heard[0]), 0.0);
  EXPECT_GT(std::stod(heard[1]), 0.0);
}

// Plain objects take the place of XML nodes, since nodeName and firstChild are read like ordinary
// members. Names match by case: "null" gives null while "Null" gives undefined.
TEST(Avm1ExternalInterface, ToAsReadsTheNodeName) {
  ClipScene scene;
  EXPECT_EQ(scene.run([](Code& c) {
    trace(c, call(external(), "_toAS", {obj({{"nodeName", s("number")}, {"firstChild", s("12.5")}})}));
    trace(c, call(external(), "_toAS", {obj({{"nodeName", s("string")}, {"firstChild", s("x")}})}));
    trace(c, call(external(), "_toAS", {obj({{"nodeName", s("true")}})}));
    trace(c, call(external(), "_toAS", {obj({{"nodeName", s("null")}})}));
    trace(c, call(external(), "_toAS", {obj({{"nodeName", s("array")}})}));
    trace(c, call(external(), "_toAS", {obj({{"nodeName", s("Null")}})}));
  }),
            (Traces{"12.5", "x", "true", "null", "undefined", "undefined"}));
}

// With no provider the members still answer instead of throwing: call gives null and addCallback
// gives false.
TEST(Avm1ExternalInterface, WithoutAHostNothingIsAvailable) {
  ClipScene scene;
  EXPECT_EQ(scene.run([](Code& c) {
    trace(c, get_member(external(), "available"));
    trace(c, call(external(), "call", {s("f"), n(1)}));
    trace(c, call(external(), "addCallback", {s("f"), null_value(), function(Code())}));
  }),
            (Traces{"false", "null", "false"}));
}

// Records what the player hands over and gives the same preset answer to each call. The builder
// takes ownership of the host, so tests keep a raw pointer to it and must not use that pointer
// once the scene is gone.
class FakeHost final : public ExternalInterfaceProvider {
public:
  std::vector<std::string> announced;
  std::vector<std::vector<external::Value>> calls;
  external::Value answer;

  std::optional<std::string> object_id() const override { return std::nullopt; }
  void announce_callback(std::string_view name) override { announced.emplace_back(name); }
  // The function name is not kept, so tests can check the arguments and the number of calls but
  // not which function was asked for.
  external::Value call_function(UpdateContext&, std::string_view, const std::vector<external::Value>& args) override {
    calls.push_back(args);
    return answer;
  }
};

TEST(Avm1ExternalInterface, CallConvertsBothWaysAndBlankTextsAreNullBelowVersionNine) {
  for (const auto& [version, expected] : {std::pair<std::uint8_t, const char*>{8, "null"}, {9, " "}}) {
    SCOPED_TRACE(static_cast<int>(version));
    FakeHost* host = nullptr;
    ClipScene scene(version, {}, [&](PlayerBuilder& builder) {
      auto fake = std::make_unique<FakeHost>();
      // The pointer has to be taken before the move below, which leaves the unique_ptr empty.
      host = fake.get();
      builder.with_external_interface_provider(std::move(fake));
    });
    // The answer is read when the call happens, so it can be set after the player is built but
    // must be set before the script runs.
    host->answer = external::Value{.kind = external::Value::Kind::String, .string = " "};
    const Traces heard = scene.run([](Code& c) {
      trace(c, call(external(), "call", {s("f"), array_of({n(1), s("x")}), obj({{"k", b(true)}})}));
      trace(c, call(external(), "addCallback", {s("cb"), null_value(), function(Code())}));
    });
    EXPECT_EQ(heard, (Traces{expected, "true"}));
    ASSERT_EQ(host->calls.size(), 1u);
    // The name "f" is not among the arguments: the host gets just the list and the object.
    ASSERT_EQ(host->calls[0].size(), 2u);
    EXPECT_EQ(host->calls[0][0].kind, external::Value::Kind::List);
    ASSERT_EQ(host->calls[0][0].list.size(), 2u);
    EXPECT_EQ(host->calls[0][0].list[1].string, "x");
    EXPECT_EQ(host->calls[0][1].object.at("k").boolean, true);
    EXPECT_EQ(host->announced, Traces{"cb"});
  }
}

TEST(Avm1ExternalInterface, AnObjectAnswerBecomesAPlainObject) {
  FakeHost* host = nullptr;
  ClipScene scene(8, {}, [&](PlayerBuilder& builder) {
    auto fake = std::make_unique<FakeHost>();
    host = fake.get();
    builder.with_external_interface_provider(std::move(fake));
  });
  // Describes {n: 3, l: [null]}. The null inside the nested list still counts as an element, so
  // the script sees a length of 1.
  host->answer = external::Value{.kind = external::Value::Kind::Object};
  host->answer.object["n"] = external::Value{.kind = external::Value::Kind::Number, .number = 3};
  host->answer.object["l"] = external::Value{.kind = external::Value::Kind::List, .list = {external::Value::null()}};
  EXPECT_EQ(scene.run([](Code& c) {
    set(c, "r", call(external(), "call", {s("f")}));
    trace(c, get_member(var("r"), "n"));
    trace(c, get_member(get_member(var("r"), "l"), "length"));
  }),
            (Traces{"3", "1"}));
}

}  // namespace
}  // namespace kestrune::avm1::testing
