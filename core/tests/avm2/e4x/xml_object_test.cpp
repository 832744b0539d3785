// XML and XMLList objects where script runs in the middle of an operation
// (change listeners, conversions) and where a write has nothing to make: the
// tree and the lists stay consistent and nothing is held borrowed across
// the call.
#include <gtest/gtest.h>

#include "core/avm2/e4x/names.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/tobject.hpp"
#include "e4x_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using e4x::E4XNode;

Multiname attribute(Context& cx, std::string_view name) {
  return Multiname(NamespaceSet::single(cx.public_namespace()), cx.intern(name), ATTRIBUTE);
}
Multiname index(Context& cx, std::size_t i) { return cx.public_name(cx.intern(std::to_string(i))); }

XmlListObject list_of(const Value& v) {
  auto list = XmlListObject::from(v);
  EXPECT_TRUE(list.has_value());
  return *list;
}

// The element and list the listeners below act on, and how often they ran.
struct ListenerState {
  std::optional<E4XNode> element;
  std::optional<XmlListObject> list;
  int calls = 0;
};
ListenerState g_xml_listener;

Result<Value> remove_attributes(Context& cx, Value, std::span<const Value>) {
  ++g_xml_listener.calls;
  g_xml_listener.element->remove_matching_attributes(cx.mc, Multiname(NamespaceSet::any(), std::nullopt, ATTRIBUTE));
  return Value();
}

// Writes through the list being written (once), and reads it.
Result<Value> write_same_list(Context& cx, Value, std::span<const Value>) {
  if (g_xml_listener.calls++ > 0) return Value();
  OSTREL_TRY(g_xml_listener.list->set_property_local(cx, index(cx, 0), Value(str(cx, "inner"))));
  return Value(static_cast<std::int32_t>(g_xml_listener.list->length()));
}

Result<Value> clear_children(Context& cx, Value, std::span<const Value>) {
  ++g_xml_listener.calls;
  g_xml_listener.element->remove_all_children(cx.mc);
  return Value(str(cx, "text"));
}

// A listener function bound to a receiver: change listeners are called
// without one of their own.
Object listener(Context& cx, NativeMethod native) {
  auto method = cx.mc.make<Method>("listener", native);
  return function_from_method(
      cx, BoundMethod{method, Value(ScriptObject::new_object(cx)), ScopeChain(), std::nullopt, std::nullopt});
}

class XmlObjects : public Avm2Test {
protected:
  void TearDown() override {
    g_xml_listener = ListenerState{};
  }
};

// A listener that takes the attribute away while a list item is written
// through it leaves the item as it was instead of ending the process.
TEST_F(XmlObjects, AListenerRemovingTheAttributeBeingWrittenLeavesTheItem) {
  run([&](Context& cx, TestRoot&) {
    const E4XNode root = parse_one(cx, "<x a=\"1\"/>");
    const XmlObject x = XmlObject::make(cx, root);
    g_xml_listener.element = root;
    root.set_notification(cx.mc, listener(cx, remove_attributes));
    const XmlListObject attrs = list_of(x.get_property_local(cx, attribute(cx, "a")).value());
    const E4XNode old = *attrs.node_at(0);
    ASSERT_TRUE(attrs.set_property_local(cx, index(cx, 0), Value(str(cx, "2"))));
    EXPECT_EQ(g_xml_listener.calls, 1);
    EXPECT_EQ(flat(cx, root), "<x/>");
    ASSERT_EQ(attrs.length(), 1u);
    EXPECT_TRUE(*attrs.node_at(0) == old);
  });
}

// A listener that writes the list being written: the outer write goes on
// with what the inner one left.
TEST_F(XmlObjects, AListenerWritingTheSameListDoesNotConflictWithTheOuterWrite) {
  run([&](Context& cx, TestRoot&) {
    const E4XNode root = parse_one(cx, "<x a=\"1\"/>");
    const XmlObject x = XmlObject::make(cx, root);
    root.set_notification(cx.mc, listener(cx, write_same_list));
    g_xml_listener.list = list_of(x.get_property_local(cx, attribute(cx, "a")).value());
    ASSERT_TRUE(g_xml_listener.list->set_property_local(cx, index(cx, 0), Value(str(cx, "outer"))));
    EXPECT_EQ(g_xml_listener.calls, 2);
    EXPECT_EQ(flat(cx, root), "<x a=\"inner\"/>");
    EXPECT_EQ(g_xml_listener.list->length(), 1u);
  });
}

