// Class objects over a stand-in built-in library: the bootstrap of Object and
// Class, NewClass with its initialiser, construction and its refusing
// allocators, classes called as functions, and Vector type application.
#include "library_fixture.hpp"

#include "core/avm2/globals/object.hpp"
#include "core/avm2/globals/refusing_hooks.hpp"
#include "core/avm2/symbol_class.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::id_of;
using testing::LibraryFile;
using testing::message_of;
namespace abc = swf::avm2::types;

// Natives are plain function pointers and cannot capture a test's locals, so the count lives here.
// It carries over between tests, so a test sets it to 0 just before the step it measures.
int g_inits = 0;
// These Values sit outside the arena's root, so they are to be read in the same run() that filled
// them, before a collection can free what they refer to.
std::vector<Value> g_init_args;
// One function serves as class initialiser and as instance initialiser. Tests tell the two apart
// by when the count rises.
Result<Value> counts_init(Context&, Value, std::span<const Value> args) {
  ++g_inits;
  g_init_args.assign(args.begin(), args.end());
  return Value();
}

// The thrown value is a bare 7 and not an error object, so a test can see that it passes through
// unwrapped.
Result<Value> throws_seven(Context& cx, Value, std::span<const Value>) {
  return std::unexpected(Error::from_value(cx, Value(7)));
}

// The names a for-in over an object's dynamic properties sees.
std::vector<std::string> enumerated(Context& cx, Object o) {
  std::vector<std::string> names;
  // next_index takes the index last visited and gives the following one. Zero means both "start"
  // and "no more", so real entries begin at 1.
  for (std::uint32_t i = ScriptObject::next_index(cx.mc, o, 0); i != 0; i = ScriptObject::next_index(cx.mc, o, i))
    names.push_back(ScriptObject::key_at(o, i).as_string().display());
  return names;
}

// Object and Class need each other: each class object is an instance of Class, and Class derives
// from Object. The test checks that the loop is closed properly, and that it still holds after a
// collection.
TEST_F(Avm2Test, BootstrapLinksObjectAndClass) {
  run([&](Context& cx, testing::TestRoot& root) {
    LibraryFile lib;
    lib.load(cx);
    auto object = ClassObject::of(cx.avm2.class_defs().object);
    auto cls = ClassObject::of(cx.avm2.class_defs().class_);
    ASSERT_TRUE(object && cls);
    // Handles held in C++ locals end with this run(), so whatever the next one needs goes into
    // root.keep and is converted back there.
    root.keep = {Value(Object(*object)), Value(Object(*cls))};
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const auto object = ClassObject::from(root.keep[0]).value();
    const auto cls = ClassObject::from(root.keep[1]).value();
    const Object object_prototype = *object->class_prototype();
    const Object class_prototype = *cls->class_prototype();
    // Object's prototype ends every chain checked here. Class's prototype leads to it, and both
    // class objects, Class included, have Class's prototype as their own.
    EXPECT_FALSE(object_prototype->prototype());
    EXPECT_TRUE(*class_prototype->prototype() == object_prototype);
    EXPECT_TRUE(*object->prototype() == class_prototype);
    EXPECT_TRUE(*cls->prototype() == class_prototype);
    EXPECT_EQ(cls->superclass_object()->get(), object.ptr.get());
    // The class object named Class is itself an instance of a class, whose name carries a dollar
    // sign.
    EXPECT_EQ(cls->instance_class()->name().local_name().display(), "Class$");
    EXPECT_EQ(tobject::to_string(cx, object).display(), "[class Object]");
    // "constructor" leads back to the class and is not enumerated.
    EXPECT_TRUE(Value(object_prototype).get_public_property(cx.intern("constructor"), cx)->as_object() ==
                Object(object));
    EXPECT_TRUE(enumerated(cx, object_prototype).empty());
    EXPECT_EQ(cx.avm2.class_defs().void_->name().local_name().display(), "void");
  });
}

