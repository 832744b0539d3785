// Vtables built from ABC traits: slot numbering, holes, the cross-file rule,
// accessor pairing, overrides, interface aliases and slot defaults.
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

// The pointer refers to the vtable's own record, and get_trait can give null. Most callers
// dereference it at once, so the name must be one the class declares or inherits.
const Property* trait_of(Context& cx, gc::Gc<Class> cls, std::string_view name) {
  return cls->instance_vtable()->get_trait(cx.public_name(cx.intern(name)));
}

// Base (a, b) and Sub in one file; Sub's traits given by the test.
struct TwoClasses {
  // The constructor adds Base as class 0 with its slots at indices 0 and 1. A test that puts Sub
  // in the same file adds it next, as class 1, before load_pair is called.
  AbcBuilder b;
  std::uint32_t base_name, sub_name;
  TwoClasses() {
    base_name = b.pub("Base");
    sub_name = b.pub("Sub");
    b.add_class({.name = base_name,
                 .super_name = b.pub("Object"),
                 .traits = {AbcBuilder::slot(b.pub("a")), AbcBuilder::slot(b.pub("b"))}});
  }
};

// Loads class 0, exports it, then loads class 1 (of another unit when given).
Result<gc::Gc<Class>> load_pair(Context& cx, const AbcBuilder& first, const AbcBuilder* second) {
  // Base has to be exported before the second class loads, because a superclass is found by name
  // through the domain. Both units share that domain, so Sub finds Base from another file too.
  auto domain = testing::domain_with_object(cx);
  cx.domain = domain;
  auto tu = first.unit(cx, domain);
  // If Base itself fails to load, its error is returned here, and a test sees it as the error of
  // the pair.
  auto base = OSTREL_TRY(TranslationUnit::load_class(cx, tu, 0));
  Domain::export_class(cx.mc, domain, base);
  // In a unit of its own Sub is the first class, hence index 0 here and 1 below.
  if (second) return TranslationUnit::load_class(cx, second->unit(cx, domain), 0);
  return TranslationUnit::load_class(cx, tu, 1);
}

// Ids count from 1 and indices from 0, so id 3 means index 2; id 0 asks for the next free index.
// slot_count includes the inherited slots and the holes.
struct SlotCase {
  const char* what;
  std::uint32_t id_c, id_d;
  std::uint32_t index_c, index_d;
  std::size_t slot_count;
};

class SlotNumbering : public Avm2Test, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotNumbering, OwnSlotsGoWhereTheirIdsSay) {
  const SlotCase& c = GetParam();
  run([&](Context& cx, auto&) {
    TwoClasses f;
    f.b.add_class({.name = f.sub_name,
                   .super_name = f.base_name,
                   .traits = {AbcBuilder::slot(f.b.pub("c"), c.id_c), AbcBuilder::slot(f.b.pub("d"), c.id_d)}});
    auto sub = load_pair(cx, f.b, nullptr);
    ASSERT_TRUE(sub) << message_of(sub.error());
    // Inherited slots keep the index they have in Base, whatever ids Sub uses.
    EXPECT_EQ(trait_of(cx, *sub, "a")->id, 0u);
    EXPECT_EQ(trait_of(cx, *sub, "c")->id, c.index_c);
    EXPECT_EQ(trait_of(cx, *sub, "d")->id, c.index_d);
    EXPECT_EQ((*sub)->instance_vtable()->slot_count(), c.slot_count);
  });
}

// Base fills indices 0 and 1. Ids 3 and 5 go to 2 and 4, which leaves 3 as a hole and makes the
// count 5. In reverse order the same two indices are swapped, so the id decides and not the order
// of the traits.
INSTANTIATE_TEST_SUITE_P(Cases, SlotNumbering,
                         ::testing::Values(SlotCase{"ids 0 append", 0, 0, 2, 3, 4},
                                           SlotCase{"ids 3 and 5 leave a hole", 3, 5, 2, 4, 5},
                                           SlotCase{"ids in reverse order", 5, 3, 4, 2, 5}));

