// Class definitions loaded from hand-assembled ABC: one small file per
// load-time VerifyError, the accepted near-misses, and the type test and
// coercion against classes.
#include <cmath>

#include "abc_builder.hpp"
#include "avm2_fixture.hpp"

namespace kestrune::avm2 {
namespace {

using testing::AbcBuilder;
using testing::Avm2Test;
using testing::id_of;
using testing::message_of;
namespace abc = swf::avm2::types;

// A file builder for one case: fills `b`, returns the index of the class to load.
using Fixture = std::uint32_t (*)(AbcBuilder& b);

// Loads classes 0..`last` in order, exporting each, and returns the last result.
Result<gc::Gc<Class>> load_up_to(Context& cx, const AbcBuilder& b, std::uint32_t last) {
  auto domain = testing::domain_with_object(cx);
  cx.domain = domain;
  auto tu = b.unit(cx, domain);
  for (std::uint32_t i = 0;; ++i) {
    auto cls = TranslationUnit::load_class(cx, tu, i);
    if (!cls || i == last) return cls;
    Domain::export_class(cx.mc, domain, *cls);
  }
}

struct LoadErrorCase {
  const char* what;
  Fixture fixture;
  std::int32_t id;
  const char* message;
};

class LoadVerifyError : public Avm2Test, public ::testing::WithParamInterface<LoadErrorCase> {};

TEST_P(LoadVerifyError, ClassFailsToLoad) {
  const LoadErrorCase& c = GetParam();
  run([&](Context& cx, auto& root) {
    AbcBuilder b;
    const std::uint32_t last = c.fixture(b);
    auto cls = load_up_to(cx, b, last);
    ASSERT_FALSE(cls);
    EXPECT_EQ(id_of(cls.error()), c.id) << message_of(cls.error());
    EXPECT_EQ(message_of(cls.error()), c.message);
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::VerifyError);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadVerifyError,
    ::testing::Values(
        LoadErrorCase{"missing superclass",
                      [](AbcBuilder& b) { return b.add_class({.name = b.pub("A"), .super_name = b.pub("Nowhere")}); },
                      1014, "Error #1014: Class Nowhere could not be found."},
        LoadErrorCase{"missing interface",
                      [](AbcBuilder& b) {
                        return b.add_class(
                            {.name = b.pub("A"), .super_name = b.pub("Object"), .interfaces = {b.pub("INone")}});
                      },
                      1014, "Error #1014: Class INone could not be found."},
        LoadErrorCase{"class name not a QName",
                      [](AbcBuilder& b) {
                        abc::Multiname m;
                        m.kind = abc::MultinameKind::RTQName;
                        m.name = abc::Index<abc::PoolString>(b.str("A"));
                        b.file.constant_pool.multinames.push_back(m);
                        const auto name = static_cast<std::uint32_t>(b.file.constant_pool.multinames.size());
                        return b.add_class({.name = name, .super_name = b.pub("Object")});
                      },
                      1033, "Error #1033: Cpool entry  is wrong type."},
        LoadErrorCase{
            "method without override over a method",
            [](AbcBuilder& b) {
              b.add_class({.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {b.method_trait(b.pub("m"))}});
              return b.add_class(
                  {.name = b.pub("B"), .super_name = b.pub("A"), .traits = {b.method_trait(b.pub("m"))}});
            },
            1053, "Error #1053: Illegal override of m in B."},
        LoadErrorCase{
            "method without override over a method two classes up",
            [](AbcBuilder& b) {
              b.add_class({.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {b.method_trait(b.pub("m"))}});
              b.add_class({.name = b.pub("B"), .super_name = b.pub("A")});
              return b.add_class(
                  {.name = b.pub("C"), .super_name = b.pub("B"), .traits = {b.method_trait(b.pub("m"))}});
            },
            1053, "Error #1053: Illegal override of m in C."},
        LoadErrorCase{"override with nothing to override",
                      [](AbcBuilder& b) {
                        return b.add_class({.name = b.pub("A"),
                                            .super_name = b.pub("Object"),
                                            .traits = {b.method_trait(b.pub("m"), abc::TraitKind::Method, true)}});
                      },
                      1053, "Error #1053: Illegal override of m in A."},
        LoadErrorCase{"override of a final method",
                      [](AbcBuilder& b) {
                        b.add_class({.name = b.pub("A"),
                                     .super_name = b.pub("Object"),
                                     .traits = {b.method_trait(b.pub("m"), abc::TraitKind::Method, false, true)}});
                        return b.add_class({.name = b.pub("B"),
                                            .super_name = b.pub("A"),
                                            .traits = {b.method_trait(b.pub("m"), abc::TraitKind::Method, true)}});
                      },
                      1053, "Error #1053: Illegal override of m in B."},
        LoadErrorCase{"method over a getter",
                      [](AbcBuilder& b) {
                        b.add_class({.name = b.pub("A"),
                                     .super_name = b.pub("Object"),
                                     .traits = {b.method_trait(b.pub("m"), abc::TraitKind::Getter)}});
                        return b.add_class({.name = b.pub("B"),
                                            .super_name = b.pub("A"),
                                            .traits = {b.method_trait(b.pub("m"), abc::TraitKind::Method, true)}});
                      },
                      1053, "Error #1053: Illegal override of m in B."},
        LoadErrorCase{
            "class trait named like a superclass trait",
            [](AbcBuilder& b) {
              b.add_class(
                  {.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {AbcBuilder::slot(b.pub("C"))}});
              b.add_class({.name = b.pub("C"), .super_name = b.pub("Object")});
              return b.add_class(
                  {.name = b.pub("B"), .super_name = b.pub("A"), .traits = {AbcBuilder::class_trait(b.pub("C"), 1)}});
            },
            1059, "Error #1059: ClassInfo-0 is referenced before definition."},
        LoadErrorCase{"class trait past the class table",
                      [](AbcBuilder& b) {
                        return b.add_class({.name = b.pub("A"),
                                            .super_name = b.pub("Object"),
                                            .traits = {AbcBuilder::class_trait(b.pub("C"), 7)}});
                      },
                      1060, "Error #1060: ClassInfo 7 exceeds class_count=1."},
        LoadErrorCase{"final superclass",
                      [](AbcBuilder& b) {
                        b.add_class({.name = b.pub("A"), .super_name = b.pub("Object"), .is_final = true});
                        return b.add_class({.name = b.pub("B"), .super_name = b.pub("A")});
                      },
                      1103, "Error #1103: Class B cannot extend final base class."},
        LoadErrorCase{"slot collision",
                      [](AbcBuilder& b) {
                        return b.add_class(
                            {.name = b.pub("A"),
                             .super_name = b.pub("Object"),
                             .traits = {AbcBuilder::slot(b.pub("x"), 1), AbcBuilder::slot(b.pub("y"), 1)}});
                      },
                      1107, "Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
        LoadErrorCase{"slot and method of one name in one class",
                      [](AbcBuilder& b) {
                        return b.add_class({.name = b.pub("A"),
                                            .super_name = b.pub("Object"),
                                            .traits = {AbcBuilder::slot(b.pub("x")), b.method_trait(b.pub("x"))}});
                      },
                      1107, "Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
        LoadErrorCase{"interface as superclass",
                      [](AbcBuilder& b) {
                        b.add_class({.name = b.pub("I"), .is_interface = true});
                        return b.add_class({.name = b.pub("B"), .super_name = b.pub("I")});
                      },
                      1110, "Error #1110: B cannot extend I."},
        LoadErrorCase{"class as interface",
                      [](AbcBuilder& b) {
                        b.add_class({.name = b.pub("A"), .super_name = b.pub("Object")});
                        return b.add_class(
                            {.name = b.pub("B"), .super_name = b.pub("Object"), .interfaces = {b.pub("A")}});
                      },
                      1111, "Error #1111: B cannot implement A."},
        LoadErrorCase{"native method in a loaded file",
                      [](AbcBuilder& b) {
                        abc::Trait t = b.method_trait(b.pub("m"));
                        b.file.methods[t.method.value].flags = 0x20;
                        return b.add_class({.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {t}});
                      },
                      1079, "Error #1079: Native methods are not allowed in loaded code."}));

struct AcceptedCase {
  const char* what;
  Fixture fixture;
};

class LoadAccepted : public Avm2Test, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(LoadAccepted, ClassLoads) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    const std::uint32_t last = GetParam().fixture(b);
    auto cls = load_up_to(cx, b, last);
    ASSERT_TRUE(cls) << message_of(cls.error());
    EXPECT_TRUE((*cls)->has_vtable());
    ASSERT_TRUE((*cls)->c_class());
    EXPECT_EQ(testing::text((*(*cls)->c_class())->name().local_name()),
              testing::text((*cls)->name().local_name()) + "$");
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAccepted,
    ::testing::Values(
        AcceptedCase{"getter over a superclass setter",
                     [](AbcBuilder& b) {
                       b.add_class({.name = b.pub("A"),
                                    .super_name = b.pub("Object"),
                                    .traits = {b.method_trait(b.pub("x"), abc::TraitKind::Setter)}});
                       return b.add_class({.name = b.pub("B"),
                                           .super_name = b.pub("A"),
                                           .traits = {b.method_trait(b.pub("x"), abc::TraitKind::Getter)}});
                     }},
        AcceptedCase{"override of a method two classes up",
                     [](AbcBuilder& b) {
                       b.add_class(
                           {.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {b.method_trait(b.pub("m"))}});
                       b.add_class({.name = b.pub("B"), .super_name = b.pub("A")});
                       return b.add_class({.name = b.pub("C"),
                                           .super_name = b.pub("B"),
                                           .traits = {b.method_trait(b.pub("m"), abc::TraitKind::Method, true)}});
                     }},
        AcceptedCase{"slot over a method",
                     [](AbcBuilder& b) {
                       b.add_class(
                           {.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {b.method_trait(b.pub("m"))}});
                       return b.add_class(
                           {.name = b.pub("B"), .super_name = b.pub("A"), .traits = {AbcBuilder::slot(b.pub("m"))}});
                     }},
        AcceptedCase{
            "private methods of one name in two classes",
            [](AbcBuilder& b) {
              const auto pa = b.ns(abc::NamespaceKind::Private, "A");
              const auto pb = b.ns(abc::NamespaceKind::Private, "B");
              b.add_class(
                  {.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {b.method_trait(b.qname(pa, "m"))}});
              return b.add_class(
                  {.name = b.pub("B"), .super_name = b.pub("A"), .traits = {b.method_trait(b.qname(pb, "m"))}});
            }},
        AcceptedCase{"nested class trait of a later class", [](AbcBuilder& b) {
                       b.add_class({.name = b.pub("C"), .super_name = b.pub("Object")});
                       return b.add_class({.name = b.pub("A"),
                                           .super_name = b.pub("Object"),
                                           .static_traits = {AbcBuilder::class_trait(b.pub("C"), 0)}});
                     }}));

TEST_F(Avm2Test, FailedClassStaysCachedInTheStateItReached) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    b.add_class({.name = b.pub("A"),
                 .super_name = b.pub("Object"),
                 .traits = {AbcBuilder::slot(b.pub("x"), 1), AbcBuilder::slot(b.pub("y"), 1)}});
    auto domain = testing::domain_with_object(cx);
    auto tu = b.unit(cx, domain);
    ASSERT_FALSE(TranslationUnit::load_class(cx, tu, 0));
    // The class reached the cache before its vtable failed; asking again
    // returns it as it is rather than loading (and linking) it twice.
    auto again = TranslationUnit::load_class(cx, tu, 0);
    ASSERT_TRUE(again);
    EXPECT_FALSE((*again)->has_vtable());
  });
}

// The classes with built-in tags, made as the start-up makes them.
struct Builtins {
  gc::Gc<Class> int_class, uint_class, number, boolean, void_class, object, string;
};

Builtins make_builtins(Context& cx) {
  auto make = [&](std::string_view name, BuiltinType type) {
    auto cls = Class::custom_new(cx, QName(cx.public_namespace(), cx.intern(name)), std::nullopt, std::nullopt, {},
                                 CLASS_FINAL | CLASS_SEALED);
    Class::set_builtin_type(cx.mc, cls, type);
    return cls;
  };
  return {make("int", BuiltinType::Int),         make("uint", BuiltinType::Uint), make("Number", BuiltinType::Number),
          make("Boolean", BuiltinType::Boolean), make("void", BuiltinType::Void), make("Object", BuiltinType::Object),
          make("String", BuiltinType::String)};
}

TEST_F(Avm2Test, CoercionByBuiltinType) {
  run([&](Context& cx, auto& root) {
    const Builtins t = make_builtins(cx);
    auto uint_of_minus_one = Value(-1).coerce_to_type(cx, t.uint_class);
    ASSERT_TRUE(uint_of_minus_one);
    EXPECT_TRUE(uint_of_minus_one->is_number());
    EXPECT_EQ(uint_of_minus_one->as_number(), 4294967295.0);
    auto small_uint = Value(7).coerce_to_type(cx, t.uint_class);
    EXPECT_TRUE(small_uint->is_integer());
    auto int_of = Value(3.5).coerce_to_type(cx, t.int_class);
    EXPECT_TRUE(int_of->is_integer() && int_of->as_integer() == 3);
    auto number_of = Value(2).coerce_to_type(cx, t.number);
    EXPECT_TRUE(number_of->is_number() && number_of->as_number() == 2.0);
    EXPECT_TRUE(Value::null().coerce_to_type(cx, t.void_class)->is_undefined());
    EXPECT_TRUE(Value::undefined().coerce_to_type(cx, t.string)->is_null());
    EXPECT_TRUE(Value::undefined().coerce_to_type(cx, t.object)->is_null());
    EXPECT_FALSE(Value(0.0).coerce_to_type(cx, t.boolean)->as_bool());
    EXPECT_TRUE(Value(testing::str(cx, "a")).coerce_to_type(cx, t.boolean)->as_bool());
    auto string_of = Value(12).coerce_to_type(cx, t.string);
    EXPECT_EQ(testing::text(string_of->as_string()), "12");

    auto user = testing::make_class(cx, "pkg", "Foo", true, cx.mc.make<VTable>());
    auto x = Value(testing::str(cx, "x")).coerce_to_type(cx, user);
    ASSERT_FALSE(x);
    EXPECT_EQ(id_of(x.error()), 1034);
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::TypeError);
    const Value foo = ScriptObject::make(cx.mc, user, std::nullopt);
    EXPECT_TRUE(foo.coerce_to_type(cx, user)->strict_equals(foo));
  });
}