TEST_F(Avm2Test, NewClassRunsTheClassInitializerAndConstructs) {
  run([&](Context& cx, testing::TestRoot& root) {
    LibraryFile lib;
    const auto foo = lib.b.add_class({.name = lib.b.pub("Foo"),
                                      .super_name = lib.b.pub("Object"),
                                      .static_traits = {testing::AbcBuilder::slot(lib.b.pub("count"))}});
    // The table is indexed by method number, so it is sized after add_class has put Foo's two
    // initialisers into the file. A null entry leaves a method without a native.
    cx.avm2.natives.methods.assign(lib.b.file.methods.size(), nullptr);
    cx.avm2.natives.methods[lib.class_init(foo)] = &counts_init;
    cx.avm2.natives.methods[lib.instance_init(foo)] = &counts_init;
    auto tu = lib.load(cx);
    // The count is reset after the load, so the single call seen next belongs to new_class alone.
    g_inits = 0;
    const ClassObject foo_class = testing::new_class(cx, tu, foo);
    EXPECT_EQ(g_inits, 1);
    const auto object = *ClassObject::of(cx.avm2.class_defs().object);
    EXPECT_TRUE(*(*foo_class->class_prototype())->prototype() == *object->class_prototype());
    EXPECT_TRUE(*foo_class->prototype() == *ClassObject::of(cx.avm2.class_defs().class_).value()->class_prototype());
    // The class object has the static slot; the instance scope ends with the class object.
    EXPECT_TRUE(Value(foo_class).get_public_property(cx.intern("count"), cx)->is_undefined());
    ASSERT_EQ(foo_class->instance_scope().scopes().size(), 1u);
    EXPECT_TRUE(foo_class->instance_scope().scopes()[0].value.as_object() == Object(foo_class));
    root.keep = {Value(Object(foo_class))};
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const ClassObject foo_class = ClassObject::from(root.keep[0]).value();
    const Value args[] = {Value(4), Value(cx.intern("x"))};
    g_inits = 0;
    // Construction runs the instance initialiser once with both arguments. The class initialiser
    // ran when the class object was made and does not run again, or the count would be 2.
    auto made = ClassObject::construct(cx, foo_class, args);
    ASSERT_TRUE(made) << message_of(made.error());
    EXPECT_EQ(g_inits, 1);
    ASSERT_EQ(g_init_args.size(), 2u);
    EXPECT_EQ(g_init_args[0].as_integer(), 4);
    EXPECT_TRUE(made->is_instance_of(foo_class, cx).value());
    EXPECT_EQ(made->as_object()->instance_class().get(), foo_class->inner_class().get());
    EXPECT_EQ(tobject::to_string(cx, foo_class).display(), "[class Foo]");
    // The definition lists its class objects, not its instances, so constructing one adds nothing
    // to the list.
    EXPECT_EQ(foo_class->inner_class()->class_objects().size(), 1u);
  });
}

TEST_F(Avm2Test, AThrowingClassInitializerFailsNewClass) {
  run([&](Context& cx, auto&) {
    LibraryFile lib;
    const auto foo = lib.b.add_class({.name = lib.b.pub("Foo"), .super_name = lib.b.pub("Object")});
    cx.avm2.natives.methods.assign(lib.b.file.methods.size(), nullptr);
    cx.avm2.natives.methods[lib.class_init(foo)] = &throws_seven;
    auto tu = lib.load(cx);
    auto cls = TranslationUnit::load_class(cx, tu, foo).value();
    // The call goes to ClassObject::new_class itself, not to the test helper, because the failed
    // Result is what the test looks at.
    auto made = ClassObject::new_class(cx, cls, ClassObject::of(cx.avm2.class_defs().object), ScopeChain());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().value().as_integer(), 7);
    // The class object stays in its definition's list.
    EXPECT_EQ(cls->class_objects().size(), 1u);
  });
}

