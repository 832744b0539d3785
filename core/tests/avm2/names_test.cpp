// Namespaces, multinames and QNames: matching, API versions, pool loading
// and text forms.
#include <memory>

#include "avm2_fixture.hpp"
#include "base/log.hpp"
#include "core/avm2/property_map.hpp"
#include "core/avm2/translation_unit.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::message_of;
namespace abc = swf::avm2::types;

// A small ABC constant pool built by hand.
struct PoolBuilder {
  // Entries refer to each other by index and are not checked when added, so a test can build sets
  // and type names that are invalid or point forward. `unit` turns the pool into something the
  // lookups can read.
  abc::AbcFile file;
  std::uint32_t string(std::string s) {
    file.constant_pool.strings.push_back(std::move(s));
    // The size after the push is the index of the new entry, because indices count from one: the
    // first string gets 1. The other adders follow the same rule for their own pools.
    return static_cast<std::uint32_t>(file.constant_pool.strings.size());
  }
  std::uint32_t ns(abc::NamespaceKind kind, std::string uri) {
    // The URI goes into the string pool first, which leaves the namespace numbering alone. Equal
    // URIs are not merged, so two calls with the same arguments give two entries with different
    // indices.
    file.constant_pool.namespaces.push_back({kind, abc::Index<abc::PoolString>(string(std::move(uri)))});
    return static_cast<std::uint32_t>(file.constant_pool.namespaces.size());
  }
  std::uint32_t ns_set(std::vector<std::uint32_t> members) {
    abc::NamespaceSet set;
    // Members are namespace indices and are taken as they come, 0 included; one of the tests
    // relies on that to make a set that must be refused.
    for (auto m : members) set.namespaces.emplace_back(m);
    file.constant_pool.namespace_sets.push_back(set);
    return static_cast<std::uint32_t>(file.constant_pool.namespace_sets.size());
  }
  std::uint32_t multiname(abc::Multiname m) {
    file.constant_pool.multinames.push_back(std::move(m));
    return static_cast<std::uint32_t>(file.constant_pool.multinames.size());
  }
  std::uint32_t qname(std::uint32_t ns_index, std::string name) {
    abc::Multiname m;
    m.kind = abc::MultinameKind::QName;
    m.namespace_index = abc::Index<abc::Namespace>(ns_index);
    m.name = abc::Index<abc::PoolString>(string(std::move(name)));
    return multiname(std::move(m));
  }
  std::uint32_t type_name(std::uint32_t base, std::vector<std::uint32_t> params) {
    abc::Multiname m;
    m.kind = abc::MultinameKind::TypeName;
    // The base may be an index that does not exist yet, which is how a loop between two entries is
    // built.
    m.base_type = abc::Index<abc::Multiname>(base);
    for (auto p : params) m.parameters.emplace_back(p);
    return multiname(std::move(m));
  }
  gc::Gc<TranslationUnit> unit(gc::Mutation& mc, bool builtins) {
    // The unit gets its own copy of the file, so entries added to the builder afterwards do not
    // reach it. Each call also makes a separate unit, which lets one pool be read both as built-in
    // and as movie code.
    return mc.make<TranslationUnit>(std::make_shared<abc::AbcFile>(file), builtins);
  }
};

TEST_F(Avm2Test, PrivateNamespacesOfOneUriDiffer) {
  PoolBuilder pool;
  const auto a = pool.ns(abc::NamespaceKind::Private, "p");
  const auto b = pool.ns(abc::NamespaceKind::Private, "p");
  run([&](Context& cx, testing::TestRoot&) {
    auto tu = pool.unit(cx.mc, false);
    auto na = namespace_from_abc_index(cx, tu, a).value().value();
    auto nb = namespace_from_abc_index(cx, tu, b).value().value();
    EXPECT_TRUE(na.matches(na));
    EXPECT_FALSE(na.matches(nb));
    // The URIs are the same string object, so it is not the URI that tells the two apart: a
    // private namespace matches by the pool entry it came from.
    EXPECT_TRUE(AvmString::ptr_eq(na.uri(), nb.uri()));
    return 0;
  });
}

