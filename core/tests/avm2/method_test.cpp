// Methods loaded from ABC: the constants of parameter and slot defaults, the
// method table bounds, native methods in loaded code, the class association.
#include <cmath>

#include "abc_builder.hpp"
#include "avm2_fixture.hpp"
#include "core/avm2/trait.hpp"
#include "library_fixture.hpp"

namespace kestrune::avm2 {
namespace {

using testing::AbcBuilder;
using testing::Avm2Test;
using testing::id_of;
using testing::message_of;
namespace abc = swf::avm2::types;

// Pool indices here count from one: the two uints are reached as 1 and 2, and index 0 never names
// a stored entry. What index 0 gives depends on the kind, so each kind is tried on its own.
TEST_F(Avm2Test, DefaultConstantsOfTheFile) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    b.file.constant_pool.uints = {4'000'000'000u, 5u};
    b.file.constant_pool.ints = {-3};
    b.file.constant_pool.doubles = {2.5};
    const auto s = b.str("text");
    auto tu = b.unit(cx, std::nullopt);
    using K = abc::DefaultValueKind;
    auto value = [&](K kind, std::uint32_t index) { return abc_default_value(cx, tu, abc::DefaultValue{kind, index}); };
    // 4,000,000,000 is above 2,147,483,647, the largest signed 32-bit integer, so this default has
    // to come back as a number. The 5 at index 2 fits and comes back as an integer, though both
    // are read from the uint pool.
    auto big = value(K::Uint, 1);
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->is_number());
    EXPECT_EQ(big->as_number(), 4e9);
    auto five = value(K::Uint, 2);
    EXPECT_TRUE(five->is_integer() && five->as_integer() == 5);
    EXPECT_EQ(value(K::Int, 1)->as_integer(), -3);
    EXPECT_EQ(value(K::Double, 1)->as_number(), 2.5);
    // Index 0 of the doubles is a valid default and means NaN. Ints have no such reading, and
    // their index 0 is among the failures below.
    auto nan = value(K::Double, 0);
    EXPECT_TRUE(nan->is_number() && std::isnan(nan->as_number()));
    EXPECT_EQ(testing::text(value(K::String, s)->as_string()), "text");
    EXPECT_TRUE(value(K::Null, 0)->is_null());
    EXPECT_TRUE(value(K::True, 0)->as_bool());
    EXPECT_TRUE(value(K::Undefined, 0)->is_undefined());
    // The uint pool holds two entries and the double pool one, so 3 and 2 are the first indices
    // past their ends. Each kind has to report the same error id, whichever pool was asked.
    for (auto [kind, index] : {std::pair{K::Uint, 3u}, {K::Int, 0u}, {K::Double, 2u}, {K::String, 9u}}) {
      auto out = value(kind, index);
      ASSERT_FALSE(out);
      EXPECT_EQ(id_of(out.error()), 1032);
    }
  });
}

// Only the address of this function matters: the loaded method must carry this very pointer, and
// the test does not call it.
Result<Value> returns_nine(Context&, Value, std::span<const Value>) { return Value(9); }

TEST_F(Avm2Test, MethodsFromTheFile) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    const auto named = b.method("Main");
    b.method();  // unnamed
    const auto native = b.method("n", 0x20);
    b.file.methods[named].return_type = abc::Index<abc::Multiname>(b.pub("int"));
    // Type index 0 stands for an untyped parameter, which is why `type` is expected to be empty
    // below. The default is present even though its value is left at the initial state, so
    // `has_default()` must hold.
    b.file.methods[named].params.push_back(
        abc::MethodParam{std::nullopt, abc::Index<abc::Multiname>(0), abc::DefaultValue{}});
    b.file.methods[named].flags |= abc::NEED_ARGUMENTS;
    auto tu = b.unit(cx, std::nullopt);
    auto main = TranslationUnit::load_method(cx, tu, named);
    ASSERT_TRUE(main) << message_of(main.error());
    EXPECT_TRUE((*main)->needs_arguments());
    ASSERT_EQ((*main)->params().size(), 1u);
    EXPECT_TRUE((*main)->params()[0].has_default());
    EXPECT_FALSE((*main)->params()[0].type);
    ASSERT_TRUE((*main)->return_type());
    EXPECT_EQ((*main)->translation_unit()->get(), tu.get());
    // Loading one index twice from one unit gives the same Method object, so whatever is recorded
    // on it, such as its class, holds for later loads too.
    EXPECT_EQ(TranslationUnit::load_method(cx, tu, named)->get(), main->get());

    // Three methods were added, with indices 0 to 2, so 3 is the first index past the table.
    auto past = TranslationUnit::load_method(cx, tu, 3);
    ASSERT_FALSE(past);
    EXPECT_EQ(message_of(past.error()), "Error #1027: Method_info 3 exceeds method_count=3.");
    auto loaded_native = TranslationUnit::load_method(cx, tu, native);
    ASSERT_FALSE(loaded_native);
    EXPECT_EQ(id_of(loaded_native.error()), 1079);
    // The built-in library may declare natives: they bind to the table's
    // entry of their method number.
    cx.avm2.natives.methods.assign(b.file.methods.size(), nullptr);
    // The table is indexed by method number and so is first sized to the file's method count. The
    // other entries can stay null because only this method is loaded from the built-in unit.
    cx.avm2.natives.methods[native] = &returns_nine;
    cx.avm2.natives.fast_calls = {native};
    // The last argument makes this a built-in unit. The natives table and the fast-call list are
    // filled before it is loaded, since the method takes both from them.
    auto bound = TranslationUnit::load_method(cx, b.unit(cx, std::nullopt, true), native);
    ASSERT_TRUE(bound);
    EXPECT_EQ((*bound)->native(), &returns_nine);
    EXPECT_TRUE((*bound)->is_fast_call());
  });
}