TEST_F(Avm2Test, AMethodServesOneClass) {
  run([&](Context& cx, auto&) {
    LibraryFile lib;
    auto& b = lib.b;
    // The trait carries the number of a single method, and both classes below get a copy of it, so
    // they name the same method.
    abc::Trait shared = b.method_trait(b.pub("m"));
    const auto a = b.add_class({.name = b.pub("A"), .super_name = b.pub("Object"), .traits = {shared}});
    const auto other = b.add_class({.name = b.pub("B"), .super_name = b.pub("Object"), .traits = {shared}});
    auto tu = lib.load(cx);
    // Making A's class object binds the shared method to A. B loads without complaint, and the
    // clash comes out as error 1107 when its class object is made.
    testing::new_class(cx, tu, a);
    auto cls = TranslationUnit::load_class(cx, tu, other).value();
    auto made = ClassObject::new_class(cx, cls, ClassObject::of(cx.avm2.class_defs().object), ScopeChain());
    ASSERT_FALSE(made);
    EXPECT_EQ(id_of(made.error()), 1107);
  });
}

// One class whose allocator refuses to make instances. The id and the full message are both
// compared, because the wording differs in how it names the class.
struct RefusingCase {
  const char* class_name;
  Allocator allocator;
  std::int32_t id;
  const char* message;
};

class RefusingAllocator : public Avm2Test, public ::testing::WithParamInterface<RefusingCase> {};

TEST_P(RefusingAllocator, FailsBeforeAllocating) {
  const RefusingCase& c = GetParam();
  run([&](Context& cx, auto&) {
    LibraryFile lib;
    const auto index = lib.b.add_class({.name = lib.b.pub(c.class_name), .super_name = lib.b.pub("Object")});
    cx.avm2.natives.methods.assign(lib.b.file.methods.size(), nullptr);
    // A counting initialiser is installed so that one run by mistake would show. The count staying
    // at 0 proves that the refusal comes before the initialiser.
    cx.avm2.natives.methods[lib.instance_init(index)] = &counts_init;
    // The table is indexed by class number, and the class just added has the highest one, so index
    // + 1 entries are enough for it and for Class.
    cx.avm2.natives.allocators.assign(index + 1, nullptr);
    cx.avm2.natives.allocators[index] = c.allocator;
    cx.avm2.natives.allocators[lib.class_index] = &globals::class_::refuse_allocation;
    auto tu = lib.load(cx);
    // Making the class object succeeds. The allocator in the table concerns instances of the
    // class, so the refusal waits until construct.
    const ClassObject cls = testing::new_class(cx, tu, index);
    g_inits = 0;
    auto made = ClassObject::construct(cx, cls, {});
    ASSERT_FALSE(made);
    EXPECT_EQ(id_of(made.error()), c.id);
    EXPECT_EQ(message_of(made.error()), c.message);
    EXPECT_EQ(g_inits, 0);
    // `Class` itself refuses too.
    auto of_class = ClassObject::construct(cx, *ClassObject::of(cx.avm2.class_defs().class_), {});
    EXPECT_EQ(message_of(of_class.error()), "Error #1115: Class$ is not a constructor.");
  });
}

// Math is named plainly in its message, JSON with a dollar sign, and the generic Vector's message
// gives no class name at all.
INSTANTIATE_TEST_SUITE_P(Cases, RefusingAllocator,
                         ::testing::Values(RefusingCase{"Math", &globals::math::refuse_construction, 1076,
                                                        "Error #1076: Math is not a constructor."},
                                           RefusingCase{"Vector", &globals::vector::refuse_generic, 1007,
                                                        "Error #1007: Instantiation attempted on a non-constructor."},
                                           RefusingCase{"JSON", &globals::object::refuse_instantiation, 2012,
                                                        "Error #2012: JSON$ class cannot be instantiated."}));