TEST_F(Avm2Test, ApiVersionsHideNewerTraits) {
  run([&](Context& cx, testing::TestRoot&) {
    const auto& ns = cx.avm2.namespaces;
    PropertyMap<int> map;
    // The trait belongs to version 12. A lookup sees it when its own version is at least as high,
    // so 10 misses it while 12 and 70 find it.
    map.insert(cx.intern("f"), ns.public_namespace(12), 1);
    auto lookup = [&](std::uint8_t version) {
      return map.get_for_multiname(Multiname::qualified(ns.public_namespace(version), cx.intern("f")));
    };
    EXPECT_EQ(lookup(10), nullptr);
    EXPECT_NE(lookup(12), nullptr);
    EXPECT_NE(lookup(70), nullptr);
    return 0;
  });
  // The same index can give different versions for the two runtimes, so the runtime has to be
  // passed along. An index either stays as it is, like 12 here, or is raised, like 14 to 15 for
  // Air; none of these cases lowers it.
  EXPECT_EQ(api_version_of_index(11, PlayerRuntime::FlashPlayer), 70);
  EXPECT_EQ(api_version_of_index(12, PlayerRuntime::FlashPlayer), 12);
  EXPECT_EQ(api_version_of_index(1, PlayerRuntime::FlashPlayer), 70);
  EXPECT_EQ(api_version_of_index(14, PlayerRuntime::Air), 15);
  EXPECT_EQ(api_version_of_index(15, PlayerRuntime::Air), 15);
  EXPECT_EQ(api_version_of_index(2, PlayerRuntime::Air), 3);
  EXPECT_EQ(api_version_of_index(70, PlayerRuntime::Air), 70);
}

TEST_F(Avm2Test, VersionMarksInBothDomains) {
  PoolBuilder pool;
  const auto marked = pool.ns(abc::NamespaceKind::Package, "flash.foo\xEE\x8A\x94");    // U+E294
  // The mark is one character after the URI, and its distance from U+E294 is the version index:
  // 0xE2A0 - 0xE294 = 12. The mark on the previous namespace is therefore index 0.
  const auto marked12 = pool.ns(abc::NamespaceKind::Package, "flash.bar\xEE\x8A\xA0");  // U+E2A0: index 12
  const auto plain = pool.ns(abc::NamespaceKind::Package, "flash.baz");
  const auto as3 = pool.ns(abc::NamespaceKind::Package, std::string(kAs3NamespaceUri));
  run([&](Context& cx, testing::TestRoot&) {
    // 9 differs from each version expected of the built-in unit, so finding it on the movie's
    // namespace shows that it came from the root.
    cx.avm2.root_api_version = 9;
    auto builtins = pool.unit(cx.mc, true);
    auto ns = namespace_from_abc_index(cx, builtins, marked).value().value();
    // In a built-in unit the mark is cut off before the URI is interned. Otherwise the namespace
    // would not share its string with an unmarked `flash.foo`.
    EXPECT_EQ(ns.uri().display(), "flash.foo");
    EXPECT_TRUE(AvmString::ptr_eq(ns.uri(), cx.intern("flash.foo")));
    EXPECT_EQ(ns.api_version(), 0);
    EXPECT_EQ(namespace_from_abc_index(cx, builtins, marked12).value()->api_version(), 12);
    // Without a mark a built-in package gets 70, so lookups from lower versions do not see its
    // traits. The AS3 namespace is the exception and gets 0.
    EXPECT_EQ(namespace_from_abc_index(cx, builtins, plain).value()->api_version(), 70);
    EXPECT_EQ(namespace_from_abc_index(cx, builtins, as3).value()->api_version(), 0);

    // The capture has to exist before the lookup below, since the warning is logged while the
    // namespace is being resolved.
    base::log::Capture capture;
    auto movie = pool.unit(cx.mc, false);
    auto kept = namespace_from_abc_index(cx, movie, marked).value().value();
    // The nine characters of `flash.foo` plus the mark make ten: outside the built-in library the
    // mark stays part of the URI and does not set the version.
    EXPECT_EQ(kept.uri().len(), 10u);
    EXPECT_EQ(kept.api_version(), 9);
    EXPECT_TRUE(capture.contains("kestrune_core::avm2::namespace", base::log::Level::Warn,
                                 "with version mark in non-builtins domain"));
    return 0;
  });
}