// The value's string conversion runs script that empties the element
// before the write looks at its children.
TEST_F(XmlObjects, AConversionThatChangesTheTreeRunsBeforeTheWriteReadsIt) {
  run([&](Context& cx, TestRoot&) {
    const E4XNode root = parse_one(cx, "<x><b>1</b><c/></x>");
    const XmlObject x = XmlObject::make(cx, root);
    g_xml_listener.element = root;
    const Object value = ScriptObject::new_object(cx);
    ScriptObject::set_dynamic_property(cx.mc, value, cx.intern("toString"),
                                       Value(Object(native_function(cx, "toString", clear_children))));
    ASSERT_TRUE(x.set_property_local(cx, cx.public_name(cx.intern("b")), Value(value)));
    EXPECT_EQ(g_xml_listener.calls, 1);
    EXPECT_EQ(flat(cx, root), "<x><b>text</b></x>");
  });
}

// An attribute wildcard with no attribute to match names no attribute to
// make: an error scripts cannot catch, the tree unchanged.
TEST_F(XmlObjects, WritingAnAttributeWildcardWithNoMatchIsAnUncatchableError) {
  run([&](Context& cx, TestRoot&) {
    const E4XNode root = parse_one(cx, "<x/>");
    const XmlObject x = XmlObject::make(cx, root);
    const auto written =
        x.set_property_local(cx, Multiname(NamespaceSet::any(), std::nullopt, ATTRIBUTE), Value(str(cx, "v")));
    ASSERT_FALSE(written);
    ASSERT_TRUE(written.error().is_internal());
    EXPECT_NE(written.error().internal_message().find("Cannot set attribute Multiname { ns: Single(Any), name: None"),
              std::string::npos);
    EXPECT_EQ(flat(cx, root), "<x/>");
  });
}

// For-in asks for the count at every step: items removed by the loop's
// body end it early.
TEST_F(XmlObjects, EnumerationReadsTheCountAtEveryStep) {
  run([&](Context& cx, TestRoot&) {
    const E4XNode root = parse_one(cx, "<r><a/><b/><c/></r>");
    const XmlListObject kids = list_of(XmlObject::make(cx, root).get_property_local(cx, cx.public_name(cx.intern("*"))).value());
    std::vector<std::uint32_t> seen;
    for (std::uint32_t i = tobject::get_next_enumerant(cx, kids, 0).value(); i != 0;
         i = tobject::get_next_enumerant(cx, kids, i).value()) {
      seen.push_back(i);
      ASSERT_TRUE(kids.delete_property_local(cx, index(cx, 0)).value());
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(kids.length(), 1u);
    // Deleting an item takes its node out of the tree too.
    EXPECT_EQ(flat(cx, root), "<r><c/></r>");
  });
}

// A write through a long chain of empty lists (each read from the one
// before) makes the whole path of elements, one per list, without nesting
// a native call per list.
TEST_F(XmlObjects, AWriteThroughALongChainOfEmptyListsMakesEveryLevel) {
  run([&](Context& cx, TestRoot&) {
    constexpr std::size_t kDepth = 100'000;
    const E4XNode root = parse_one(cx, "<r/>");
    const Multiname b = cx.public_name(cx.intern("b"));
    Value chain = XmlObject::make(cx, root).get_property_local(cx, b).value();
    for (std::size_t i = 1; i < kDepth; ++i) chain = list_of(chain).get_property_local(cx, b).value();
    ASSERT_TRUE(list_of(chain).set_property_local(cx, cx.public_name(cx.intern("c")), Value(str(cx, "end"))));
    std::size_t depth = 0;
    E4XNode n = root;
    while (child_count(n) == 1 && child(n, 0).is_element() && child(n, 0).local_name() &&
           text(*child(n, 0).local_name()) == "b") {
      n = child(n, 0);
      ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(flat(cx, n), "<b><c>end</c></b>");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
