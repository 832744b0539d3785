// PropertyMap lookups and DynamicMap keys, flags and enumeration.
#include <set>
#include <string>

#include "avm2_fixture.hpp"
#include "core/avm2/dynamic_map.hpp"
#include "core/avm2/property_map.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;

TEST_F(Avm2Test, NarrowAndWideNamesHashAlike) {
  run([&](Context& cx, testing::TestRoot&) {
    const std::u16string wide = u"length";
    const AvmString narrow = testing::str(cx, "length");
    const AvmString widened = AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(wide));
    ASSERT_TRUE(widened.is_wide());
    EXPECT_EQ(NameHash{}(narrow), NameHash{}(widened));
    EXPECT_TRUE(NameEq{}(narrow, widened));
    EXPECT_EQ(DynamicKey::string(narrow).hash(), DynamicKey::string(widened).hash());

    PropertyMap<int> map;
    map.insert(cx.intern("length"), cx.public_namespace(), 1);
    EXPECT_NE(map.get_for_multiname(Multiname::qualified(cx.public_namespace(), widened)), nullptr);
  });
}

TEST_F(Avm2Test, FirstInsertedMatchWins) {
  run([&](Context& cx, testing::TestRoot&) {
    const Namespace a = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("a"), 0);
    const Namespace b = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("b"), 0);
    PropertyMap<int> map;
    map.insert(cx.intern("x"), b, 2);
    map.insert(cx.intern("x"), a, 1);
    map.insert(cx.intern("x"), cx.avm2.namespaces.as3(), 3);
    const Multiname either(NamespaceSet::make(cx.mc, {a, b}), cx.intern("x"), HAS_MULTIPLE_NS);
    EXPECT_EQ(*map.get_for_multiname(either), 2);
    EXPECT_EQ(*map.get_for_multiname(Multiname::qualified(cx.avm2.namespaces.as3(), cx.intern("x"))), 3);
    EXPECT_EQ(map.get_for_multiname(Multiname::any_namespace(cx.intern("x"))), nullptr);
    EXPECT_EQ(map.get_for_multiname(Multiname(NamespaceSet::single(a), std::nullopt)), nullptr);
  });
}

TEST_F(Avm2Test, HigherVersionInsertReplaces) {
  run([&](Context& cx, testing::TestRoot&) {
    const auto& ns = cx.avm2.namespaces;
    PropertyMap<int> map;
    EXPECT_EQ(map.insert(cx.intern("f"), ns.public_namespace(10), 1), std::nullopt);
    EXPECT_EQ(map.insert(cx.intern("f"), ns.public_namespace(12), 2), 1);
    // The entry keeps its namespace: still visible at version 10.
    EXPECT_EQ(*map.get_for_qname(QName(ns.public_namespace(10), cx.intern("f"))), 2);
    int entries = 0;
    map.for_each([&](AvmString, Namespace, int) { ++entries; });
    EXPECT_EQ(entries, 1);
  });
}

TEST_F(Avm2Test, IndexLikeNamesBecomeIndexKeys) {
  run([&](Context& cx, testing::TestRoot&) {
    EXPECT_EQ(DynamicKey::from_name(testing::str(cx, "007")), DynamicKey::index(7));
    EXPECT_EQ(DynamicKey::from_name(testing::str(cx, "+7")), DynamicKey::index(7));
    EXPECT_EQ(DynamicKey::from_name(testing::str(cx, "4294967295")), DynamicKey::index(4294967295u));
    for (const char* name : {"-1", "4294967296", "", "+", "7a"})
      EXPECT_EQ(DynamicKey::from_name(testing::str(cx, name)).form(), DynamicKey::Form::String) << name;
  });
}

TEST_F(Avm2Test, ForInDeletingItsCurrentEntryGoesOn) {
  run([&](Context& cx, testing::TestRoot&) {
    DynamicMap map;
    for (const char* name : {"a", "b", "c", "d"}) map.insert(DynamicKey::string(cx.intern(name)), Value(1));
    std::set<std::string> seen;
    std::uint32_t i = 0;
    while (auto next = map.next_index(i)) {
      i = *next;
      const DynamicMap::Entry* entry = map.entry_at(i);
      ASSERT_NE(entry, nullptr);
      const std::string name = entry->key.as_string().display();
      seen.insert(name);
      map.remove(entry->key);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.next_index(0), std::nullopt);
  });
}