TEST_F(Avm2Test, PoolIndicesAreChecked) {
  PoolBuilder pool;
  const auto ns = pool.ns(abc::NamespaceKind::Package, "a");
  // Index 0 names no stored namespace. It can be put into a set, but resolving a multiname that
  // uses the set must fail.
  const auto set_with_any = pool.ns_set({ns, 0});
  abc::Multiname multi;
  multi.kind = abc::MultinameKind::Multiname;
  multi.namespace_set = abc::Index<abc::NamespaceSet>(set_with_any);
  multi.name = abc::Index<abc::PoolString>(pool.string("x"));
  const auto bad_set_name = pool.multiname(multi);
  const auto good_set = pool.ns_set({ns});
  // `multi` was passed by value, so the entry added above keeps the bad set while this one gets
  // the good set under the same name string.
  multi.namespace_set = abc::Index<abc::NamespaceSet>(good_set);
  const auto set_name = pool.multiname(multi);
  run([&](Context& cx, testing::TestRoot&) {
    auto tu = pool.unit(cx.mc, false);
    // The count field of a pool is its stored entries plus one.
    EXPECT_EQ(message_of(namespace_from_abc_index(cx, tu, 9).error()), "Error #1032: Cpool index 9 is out of range 2.");
    EXPECT_EQ(message_of(multiname_from_abc_index(cx, tu, 0).error()), "Error #1032: Cpool index 0 is out of range 3.");
    EXPECT_EQ(message_of(multiname_from_abc_index(cx, tu, bad_set_name).error()),
              "Error #1080: Illegal value for namespace.");
    // A namespace-set name is no trait name outside the built-in library.
    EXPECT_EQ(message_of(qname_from_abc_multiname(cx, tu, set_name).error()),
              "Error #1033: Cpool entry  is wrong type.");
    // The same entry is accepted as a trait name in a built-in unit. Its set holds just the one
    // namespace, which becomes that of the QName.
    auto builtins = pool.unit(cx.mc, true);
    EXPECT_EQ(qname_from_abc_multiname(cx, builtins, set_name).value().ns().uri().display(), "a");
    return 0;
  });
}

