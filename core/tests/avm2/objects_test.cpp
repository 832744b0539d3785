// Objects and property access through values, on hand-built vtables. Each
// test collects the arena between its steps, so a field left out of tracing
// shows up under ASan.
#include "avm2_fixture.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/super_access.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::message_of;

// Hands the receiver straight back, so the result of a call shows which object the method was
// bound to: `m` read as a value and called with undefined still yields the Foo it was read from.
Result<Value> returns_receiver(Context&, Value receiver, std::span<const Value>) { return receiver; }
Result<Value> returns_seven(Context&, Value, std::span<const Value>) { return Value(7); }
// Takes the receiver as a string without a check, so it belongs on the String class, where the
// receiver is the primitive itself: "hello" gives 5.
Result<Value> returns_length(Context&, Value receiver, std::span<const Value>) {
  return Value(static_cast<std::int32_t>(receiver.as_string().len()));
}
// Stores through set_slot and not through a property assignment, so the declared type of the slot
// is not applied to the value. It reads args[0] unchecked and needs at least one argument, which a
// setter call supplies.
Result<Value> stores_first_arg(Context& cx, Value receiver, std::span<const Value> args) {
  ScriptObject::set_slot(cx.mc, receiver.as_object(), 0, args[0]);
  return Value();
}
// The object is made without a prototype. ConstructingFunctions uses that to tell the function's
// own result from an object that construct would have made for it.
Result<Value> returns_object(Context& cx, Value, std::span<const Value>) {
  return Value(ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt));
}

// pkg.Foo: sealed, with a Number slot `s`, a const `k`, a method `m`, a
// getter-only `g`, a setter-only `w` (storing into `s`), a slot `n` holding 5.
struct Foo {
  // The instance side: objects are made from `cls`. The class object below wraps the same class
  // and is what super access and construction through a property take.
  gc::Gc<Class> cls;
  ClassObject class_object;
};

// The traits go into the vtable before the class is made from it. Passing false for `sealed` gives
// a dynamic class, for the test whose initialiser adds a property to the instance.
Foo make_foo(Context& cx, bool sealed = true) {
  auto vt = cx.mc.make<VTable>();
  VTable& v = gc::Gc<VTable>::write(cx.mc, vt);
  const Namespace pub = cx.public_namespace();
  // This has to stay the first slot added: `stores_first_arg` writes slot 0, so another slot
  // placed before `s` would receive what is assigned to `w`.
  v.add_slot(cx.intern("s"), pub, PropertyClass::of(PropertyClass::Kind::Number), Value(0.0));
  // The last argument makes the slot constant: set_property refuses it with #1074 while
  // init_property may still write it.
  v.add_slot(cx.intern("k"), pub, PropertyClass::any(), Value(1), true);
  v.add_method(cx.intern("m"), pub, testing::bound_entry(cx, "pkg::Foo/m()", returns_receiver));
  // An accessor with one half missing is still found by name. Writing `g` therefore gives #1074
  // and reading `w` gives #1077, not the errors for an unknown property.
  v.add_accessor(cx.intern("g"), pub, testing::bound_entry(cx, "pkg::Foo/get g()", returns_seven), std::nullopt);
  v.add_accessor(cx.intern("w"), pub, std::nullopt, testing::bound_entry(cx, "pkg::Foo/set w()", stores_first_arg));
  v.add_slot(cx.intern("n"), pub, PropertyClass::any(), Value(5));
  auto cls = testing::make_class(cx, "pkg", "Foo", sealed, vt);
  ClassObject class_object(cx.mc.make<ClassObjectData>(cx.avm2.class_defs().class_, std::nullopt, cls));
  return {cls, class_object};
}