TEST_F(Avm2Test, ClassesCalledAsFunctions) {
  run([&](Context& cx, auto&) {
    LibraryFile lib;
    const auto math = lib.b.add_class({.name = lib.b.pub("Math"), .super_name = lib.b.pub("Object")});
    // Call handlers are a separate table from allocators: calling a class as a function and
    // constructing it are refused by different hooks with different ids, 1075 here against 1076
    // for `new Math()`.
    cx.avm2.natives.call_handlers.assign(math + 1, nullptr);
    cx.avm2.natives.call_handlers[math] = &globals::math::refuse_call;
    auto tu = lib.load(cx);
    const ClassObject math_class = testing::new_class(cx, tu, math);
    EXPECT_EQ(id_of(ClassObject::call(cx, math_class, {}).error()), 1075);

    // A class of a movie has no call handler: it coerces its one argument.
    testing::AbcBuilder movie;
    movie.add_class({.name = movie.pub("Foo"), .super_name = movie.pub("Object")});
    // The movie gets a child of the built-in domain. Its file defines no Object, so the superclass
    // name has to be found in the parent.
    auto movie_domain = cx.mc.make<Domain>(cx.avm2.builtins_domain);
    auto foo = TranslationUnit::load_class(cx, movie.unit(cx, movie_domain), 0).value();
    const ClassObject foo_class = ClassObject::create_and_link(cx, foo, ClassObject::of(cx.avm2.class_defs().object),
                                                               ScopeChain());
    // Coercion takes exactly one argument, so one too few and one too many are both tried. The
    // span shows the first `count` entries of the array.
    for (std::size_t count : {0u, 2u}) {
      const Value args[] = {Value(1), Value(2)};
      auto called = ClassObject::call(cx, foo_class, std::span(args, count));
      ASSERT_FALSE(called);
      EXPECT_EQ(message_of(called.error()),
                fmt::format("Error #1112: Argument count mismatch on class coercion.  Expected 1, got {}.", count));
    }
    // A string is not a Foo and gives 1034. Null belongs to every class type, so the coercion
    // below hands it back as null.
    const Value text[] = {Value(cx.intern("x"))};
    EXPECT_EQ(id_of(ClassObject::call(cx, foo_class, text).error()), 1034);
    const Value nothing[] = {Value::null()};
    EXPECT_TRUE(ClassObject::call(cx, foo_class, nothing)->is_null());
    // A movie class's native hooks never come from the built-in tables.
    EXPECT_FALSE(foo->call_handler());
  });
}

// The generic Vector with its `*` and int specialisations, and String and
// int to apply it to.
struct VectorLibrary {
  LibraryFile lib;
  // These are class numbers within the file, in the order load() makes the class objects. Tests
  // rely on that order when they use positions 0 to 4.
  std::uint32_t vector, vector_object, vector_int, string, int_class;
  VectorLibrary() {
    auto& b = lib.b;
    const auto vec_ns = b.ns(abc::NamespaceKind::PackageInternal, "__AS3__.vec");
    vector = b.add_class({.name = b.qname(vec_ns, "Vector"), .super_name = b.pub("Object")});
    vector_object = b.add_class({.name = b.qname(vec_ns, "Vector$object"), .super_name = b.pub("Object")});
    vector_int = b.add_class({.name = b.qname(vec_ns, "Vector$int"), .super_name = b.pub("Object")});
    string = b.add_class({.name = b.pub("String"), .super_name = b.pub("Object")});
    int_class = b.add_class({.name = b.pub("int"), .super_name = b.pub("Object")});
  }
  // The class objects in the order above.
  std::vector<ClassObject> load(Context& cx) {
    auto tu = lib.load(cx);
    std::vector<ClassObject> out;
    // All five start as ordinary classes. What makes the first one generic, and the next two its
    // specialisations, is the registration that follows.
    for (auto i : {vector, vector_object, vector_int, string, int_class}) out.push_back(testing::new_class(cx, tu, i));
    const auto generic = out[0]->inner_class();
    // The new flags are joined to the existing ones, as set_attributes replaces the whole set.
    Class::set_attributes(cx.mc, generic, generic->attributes() | CLASS_GENERIC | CLASS_FINAL);
    // Specialisations are registered twice, between definitions and then between class objects,
    // because type names resolve to the former and the apply operation to the latter. An empty key
    // stands for `*`.
    Class::register_application(cx.mc, generic, std::nullopt, out[1]->inner_class());
    Class::register_application(cx.mc, generic, out[4]->inner_class(), out[2]->inner_class());
    ClassObject::add_application(cx.mc, out[0], std::nullopt, out[1]);
    ClassObject::add_application(cx.mc, out[0], out[4]->inner_class(), out[2]);
    return out;
  }
};