TEST_F(Avm2Test, SlotHoleIsUndefinedAndUntyped) {
  run([&](Context& cx, auto&) {
    TwoClasses f;
    f.b.add_class({.name = f.sub_name,
                   .super_name = f.base_name,
                   .traits = {AbcBuilder::slot(f.b.pub("c"), 3, f.b.pub("int")), AbcBuilder::slot(f.b.pub("d"), 5)}});
    auto sub = load_pair(cx, f.b, nullptr);
    ASSERT_TRUE(sub);
    auto vt = (*sub)->instance_vtable();
    // Index 3 lies between c at 2 and d at 4 and belongs to no trait, yet it needs a value and a
    // type because slots are reached by index.
    EXPECT_TRUE(vt->default_slots()[3].is_undefined());
    EXPECT_EQ(vt->slot_class(3).kind, PropertyClass::Kind::Any);
    // The slot declared as int still holds just the name of its type: loading the class does not
    // resolve it.
    EXPECT_EQ(vt->slot_class(2).kind, PropertyClass::Kind::Name);
  });
}

// Two ids that cannot both be honoured. An id_d of 0 means d is simply appended, so c alone causes
// the failure.
struct BadSlotCase {
  const char* what;
  std::uint32_t id_c, id_d;
};

class SlotCollision : public Avm2Test, public ::testing::WithParamInterface<BadSlotCase> {};

TEST_P(SlotCollision, FailsTheClassWith1107) {
  const BadSlotCase& c = GetParam();
  run([&](Context& cx, auto& root) {
    TwoClasses f;
    f.b.add_class({.name = f.sub_name,
                   .super_name = f.base_name,
                   .traits = {AbcBuilder::slot(f.b.pub("c"), c.id_c), AbcBuilder::slot(f.b.pub("d"), c.id_d)}});
    auto sub = load_pair(cx, f.b, nullptr);
    ASSERT_FALSE(sub);
    EXPECT_EQ(id_of(sub.error()), 1107);
    // The error number alone does not tell the class of the error object, so the role of the last
    // one created is checked as well.
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::VerifyError);
  });
}

// Id 2 is index 1, which Base's b already holds, and two traits with id 4 both claim index 3. The
// last two ids would need a huge table and must be refused before it is filled.
INSTANTIATE_TEST_SUITE_P(Cases, SlotCollision,
                         ::testing::Values(BadSlotCase{"id of an inherited slot", 2, 0},
                                           BadSlotCase{"two traits on one id", 4, 4},
                                           // One id must not make the loader fill a billion holes.
                                           BadSlotCase{"own position from 65536", 1u << 30, 0},
                                           BadSlotCase{"largest id", 0xFFFF'FFFFu, 0}));

TEST_F(Avm2Test, SlotIdsAreIgnoredOverASuperclassOfAnotherFile) {
  run([&](Context& cx, auto&) {
    TwoClasses f;
    AbcBuilder other;
    // This builder has its own constant pool, so the names are added again; the superclass is
    // matched by its name and not by a pool index.
    other.add_class({.name = other.pub("Sub"),
                     .super_name = other.pub("Base"),
                     .traits = {AbcBuilder::slot(other.pub("c"), 5), AbcBuilder::slot(other.pub("d"), 2)}});
    auto sub = load_pair(cx, f.b, &other);
    ASSERT_TRUE(sub) << message_of(sub.error());
    // The ids 5 and 2 have no effect and the slots are appended in trait order at 2 and 3. In one
    // file with Base, id 2 would collide with the inherited b.
    EXPECT_EQ(trait_of(cx, *sub, "c")->id, 2u);
    EXPECT_EQ(trait_of(cx, *sub, "d")->id, 3u);
    EXPECT_EQ((*sub)->instance_vtable()->slot_count(), 4u);
  });
}

TEST_F(Avm2Test, GetterAndSetterShareOneVirtualAndOverridesKeepDispatchIds) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    const auto x = b.pub("x");
    b.add_class({.name = b.pub("Base"),
                 .super_name = b.pub("Object"),
                 .traits = {b.method_trait(b.pub("m")), b.method_trait(x, abc::TraitKind::Getter),
                            b.method_trait(x, abc::TraitKind::Setter)}});
    // Sub declares its overrides in another order than Base does and leaves out the getter, so
    // matching dispatch ids cannot come from the position of the traits.
    b.add_class({.name = b.pub("Sub"),
                 .super_name = b.pub("Base"),
                 .traits = {b.method_trait(x, abc::TraitKind::Setter, true),
                            b.method_trait(b.pub("m"), abc::TraitKind::Method, true)}});
    auto sub = load_pair(cx, b, nullptr);
    ASSERT_TRUE(sub) << message_of(sub.error());
    auto base = *(*sub)->super_class();
    const Property* bx = trait_of(cx, base, "x");
    ASSERT_EQ(bx->kind, Property::Kind::Virtual);
    ASSERT_TRUE(bx->getter && bx->setter);
    // The accessors share one property but have separate dispatch ids, so one can be overridden
    // without the other.
    EXPECT_NE(*bx->getter, *bx->setter);
    const Property* sx = trait_of(cx, *sub, "x");
    // Sub declares just the setter, yet its property must keep the getter's id as well, or reading
    // x on a Sub would find no getter.
    EXPECT_EQ(sx->getter, bx->getter);
    EXPECT_EQ(sx->setter, bx->setter);
    auto sub_vt = (*sub)->instance_vtable();
    auto base_vt = base->instance_vtable();
    // An override takes over an existing entry and adds none; a greater count would mean a trait
    // was taken for a new method.
    EXPECT_EQ(sub_vt->method_count(), base_vt->method_count());
    // The overriding setter and method replace the entries; the getter stays.
    EXPECT_EQ(sub_vt->method_entry(*sx->getter)->method.get(), base_vt->method_entry(*bx->getter)->method.get());
    EXPECT_NE(sub_vt->method_entry(*sx->setter)->method.get(), base_vt->method_entry(*bx->setter)->method.get());
    const auto m = trait_of(cx, *sub, "m")->id;
    // A call compiled against Base uses this id, so Sub must answer to the same one, with its own
    // method behind it.
    EXPECT_EQ(m, trait_of(cx, base, "m")->id);
    EXPECT_NE(sub_vt->method_entry(m)->method.get(), base_vt->method_entry(m)->method.get());
  });
}