// A String class whose `length` getter reads the receiver, and a Boolean
// class with a method.
void install_primitive_classes(Context& cx) {
  auto string_vt = cx.mc.make<VTable>();
  gc::Gc<VTable>::write(cx.mc, string_vt)
      .add_accessor(cx.intern("length"), cx.public_namespace(),
                    testing::bound_entry(cx, "String/get length()", returns_length), std::nullopt);
  // Primitives find their class through this table, so a test has to install these classes before
  // it reads a property of a string or a Boolean.
  cx.avm2.system_class_defs->string = testing::make_class(cx, "", "String", true, string_vt);
  auto bool_vt = cx.mc.make<VTable>();
  gc::Gc<VTable>::write(cx.mc, bool_vt)
      .add_method(cx.intern("toString"), cx.public_namespace(),
                  testing::bound_entry(cx, "Boolean/toString()", returns_receiver));
  cx.avm2.system_class_defs->boolean = testing::make_class(cx, "", "Boolean", true, bool_vt);
  // An empty vtable is enough here: the tests compare the identity of this class or test a number
  // against a function, and read no trait of it.
  cx.avm2.system_class_defs->number = testing::make_class(cx, "", "Number", true, cx.mc.make<VTable>());
}

Multiname pub(Context& cx, const char* name) { return cx.public_name(cx.intern(name)); }

TEST_F(Avm2Test, SealedObjectsRejectUndeclaredNames) {
  run([&](Context& cx, testing::TestRoot& root) {
    Foo foo = make_foo(cx);
    // Objects outlive a step by being pushed to root.keep, and the next step finds them by
    // position: 0 is the instance, 1 the class object.
    root.keep.push_back(ScriptObject::make(cx.mc, foo.cls, foo.cls->prototype()));
    root.keep.push_back(foo.class_object);
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const Value foo = root.keep[0];
    EXPECT_EQ(message_of(foo.get_property(pub(cx, "nope"), cx).error()),
              "Error #1069: Property nope not found on pkg.Foo and there is no default value.");
    EXPECT_EQ(message_of(foo.set_property(pub(cx, "nope"), Value(1), cx).error()),
              "Error #1056: Cannot create property nope on pkg.Foo.");
    EXPECT_EQ(message_of(foo.call_property(pub(cx, "nope"), {}, cx).error()),
              "Error #1069: Property nope not found on pkg.Foo and there is no default value.");
    // A refused delete is not an error. It answers false both for a name the class lacks and for
    // the declared slot `s`.
    EXPECT_FALSE(foo.delete_property(pub(cx, "nope"), cx).value());
    EXPECT_FALSE(foo.delete_property(pub(cx, "s"), cx).value());
    // The string form uses the bare class name, while the error messages above use the qualified
    // pkg.Foo.
    EXPECT_EQ(tobject::to_string(cx, foo.as_object()).display(), "[object Foo]");
    EXPECT_EQ(tobject::to_string(cx, root.keep[1].as_object()).display(), "[class Foo]");
    // A trait of the class counts as the object's own property, so the method `m` is found
    // although nothing was stored on the object under that name.
    EXPECT_TRUE(tobject::has_own_property(cx, foo.as_object(), pub(cx, "m")));
  });
}

