/*
 * Checks the XML class from parsing to writing, loading and its limits. Most tests parse a text
 * into a document, then compare its status and the text that toString writes back. Loading is
 * checked through a fake player that records requests, and onLoad through a recorder function. The
 * last tests cover very deep trees, the memory budget and script errors raised inside native work.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml_calls.hpp"

namespace kestrune::avm1 {
namespace xml_test {

using namespace testing;

// Returns the Result itself, so a test can look at a call that fails. The function is looked up by
// name, then called with the object as this.
Result<Value> raw_call(Activation& act, Value object, std::string_view name, std::vector<Value> args) {
  const Value f = get(act, object, name);
  return f.as_object_unchecked().call(act, act.common().empty_string(), object, args);
}

TEST(XmlClass, ParsedDocumentsWriteBack) {
  struct Case {
    std::string_view text;
    std::string_view written;
  };
  // Writing normalises. An element without children becomes a single tag, CDATA becomes escaped
  // text, and &#65; and &#x42; become A and B. An unknown entity stays as literal text, so its
  // ampersand is escaped on the way out. The declaration and the comment are not written.
  const Case cases[] = {
      {"<a x=\"1\" y=\"2\"/>", "<a x=\"1\" y=\"2\" />"},
      {"<a><b/></a>", "<a><b /></a>"},
      {"<a></a>", "<a />"},
      {"<a><![CDATA[<x>]]></a>", "<a>&lt;x&gt;</a>"},
      {"<a x=\"&lt;&amp;&quot;&apos;&gt;\">&lt;&amp;</a>", "<a x=\"&lt;&amp;&quot;&apos;&gt;\">&lt;&amp;</a>"},
      {"<a x='&unknown;'>&#65;&#x42;</a>", "<a x=\"&amp;unknown;\">AB</a>"},
      {"<?xml version=\"1.0\"?><!-- c --><a/>", "<a />"},
  };
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    for (const Case& c : cases) {
      const Value doc = new_xml(act, c.text);
      // Status 0 means that the parse succeeded.
      EXPECT_EQ(status_of(act, doc), 0) << c.text;
      EXPECT_EQ(xml_text(act, doc), c.written) << c.text;
    }
  });
}

TEST(XmlClass, MalformedDocumentsGiveTheirStatusAndKeepWhatWasBuilt) {
  struct Case {
    std::string_view text;
    double status;
    std::string_view kept;
  };
  // Parsing stops at the first error and leaves the tree built so far. An element joins it once
  // its start tag is complete: "<a></b>" keeps a, while "<a x=1/>" keeps nothing. In "<a><b>" both
  // start tags were finished, so both stay. A repeated attribute is found even when it comes
  // tenth.
  const Case cases[] = {
      {"<a></b>", -10, "<a />"},
      {"</a>", -10, ""},
      {"<a x=1/>", -8, ""},
      {"<a x='1' x='2'/>", -6, ""},
      {"<a a='' b='' c='' d='' e='' f='' g='' h='' i='' e=''/>", -6, ""},
      {"<a x/>", -6, ""},
      {"<a x=/>", -7, ""},
      {"<!-- x", -6, ""},
      {"<a><b>", -7, "<a><b /></a>"},
      {"<a><!-- x -- y --></a>", -7, "<a />"},
      {"<?xml encoding=\"x\"?><a/>", -3, ""},
      {"<!DOCTYPE>", -7, ""},
      {"<!ELEMENT a ANY><a/>", -6, ""},
      {"<a><b x=\"1>", -6, "<a />"},
  };
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    for (const Case& c : cases) {
      const Value doc = new_xml(act, c.text);
      EXPECT_EQ(status_of(act, doc), c.status) << c.text;
      EXPECT_EQ(xml_text(act, doc), c.kept) << c.text;
    }
    // The kept part is a real tree that scripts can walk, not just text.
    EXPECT_EQ(show(act, get(act, get(act, new_xml(act, "<a></b>"), "firstChild"), "nodeName")), "'a'");
  });
}

TEST(XmlClass, IgnoreWhiteDropsBlankTextOnly) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // Three children under a: a blank text, b, and a text that has x between white space.
    const std::string text = "<a> <b/>\n x </a>";
    const Value keep = new_xml(act, text);
    EXPECT_EQ(show(act, get(act, get(act, get(act, keep, "firstChild"), "childNodes"), "length")), "3");
    // ignoreWhite acts during parsing, so the document is made empty, the flag set, and the text
    // given afterwards.
    const Value drop = construct(act, Value(act.prototypes().xml_constructor), {});
    set(act, drop, "ignoreWhite", Value(true));
    call_method(act, drop, "parseXML", {s(act, text)});
    const Value a = get(act, drop, "firstChild");
    EXPECT_EQ(show(act, get(act, get(act, a, "childNodes"), "length")), "2");
    // The text around x keeps its own white space; a text node is dropped whole or left alone.
    EXPECT_EQ(xml_text(act, a), "<a><b />\n x </a>");
  });
}

TEST(XmlClass, DeclarationsAndIdMap) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value doc =
        new_xml(act, "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\"\t[x]><r><e id=\"k\"/><f id='k2'/></r>");
    EXPECT_EQ(status_of(act, doc), 0);
    EXPECT_EQ(show(act, get(act, doc, "xmlDecl")), "'<?xml version=\"1.0\"?>'");
    // The declaration is kept exactly as written. The backslashes come from show, which escapes
    // the quotes and the tab.
    EXPECT_EQ(show(act, get(act, doc, "docTypeDecl")), "'<!DOCTYPE r SYSTEM \\\"r.dtd\\\"\\t[x]>'");
    const Value e = get(act, get(act, doc, "firstChild"), "firstChild");
    // idMap holds the node itself, not a copy.
    EXPECT_TRUE(same(get(act, get(act, doc, "idMap"), "k"), e));
    EXPECT_EQ(xml_text(act, doc), "<r><e id=\"k\" /><f id=\"k2\" /></r>");

    // parseXML without text empties the tree and keeps the rest.
    call_method(act, doc, "parseXML", {});
    EXPECT_EQ(xml_text(act, doc), "");
    EXPECT_EQ(show(act, get(act, doc, "xmlDecl")), "'<?xml version=\"1.0\"?>'");
    EXPECT_TRUE(same(get(act, get(act, doc, "idMap"), "k"), e));
    // The old tree is cut at the top and not taken apart: e still has r as its parent, but r no
    // longer has one.
    EXPECT_TRUE(get(act, get(act, e, "parentNode"), "parentNode").is_null());
  });
}

TEST(XmlClass, ConstructorArguments) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value undefined_text = new_xml(act, {Value()});
    // An undefined argument that is actually passed is turned into the text "undefined" and
    // parsed. Passing no argument at all gives an empty document.
    EXPECT_EQ(show(act, get(act, get(act, undefined_text, "firstChild"), "nodeValue")), "'undefined'");
    // The vector is spelled out because a bare {} would fit both overloads of new_xml.
    EXPECT_FALSE(call_method(act, new_xml(act, std::vector<Value>{}), "hasChildNodes", {}).as_bool_unchecked());
    // The XML object is the root's node: XMLNode members work on it.
    const Value doc = new_xml(act, "<a/>");
    EXPECT_EQ(show(act, get(act, doc, "nodeType")), "1");
    EXPECT_TRUE(get(act, doc, "nodeName").is_null());
    // Going up from the top element leads back to the very object the script holds.
    EXPECT_TRUE(same(get(act, get(act, doc, "firstChild"), "parentNode"), doc));
  });
}

TEST(XmlClass, FactoriesMakeDetachedNodes) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value doc = new_xml(act, std::vector<Value>{});
    const Value text = call_method(act, doc, "createTextNode", {s(act, "1 < 2")});
    // The text is taken literally, not parsed, and is escaped when written.
    EXPECT_EQ(xml_text(act, text), "1 &lt; 2");
    const Value element = call_method(act, doc, "createElement", {s(act, "item")});
    EXPECT_TRUE(get(act, element, "parentNode").is_null());
    EXPECT_TRUE(call_method(act, doc, "createElement", {}).is_undefined());
    // An element with an empty text child keeps both tags.
    call_method(act, element, "appendChild", {call_method(act, doc, "createTextNode", {s(act, "")})});
    // The child has no characters but still counts as content. The parsed "<a></a>" has no child
    // and is written as "<a />".
    EXPECT_EQ(xml_text(act, element), "<item></item>");
  });
}

TEST(XmlClass, DefaultOnDataParsesOrReportsFailure) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value doc = new_xml(act, std::vector<Value>{});
    set(act, doc, "onLoad", recorder(act));
    recorded().clear();
    // Undefined stands for a failed load: onLoad gets false, and loaded is left unset.
    call_method(act, doc, "onData", {Value()});
    EXPECT_EQ(recorded(), (std::vector<std::string>{"false"}));
    EXPECT_TRUE(get(act, doc, "loaded").is_undefined());
    // Null is not taken as failure. It is converted to the text "null", parsed, and reported as a
    // success.
    call_method(act, doc, "onData", {Value::null()});
    EXPECT_EQ(recorded(), (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(xml_text(act, doc), "null");
    EXPECT_EQ(show(act, get(act, doc, "loaded")), "true");
  });
}

TEST(XmlClass, LoadsStartThroughThePlayer) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value doc = new_xml(act, "<a><b/></a>");
    // A null address starts no request and returns false.
    EXPECT_FALSE(call_method(act, doc, "load", {Value::null()}).as_bool_unchecked());
    EXPECT_TRUE(h.player.loads.empty());
    EXPECT_TRUE(call_method(act, doc, "load", {s(act, "doc.xml")}).as_bool_unchecked());
    ASSERT_EQ(h.player.loads.size(), 1u);
    EXPECT_EQ(h.player.loads[0].request.url, "doc.xml");
    EXPECT_EQ(h.player.loads[0].request.method, NavigationMethod::Get);
    // Progress is reset as the load starts, before any data has arrived.
    EXPECT_EQ(show(act, get(act, doc, "_bytesLoaded")), "0");
    EXPECT_EQ(show(act, get(act, doc, "loaded")), "false");

    const Value target = new_xml(act, std::vector<Value>{});
    set(act, doc, "contentType", s(act, "text/xml"));
    // The document supplies the body and target is to receive the answer. The return value is
    // undefined even though a request was started.
    EXPECT_TRUE(call_method(act, doc, "sendAndLoad", {s(act, "post.php"), target}).is_undefined());
    ASSERT_EQ(h.player.loads.size(), 2u);
    const Request& post = h.player.loads[1].request;
    EXPECT_TRUE(h.player.loads[1].target == target.as_object_unchecked());
    EXPECT_EQ(post.method, NavigationMethod::Post);
    ASSERT_TRUE(post.body.has_value());
    // The load begun above has not touched the tree, so the body is still the parsed document.
    EXPECT_EQ(std::string(post.body->first.begin(), post.body->first.end()), "<a><b /></a>");
    // The contentType assigned by the script does not change the type sent with the body.
    EXPECT_EQ(post.body->second, "application/x-www-form-urlencoded");
    // Without an object to receive the result nothing is sent.
    call_method(act, doc, "sendAndLoad", {s(act, "post.php"), s(act, "x")});
    EXPECT_EQ(h.player.loads.size(), 2u);
  });
}

// A document nested far deeper than the host stack could recurse is parsed,
// written, copied and collected.
TEST(XmlClass, DeepDocumentsNeedNoRecursion) {
  // The text is 700,001 characters long: 100,000 start tags of three, the x, and as many end tags
  // of four.
  constexpr int kDepth = 100'000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  // The x gives the innermost element content. Otherwise it would be written as "<a />" and the
  // text would not come back unchanged.
  text += "x";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    const Value doc = new_xml(act, text);
    EXPECT_EQ(status_of(act, doc), 0);
    EXPECT_EQ(xml_text(act, doc), text);
    const Value copy = call_method(act, get(act, doc, "firstChild"), "cloneNode", {Value(true)});
    EXPECT_EQ(xml_text(act, copy).size(), text.size());
    // Keeps the copy alive through the next collection. The parsed document is not kept, so its
    // deep tree can be freed there.
    root.kept.push_back(copy);
  });
  h.collect_all();
  h.mutate([&](Context& cx, TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    EXPECT_EQ(xml_text(act, root.kept.back()), text);
    root.kept.clear();
  });
  // With the copy released above, this collection has the second deep tree to free.
  h.collect_all();
}

// A document of more nodes than the budget holds stops the scripts with the
// budget's error instead of taking the memory.
TEST(XmlClass, AHugeDocumentMeetsTheMemoryBudget) {
  // 200,000 elements in 800,000 characters. The text fits in the budget of 8,388,608 bytes, but
  // that leaves less than 42 bytes for each element.
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "<a/>";
  Harness h;
  h.set_budget(std::size_t{8} << 20);
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value args[] = {s(act, text)};
    // Calls the constructor directly, because the construct helper returns a plain value and the
    // error is what matters here.
    const auto made = act.prototypes().xml_constructor.construct(act, args);
    // Must stop the test on failure: error() may not be read from a result that holds a value.
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().kind(), Error::Kind::MemoryBudget);
  });
}

// Script errors met while writing or refreshing reach the caller.
TEST(XmlClass, ScriptErrorsDuringWritingAndRefreshAreReturned) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value doc = new_xml(act, "<a/>");
    const Value a = get(act, doc, "firstChild");
    // The attribute holds the object itself, and its toString runs when the document is written.
    // That is where the error arises, inside the document's own toString.
    const Value bad = object_with(act, {{"toString", Value(native_fn(cx, throw_boom))}});
    set(act, get(act, a, "attributes"), "bad", bad);
    EXPECT_FALSE(raw_call(act, doc, "toString", {}).has_value());

    const Value children = get(act, a, "childNodes");
    // childNodes was fetched first so that the array exists and must be refreshed. Appending b
    // stores it at index 0, which runs the watcher and throws.
    children.as_object_unchecked().watch(act, interned(cx, "0"), native_fn(cx, throw_boom), Value());
    const auto appended = raw_call(act, a, "appendChild", {call_method(act, doc, "createElement", {s(act, "b")})});
    ASSERT_FALSE(appended.has_value());
    // The append reports the error, yet the tree has already changed: b is the first child. The
    // links are made before the array is refreshed.
    EXPECT_EQ(xml_text(act, get(act, a, "firstChild")), "<b />");
  });
}

}  // namespace xml_test
}  // namespace kestrune::avm1