TEST_F(Avm2Test, ApplyTypeMakesEachVectorClassOnce) {
  run([&](Context& cx, testing::TestRoot& root) {
    VectorLibrary lib;
    // The keep list ends up as 0 Vector, 1 its `*` form, 2 its int form, 3 String and 4 int. The
    // indexes below depend on this order.
    for (ClassObject c : lib.load(cx)) root.keep.push_back(Value(Object(c)));
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const Object vector = root.keep[0].as_object();
    auto apply = [&](Value param) {
      return ClassObject::apply_type_op(cx, vector, std::span(&param, 1), ScopeChain());
    };
    // No specialisation for String was registered, so this first application has to make one. The
    // second returns the same object, which shows that the result was stored.
    auto strings = apply(root.keep[3]);
    ASSERT_TRUE(strings) << message_of(strings.error());
    EXPECT_EQ(apply(root.keep[3])->ptr.get(), strings->ptr.get());
    EXPECT_EQ((*strings)->inner_class()->name().local_name().display(), "Vector.<String>");
    // The new class derives from the `*` specialisation, not from the generic Vector, and its
    // prototype chain follows the same path.
    EXPECT_EQ((*strings)->inner_class()->super_class()->get(),
              ClassObject::from(root.keep[1]).value()->inner_class().get());
    EXPECT_TRUE(*(*(*strings)->class_prototype())->prototype() ==
                *ClassObject::from(root.keep[1]).value()->class_prototype());
    // For int the registered class comes back and none is made. A null parameter stands for `*`.
    EXPECT_EQ(apply(root.keep[4])->ptr.get(), ClassObject::from(root.keep[2])->ptr.get());
    EXPECT_EQ(apply(Value::null())->ptr.get(), ClassObject::from(root.keep[1])->ptr.get());
    // The same class through a type name of the domain.
    Multiname name = ClassObject::from(root.keep[0]).value()->inner_class()->name().to_multiname();
    // The record is allocated in the arena because the name just points at it. Looking up the type
    // by name has to reach the definition the operation above made; otherwise one type would have
    // two classes that fail each other's type checks.
    auto param = cx.mc.make<MultinameRecord>(cx.public_name(cx.intern("String")));
    name.set_param(param.get());
    EXPECT_EQ((*cx.avm2.builtins_domain)->get_class(cx, name)->get(), (*strings)->inner_class().get());
    root.keep.push_back(Value(Object(*strings)));
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const Object vector = root.keep[0].as_object();
    const Value string_class = root.keep[3];
    // Position 5 has kept the first result alive through the collection, so equal pointers mean
    // the stored entry was found again, not that a new object took a freed address.
    auto again = ClassObject::apply_type_op(cx, vector, std::span(&string_class, 1), ScopeChain());
    EXPECT_EQ(again->ptr.get(), ClassObject::from(root.keep[5])->ptr.get());
  });
}

TEST_F(Avm2Test, DefinitionByNameAppliesVector) {
  run([&](Context& cx, auto&) {
    VectorLibrary lib;
    auto classes = lib.load(cx);
    cx.avm2.system_class_defs->generic_vector = classes[0]->inner_class();
    const auto domain = *cx.avm2.builtins_domain;
    // A definition is looked up as a value in the domain, so the parameter types int and String
    // have to be exported there under their names.
    testing::define_value(cx, domain, "", "int", Value(Object(classes[4])), &testing::does_nothing);
    testing::define_value(cx, domain, "", "String", Value(Object(classes[3])), &testing::does_nothing);
    auto ints = Domain::get_definition_by_name(cx, domain, testing::str(cx, "__AS3__.vec::Vector.<int>"));
    ASSERT_TRUE(ints) << message_of(ints.error());
    EXPECT_TRUE(ints->as_object() == Object(classes[2]));
    // The inner type is resolved first and then used as the parameter of the outer one. Both
    // spellings of Vector work, with and without its namespace, but the made name shows the inner
    // one in full.
    auto nested = Domain::get_definition_by_name(cx, domain, testing::str(cx, "Vector.<Vector.<String>>"));
    ASSERT_TRUE(nested) << message_of(nested.error());
    EXPECT_EQ(ClassObject::from(*nested).value()->inner_class()->name().local_name().display(),
              "Vector.<__AS3__.vec::Vector.<String>>");
    // A parameter that names nothing fails the whole lookup with the error of an undefined name.
    EXPECT_EQ(id_of(Domain::get_definition_by_name(cx, domain, testing::str(cx, "Vector.<Nothing>")).error()), 1065);
  });
}