TEST_F(Avm2Test, DynamicPropertiesOfPlainObjects) {
  run([&](Context& cx, testing::TestRoot& root) {
    root.keep.push_back(ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt));
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const Value o = root.keep[0];
    EXPECT_EQ(tobject::to_string(cx, o.as_object()).display(), "[object Object]");
    // On a dynamic object a missing public name reads as undefined. The same read on the sealed
    // Foo is error #1069.
    EXPECT_TRUE(o.get_property(pub(cx, "missing"), cx).value().is_undefined());
    // A name made of digits is stored as an array-like index: "007" becomes 7, so the reads of "7"
    // and "+7" below reach the same entry.
    ASSERT_TRUE(o.set_property(pub(cx, "007"), Value(cx.intern("seven")), cx));
    EXPECT_EQ(o.get_property(pub(cx, "7"), cx).value().as_string().display(), "seven");
    EXPECT_EQ(o.get_property(pub(cx, "+7"), cx).value().as_string().display(), "seven");
    // for-in sees the index key as a number.
    const std::uint32_t first = tobject::get_next_enumerant(cx, o.as_object(), 0).value();
    // Enumeration starts from 0 and positions count from 1. Passing a position back asks for the
    // one after it, and 0 means the end, so this object with one property goes 0, 1, 0.
    ASSERT_EQ(first, 1u);
    const Value name = tobject::get_enumerant_name(cx, o.as_object(), first).value();
    EXPECT_TRUE(name.is_number());
    EXPECT_EQ(name.as_number(), 7);
    EXPECT_EQ(tobject::get_enumerant_value(cx, o.as_object(), first).value().as_string().display(), "seven");
    EXPECT_EQ(tobject::get_next_enumerant(cx, o.as_object(), first).value(), 0u);
    // A position past the last property gives a null name, not an error.
    EXPECT_TRUE(tobject::get_enumerant_name(cx, o.as_object(), 2).value().is_null());

    // A name in a private namespace or a set without the public namespace.
    const Namespace priv = Namespace::make(cx.mc, NamespaceKind::Private, cx.intern(""), 0);
    const Multiname private_x = Multiname::qualified(priv, cx.intern("x"));
    // Dynamic properties live in the public namespace, so a private name is refused here even
    // though the object is dynamic: reading gives #1069 and writing #1056.
    EXPECT_EQ(message_of(o.get_property(private_x, cx).error()),
              "Error #1069: Property x not found on Object and there is no default value.");
    // The flag has to match the name's form, which carries a set of two namespaces. Neither is
    // public, and the failed read then reports #1081, not the #1069 of a name with a single
    // namespace.
    const Multiname set_x(NamespaceSet::make(cx.mc, {priv, cx.avm2.namespaces.as3()}), cx.intern("x"), HAS_MULTIPLE_NS);
    EXPECT_EQ(testing::id_of(o.get_property(set_x, cx).error()), 1081);
    EXPECT_FALSE(tobject::has_own_property(cx, o.as_object(), private_x));
    EXPECT_EQ(message_of(o.set_property(private_x, Value(1), cx).error()),
              "Error #1056: Cannot create property x on Object.");

    // Deleting a public name that was never set succeeds, while a private name can't be a dynamic
    // property and answers false.
    EXPECT_TRUE(o.delete_property(pub(cx, "never_set"), cx).value());
    EXPECT_FALSE(o.delete_property(private_x, cx).value());
  });
}

TEST_F(Avm2Test, ReplacedHiddenPropertyStaysHidden) {
  run([&](Context& cx, testing::TestRoot&) {
    const Object o = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
    ASSERT_TRUE(Value(o).set_property(pub(cx, "a"), Value(1), cx));
    // The property must exist before it is hidden. The flag belongs to the entry and not to the
    // value, so the assignment below replaces 1 with 2 and leaves the entry hidden.
    tobject::set_local_property_is_enumerable(cx, o, cx.intern("a"), false);
    ASSERT_TRUE(Value(o).set_property(pub(cx, "a"), Value(2), cx));
    EXPECT_FALSE(tobject::property_is_enumerable(cx, o, cx.intern("a")));
    // The one property is hidden, so enumeration ends at once with 0, yet a direct read still
    // finds the value.
    EXPECT_EQ(tobject::get_next_enumerant(cx, o, 0).value(), 0u);
    EXPECT_EQ(Value(o).get_property(pub(cx, "a"), cx).value().as_integer(), 2);
    // Setting the flag of a missing name creates nothing.
    tobject::set_local_property_is_enumerable(cx, o, cx.intern("b"), true);
    EXPECT_FALSE(tobject::has_own_property(cx, o, pub(cx, "b")));
  });
}