TEST_F(Avm2Test, DisplayNames) {
  run([&](Context& cx, auto&) {
    testing::LibraryFile lib;
    auto& b = lib.b;
    const auto display = b.ns(abc::NamespaceKind::Package, "flash.display");
    abc::Trait graphics = b.method_trait(b.pub("graphics"), abc::TraitKind::Getter);
    abc::Trait hidden = b.method_trait(b.qname(b.ns(abc::NamespaceKind::Private, ""), "secret"));
    const auto sprite = b.add_class(
        {.name = b.qname(display, "Sprite"), .super_name = b.pub("Object"), .traits = {graphics, hidden}});
    const auto main = b.add_class({.name = b.pub("Main"), .super_name = b.pub("Object")});
    abc::Method anonymous;
    anonymous.name = abc::Index<abc::PoolString>(b.str(""));
    b.file.methods.push_back(anonymous);
    // The index is read straight after the push, while the anonymous method is still the last one;
    // the methods added later would shift a count taken at the end.
    const auto anonymous_index = static_cast<std::uint32_t>(b.file.methods.size() - 1);
    const auto named_function = b.method("helper");
    while (b.file.methods.size() < 18) b.method();
    auto tu = lib.load(cx);
    // Both classes are made before any name is read. The lookups below pass only a method number,
    // so the class part of a name cannot come from them.
    testing::new_class(cx, tu, sprite);
    testing::new_class(cx, tu, main);
    auto name_of = [&](std::uint32_t index, bool is_function = false) {
      return TranslationUnit::load_method(cx, tu, index, is_function).value()->display_name();
    };
    // A getter shows its kind before the trait name, and the package of the class is shown as
    // well. For the private method below, the trait's own namespace is left out.
    EXPECT_EQ(name_of(graphics.method.value), "flash.display::Sprite/get graphics()");
    EXPECT_EQ(name_of(hidden.method.value), "flash.display::Sprite/secret()");
    EXPECT_EQ(name_of(lib.instance_init(main)), "Main()");
    // The instance initializer is shown under the class name alone, so the class initializer needs
    // the `$cinit` suffix to be told from it.
    EXPECT_EQ(name_of(lib.class_init(main)), "Main$cinit()");
    EXPECT_EQ(name_of(anonymous_index, true), "Function/<anonymous>()");
    EXPECT_EQ(name_of(named_function, true), "Function/helper()");
    // Padding the file to 18 methods makes 17 the last index. That method has neither a name nor a
    // class, so its number is used instead.
    EXPECT_EQ(name_of(17), "MethodInfo-17()");
  });
}