TEST_F(Avm2Test, ApplyTypeErrors) {
  run([&](Context& cx, auto&) {
    VectorLibrary lib;
    auto classes = lib.load(cx);
    const Value string_class = Value(Object(classes[3]));
    const Value two[] = {string_class, string_class};
    // String is a class but not a generic one, and the plain object below is no class at all. Both
    // give 1127, so the check asks for a generic class in a single step.
    auto not_generic = ClassObject::apply_type_op(cx, classes[3], std::span(&string_class, 1), ScopeChain());
    EXPECT_EQ(message_of(not_generic.error()), "Error #1127: Type application attempted on a non-parameterized type.");
    auto plain = ClassObject::apply_type_op(cx, ScriptObject::new_object(cx), std::span(&string_class, 1),
                                            ScopeChain());
    EXPECT_EQ(id_of(plain.error()), 1127);
    auto counted = ClassObject::apply_type_op(cx, classes[0], two, ScopeChain());
    EXPECT_EQ(message_of(counted.error()),
              "Error #1128: Incorrect number of type parameters for __AS3__.vec.Vector. Expected 1, got 2.");
    // A parameter has to be a class object or null. Undefined is not taken for null, so it fails
    // just as the number 5 does.
    for (Value bad : {Value::undefined(), Value(5)})
      EXPECT_EQ(id_of(ClassObject::apply_type_op(cx, classes[0], std::span(&bad, 1), ScopeChain()).error()), 1107);
  });
}

TEST_F(Avm2Test, ObjectNativesOnPrototypes) {
  run([&](Context& cx, auto&) {
    LibraryFile lib;
    const auto foo = lib.b.add_class({.name = lib.b.pub("Foo"), .super_name = lib.b.pub("Object")});
    auto tu = lib.load(cx);
    const ClassObject foo_class = testing::new_class(cx, tu, foo);
    const Value instance = *ClassObject::construct(cx, foo_class, {});
    auto to_string = [&](Value v) {
      // This native works on its argument and ignores the receiver, which is why an empty Value is
      // passed for it.
      return globals::object::_to_string(cx, Value(), std::span(&v, 1))->as_string().display();
    };
    EXPECT_EQ(to_string(instance), "[object Foo]");
    EXPECT_EQ(to_string(Value(Object(foo_class))), "[class Foo]");
    EXPECT_EQ(to_string(Value::null()), "[object null]");
    EXPECT_EQ(to_string(Value::undefined()), "[object void]");
    auto is_prototype_of = [&](Value receiver, Value v) {
      // The first Value is the possible prototype and the second is the object whose chain is
      // searched.
      return globals::object::is_prototype_of(cx, receiver, std::span(&v, 1))->as_bool();
    };
    const Value foo_prototype(*foo_class->class_prototype());
    const Value object_prototype(*ClassObject::of(cx.avm2.class_defs().object).value()->class_prototype());
    EXPECT_TRUE(is_prototype_of(foo_prototype, instance));
    EXPECT_TRUE(is_prototype_of(object_prototype, instance));
    // An object counts as its own prototype here, so the search starts at the object itself and
    // not one step up its chain.
    EXPECT_TRUE(is_prototype_of(instance, instance));
    EXPECT_FALSE(is_prototype_of(instance, foo_prototype));
    // Neither a null argument nor a primitive receiver is an error; both simply give false.
    EXPECT_FALSE(is_prototype_of(object_prototype, Value::null()));
    EXPECT_FALSE(is_prototype_of(Value(3), instance));
  });
}

}  // namespace
}  // namespace kestrune::avm2

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::LibraryFile;