TEST_F(Avm2Test, MethodsAccessorsAndSlots) {
  run([&](Context& cx, testing::TestRoot& root) {
    Foo foo = make_foo(cx);
    root.keep.push_back(ScriptObject::make(cx.mc, foo.cls, foo.cls->prototype()));
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const Value foo = root.keep[0];
    const Value m1 = foo.get_property(pub(cx, "m"), cx).value();
    ASSERT_TRUE(m1.is_kind(ObjectKind::FunctionObject));
    // Kept as root.keep[1] so that the last step can compare it with a read made after another
    // collection.
    root.keep.push_back(m1);
    EXPECT_TRUE(m1.call(Value(), {}, cx).value().strict_equals(foo));  // bound to its object
    EXPECT_TRUE(foo.call_property(pub(cx, "m"), {}, cx).value().strict_equals(foo));
    EXPECT_EQ(foo.get_property(pub(cx, "g"), cx).value().as_integer(), 7);

    // The name is found in each of these cases, and the kind of trait picks the error: #1077 for a
    // getter that is missing, #1074 for a missing setter or a constant, #1037 for a method.
    EXPECT_EQ(message_of(foo.get_property(pub(cx, "w"), cx).error()),
              "Error #1077: Illegal read of write-only property w on pkg.Foo.");
    EXPECT_EQ(message_of(foo.set_property(pub(cx, "g"), Value(1), cx).error()),
              "Error #1074: Illegal write to read-only property g on pkg.Foo.");
    EXPECT_EQ(message_of(foo.set_property(pub(cx, "k"), Value(2), cx).error()),
              "Error #1074: Illegal write to read-only property k on pkg.Foo.");
    EXPECT_EQ(message_of(foo.set_property(pub(cx, "m"), Value(2), cx).error()),
              "Error #1037: Cannot assign to a method m on pkg.Foo.");
    EXPECT_EQ(message_of(foo.init_property(pub(cx, "m"), Value(2), cx).error()),
              "Error #1037: Cannot assign to a method m on pkg.Foo.");
    // Initialising may write the constant that set_property has just refused. A method is refused
    // by both, as the line above shows.
    ASSERT_TRUE(foo.init_property(pub(cx, "k"), Value(2), cx));
    EXPECT_EQ(foo.get_property(pub(cx, "k"), cx).value().as_integer(), 2);

    // Slots coerce to their declared type; the setter writes through.
    ASSERT_TRUE(foo.set_property(pub(cx, "s"), Value(cx.intern("3.5")), cx));
    // The string "3.5" was converted on assignment because `s` is declared as Number.
    EXPECT_EQ(foo.get_property(pub(cx, "s"), cx).value().as_number(), 3.5);
    ASSERT_TRUE(foo.set_property(pub(cx, "w"), Value(true), cx));
    // `s` now holds true itself and not 1: the setter of `w` writes the slot directly and so
    // passes by the conversion that an assignment to `s` makes.
    EXPECT_TRUE(foo.get_property(pub(cx, "s"), cx).value().as_bool());

    // Calling or constructing what a slot holds.
    EXPECT_EQ(message_of(foo.call_property(pub(cx, "n"), {}, cx).error()), "Error #1006: value is not a function.");
    EXPECT_EQ(message_of(foo.construct_prop(pub(cx, "n"), {}, cx).error()),
              "Error #1007: Instantiation attempted on a non-constructor.");
    // With both fields changed, constructing the same 5 reports #1115 where it gave #1007 above.
    // They are changed together, so this pins the error of the pair and not of either one alone.
    cx.avm2.root_swf_version = 10;
    cx.in_initializer = true;
    EXPECT_EQ(message_of(foo.construct_prop(pub(cx, "n"), {}, cx).error()), "Error #1115: value is not a constructor.");
    // The message names the method as its entry was registered, pkg::Foo/m(), and not by the
    // property name used to reach it.
    EXPECT_EQ(message_of(foo.construct_prop(pub(cx, "m"), {}, cx).error()),
              "Error #1064: Cannot call method pkg::Foo/m() as constructor.");

    auto values = ScriptObject::public_trait_values(cx, foo.as_object()).value();
    // Foo has six traits, but the method `m` and the setter-only `w` have no value to list, which
    // leaves four. Slots come first in the order they were added; a getter follows and is run for
    // its value.
    ASSERT_EQ(values.size(), 4u);  // s, k, n, then the getter g
    EXPECT_EQ(values.back().first.display(), "g");
    EXPECT_EQ(values.back().second.as_integer(), 7);
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    // A method read twice gives the one cached function object.
    const Value again = root.keep[0].get_property(pub(cx, "m"), cx).value();
    // The comparison is by identity and spans a collection: root.keep[1] was read in the step
    // before.
    EXPECT_TRUE(again.strict_equals(root.keep[1]));
  });
}