TEST_F(Avm2Test, PublicMethodAnswersToTheInterfaceName) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    // The interface declares run in its own namespace, while Runner has only a public run, so a
    // lookup by the interface's name succeeds only if loading adds an alias.
    const auto iface_ns = b.ns(abc::NamespaceKind::Namespace, "pkg:IRun");
    b.add_class({.name = b.pub("IRun"), .traits = {b.method_trait(b.qname(iface_ns, "run"))}, .is_interface = true});
    b.add_class({.name = b.pub("Runner"),
                 .super_name = b.pub("Object"),
                 .traits = {b.method_trait(b.pub("run"))},
                 .interfaces = {b.pub("IRun")}});
    auto runner = load_pair(cx, b, nullptr);
    ASSERT_TRUE(runner) << message_of(runner.error());
    const Namespace ns = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("pkg:IRun"),
                                         cx.avm2.root_api_version);
    const Property* aliased = (*runner)->instance_vtable()->get_trait(Multiname::qualified(ns, cx.intern("run")));
    ASSERT_NE(aliased, nullptr);
    EXPECT_EQ(aliased->kind, Property::Kind::Method);
    // The alias carries the id of the public method, so both names lead to the same entry of the
    // method table.
    EXPECT_EQ(aliased->id, trait_of(cx, *runner, "run")->id);
    ASSERT_TRUE((*runner)->all_interfaces());
    EXPECT_EQ((*runner)->all_interfaces()->size(), 1u);
  });
}

