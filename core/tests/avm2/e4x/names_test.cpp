// Name strings and incoming multinames as name matching sees them, and the
// Namespace objects of node namespaces.
#include <gtest/gtest.h>

#include "core/avm2/e4x/names.hpp"
#include "e4x_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using e4x::E4XNode;

class E4XNames : public Avm2Test {};

// The at sign turns into the attribute flag and leaves the name, so "@id" is the attribute "id". A
// star turns into a missing local name in any namespace.
TEST_F(E4XNames, NameStrings) {
  run([](Context& cx, TestRoot&) {
    const Multiname id = e4x::name_to_multiname(cx, str(cx, "@id"));
    EXPECT_TRUE(id.is_attribute());
    EXPECT_EQ(text(*id.name()), "id");
    EXPECT_TRUE(id.ns().only()->is_public());
    const Multiname any_attribute = e4x::name_to_multiname(cx, str(cx, "@*"));
    EXPECT_TRUE(any_attribute.is_attribute());
    EXPECT_FALSE(any_attribute.name());
    EXPECT_TRUE(any_attribute.ns().is_single_any());
    const Multiname any = e4x::name_to_multiname(cx, str(cx, "*"));
    EXPECT_FALSE(any.is_attribute());
    EXPECT_FALSE(any.name());
    EXPECT_TRUE(any.ns().is_single_any());
    // No flag at all also means no IS_QNAME, which would keep the name from matching texts and
    // comments.
    EXPECT_EQ(any.flags(), 0);
  });
}

// The names as the compiler emits them for x[name] and x.name: the local
// name in the public namespace of a set.
Multiname runtime_name(Context& cx, std::string_view name) {
  const Namespace internal = Namespace::make(cx.mc, NamespaceKind::PackageInternal, cx.intern(""));
  // The flags are 0 even for "@a": the at sign is still part of the string, and
  // handle_input_multiname has to read it.
  return Multiname(NamespaceSet::multiple(cx.mc, {cx.public_namespace(), internal}), str(cx, name), 0);
}

TEST_F(E4XNames, RuntimeNamesAreReReadAndTakeTheDefaultNamespace) {
  run([](Context& cx, TestRoot&) {
    const E4XNode x = parse_one(cx, "<x a=\"1\"><item/><u:item xmlns:u=\"u\"/></x>");
    // Collects what the name finds, attributes first and then children, with no separator.
    // "itemu::item" is therefore two matches, the plain item followed by the one in u.
    auto matches = [&](const Multiname& m, std::optional<AvmString> dxns) {
      const Multiname h = e4x::handle_input_multiname(cx, m, dxns);
      std::string out;
      for (E4XNode n : x.content()->attributes)
        if (n.matches_name(h)) out += "@" + text(*n.local_name());
      for (E4XNode n : x.content()->children)
        if (n.matches_name(h)) out += n.ns() ? text(n.ns()->uri) + "::item" : "item";
      return out;
    };
    EXPECT_EQ(matches(runtime_name(cx, "@a"), std::nullopt), "@a");
    EXPECT_EQ(matches(runtime_name(cx, "item"), std::nullopt), "item");
    EXPECT_EQ(matches(runtime_name(cx, "*"), std::nullopt), "itemu::item");
    EXPECT_EQ(matches(runtime_name(cx, "@*"), str(cx, "u")), "@a");
    // The default namespace takes the place of no namespace, so the plain item is no longer found.
    EXPECT_EQ(matches(runtime_name(cx, "item"), str(cx, "u")), "u::item");
    // Attribute names stay out of the default namespace: no parsed attribute has one.
    EXPECT_EQ(matches(runtime_name(cx, "@a"), str(cx, "u")), "@a");
    // Explicitly qualified and attribute names are not re-read.
    const Namespace u = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("u"));
    // The default namespace v is passed but has no effect, as the name already says u.
    EXPECT_EQ(matches(Multiname::qualified(u, cx.intern("item")), str(cx, "v")), "u::item");
    // The flag already marks this as an attribute name, so its at sign is an ordinary character
    // and stays.
    const Multiname attribute(NamespaceSet::single(cx.public_namespace()), str(cx, "@a"), ATTRIBUTE);
    EXPECT_EQ(text(*e4x::handle_input_multiname(cx, attribute, std::nullopt).name()), "@a");
    // A set without the public namespace gets it added.
    const Namespace internal = Namespace::make(cx.mc, NamespaceKind::PackageInternal, cx.intern("p"));
    const Multiname h = e4x::handle_input_multiname(cx, Multiname::qualified(internal, cx.intern("item")), std::nullopt);
    EXPECT_EQ(h.ns().len(), 2u);
    EXPECT_EQ(matches(Multiname::qualified(internal, cx.intern("item")), std::nullopt), "item");
  });
}

// Each E4XNamespace is written as URI, then prefix. A prefix without a URI is an error, whereas a
// prefix that is no XML name is only dropped.
TEST_F(E4XNames, NamespaceObjectsOfNodeNamespaces) {
  run([](Context& cx, TestRoot&) {
    auto no_uri = e4x::namespace_of_name(cx, e4x::E4XNamespace{str(cx, ""), str(cx, "p")});
    ASSERT_FALSE(no_uri);
    EXPECT_EQ(message_of(no_uri.error()), "Error #1098: Illegal prefix p for no namespace.");
    auto bad_prefix = e4x::namespace_of_name(cx, e4x::E4XNamespace{str(cx, "u"), str(cx, "1x")});
    ASSERT_TRUE(bad_prefix);
    // "1x" starts with a digit, so it is no XML name; the namespace is still made, with its URI
    // intact.
    EXPECT_FALSE(bad_prefix->ptr->prefix());
    EXPECT_EQ(text(bad_prefix->ptr->ns()->uri()), "u");
    auto good = e4x::namespace_of_name(cx, e4x::E4XNamespace{str(cx, "u"), str(cx, "p")});
    EXPECT_EQ(text(*good->ptr->prefix()), "p");
    auto none = e4x::namespace_of_name(cx, e4x::E4XNamespace{str(cx, ""), std::nullopt});
    // With neither URI nor prefix the prefix becomes the empty string. With a URI and no prefix,
    // as in the next check, it stays absent.
    EXPECT_EQ(text(*none->ptr->prefix()), "");
    EXPECT_FALSE(e4x::namespace_of_name(cx, e4x::E4XNamespace{str(cx, "u"), std::nullopt})->ptr->prefix());
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