struct TypeTestCase {
  const char* what;
  Value value;
  bool is_int, is_uint, is_number;
};

class TypeTest : public Avm2Test, public ::testing::WithParamInterface<TypeTestCase> {};

TEST_P(TypeTest, NumericTypes) {
  const TypeTestCase& c = GetParam();
  run([&](Context& cx, auto&) {
    const Builtins t = make_builtins(cx);
    EXPECT_EQ(c.value.is_of_type(t.int_class), c.is_int);
    EXPECT_EQ(c.value.is_of_type(t.uint_class), c.is_uint);
    EXPECT_EQ(c.value.is_of_type(t.number), c.is_number);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, TypeTest,
                         ::testing::Values(TypeTestCase{"3.0", Value(3.0), true, true, true},
                                           TypeTestCase{"NaN", Value(std::nan("")), false, false, true},
                                           TypeTestCase{"-1 integer", Value(-1), true, false, true},
                                           TypeTestCase{"-1.0", Value(-1.0), true, false, true},
                                           TypeTestCase{"2^31", Value(2147483648.0), false, true, true},
                                           TypeTestCase{"2^32", Value(4294967296.0), false, false, true},
                                           TypeTestCase{"0.5", Value(0.5), false, false, true},
                                           TypeTestCase{"true", Value(true), false, false, false}));

TEST_F(Avm2Test, InterfacesCountInTheTypeTest) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    b.add_class({.name = b.pub("I"), .is_interface = true});
    b.add_class({.name = b.pub("A"), .super_name = b.pub("Object"), .interfaces = {b.pub("I")}});
    b.add_class({.name = b.pub("B"), .super_name = b.pub("A")});
    auto domain = testing::domain_with_object(cx);
    auto tu = b.unit(cx, domain);
    gc::Gc<Class> classes[3] = {cx.avm2.class_defs().object, cx.avm2.class_defs().object, cx.avm2.class_defs().object};
    for (std::uint32_t i = 0; i < 3; ++i) {
      auto cls = TranslationUnit::load_class(cx, tu, i);
      ASSERT_TRUE(cls) << message_of(cls.error());
      Domain::export_class(cx.mc, domain, *cls);
      classes[i] = *cls;
    }
    const Value instance = ScriptObject::make(cx.mc, classes[2], std::nullopt);
    EXPECT_TRUE(instance.is_of_type(classes[0]));
    EXPECT_TRUE(instance.is_of_type(classes[1]));
    EXPECT_FALSE(Value(ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt)).is_of_type(classes[0]));
    EXPECT_FALSE(Value::null().is_of_type(classes[1]));
  });
}

TEST_F(Avm2Test, ScriptGlobalClassAcceptsClassTraits) {
  run([&](Context& cx, auto&) {
    auto init = cx.mc.make<Method>("script$init()", nullptr);
    auto global = Class::for_script_global(cx, init, {});
    ASSERT_TRUE(global);
    EXPECT_EQ((*global)->builtin_type(), BuiltinType::ScriptGlobal);
    EXPECT_EQ(testing::text((*global)->name().local_name()), "global");
    EXPECT_TRUE((*global)->has_vtable());
  });
}

}  // namespace
}  // namespace kestrune::avm2