TEST_F(Avm2Test, TypeNamesThatLeadBackToThemselvesFail) {
  PoolBuilder pool;
  // This is the first multiname of the pool and gets index 1, so it is both its own base and its
  // own parameter.
  const auto self = pool.type_name(1, {1});
  // Index 3 does not exist until the next line adds it with this entry as its base. Following
  // bases alone would then go round without end.
  const auto a = pool.type_name(3, {0});  // 2 -> 3 -> 2
  pool.type_name(a, {0});
  const auto two_params = pool.type_name(self, {1, 1});
  const auto vec_ns = pool.ns(abc::NamespaceKind::Package, "__AS3__.vec");
  const auto public_ns = pool.ns(abc::NamespaceKind::Package, "");
  const auto vector = pool.qname(vec_ns, "Vector");
  // Vector.<Vector.<...<int>>> nested 40 deep, and 5 deep.
  std::uint32_t deep = pool.qname(public_ns, "int");
  // Each round wraps the previous name in another Vector, so this chain is long but has no loop.
  // It must fail like the loops do, which shows that nesting depth is limited as well.
  for (int i = 0; i < 40; ++i) deep = pool.type_name(vector, {deep});
  std::uint32_t shallow = pool.qname(public_ns, "int");
  for (int i = 0; i < 5; ++i) shallow = pool.type_name(vector, {shallow});
  run([&](Context& cx, testing::TestRoot&) {
    auto tu = pool.unit(cx.mc, false);
    const std::string corrupt = "Error #1107: The ABC data is corrupt, attempt to read out of bounds.";
    EXPECT_EQ(message_of(multiname_from_abc_index(cx, tu, self).error()), corrupt);
    EXPECT_EQ(message_of(multiname_from_abc_index(cx, tu, a).error()), corrupt);
    EXPECT_EQ(message_of(multiname_from_abc_index(cx, tu, two_params).error()), corrupt);
    // Asking again fails again: nothing half-built was cached.
    EXPECT_EQ(message_of(multiname_from_abc_index(cx, tu, self).error()), corrupt);
    EXPECT_EQ(message_of(multiname_from_abc_index(cx, tu, deep).error()), corrupt);
    // Five levels lie within the limit, so legitimate nested vectors still load. The text is built
    // from the outside in, and `int` appears without a prefix because its namespace is public.
    auto ok = multiname_from_abc_index(cx, tu, shallow).value();
    EXPECT_EQ(ok->name.to_qualified_name(cx.mc).display(),
              "__AS3__.vec::Vector.<__AS3__.vec::Vector.<__AS3__.vec::Vector.<__AS3__.vec::Vector.<__AS3__.vec::Vector."
              "<int>>>>>");
    return 0;
  });
}

TEST_F(Avm2Test, MultinameTextForms) {
  run([&](Context& cx, testing::TestRoot&) {
    const AvmString x = cx.intern("x");
    auto ns = [&](const char* uri) { return Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern(uri), 0); };
    // With several candidate namespaces no single one can be printed, so the text is the local
    // name alone. The qualified form hands back that same string instead of building a new one.
    const Multiname three(NamespaceSet::make(cx.mc, {ns("a"), ns("b"), ns("")}), x, HAS_MULTIPLE_NS);
    EXPECT_TRUE(AvmString::ptr_eq(three.to_qualified_name(cx.mc), x));
    EXPECT_EQ(three.to_error_qualified_name(cx.mc).display(), "x");
    const Multiname any_ns = Multiname::any_namespace(x);
    EXPECT_EQ(any_ns.to_qualified_name(cx.mc).display(), "*::x");
    EXPECT_EQ(any_ns.to_error_qualified_name(cx.mc).display(), "*::x");
    // Here the two forms part: the qualified text keeps the separator after the empty public URI,
    // while the error text drops it.
    const Multiname any_name(NamespaceSet::single(cx.public_namespace()), std::nullopt);
    EXPECT_EQ(any_name.to_qualified_name(cx.mc).display(), "::*");
    EXPECT_EQ(any_name.to_error_qualified_name(cx.mc).display(), "*");
    const Multiname in_pkg = Multiname::qualified(ns("flash.display"), cx.intern("Sprite"));
    EXPECT_EQ(in_pkg.to_qualified_name(cx.mc).display(), "flash.display::Sprite");
    EXPECT_EQ(in_pkg.to_error_qualified_name(cx.mc).display(), "flash.display::Sprite");

    auto int_name = cx.mc.make<MultinameRecord>(Multiname::qualified(cx.public_namespace(), cx.intern("int")));
    Multiname vec = Multiname::qualified(cx.public_namespace(), cx.intern("Vector"));
    // The parameter is handed over as a pointer to a record made on the collected heap, so
    // `int_name` stays in scope while `vec` is used.
    vec.set_param(int_name.get());
    EXPECT_EQ(vec.to_qualified_name(cx.mc).display(), "Vector.<int>");
    // A null parameter is not the same as none: the name still counts as parameterized and prints
    // `*` for the type.
    vec.set_param(nullptr);
    EXPECT_EQ(vec.to_qualified_name(cx.mc).display(), "Vector.<*>");
    return 0;
  });
}