TEST_F(Avm2Test, PrimitivesUseTheirClasses) {
  run([&](Context& cx, testing::TestRoot&) {
    // This has to come before the first property access, and the class names given there are the
    // ones that appear in the messages below.
    install_primitive_classes(cx);
    const Value s(cx.intern("hello"));
    EXPECT_EQ(s.get_property(pub(cx, "length"), cx).value().as_integer(), 5);
    EXPECT_EQ(message_of(s.get_property(pub(cx, "x"), cx).error()),
              "Error #1069: Property x not found on String and there is no default value.");
    EXPECT_EQ(message_of(s.set_property(pub(cx, "x"), Value(1), cx).error()),
              "Error #1056: Cannot create property x on String.");
    // On a primitive even a declared name can't be deleted, and the attempt is an error. The
    // sealed Foo answered false in the same case.
    EXPECT_EQ(message_of(s.delete_property(pub(cx, "length"), cx).error()),
              "Error #1120: Cannot delete property length on String.");
    // Bound methods of primitives are made anew on each read.
    const Value t(true);
    const Value f1 = t.get_property(pub(cx, "toString"), cx).value();
    const Value f2 = t.get_property(pub(cx, "toString"), cx).value();
    // A Foo keeps the function object for `m` once it is made, but a bare Boolean has no object to
    // keep it in, so two reads differ in identity.
    EXPECT_FALSE(f1.strict_equals(f2));
    // The installed method returns its receiver, so the result is the Boolean true and not a
    // string.
    EXPECT_TRUE(t.call_property(pub(cx, "toString"), {}, cx).value().as_bool());
    // Integers use the Number class.
    EXPECT_TRUE(gc::Gc<Class>::ptr_eq(Value(5).instance_class(cx), cx.avm2.class_defs().number));
  });
}

TEST_F(Avm2Test, ConstructingFunctions) {
  run([&](Context& cx, testing::TestRoot& root) {
    FunctionObject primitive_result = testing::native_function(cx, "f", returns_seven);
    const Object proto = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
    // Gives the function a known prototype object, so the next step can check by identity that
    // construct used it.
    FunctionObjectData::set_prototype_value(cx.mc, primitive_result.ptr, proto);
    root.keep.push_back(primitive_result);
    root.keep.push_back(proto);
    root.keep.push_back(testing::native_function(cx, "g", returns_object));
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    // The function returns 7, which is no object, so construct drops that result and gives the new
    // object instead.
    const Value made = root.keep[0].construct({}, cx).value();
    ASSERT_TRUE(made.is_object());
    EXPECT_TRUE(*made.as_object()->prototype() == root.keep[1].as_object());
    // The test follows prototypes: the object was made with the function's prototype value, so it
    // counts as an instance.
    EXPECT_TRUE(made.is_instance_of(root.keep[0].as_object(), cx).value());
    const Value other = root.keep[2].construct({}, cx).value();
    EXPECT_FALSE(other.as_object()->prototype().has_value());  // the function's own result
    // A function's own prototype points back at it, hidden from for-in.
    const Object own_proto = *FunctionObject::from(root.keep[2]).value()->prototype_value();
    EXPECT_TRUE(
        Value(own_proto).get_public_property(cx.common().str_constructor(), cx).value().strict_equals(root.keep[2]));
    EXPECT_FALSE(tobject::property_is_enumerable(cx, own_proto, cx.common().str_constructor()));
    // The string form of a function carries the index of its method, so index 12 shows up as
    // Function-12.
    gc::Gc<Method>::write(cx.mc, FunctionObject::from(root.keep[2]).value()->bound().method).set_abc_index(12);
    EXPECT_EQ(tobject::to_string(cx, root.keep[2].as_object()).display(), "[object Function-12]");
    // A number has no prototype of its own, so asking whether 5 is an instance goes by the Number
    // class, which must be in place first.
    install_primitive_classes(cx);
    EXPECT_FALSE(Value(5).is_instance_of(root.keep[0].as_object(), cx).value());
  });
}