TEST_F(Avm2Test, KindConstructorsStartTheirState) {
  run([&](Context& cx, testing::TestRoot& root) {
    LibraryFile lib;
    const auto error = lib.b.add_class(
        {.name = lib.b.pub("Error"), .super_name = lib.b.pub("Object"), .is_dynamic = true});
    const auto array = lib.b.add_class(
        {.name = lib.b.pub("Array"), .super_name = lib.b.pub("Object"), .is_dynamic = true});
    // Array was added last, so its number sizes the table for both classes.
    cx.avm2.natives.allocators.assign(array + 1, nullptr);
    cx.avm2.natives.allocators[error] = &ErrorObject::allocator;
    cx.avm2.natives.allocators[array] = &ArrayObject::allocator;
    auto tu = lib.load(cx);
    const ClassObject error_class = testing::new_class(cx, tu, error);
    const ClassObject array_class = testing::new_class(cx, tu, array);
    // from_storage further down is given no class, so the context has to know which one is Array
    // before it runs.
    cx.avm2.system_class_defs->array = array_class->inner_class();

    // An error records the calls running when it is allocated, innermost last.
    auto outer = cx.mc.make<Method>("outer()", &testing::does_nothing);
    auto inner = cx.mc.make<Method>("inner()", &testing::does_nothing);
    // The two guards record their calls for as long as they live. The error is built while both
    // are alive and leaves the lambda after they are gone, so the two entries found later must be
    // its own copy of the stack.
    const Value made = [&] {
      const RecordedCall outer_call(cx.avm2, outer);
      const RecordedCall inner_call(cx.avm2, inner);
      return *ClassObject::construct(cx, error_class, {});
    }();
    const auto error_object = ErrorObject::from(made).value();
    ASSERT_EQ(error_object->call_stack().size(), 2u);
    EXPECT_EQ(error_object->call_stack().back().get(), inner.get());

    // The Array prototype object's own prototype is Object's.
    const ArrayObject prototype = ArrayObject::for_prototype(cx, array_class);
    EXPECT_TRUE(*prototype->prototype() == *ClassObject::of(cx.avm2.class_defs().object).value()->class_prototype());
    const Value list = *ClassObject::construct(cx, array_class, {});
    ASSERT_TRUE(ArrayObject::from(list));
    EXPECT_TRUE(*list.as_object()->prototype() == *array_class->class_prototype());
    root.keep = {made, list, Value(Object(ArrayObject::from_storage(cx, {Value(1), Value(2)})))};
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const Object list = root.keep[1].as_object();
    // The list is empty, so index 0 has no value yet. Storing at 5 later makes the length 5 + 1 =
    // 6.
    EXPECT_FALSE(tobject::get_index_property(cx, list, 0));
    ASSERT_TRUE(tobject::set_index_property(cx, list, 0, Value(cx.intern("a"))));
    ASSERT_TRUE(tobject::set_index_property(cx, list, 5, Value(1)));  // beyond the end: holes between
    EXPECT_EQ(ArrayObject::from(list).value()->storage().borrow()->length(), 6u);
    EXPECT_EQ(tobject::get_index_property(cx, list, 0)->as_string().display(), "a");
    EXPECT_EQ(tobject::get_index_property(cx, root.keep[2].as_object(), 1)->as_integer(), 2);
    // The two methods were not put into root.keep, so the error's recorded stack is what has to
    // keep them alive through the collection.
    EXPECT_EQ(ErrorObject::from(root.keep[0]).value()->call_stack().front()->display_name(), "outer()");
  });
}