TEST_F(Avm2Test, EnumerationSkipsHiddenEntriesAndRecountsOutOfOrder) {
  run([&](Context& cx, testing::TestRoot&) {
    DynamicMap map;
    map.insert(DynamicKey::index(1), Value(10));
    map.insert(DynamicKey::index(2), Value(20));
    map.insert(DynamicKey::index(3), Value(30));
    EXPECT_TRUE(map.set_enumerable(DynamicKey::index(2), false));
    EXPECT_FALSE(map.set_enumerable(DynamicKey::index(9), false));
    // Replacing a hidden entry's value keeps it hidden.
    map.insert(DynamicKey::index(2), Value(21));
    EXPECT_FALSE(map.is_enumerable(DynamicKey::index(2)));
    EXPECT_EQ(map.get(DynamicKey::index(2))->as_integer(), 21);

    EXPECT_EQ(map.next_index(0), 1u);
    EXPECT_EQ(map.next_index(1), 2u);
    EXPECT_EQ(map.entry_at(2)->value.as_integer(), 30);
    EXPECT_EQ(map.next_index(2), std::nullopt);
    // Out of order: counted from the start.
    EXPECT_EQ(map.next_index(1), 2u);
    EXPECT_EQ(map.next_index(5), std::nullopt);
    EXPECT_EQ(map.next_index(0), 1u);
  });
}

TEST_F(Avm2Test, ManyRemovalsCompactTheMap) {
  run([&](Context& cx, testing::TestRoot&) {
    DynamicMap map;
    for (std::uint32_t i = 0; i < 100; ++i) map.insert(DynamicKey::index(i), Value(static_cast<std::int32_t>(i)));
    for (std::uint32_t i = 0; i < 90; ++i) ASSERT_TRUE(map.remove(DynamicKey::index(i)));
    EXPECT_EQ(map.size(), 10u);
    std::uint32_t count = 0;
    std::uint32_t i = 0;
    while (auto next = map.next_index(i)) {
      i = *next;
      ++count;
    }
    EXPECT_EQ(count, 10u);
    for (std::uint32_t i = 90; i < 100; ++i)
      EXPECT_EQ(map.get(DynamicKey::index(i))->as_integer(), static_cast<std::int32_t>(i));
  });
}

// What a map's insertions count against the budget as it grows is what its
// trace reports after them, index included; a replaced value adds nothing,
// and even a map of one member counts the room its slots hold.
TEST_F(Avm2Test, WhatAGrowingMapCountsIsWhatItTakes) {
  run([&](Context&, testing::TestRoot&) {
    DynamicMap map;
    std::size_t counted = map.insert_counted(DynamicKey::index(0), Value(0));
    EXPECT_GE(counted, 4 * sizeof(DynamicMap::Entry));
    for (std::uint32_t i = 1; i < 100; ++i) {
      counted += map.insert_counted(DynamicKey::index(i), Value(static_cast<std::int32_t>(i)));
      EXPECT_EQ(counted, map.outside_bytes()) << i;
    }
    EXPECT_EQ(map.insert_counted(DynamicKey::index(7), Value(70)), 0u);
    EXPECT_GT(map.outside_bytes(), 100 * sizeof(DynamicMap::Entry));
  });
}