TEST_F(Avm2Test, ParameterDefaultsAndTheArityCheck) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    b.file.constant_pool.uints = {4'000'000'000u, 5u};
    const auto typed = b.method();
    // The first default is the uint that does not fit a signed integer, the second is 5. Together
    // they show that parameters resolve their defaults by the same rules as `abc_default_value`.
    b.file.methods[typed].params = {abc::MethodParam{std::nullopt, abc::Index<abc::Multiname>(b.pub("uint")),
                                                     abc::DefaultValue{abc::DefaultValueKind::Uint, 1}},
                                    abc::MethodParam{std::nullopt, abc::Index<abc::Multiname>(0),
                                                     abc::DefaultValue{abc::DefaultValueKind::Uint, 2}}};
    const auto untyped = b.method();
    b.file.methods[untyped].params = {abc::MethodParam{std::nullopt, abc::Index<abc::Multiname>(0), std::nullopt}};
    const auto bad_default = b.method();
    // Index 9 lies past the two uints. The error is expected from loading the method, before any
    // call could use the default.
    b.file.methods[bad_default].params = {abc::MethodParam{std::nullopt, abc::Index<abc::Multiname>(0),
                                                           abc::DefaultValue{abc::DefaultValueKind::Uint, 9}}};
    auto tu = b.unit(cx, std::nullopt);
    auto m = TranslationUnit::load_method(cx, tu, typed, true).value();
    ASSERT_EQ(m->params().size(), 2u);
    EXPECT_TRUE(m->params()[0].default_value->is_number());
    EXPECT_EQ(m->params()[0].default_value->as_number(), 4e9);
    EXPECT_EQ(m->params()[1].default_value->as_integer(), 5);
    EXPECT_FALSE(m->skips_arity_check());
    // Skipping the check takes both a method loaded as a function and parameters without type or
    // default. The typed method above is also loaded as a function and keeps its check.
    EXPECT_TRUE(TranslationUnit::load_method(cx, tu, untyped, true).value()->skips_arity_check());
    // A fresh unit is needed here: `tu` has already loaded this method as a function and would
    // hand back that same object, whatever the last argument says.
    EXPECT_FALSE(
        TranslationUnit::load_method(cx, b.unit(cx, std::nullopt), untyped, false).value()->skips_arity_check());
    auto bad = TranslationUnit::load_method(cx, tu, bad_default);
    ASSERT_FALSE(bad);
    EXPECT_EQ(id_of(bad.error()), 1032);
  });
}

using Avm2MethodDeathTest = Avm2Test;

// The whole `run` call sits inside EXPECT_DEATH, so the fixture's work for it happens in the
// process that dies. The natives table is left without an entry for this method. GoogleTest runs
// suites whose names end in DeathTest ahead of the others.
TEST_F(Avm2MethodDeathTest, ANativeWithoutTableEntryIsFatal) {
  EXPECT_DEATH(run([&](Context& cx, auto&) {
                 AbcBuilder b;
                 const auto native = b.method("n", 0x20);
                 (void)TranslationUnit::load_method(cx, b.unit(cx, std::nullopt, true), native);
               }),
               "Native method table is generated from builtins");
}

TEST_F(Avm2Test, MethodBelongsToOneClass) {
  run([&](Context& cx, auto&) {
    auto a = testing::make_class(cx, "", "A", true, cx.mc.make<VTable>());
    auto b = testing::make_class(cx, "", "B", true, cx.mc.make<VTable>());
    auto m = cx.mc.make<Method>("m()", nullptr);
    ASSERT_TRUE(Method::associate(cx, m, a, false));
    // Repeating the claim for the same class succeeds, so associating is idempotent; only a
    // different owner is refused.
    EXPECT_TRUE(Method::associate(cx, m, a, false));
    auto second = Method::associate(cx, m, b, false);
    ASSERT_FALSE(second);
    EXPECT_EQ(id_of(second.error()), 1107);
    // The refused claim by B must leave the first owner in place. A method with a class cannot be
    // turned into one without a class either.
    EXPECT_EQ(m->bound_class()->get(), a.get());
    EXPECT_EQ(id_of(Method::associate_with_no_class(cx, m).error()), 1107);
  });
}

// A closure's method is settled as belonging to no class; a class cannot
// take it afterwards.
TEST_F(Avm2Test, AClosureMethodBelongsToNoClass) {
  run([&](Context& cx, auto&) {
    auto a = testing::make_class(cx, "", "A", true, cx.mc.make<VTable>());
    auto m = cx.mc.make<Method>("m()", nullptr);
    EXPECT_FALSE(m->is_associated());
    ASSERT_TRUE(Method::associate_with_no_class(cx, m));
    EXPECT_TRUE(Method::associate_with_no_class(cx, m));
    EXPECT_TRUE(m->is_associated());
    // `is_associated()` and `bound_class()` answer different questions: a method settled as
    // belonging to no class is associated, yet has no class to return. Testing `bound_class()`
    // alone would take it for a method still open to a claim.
    EXPECT_FALSE(m->bound_class());
    auto claimed = Method::associate(cx, m, a, false);
    ASSERT_FALSE(claimed);
    EXPECT_EQ(id_of(claimed.error()), 1107);
  });
}

}  // namespace
}  // namespace kestrune::avm2
