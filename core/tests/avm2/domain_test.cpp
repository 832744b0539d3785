// Domains, scripts and the loading of ABC blocks: first definition wins,
// definitions by qualified name, lazy blocks, and the load errors.
#include "abc_builder.hpp"
#include "avm2_fixture.hpp"

namespace kestrune::avm2 {
namespace {

using testing::AbcBuilder;
using testing::Avm2Test;
using testing::id_of;
using testing::message_of;
namespace abc = swf::avm2::types;

// A file with one class `Foo` and one script that defines it.
AbcBuilder foo_file() {
  AbcBuilder b;
  b.add_class({.name = b.pub("Foo"), .super_name = b.pub("Object")});
  abc::Script script;
  script.init_method = abc::Index<abc::Method>(b.method());
  // The 0 is the position of Foo in the file's class list, where it is the only entry.
  script.traits.push_back(AbcBuilder::class_trait(b.pub("Foo"), 0));
  b.file.scripts.push_back(script);
  return b;
}

// Copies the file out of the builder, so a temporary such as foo_file() may be passed.
std::shared_ptr<const abc::AbcFile> shared(const AbcBuilder& b) { return std::make_shared<const abc::AbcFile>(b.file); }

// Two domains hold a Foo: the parent gets one as an exported class, the child one from the movie's
// script. A class lookup from the child must come back with the parent's.
TEST_F(Avm2Test, MovieClassNamedLikeABuiltinLeavesTheBuiltin) {
  run([&](Context& cx, auto&) {
    auto builtins = testing::domain_with_object(cx);
    auto builtin_foo = testing::make_class(cx, "", "Foo", true, cx.mc.make<VTable>());
    Domain::export_class(cx.mc, builtins, builtin_foo);
    auto movie = cx.mc.make<Domain>(builtins);
    auto entry = Avm2::load_abc(cx, shared(foo_file()), 0, movie);
    // The outer result tells whether loading failed, the inner optional whether there is an entry
    // script.
    ASSERT_TRUE(entry) << message_of(entry.error());
    ASSERT_TRUE(*entry);
    // Loading alone does not run the entry script.
    EXPECT_FALSE((**entry)->is_initialized());
    auto found = movie->get_class(cx, cx.public_name(cx.intern("Foo")));
    ASSERT_TRUE(found);
    // Compared by address, since both classes carry the same name.
    EXPECT_EQ(found->get(), builtin_foo.get());
    // The movie's script still defines the name in its own domain.
    EXPECT_TRUE(movie->get_defining_script(cx.public_name(cx.intern("Foo"))));
  });
}

TEST_F(Avm2Test, LazyBlockGivesNoEntryScript) {
  run([&](Context& cx, auto&) {
    auto domain = testing::domain_with_object(cx);
    // The 1, where the test above passes 0, makes the block lazy: success then comes with an empty
    // optional.
    auto entry = Avm2::load_abc(cx, shared(foo_file()), 1, domain);
    ASSERT_TRUE(entry) << message_of(entry.error());
    EXPECT_FALSE(*entry);
    auto def = domain->get_defining_script(cx.public_name(cx.intern("Foo")));
    ASSERT_TRUE(def);
    // Checked before the class lookup below, so it shows what loading alone leaves: the domain
    // knows the name, but the script has not run.
    EXPECT_FALSE(def->script->is_initialized());
    EXPECT_TRUE(domain->get_class(cx, cx.public_name(cx.intern("Foo"))));
  });
}

TEST_F(Avm2Test, BlockLoadErrors) {
  run([&](Context& cx, auto&) {
    auto domain = testing::domain_with_object(cx);
    // A class with no script to define it is not enough for a block that is not lazy.
    AbcBuilder no_scripts;
    no_scripts.add_class({.name = no_scripts.pub("Foo"), .super_name = no_scripts.pub("Object")});
    auto none = Avm2::load_abc(cx, shared(no_scripts), 0, domain);
    ASSERT_FALSE(none);
    EXPECT_EQ(message_of(none.error()), "Error #1047: No entry point was found.");

    const std::uint8_t truncated[] = {0x10, 0x00, 0x2E, 0x00, 0x05};
    auto bad = Avm2::do_abc(cx, truncated, 0, domain);
    ASSERT_FALSE(bad);
    EXPECT_EQ(id_of(bad.error()), 1107);

    // One method shared by the methods of two scripts belongs to two classes.
    AbcBuilder shared_method;
    // Taken once, before the loop, so that both scripts bind the same method. Each script gets its
    // initialiser from a further method() call, which leaves the trait's method as the only one
    // shared.
    const auto m = shared_method.method();
    for (const char* name : {"f", "g"}) {
      abc::Script script;
      script.init_method = abc::Index<abc::Method>(shared_method.method());
      abc::Trait t;
      t.name = abc::Index<abc::Multiname>(shared_method.pub(name));
      t.kind = abc::TraitKind::Method;
      t.method = abc::Index<abc::Method>(m);
      script.traits.push_back(t);
      shared_method.file.scripts.push_back(script);
    }
    auto twice = Avm2::load_abc(cx, shared(shared_method), 0, domain);
    ASSERT_FALSE(twice);
    EXPECT_EQ(id_of(twice.error()), 1107);
  });
}

// A hand-made script defining `name` in `domain` with a global slot holding
// `value`; its initialiser counts its runs and fails when asked to.
int g_init_runs = 0;
// Global because the initialiser is a plain function and cannot capture. Both variables keep their
// values from test to test, so a test sets those it depends on first.
bool g_init_throws = false;
Result<Value> counting_init(Context&, Value, std::span<const Value>) {
  ++g_init_runs;
  if (g_init_throws) return std::unexpected(Error::internal_from_str("initialiser failed"));
  return Value();
}

void define(Context& cx, gc::Gc<Domain> domain, std::string_view package, std::string_view name, Value value) {
  testing::define_value(cx, domain, package, name, value, counting_init);
}

TEST_F(Avm2Test, DefinitionsByQualifiedName) {
  g_init_runs = 0;
  g_init_throws = false;
  run([&](Context& cx, auto&) {
    auto domain = testing::domain_with_object(cx);
    define(cx, domain, "a", "B", Value(42));
    // Both spellings lead to one script, so the initialiser runs for the first lookup and the
    // count is still 1 after the second.
    for (const char* name : {"a.B", "a::B"}) {
      auto v = Domain::get_definition_by_name(cx, domain, testing::str(cx, name));
      ASSERT_TRUE(v) << name << ": " << message_of(v.error());
      EXPECT_TRUE(v->strict_equals(Value(42))) << name;
    }
    EXPECT_EQ(g_init_runs, 1);
    // An unknown name in a known package, a known name without its package, and a known name in
    // the wrong package.
    for (const char* name : {"a.C", "B", "b::B"}) {
      auto v = Domain::get_definition_by_name(cx, domain, testing::str(cx, name));
      ASSERT_FALSE(v) << name;
      EXPECT_EQ(id_of(v.error()), 1065) << name;
    }
    // A child domain sees its parent's definitions.
    auto child = cx.mc.make<Domain>(domain);
    EXPECT_TRUE(Domain::get_definition_by_name(cx, child, testing::str(cx, "a.B")));
  });
}

// g_init_throws stays true throughout, so another run would fail again. The second lookup succeeds
// with the count still at 1: the failed run was the only one.
TEST_F(Avm2Test, ThrowingInitialiserIsNotRerun) {
  g_init_runs = 0;
  g_init_throws = true;
  run([&](Context& cx, auto&) {
    auto domain = testing::domain_with_object(cx);
    define(cx, domain, "", "x", Value(1));
    auto first = Domain::get_definition_by_name(cx, domain, testing::str(cx, "x"));
    ASSERT_FALSE(first);
    EXPECT_EQ(message_of(first.error()), "initialiser failed");
    auto second = Domain::get_definition_by_name(cx, domain, testing::str(cx, "x"));
    ASSERT_TRUE(second);
    EXPECT_EQ(g_init_runs, 1);
  });
}

TEST_F(Avm2Test, VectorNamesAreBoundedAndChecked) {
  g_init_throws = false;
  run([&](Context& cx, auto&) {
    auto domain = testing::domain_with_object(cx);
    // The values matter here: a number as type argument is refused with 1107, while null ends in
    // 1127 instead.
    define(cx, domain, "", "untyped", Value::null());
    define(cx, domain, "", "five", Value(5));
    std::string deep;
    // Forty openings with forty closings are balanced. One level of the same shape gives 1127
    // further down, so the 1065 here is due to the depth.
    for (int i = 0; i < 40; ++i) deep += "Vector.<";
    deep += "untyped";
    deep += std::string(40, '>');
    auto too_deep = Domain::get_definition_by_name(cx, domain, testing::str(cx, deep));
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(id_of(too_deep.error()), 1065);
    // A long name fails in bounded depth (a million levels would overflow the stack).
    std::string huge;
    for (int i = 0; i < 50000; ++i) huge += "Vector.<";
    EXPECT_EQ(id_of(Domain::get_definition_by_name(cx, domain, testing::str(cx, huge + ">")).error()), 1065);

    auto not_a_class = Domain::get_definition_by_name(cx, domain, testing::str(cx, "__AS3__.vec::Vector.<five>"));
    ASSERT_FALSE(not_a_class);
    EXPECT_EQ(id_of(not_a_class.error()), 1107);
    auto no_vector = Domain::get_definition_by_name(cx, domain, testing::str(cx, "Vector.<untyped>"));
    ASSERT_FALSE(no_vector);
    EXPECT_EQ(message_of(no_vector.error()), "Error #1127: Type application attempted on a non-parameterized type.");
  });
}

}  // namespace
}  // namespace kestrune::avm2