TEST_F(Avm2Test, QualifiedNamesSplitAlike) {
  run([&](Context& cx, testing::TestRoot&) {
    const QName colons = QName::from_qualified_name(cx, testing::str(cx, "a.b::C"));
    // Without `::` the split falls on the last dot, so `a.b.C` gives `a.b` and `C`, as the colon
    // form does.
    const QName dots = QName::from_qualified_name(cx, testing::str(cx, "a.b.C"));
    EXPECT_TRUE(AvmString::ptr_eq(colons.ns().uri(), dots.ns().uri()));
    EXPECT_EQ(colons.ns().uri().display(), "a.b");
    EXPECT_EQ(dots.local_name().display(), "C");
    EXPECT_TRUE(colons.ns().matches(dots.ns()));
    // A `::` takes precedence over a dot, even one that comes later, so the dot stays inside the
    // local name.
    const QName both = QName::from_qualified_name(cx, testing::str(cx, "a::b.c"));
    EXPECT_EQ(both.ns().uri().display(), "a");
    EXPECT_EQ(both.local_name().display(), "b.c");
    const QName bare = QName::from_qualified_name(cx, testing::str(cx, "Object"));
    // A name without a separator lands in the public namespace for all versions. Its qualified
    // text is then just the local name, returned as the same string.
    EXPECT_TRUE(bare.ns() == cx.avm2.namespaces.public_all());
    EXPECT_EQ(colons.to_qualified_name(cx.mc).display(), "a.b::C");
    EXPECT_EQ(colons.to_dotted_name(cx.mc).display(), "a.b.C");
    EXPECT_TRUE(AvmString::ptr_eq(bare.to_qualified_name(cx.mc), bare.local_name()));
    return 0;
  });
}

TEST_F(Avm2Test, RuntimeNamesAreFilledFromOperands) {
  run([&](Context& cx, testing::TestRoot&) {
    // Neither part is known yet: the namespace set is empty and there is no name, so both have to
    // come from operands. The constant itself stays unchanged, which lets it be filled several
    // times below.
    const Multiname lazy(NamespaceSet::multiple(cx.mc, {}), std::nullopt,
                         IS_QNAME | HAS_LAZY_NS | HAS_LAZY_NAME | ATTRIBUTE);
    const Namespace ns = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("u"), 0);
    auto object_class = cx.avm2.class_defs().object;
    const Object qname = QNameObject(
        cx.mc.make<QNameObjectData>(object_class, std::nullopt, Multiname::qualified(ns, cx.intern("q"))));
    // The operands are the namespace, then the name. A QName object as the name brings its own
    // namespace, so the 7 is not looked at, although a number in that place is an error otherwise.
    // The attribute flag carries over to the result.
    auto from_qname = lazy.fill_with_runtime_params(cx, Value(7), Value(qname)).value();
    EXPECT_EQ(from_qname.to_qualified_name(cx.mc).display(), "u::q");
    EXPECT_TRUE(from_qname.is_attribute());

    const Object ns_object = NamespaceObject(
        cx.mc.make<NamespaceObjectData>(object_class, std::nullopt, ns, std::nullopt));
    // A name operand that is not a string is converted, so 12 becomes "12". Once both parts are
    // filled, the lazy flags must be gone, or the result would still ask for operands.
    auto filled = lazy.fill_with_runtime_params(cx, Value(ns_object), Value(12)).value();
    EXPECT_EQ(filled.to_qualified_name(cx.mc).display(), "u::12");
    EXPECT_FALSE(filled.has_lazy_component());

    // With a plain name the namespace operand does count, and it must be a namespace object: the 3
    // is refused rather than converted to a URI.
    auto not_a_namespace = lazy.fill_with_runtime_params(cx, Value(3), Value(12));
    EXPECT_EQ(message_of(not_a_namespace.error()), "Error #1080: Illegal value for namespace.");
    return 0;
  });
}

}  // namespace
}  // namespace kestrune::avm2