// A class's interfaces: its own, then its superclass's in their order, then
// what its own extend. The same order whether the superclass's list is
// copied (own interfaces that extend none and are new) or the chain is
// walked again (an own interface the superclass has already, or one that
// extends another).
TEST_F(Avm2Test, AClassListsItsOwnInterfacesThenItsSuperclasses) {
  run([&](Context& cx, auto&) {
    // The classes are added in the order they depend on each other, which gives indices 0 to 3 to
    // the interfaces, 4 to Base and 5 to 7 to its subclasses.
    AbcBuilder b;
    const auto ia = b.pub("IA"), ib = b.pub("IB"), ic = b.pub("IC"), id = b.pub("ID");
    b.add_class({.name = ia, .is_interface = true});
    b.add_class({.name = ib, .interfaces = {ia}, .is_interface = true});
    b.add_class({.name = ic, .is_interface = true});
    b.add_class({.name = id, .interfaces = {ic}, .is_interface = true});
    const auto base = b.pub("Base");
    b.add_class({.name = base, .super_name = b.pub("Object"), .interfaces = {ib}});
    // IC is named twice here and must still appear once in the list.
    b.add_class({.name = b.pub("Copied"), .super_name = base, .interfaces = {ic, ic}});
    b.add_class({.name = b.pub("Again"), .super_name = base, .interfaces = {ic, ia}});
    b.add_class({.name = b.pub("Extending"), .super_name = base, .interfaces = {id}});
    auto domain = testing::domain_with_object(cx);
    cx.domain = domain;
    auto tu = b.unit(cx, domain);
    std::vector<gc::Gc<Class>> classes;
    for (std::uint32_t i = 0; i < 8; ++i) {
      auto cls = TranslationUnit::load_class(cx, tu, i);
      ASSERT_TRUE(cls) << message_of(cls.error());
      // Each class is exported before the next loads, so the superclasses and interfaces named by
      // later ones are found in the domain.
      Domain::export_class(cx.mc, domain, *cls);
      classes.push_back(*cls);
    }
    // Every name is followed by a space, the last one included, so the expected strings end in
    // one.
    const auto names = [&](std::size_t index) {
      std::string out;
      for (const gc::Gc<Class>& iface : *classes[index]->all_interfaces())
        out += iface->name().local_name().display() + " ";
      return out;
    };
    EXPECT_EQ(names(4), "IB IA ");
    EXPECT_EQ(names(5), "IC IB IA ");
    // IA is both the class's own and inherited through IB. It appears once, at its place among the
    // own interfaces.
    EXPECT_EQ(names(6), "IC IA IB ");
    // IC comes last because the class does not name it: it is there only through ID, and such
    // interfaces follow those of the superclass.
    EXPECT_EQ(names(7), "ID IB IA IC ");
  });
}

TEST_F(Avm2Test, SlotDefaultsByDeclaredType) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    b.add_class(
        {.name = b.pub("Foo"),
         .super_name = b.pub("Object"),
         .traits = {AbcBuilder::slot(b.pub("untyped")), AbcBuilder::slot(b.pub("n"), 0, b.pub("Number")),
                    AbcBuilder::slot(b.pub("i"), 0, b.pub("int")), AbcBuilder::slot(b.pub("u"), 0, b.pub("uint")),
                    AbcBuilder::slot(b.pub("s"), 0, b.pub("String")), AbcBuilder::slot(b.pub("f"), 0, b.pub("Boolean")),
                    AbcBuilder::slot(b.pub("o"), 0, b.pub("Foo"))}});
    auto domain = testing::domain_with_object(cx);
    auto foo = TranslationUnit::load_class(cx, b.unit(cx, domain), 0);
    ASSERT_TRUE(foo) << message_of(foo.error());
    // No trait has an id, so the slots lie in the order they were declared, from untyped at 0 to o
    // at 6.
    const auto& slots = (*foo)->instance_vtable()->default_slots();
    EXPECT_TRUE(slots[0].is_undefined());
    // NaN is not equal to itself, so it is tested with isnan.
    EXPECT_TRUE(slots[1].is_number() && std::isnan(slots[1].as_number()));
    EXPECT_TRUE(slots[2].is_integer() && slots[2].as_integer() == 0);
    EXPECT_TRUE(slots[3].is_integer() && slots[3].as_integer() == 0);
    EXPECT_TRUE(slots[4].is_null());
    EXPECT_TRUE(slots[5].is_bool() && !slots[5].as_bool());
    // The type of this slot is Foo itself, the class being loaded, which is exported nowhere. The
    // null default does not need it resolved.
    EXPECT_TRUE(slots[6].is_null());
  });
}