TEST_F(Avm2Test, SuperAccess) {
  run([&](Context& cx, testing::TestRoot&) {
    Foo foo = make_foo(cx);
    const Value receiver(ScriptObject::make(cx.mc, foo.cls, foo.cls->prototype()));
    const Value f1 = super_access::get_super(cx, foo.class_object, pub(cx, "m"), receiver).value();
    const Value f2 = super_access::get_super(cx, foo.class_object, pub(cx, "m"), receiver).value();
    // A super read makes a new function object each time, unlike a plain read of `m`, which
    // returns the one kept by the object.
    EXPECT_FALSE(f1.strict_equals(f2));
    // The getter gives 7, which can't be called, so the call fails. The point checked is that the
    // failure is not marked as internal.
    EXPECT_EQ(super_access::call_super(cx, foo.class_object, pub(cx, "g"), receiver, {}).error().is_internal(), false);
    EXPECT_EQ(message_of(super_access::call_super(cx, foo.class_object, pub(cx, "zz"), receiver, {}).error()),
              "Error #1070: Method zz not found on pkg.Foo");
    // Read-only writes are dropped outside class-side initialisers.
    EXPECT_TRUE(super_access::set_super(cx, foo.class_object, pub(cx, "g"), Value(1), receiver));
    // With this flag set a write to a read-only name is reported as #1074. Without it the write to
    // `g` just above was accepted and dropped.
    cx.association_flag = true;
    EXPECT_EQ(testing::id_of(super_access::set_super(cx, foo.class_object, pub(cx, "k"), Value(1), receiver).error()),
              1074);
  });
}

TEST_F(Avm2Test, XmlMethodsDoNotHidePublicNames) {
  run([&](Context& cx, testing::TestRoot&) {
    auto vt = cx.mc.make<VTable>();
    gc::Gc<VTable>::write(cx.mc, vt).add_method(cx.intern("name"), cx.public_namespace(),
                                                testing::bound_entry(cx, "XML/name()", returns_seven));
    auto xml_class = testing::make_class(cx, "", "XML", false, vt);
    const e4x::E4XNode node = e4x::E4XNode::element(cx.mc, std::nullopt, cx.intern("x"), std::nullopt);
    // The vtable is handed to the object as well as to its class, since the object is built by
    // hand and not by its constructor.
    const Value xml(XmlObject(cx.mc.make<XmlObjectData>(xml_class, vt, std::nullopt, node)));
    // Reading goes to the object's own answer (the children named "name");
    // calling still finds the method.
    const Value read = xml.get_property(pub(cx, "name"), cx).value();
    ASSERT_TRUE(read.is_kind(ObjectKind::XmlListObject));
    // The element `x` has no children, so the answer is an empty list: still a list, and neither
    // undefined nor the method.
    EXPECT_EQ(XmlListObject::from(read)->length(), 0u);
    EXPECT_EQ(xml.call_property(pub(cx, "name"), {}, cx).value().as_integer(), 7);
  });
}

TEST_F(Avm2Test, NamespaceObjectsEnumerateUriAndPrefix) {
  run([&](Context& cx, testing::TestRoot&) {
    const Namespace ns = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("u"), 0);
    const Object o = NamespaceObject(
        cx.mc.make<NamespaceObjectData>(cx.avm2.class_defs().object, std::nullopt, ns, std::nullopt));
    // The two positions are fixed: 1 is uri, 2 is prefix, and asking for the one after 2 gives 0,
    // the end.
    EXPECT_EQ(tobject::get_next_enumerant(cx, o, 0).value(), 1u);
    EXPECT_EQ(tobject::get_enumerant_name(cx, o, 1).value().as_string().display(), "uri");
    EXPECT_EQ(tobject::get_enumerant_name(cx, o, 2).value().as_string().display(), "prefix");
    EXPECT_EQ(tobject::get_next_enumerant(cx, o, 2).value(), 0u);
    EXPECT_EQ(tobject::get_enumerant_value(cx, o, 1).value().as_string().display(), "u");
    // The object was made without a prefix. The name is still enumerated and its value is
    // undefined.
    EXPECT_TRUE(tobject::get_enumerant_value(cx, o, 2).value().is_undefined());
    EXPECT_TRUE(tobject::property_is_enumerable(cx, o, cx.intern("prefix")));
    // The refusal does not depend on the arguments, so an empty list of types is enough to provoke
    // it.
    EXPECT_EQ(message_of(tobject::apply_type(cx, o, {}).error()),
              "Error #1127: Type application attempted on a non-parameterized type.");
  });
}

