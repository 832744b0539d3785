// The name table's lookups with and without case, in small (scanned) and
// large (indexed) maps, and the first-entry read of "__proto__".
#include <string>

#include <gtest/gtest.h>

#include "core/avm1/property_map.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Harness;
using testing::str;

TEST(PropertyMap, CaseVariantsResolveByModeInSmallAndIndexedMaps) {
  for (const int others : {0, 30}) {  // 30 more keys put the map past its scanning size
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      PropertyMap<int> map;
      // "Foo" then "foo" stored with case: two entries; a later store of
      // "FOO" without case replaces the first of them.
      map.insert(str(cx, "Foo"), 1, true);
      for (int i = 0; i < others; ++i) map.insert(str(cx, "key" + std::to_string(i)), 100 + i, true);
      map.insert(str(cx, "foo"), 2, true);
      const std::size_t size = map.size();
      map.insert(str(cx, "FOO"), 3, false);
      EXPECT_EQ(map.size(), size) << others;

      const auto at = [&](std::string_view key, bool cs) -> int {
        const int* v = map.get(wstr::WStr::from_latin1(key), cs);
        return v ? *v : -1;
      };
      EXPECT_EQ(at("Foo", true), 3) << others;
      EXPECT_EQ(at("foo", true), 2) << others;
      EXPECT_EQ(at("FOO", true), -1) << others;
      EXPECT_EQ(at("fOO", false), 3) << others;  // the first in insertion order
      EXPECT_EQ(at("key7", true), others > 7 ? 107 : -1) << others;

      // Removing the first variant leaves the other one found either way.
      map.remove(wstr::WStr::from_latin1("Foo"), true);
      EXPECT_EQ(at("FOO", false), 2) << others;
      EXPECT_EQ(at("foo", true), 2) << others;
      EXPECT_EQ(at("Foo", true), -1) << others;
    });
  }
}

TEST(PropertyMap, FirstEntryReadFindsTheKeyByIdentityOrByText) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const AvmString proto = str(cx, "__proto__");
    const AvmString other_copy = AvmString::new_utf8(cx.mc, "__proto__");
    const std::uint64_t hash = property_key_hash(proto.as_wstr());

    PropertyMap<int> first;
    first.insert(proto, 1, true);
    first.insert(str(cx, "x"), 2, true);
    ASSERT_NE(first.get_first_or_hashed(proto, hash, true), nullptr);
    EXPECT_EQ(*first.get_first_or_hashed(proto, hash, true), 1);
    ASSERT_NE(first.get_first_or_hashed(other_copy, hash, true), nullptr);
    EXPECT_EQ(*first.get_first_or_hashed(other_copy, hash, true), 1);

    // Stored later than another key, or not at all.
    PropertyMap<int> later;
    later.insert(str(cx, "x"), 2, true);
    later.insert(other_copy, 5, true);
    ASSERT_NE(later.get_first_or_hashed(proto, hash, true), nullptr);
    EXPECT_EQ(*later.get_first_or_hashed(proto, hash, true), 5);
    PropertyMap<int> none;
    none.insert(str(cx, "x"), 2, true);
    EXPECT_EQ(none.get_first_or_hashed(proto, hash, true), nullptr);
  });
}

}  // namespace
}  // namespace kestrune::avm1