TEST_F(Avm2Test, NamespaceObjectsKnowThePrefixOfTheEmptyUri) {
  run([&](Context& cx, auto&) {
    cx.avm2.system_class_defs->namespace_ = testing::make_class(cx, "", "Namespace", true, cx.mc.make<VTable>());
    // An empty URI gets a prefix that is present but empty. A URI with text has no prefix unless
    // one is passed in, so "empty" and "absent" have to stay distinct.
    const auto empty = NamespaceObject::from_namespace(cx, cx.public_namespace());
    ASSERT_TRUE(empty->prefix());
    EXPECT_TRUE(empty->prefix()->is_empty());
    const Namespace named = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("http://x"), 0);
    EXPECT_FALSE(NamespaceObject::from_namespace(cx, named)->prefix());
    EXPECT_EQ(NamespaceObject::from_ns_and_prefix(cx, named, cx.intern("x"))->prefix()->display(), "x");
  });
}

}  // namespace
}  // namespace kestrune::avm2

namespace kestrune::avm2 {
namespace {

using testing::id_of;
using testing::message_of;
namespace abc = swf::avm2::types;

using testing::Avm2Test;

// The classes form two lines: Clip derives from Sprite and then DisplayObject, while Foo derives
// from Object directly. Each target is tried with a class that fits and, where it sets a
// condition, with one that does not.
TEST_F(Avm2Test, SymbolClassesMustFitWhatTheyLinkTo) {
  run([&](Context& cx, auto&) {
    testing::LibraryFile lib;
    auto& b = lib.b;
    const auto display = b.ns(abc::NamespaceKind::Package, "flash.display");
    const auto display_object = b.add_class({.name = b.qname(display, "DisplayObject"), .super_name = b.pub("Object")});
    const auto sprite = b.add_class(
        {.name = b.qname(display, "Sprite"), .super_name = b.qname(display, "DisplayObject")});
    const auto foo = b.add_class({.name = b.pub("Foo"), .super_name = b.pub("Object")});
    const auto clip = b.add_class({.name = b.pub("Clip"), .super_name = b.qname(display, "Sprite")});
    auto tu = lib.load(cx);
    const auto domain = *cx.avm2.builtins_domain;
    // Superclasses come first, as a class object needs that of its superclass to link to. An empty
    // name marks a class that is made but not exported, because no lookup below asks for it by
    // name.
    for (auto [index, name] : {std::pair{display_object, ""}, {sprite, ""}, {foo, "Foo"}, {clip, "Clip"}}) {
      const ClassObject made = testing::new_class(cx, tu, index);
      if (*name) testing::define_value(cx, domain, "", name, Value(Object(made)), &testing::does_nothing);
    }
    // This name resolves, but to a number. It gives 1014, a class not found, while a name with no
    // definition at all gives 1065.
    testing::define_value(cx, domain, "", "five", Value(5), &testing::does_nothing);
    auto resolve = [&](const char* name, SymbolTarget target) {
      return resolve_symbol_class(cx, domain, testing::str(cx, name), target);
    };
    auto foo_for_clip = resolve("Foo", SymbolTarget::DisplayCharacter);
    ASSERT_FALSE(foo_for_clip);
    EXPECT_EQ(message_of(foo_for_clip.error()),
              "Error #2022: Class Foo$ must inherit from DisplayObject to link to a symbol.");
    // Foo fails for a display character and for the root with different ids, 2022 and 2023, so the
    // target chooses the error as well as the condition. The two targets that follow accept Foo as
    // it is.
    EXPECT_EQ(id_of(resolve("Foo", SymbolTarget::Root).error()), 2023);
    EXPECT_TRUE(resolve("Foo", SymbolTarget::OtherCharacter));
    EXPECT_TRUE(resolve("Foo", SymbolTarget::RootWithClass));
    EXPECT_TRUE(resolve("Clip", SymbolTarget::DisplayCharacter));
    EXPECT_TRUE(resolve("Clip", SymbolTarget::Root));
    EXPECT_EQ(message_of(resolve("five", SymbolTarget::OtherCharacter).error()),
              "Error #1014: Class five could not be found.");
    EXPECT_EQ(id_of(resolve("Nothing", SymbolTarget::OtherCharacter).error()), 1065);
  });
}

}  // namespace
}  // namespace kestrune::avm2