TEST_F(Avm2Test, TraitScopeSearch) {
  run([&](Context& cx, testing::TestRoot&) {
    Foo foo = make_foo(cx);
    const Value global(ScriptObject::make(cx.mc, foo.cls, std::nullopt));
    const Value plain(ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt));
    const Value with_foo(ScriptObject::make(cx.mc, foo.cls, std::nullopt));
    // Scopes run from the outermost to the innermost and are searched from the inner end. The
    // plain object at 2 has no trait `m`, so the search moves on to 1.
    const ScopeChain chain({Scope{global}, Scope{with_foo}, Scope{plain}});
    auto found = chain.find_trait_scope(pub(cx, "m"), cx);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->index, 1u);
    EXPECT_TRUE(gc::Gc<Class>::ptr_eq(*found->cls, foo.cls));
    // Scope 0 is not searched; a `with` scope ends the search.
    EXPECT_FALSE(ScopeChain({Scope{global}}).find_trait_scope(pub(cx, "m"), cx));
    // The second member of Scope marks it as a `with` scope. The search stops there and returns
    // index 2 without a class, although scope 1 holds an `m`.
    auto with = ScopeChain({Scope{global}, Scope{with_foo}, Scope{plain, true}}).find_trait_scope(pub(cx, "m"), cx);
    EXPECT_EQ(with->index, 2u);
    EXPECT_FALSE(with->cls);
  });
}

