// The memos of lookup sites: a vtable that gains a name, another vtable
// seen through the same memo, and a domain chain that gains a definition
// are never answered from what the memo saw before.
#include "abc_builder.hpp"
#include "avm2_fixture.hpp"
#include "library_fixture.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;

TEST_F(Avm2Test, VtableMemoFollowsNewNamesAndOtherTables) {
  run([&](Context& cx, auto&) {
    const Multiname x = cx.public_name(cx.intern("x"));
    auto first = cx.mc.make<VTable>();
    auto second = cx.mc.make<VTable>();
    gc::Gc<VTable>::write(cx.mc, second)
        .add_slot(cx.intern("pad"), cx.public_namespace(), PropertyClass::any(), Value());
    gc::Gc<VTable>::write(cx.mc, second).add_slot(cx.intern("x"), cx.public_namespace(), PropertyClass::any(), Value());
    LookupCache cache;
    EXPECT_EQ(first->get_trait(x, cache), nullptr);
    // The name added after the memo saw the table without it.
    gc::Gc<VTable>::write(cx.mc, first).add_slot(cx.intern("x"), cx.public_namespace(), PropertyClass::any(), Value());
    const Property* in_first = first->get_trait(x, cache);
    ASSERT_NE(in_first, nullptr);
    EXPECT_EQ(in_first->id, 0u);
    const Property* in_second = second->get_trait(x, cache);
    ASSERT_NE(in_second, nullptr);
    EXPECT_EQ(in_second->id, 1u);
    // Both tables stay answered, each with its own property.
    EXPECT_EQ(first->get_trait(x, cache), in_first);
    EXPECT_EQ(second->get_trait(x, cache), in_second);
  });
}

TEST_F(Avm2Test, DomainMemoFollowsNewDefinitionsAndOtherDomains) {
  run([&](Context& cx, auto&) {
    const Multiname foo = cx.public_name(cx.intern("foo"));
    auto parent = testing::domain_with_object(cx);
    auto child = cx.mc.make<Domain>(parent);
    LookupCache cache;
    EXPECT_FALSE(child->get_defining_script(foo, cache));
    // A definition added to the parent after the memo was made.
    testing::define_value(cx, parent, "", "foo", Value(1), &testing::does_nothing);
    auto found = child->get_defining_script(foo, cache);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->script.get(), parent->get_defining_script(foo)->script.get());
    // Another domain through the same memo: its own chain's answer.
    auto unrelated = testing::domain_with_object(cx);
    EXPECT_FALSE(unrelated->get_defining_script(foo, cache));
    EXPECT_TRUE(child->get_defining_script(foo, cache));
  });
}

}  // namespace
}  // namespace kestrune::avm2