TEST_F(Avm2Test, TypedSlotOfAnUnknownClassFailsOnStoreAndResolvesOnceKnown) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    b.add_class({.name = b.pub("Foo"),
                 .super_name = b.pub("Object"),
                 .traits = {AbcBuilder::slot(b.pub("p"), 0, b.pub("Missing"))}});
    auto domain = testing::domain_with_object(cx);
    auto foo = TranslationUnit::load_class(cx, b.unit(cx, domain), 0);
    // An unknown type name is no error while the class loads; it matters at the first store.
    ASSERT_TRUE(foo);
    auto vt = (*foo)->instance_vtable();
    auto stored = VTable::coerce_slot_value(cx, vt, 0, Value(1));
    ASSERT_FALSE(stored);
    ASSERT_TRUE(stored.error().is_internal());
    // This is an internal error and not a thrown script object, so it is told apart by its text
    // rather than by an error id.
    EXPECT_EQ(stored.error().internal_message(), "Could not resolve class Missing for property coercion");
    // Once the name resolves, the class is kept in the slot record.
    Domain::export_class(cx.mc, domain, cx.avm2.class_defs().object);
    auto missing = testing::make_class(cx, "", "Missing", true, cx.mc.make<VTable>());
    Domain::export_class(cx.mc, domain, missing);
    // Null suits any class, but the store resolves the type all the same. That lets the test look
    // at the resolution without an instance of Missing.
    auto null_stored = VTable::coerce_slot_value(cx, vt, 0, Value::null());
    ASSERT_TRUE(null_stored);
    EXPECT_TRUE(null_stored->is_null());
    // The record has changed from a name to the class itself, so a later store need not look the
    // name up again.
    EXPECT_EQ(vt->slot_class(0).kind, PropertyClass::Kind::Class);
  });
}

TEST_F(Avm2Test, FunctionTraitsAndActivationMethodsAreRefused) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    abc::Trait function = b.method_trait(b.pub("f"));
    // Only the kind is changed; the rest stays a valid method trait, so the kind is the one thing
    // that can be refused.
    function.kind = abc::TraitKind::Function;
    abc::Trait method = b.method_trait(b.pub("g"));
    auto tu = b.unit(cx, std::nullopt);
    auto from_function = load_traits(cx, tu, std::span(&function, 1));
    ASSERT_FALSE(from_function);
    EXPECT_EQ(id_of(from_function.error()), 1107);
    // The last argument marks the traits as those of an activation. The same trait loads without
    // it below, so it is the place and not the trait that is refused.
    auto in_activation = load_traits(cx, tu, std::span(&method, 1), true);
    ASSERT_FALSE(in_activation);
    EXPECT_EQ(id_of(in_activation.error()), 1107);
    EXPECT_TRUE(load_traits(cx, tu, std::span(&method, 1)));
  });
}

TEST_F(Avm2Test, MetadataIsKeptByPosition) {
  run([&](Context& cx, auto&) {
    AbcBuilder b;
    b.file.metadata.push_back(
        abc::Metadata{abc::Index<abc::PoolString>(b.str("Inspectable")),
                      {{abc::Index<abc::PoolString>(b.str("k")), abc::Index<abc::PoolString>(b.str("v"))}}});
    // The string index 0 names no string, so this entry has no usable name. Metadata indices do
    // start at 0, which makes this the entry 1.
    b.file.metadata.push_back(abc::Metadata{abc::Index<abc::PoolString>(0), {}});
    abc::Trait good = AbcBuilder::slot(b.pub("s"));
    good.metadata = {abc::Index<abc::Metadata>(0)};
    abc::Trait unnamed = good;
    unnamed.metadata = {abc::Index<abc::Metadata>(1)};
    // With two entries in the file the valid indices are 0 and 1, so 2 is the first past the end.
    abc::Trait past_end = good;
    past_end.metadata = {abc::Index<abc::Metadata>(2)};
    // Only the good trait goes into the class. The two bad ones are converted directly below, so
    // their errors are seen one at a time and do not stop the class from loading.
    b.add_class({.name = b.pub("Foo"), .super_name = b.pub("Object"), .traits = {good}});
    auto domain = testing::domain_with_object(cx);
    auto tu = b.unit(cx, domain);
    auto foo = TranslationUnit::load_class(cx, tu, 0);
    ASSERT_TRUE(foo);
    const auto* md = (*foo)->instance_vtable()->slot_metadata(0);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(testing::text((*md)[0].name), "Inspectable");
    EXPECT_EQ(testing::text((*md)[0].items[0].second), "v");
    auto a = Trait::from_abc_trait(cx, tu, unnamed);
    ASSERT_FALSE(a);
    // The two failures differ: an entry that exists but has string index 0 as its name gives 1032,
    // while an entry that does not exist gives 1107.
    EXPECT_EQ(id_of(a.error()), 1032);
    auto c = Trait::from_abc_trait(cx, tu, past_end);
    ASSERT_FALSE(c);
    EXPECT_EQ(id_of(c.error()), 1107);
  });
}

}  // namespace
}  // namespace kestrune::avm2