TEST_F(Avm2Test, TypeDescriptionObjects) {
  run([&](Context& cx, testing::TestRoot&) {
    const std::pair<AvmString, AvmString> items[] = {{cx.intern("k1"), cx.intern("v1")}};
    auto entries = ScriptObject::metadata_objects(cx, items);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Value(entries[0]).get_property(pub(cx, "value"), cx).value().as_string().display(), "v1");
    auto method = cx.mc.make<Method>("f", returns_seven);
    // The first parameter is an optional int. The second is left at its defaults, which the
    // description reports as the type "*" below.
    gc::Gc<Method>::write(cx.mc, method)
        .set_signature_types(
            {ParamInfo{Multiname::qualified(cx.public_namespace(), cx.intern("int")), true}, ParamInfo{}},
            std::nullopt);
    auto params = ScriptObject::parameter_objects(cx, *method);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(Value(params[0]).get_property(pub(cx, "type"), cx).value().as_string().display(), "int");
    EXPECT_TRUE(Value(params[0]).get_property(pub(cx, "optional"), cx).value().as_bool());
    EXPECT_EQ(Value(params[1]).get_property(pub(cx, "type"), cx).value().as_string().display(), "*");
    // The parameter type does not resolve: #1014 on every call.
    FunctionObject f(function_from_method(cx, BoundMethod{method, std::nullopt, {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(message_of(Value(f).call(Value(f), {}, cx).error()), "Error #1014: Class int could not be found.");
    // A second call has to fail the same way, so a failed lookup must not be remembered as done.
    EXPECT_EQ(testing::id_of(Value(f).call(Value(f), {}, cx).error()), 1014);
  });
}

}  // namespace
}  // namespace kestrune::avm2

namespace kestrune::avm2 {
namespace {
using testing::Avm2Test;

TEST_F(Avm2Test, WeakHandlesDoNotKeepObjectsAlive) {
  // These outlive the steps that fill them. They start empty because a weak handle needs the
  // context of a step to be made.
  std::optional<ObjectWeak> kept_weak, dropped_weak;
  run([&](Context& cx, testing::TestRoot& root) {
    const Object kept = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
    const Object dropped = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
    root.keep.push_back(kept);
    kept_weak.emplace(cx.mc, kept);
    // `dropped` is not pushed to root.keep, so the collection may free it while the weak handle to
    // it stays behind.
    dropped_weak.emplace(cx.mc, dropped);
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    auto alive = kept_weak->upgrade(cx.mc);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(*alive == root.keep[0].as_object());
    // The upgraded handle has to know the kind of its object again, not just point at the right
    // place.
    EXPECT_EQ(alive->kind(), ObjectKind::ScriptObject);
    EXPECT_FALSE(dropped_weak->upgrade(cx.mc));
  });
}

}  // namespace
}  // namespace kestrune::avm2

namespace kestrune::avm2 {
namespace {
using testing::Avm2Test;

// Leaves a dynamic property on the new object as proof that the initialiser ran and which argument
// it got. Without arguments the property is set to undefined, so args[0] is not read when it is
// missing.
Result<Value> sets_marker(Context& cx, Value receiver, std::span<const Value> args) {
  ScriptObject::set_dynamic_property(cx.mc, receiver.as_object(), cx.intern("made"), args.empty() ? Value() : args[0]);
  return Value();
}

TEST_F(Avm2Test, ConstructingClassesThroughProperties) {
  run([&](Context& cx, testing::TestRoot& root) {
    Foo foo = make_foo(cx, false);
    // The initialiser must be in place before anything is constructed, so it is set on the class
    // ahead of the step that does so.
    Class::set_instance_init(cx.mc, foo.cls, cx.mc.make<Method>("pkg::Foo()", sets_marker));
    const Object holder = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
    ScriptObject::set_dynamic_property(cx.mc, holder, cx.intern("Foo"), foo.class_object);
    // Only the holder is pushed to the root. The class object has to survive the collection by
    // being reached through the holder's dynamic property.
    root.keep.push_back(holder);
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    const Value args[] = {Value(3)};
    // Looks up Foo on the holder and constructs what it finds there, passing the 3 on to the
    // initialiser, which stores it as `made`.
    const Value made = root.keep[0].construct_prop(cx.public_name(cx.intern("Foo")), args, cx).value();
    ASSERT_TRUE(made.is_object());
    EXPECT_EQ(made.as_object()->instance_class()->name().local_name().display(), "Foo");
    EXPECT_EQ(made.get_public_property(cx.intern("made"), cx).value().as_integer(), 3);
    EXPECT_EQ(made.get_public_property(cx.intern("n"), cx).value().as_integer(), 5);  // slots start at their defaults
    const Value foo_class = root.keep[0].get_public_property(cx.intern("Foo"), cx).value();
    EXPECT_TRUE(made.is_instance_of(foo_class.as_object(), cx).value());
    EXPECT_TRUE(tobject::has_property(cx, made.as_object(), cx.public_name(cx.intern("m"))).value());
    // Called as a function, a class without a call handler coerces its one argument.
    auto none = foo_class.call(Value(), {}, cx);
    ASSERT_FALSE(none);
    EXPECT_EQ(testing::message_of(none.error()),
              "Error #1112: Argument count mismatch on class coercion.  Expected 1, got 0.");
    // The object is already a Foo, so the coercion returns that same object and makes no copy.
    EXPECT_TRUE(foo_class.call(Value(), std::span(&made, 1), cx)->as_object() == made.as_object());
  });
}

}  // namespace
}  // namespace kestrune::avm2

namespace kestrune::avm2 {
namespace {
using testing::Avm2Test;

TEST_F(Avm2Test, MethodsReadingArgumentsGetTheirFunctionObject) {
  run([&](Context& cx, testing::TestRoot& root) {
    auto vt = cx.mc.make<VTable>();
    ClassBoundMethod entry = testing::bound_entry(cx, "C/f()", returns_receiver);
    // Marks the method as one that reads `arguments`, which exposes the running function, so even
    // a direct call needs a function object.
    gc::Gc<Method>::write(cx.mc, entry.method).set_needs_arguments(true);
    // The id returned here is what the direct call and the lookup of the kept function object
    // below both go by.
    const std::uint32_t disp = gc::Gc<VTable>::write(cx.mc, vt).add_method(cx.intern("f"), cx.public_namespace(),
                                                                           entry);
    auto cls = testing::make_class(cx, "", "C", true, vt);
    const Value o(ScriptObject::make(cx.mc, cls, cls->prototype()));
    root.keep.push_back(o);
    // Checked before the call, so the function object found afterwards can only have come from the
    // call.
    EXPECT_FALSE(o.as_object()->get_bound_method(disp));
    EXPECT_TRUE(o.call_method(disp, {}, cx).value().strict_equals(o));
    // The call made and cached the function object a read returns.
    const auto cached = o.as_object()->get_bound_method(disp);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(o.get_property(cx.public_name(cx.intern("f")), cx).value().strict_equals(Value(*cached)));
  });
}

}  // namespace
}  // namespace kestrune::avm2