// Small maps search their slots, larger ones keep an index, and a compaction
// can take a map back to searching: each way finds a key by an equal string
// of its own, tells a string from an index key, and keeps insertion order.
TEST_F(Avm2Test, LookupsAgreeWhetherSearchedOrIndexed) {
  run([&](Context& cx, testing::TestRoot&) {
    DynamicMap map;
    auto name = [&](std::uint32_t i) { return DynamicKey::string(testing::str(cx, "k" + std::to_string(i))); };
    auto check_live = [&](std::uint32_t from, std::uint32_t to) {
      EXPECT_EQ(map.size(), to - from);
      for (std::uint32_t i = from; i < to; ++i) {
        const Value* v = map.get(name(i));  // a new string, equal to the key
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->as_integer(), static_cast<std::int32_t>(i));
        EXPECT_EQ(map.get(DynamicKey::index(i)), nullptr) << i;
      }
      std::uint32_t at = 0;
      std::uint32_t expected = from;
      while (auto next = map.next_index(at)) {
        at = *next;
        EXPECT_EQ(map.entry_at(at)->key.as_string().display(), "k" + std::to_string(expected++));
      }
      EXPECT_EQ(expected, to);
    };
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(map.insert(name(i), Value(static_cast<std::int32_t>(i))));
    EXPECT_FALSE(map.insert(name(4), Value(4)));  // replaced, not added
    check_live(0, 5);
    for (std::uint32_t i = 5; i < 40; ++i) map.insert(name(i), Value(static_cast<std::int32_t>(i)));
    check_live(0, 40);
    // 34 removals: the 33rd compacts the map down to 7 slots.
    for (std::uint32_t i = 0; i < 34; ++i) ASSERT_TRUE(map.remove(name(i))) << i;
    EXPECT_FALSE(map.remove(name(0)));
    check_live(34, 40);
    for (std::uint32_t i = 40; i < 60; ++i) map.insert(name(i), Value(static_cast<std::int32_t>(i)));
    check_live(34, 60);
  });
}

// Interned names compare by identity, others by their units: an interned
// key and an equal string of its own are one key either way round, two
// interned strings two keys. Each flag and removal reaches the entry in
// the first slot as well as a later one.
TEST_F(Avm2Test, InternedAndPlainNamesFindOneEntry) {
  run([&](Context& cx, testing::TestRoot&) {
    const AvmString interned_a = cx.intern("a");
    const AvmString plain_b = testing::str(cx, "b");
    ASSERT_TRUE(interned_a.is_interned());
    ASSERT_FALSE(plain_b.is_interned());
    DynamicMap map;
    EXPECT_TRUE(map.insert(DynamicKey::string(interned_a), Value(1)));
    EXPECT_TRUE(map.insert(DynamicKey::string(cx.intern("c")), Value(3)));
    EXPECT_TRUE(map.insert(DynamicKey::string(plain_b), Value(2)));
    EXPECT_FALSE(map.insert(DynamicKey::string(testing::str(cx, "a")), Value(10)));  // replaces a
    EXPECT_FALSE(map.insert(DynamicKey::string(cx.intern("b")), Value(20)));         // replaces b
    ASSERT_EQ(map.size(), 3u);
    struct Case {
      const char* name;
      std::int32_t value;
    };
    for (const Case c : {Case{"a", 10}, Case{"c", 3}, Case{"b", 20}}) {
      for (const AvmString name : {cx.intern(c.name), testing::str(cx, c.name)}) {
        const DynamicKey key = DynamicKey::string(name);
        ASSERT_TRUE(map.contains_key(key)) << c.name;
        EXPECT_EQ(map.get(key)->as_integer(), c.value) << c.name;
        EXPECT_TRUE(map.is_enumerable(key)) << c.name;
        EXPECT_TRUE(map.set_enumerable(key, false)) << c.name;
        EXPECT_FALSE(map.is_enumerable(key)) << c.name;
        EXPECT_TRUE(map.set_enumerable(key, true)) << c.name;
      }
    }
    const DynamicKey absent = DynamicKey::string(cx.intern("d"));
    EXPECT_FALSE(map.contains_key(absent));
    EXPECT_FALSE(map.set_enumerable(absent, false));
    EXPECT_FALSE(map.is_enumerable(absent));
    EXPECT_FALSE(map.remove(absent));
    // The first slot's entry goes; the others stay where they were.
    const auto removed = map.remove(DynamicKey::string(testing::str(cx, "a")));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->value.as_integer(), 10);
    EXPECT_FALSE(map.contains_key(DynamicKey::string(interned_a)));
    EXPECT_EQ(map.get(DynamicKey::string(plain_b))->as_integer(), 20);
  });
}

}  // namespace
}  // namespace kestrune::avm2
