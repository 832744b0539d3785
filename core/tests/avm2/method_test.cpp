// Methods loaded from ABC: the constants of parameter and slot defaults, the
// method table bounds, native methods in loaded code, the class association.
#include <cmath>

#include "abc_builder.hpp"
#include "avm2_fixture.hpp"
#include "core/avm2/trait.hpp"

namespace kestrune::avm2 {
namespace {

using testing::AbcBuilder;
using testing::Avm2Test;
using testing::id_of;
using testing::message_of;
namespace abc = swf::avm2::types;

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
    auto big = value(K::Uint, 1);
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->is_number());
    EXPECT_EQ(big->as_number(), 4e9);
    auto five = value(K::Uint, 2);
    EXPECT_TRUE(five->is_integer() && five->as_integer() == 5);
    EXPECT_EQ(value(K::Int, 1)->as_integer(), -3);
    EXPECT_EQ(value(K::Double, 1)->as_number(), 2.5);
    auto nan = value(K::Double, 0);
    EXPECT_TRUE(nan->is_number() && std::isnan(nan->as_number()));
    EXPECT_EQ(testing::text(value(K::String, s)->as_string()), "text");
    EXPECT_TRUE(value(K::Null, 0)->is_null());
    EXPECT_TRUE(value(K::True, 0)->as_bool());
    EXPECT_TRUE(value(K::Undefined, 0)->is_undefined());
    for (auto [kind, index] : {std::pair{K::Uint, 3u}, {K::Int, 0u}, {K::Double, 2u}, {K::String, 9u}}) {
      auto out = value(kind, index);
      ASSERT_FALSE(out);
      EXPECT_EQ(id_of(out.error()), 1032);
    }
  });
}

Result<Value> returns_nine(Context&, Value, std::span<const Value>) { return Value(9); }

TEST_F(Avm2Test, MethodsFromTheFile) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    const auto named = b.method("Main");
    const auto anonymous = b.method();
    const auto native = b.method("n", 0x20);
    b.file.methods[named].return_type = abc::Index<abc::Multiname>(b.pub("int"));
    b.file.methods[named].params.push_back(abc::MethodParam{std::nullopt, abc::Index<abc::Multiname>(0), abc::DefaultValue{}});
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
    EXPECT_EQ(TranslationUnit::load_method(cx, tu, named)->get(), main->get());

    auto past = TranslationUnit::load_method(cx, tu, 3);
    ASSERT_FALSE(past);
    EXPECT_EQ(message_of(past.error()), "Error #1027: Method_info 3 exceeds method_count=3.");
    auto loaded_native = TranslationUnit::load_method(cx, tu, native);
    ASSERT_FALSE(loaded_native);
    EXPECT_EQ(id_of(loaded_native.error()), 1079);
    // The built-in library may declare natives: they bind to the table's
    // entry of their method number.
    cx.avm2.natives.methods.assign(b.file.methods.size(), nullptr);
    cx.avm2.natives.methods[native] = &returns_nine;
    cx.avm2.natives.fast_calls = {native};
    auto bound = TranslationUnit::load_method(cx, b.unit(cx, std::nullopt, true), native);
    ASSERT_TRUE(bound);
    EXPECT_EQ((*bound)->native(), &returns_nine);
    EXPECT_TRUE((*bound)->is_fast_call());
  });
}

TEST_F(Avm2Test, MethodBelongsToOneClass) {
  run([&](Context& cx, auto&) {
    auto a = testing::make_class(cx, "", "A", true, cx.mc.make<VTable>());
    auto b = testing::make_class(cx, "", "B", true, cx.mc.make<VTable>());
    auto m = cx.mc.make<Method>("m()", nullptr);
    ASSERT_TRUE(Method::associate(cx, m, a, false));
    EXPECT_TRUE(Method::associate(cx, m, a, false));
    auto second = Method::associate(cx, m, b, false);
    ASSERT_FALSE(second);
    EXPECT_EQ(id_of(second.error()), 1107);
    EXPECT_EQ(m->bound_class()->get(), a.get());
  });
}

}  // namespace
}  // namespace kestrune::avm2
