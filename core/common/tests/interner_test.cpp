/*
 * Checks the table that gives equal texts one shared string object, along with the common strings
 * it holds from the start. Work happens inside mutations opened by with_strings, and collections
 * run between them, so a string lives on only if the root still reaches it. Table entries alone do
 * not keep an ordinary string alive. Object identity is tested with ptr_eq, text with ==, and the
 * table's size with entry_count, whose floor is the count of common strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/testing/fatal.hpp"
#include "common/string_interner.hpp"
#include "string_arena.hpp"

namespace kestrune::testing {
namespace {

using wstr::WStr;
using wstr::WString;

// Stores ASCII text in wide form, so a test can hold the same units in both representations.
WString wide_copy(std::string_view ascii) {
  WString s = WString::with_capacity(static_cast<std::uint32_t>(ascii.size()), true);
  for (char c : ascii) s.push_unit(static_cast<std::uint16_t>(c));
  return s;
}

TEST(CommonStrings, HoldsTheAsciiCharactersTheEmptyStringAndTheNames) {
  EXPECT_EQ(CommonStrings::kNameCount, 319u);
  // 128 ASCII characters, the empty string and 319 names make 448.
  EXPECT_EQ(CommonStrings::kCount, 448u);
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    const CommonStrings& common = cx.common();
    // The common strings are entered when the interner is built, before any lookup, so every later
    // entry count starts from this number.
    EXPECT_EQ(root.interner.entry_count(), CommonStrings::kCount);
    for (unsigned unit = 0; unit < 128; ++unit) {
      AvmString s = common.ascii_char(static_cast<std::uint8_t>(unit));
      ASSERT_EQ(s.len(), 1u);
      EXPECT_EQ(s.as_wstr().unit(0), unit);
      EXPECT_TRUE(s.is_interned());
    }
    EXPECT_TRUE(common.empty_string().is_empty());
    EXPECT_EQ(common.str_dunder_constructor(), latin1("__constructor__"));
    EXPECT_EQ(common.str_minus_Infinity(), latin1("-Infinity"));
    EXPECT_EQ(common.str_bracket_object_Object(), latin1("[object Object]"));
    EXPECT_EQ(common.str_Invalid_Date(), latin1("Invalid Date"));
    EXPECT_EQ(common.str_length(), latin1("length"));
    EXPECT_EQ(common.str_zoom(), latin1("zoom"));
    // Every name is a static interned string whose units lie in one constant block.
    for (std::size_t i = 0; i < CommonStrings::kNameCount; ++i) {
      AvmString s = common.name(static_cast<CommonStrings::Name>(i));
      EXPECT_TRUE(s.is_interned());
      EXPECT_EQ(s.capacity(), 0u);
      // Texts are numbered with the ASCII characters first and the empty string next, so name 0
      // has index 129.
      EXPECT_EQ(s, latin1(CommonStrings::text_of(CommonStrings::kAsciiCount + 1 + i)));
    }
  });
}

TEST(CommonStrings, AreTheObjectsThatInterningGives) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    AvmStringInterner& interner = root.interner;
    AvmString narrow = AvmString::new_wstr(cx.mc, latin1("length"));
    AvmString wide = AvmString::from_wstring(cx.mc, wide_copy("length"));
    // Lookup goes by units and not by storage width, so the narrow and the wide copy both lead to
    // the object made at startup.
    EXPECT_TRUE(AvmString::ptr_eq(interner.intern(cx.mc, narrow), cx.common().str_length()));
    EXPECT_TRUE(AvmString::ptr_eq(interner.intern(cx.mc, wide), cx.common().str_length()));
    EXPECT_FALSE(narrow.is_interned()) << "the argument is left unchanged";
    EXPECT_TRUE(AvmString::ptr_eq(interner.intern_static(cx.mc, "prototype"), cx.common().str_prototype()));
    EXPECT_TRUE(AvmString::ptr_eq(interner.intern_wstr(cx.mc, latin1("x")), cx.common().ascii_char('x')));
    EXPECT_TRUE(AvmString::ptr_eq(interner.intern_wstr(cx.mc, latin1("")), cx.common().empty_string()));
    // All five lookups above met existing entries, so none was added.
    EXPECT_EQ(interner.entry_count(), CommonStrings::kCount);
  });
  // They live as long as the interner.
  arena.collect_all();
  with_strings(
      arena, [](StringContext& cx, StringRoot&) { EXPECT_EQ(cx.common().str_onEnterFrame(), latin1("onEnterFrame")); });
}

TEST(AvmStringInterner, InterningADependentStringMakesAnOwnedCopy) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    AvmString text = AvmString::new_wstr(cx.mc, latin1("some property name"));
    // "some " takes units 0 to 4 and "property" the eight after it, hence 5 to 13. The result
    // depends on the longer string's units instead of owning its own.
    AvmString part = AvmString::substring(cx, text, 5, 13);
    AvmString interned = root.interner.intern(cx.mc, part);
    EXPECT_EQ(interned, latin1("property"));
    EXPECT_TRUE(interned.is_interned());
    // No owner means the interned copy stands by itself and does not keep the longer text alive.
    EXPECT_FALSE(interned.owner().has_value());
    EXPECT_FALSE(part.is_interned());
    // part was not marked as interned, so this call has to search by content, and it must find the
    // copy made above.
    EXPECT_TRUE(AvmString::ptr_eq(root.interner.intern(cx.mc, part), interned));
  });
}

TEST(AvmStringInterner, AnOwnedStringIsInternedItself) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    // This string owns its units and no equal entry exists yet, so the interner can enter the
    // object itself instead of a copy. Compare the dependent string in the test before.
    AvmString name = AvmString::new_wstr(cx.mc, latin1("myVariable"));
    AvmString interned = root.interner.intern(cx.mc, name);
    EXPECT_TRUE(AvmString::ptr_eq(interned, name));
    EXPECT_TRUE(name.is_interned());
    // Interning an interned string is a flag test: no lookup, no new entry.
    const std::size_t entries = root.interner.entry_count();
    EXPECT_TRUE(AvmString::ptr_eq(root.interner.intern(cx.mc, name), name));
    EXPECT_EQ(root.interner.entry_count(), entries);
    AvmString again = root.interner.intern_wstr(cx.mc, WString(latin1("myVariable").to_owned()));
    EXPECT_TRUE(AvmString::ptr_eq(again, name));
  });
}

TEST(AvmStringInterner, ReinterningAfterACollectionGivesAFreshObject) {
  auto arena = make_string_arena();
  // Only a weak pointer leaves the mutation. The string then has no strong holder, which is what
  // lets the collection below free it.
  gc::GcWeak<AvmStringRepr> old = with_strings(arena, [](StringContext& cx, StringRoot& root) {
    return root.interner.intern_wstr(cx.mc, latin1("transient")).downgrade(cx.mc);
  });
  const std::size_t entries = with_strings(
      arena, [](StringContext&, StringRoot& root) { return root.interner.entry_count(); });
  // The entry is still counted here, because no collection has run since the string was interned.
  EXPECT_EQ(entries, CommonStrings::kCount + 1);
  arena.collect_all();
  with_strings(arena, [&](StringContext& cx, StringRoot& root) {
    EXPECT_FALSE(old.upgrade(cx.mc).has_value()) << "nothing else held it";
    AvmString fresh = root.interner.intern_wstr(cx.mc, latin1("transient"));
    EXPECT_TRUE(fresh.is_interned());
    EXPECT_EQ(fresh, latin1("transient"));
    // The collection takes the count back to kCount and the new string raises it by one, so it
    // equals the earlier value. A leftover dead entry would make it one higher.
    EXPECT_EQ(root.interner.entry_count(), entries) << "the dead entry was dropped on the way";
    // Holding the string in the root carries it through the next collection, after which the same
    // text must give this very object.
    root.kept.push_back(fresh);
  });
  arena.collect_all();
  with_strings(arena, [&](StringContext& cx, StringRoot& root) {
    EXPECT_TRUE(AvmString::ptr_eq(root.interner.intern_static(cx.mc, "transient"), root.kept[0]));
  });
}

TEST(AvmStringInterner, DeadEntriesMakeRoomInsteadOfGrowing) {
  auto arena = make_string_arena();
  constexpr int kRound = 5000;
  for (int round = 0; round < 4; ++round) {
    with_strings(arena, [&](StringContext& cx, StringRoot& root) {
      for (int i = 0; i < kRound; ++i) {
        // The round number is part of the text, so the four rounds intern 20000 different strings
        // and no insertion can reuse an entry from an earlier round.
        root.interner.intern_wstr(cx.mc, WString::from_utf8_parts(fmt::format("name{}_{}", round, i)));
      }
    });
    arena.collect_all();  // none of them is kept
  }
  with_strings(arena, [&](StringContext& cx, StringRoot& root) {
    // Each collection drops the entries of the strings it frees.
    EXPECT_EQ(root.interner.entry_count(), CommonStrings::kCount);
    // Lookups still find live strings and never dead ones.
    AvmString kept = root.interner.intern_wstr(cx.mc, latin1("kept"));
    EXPECT_TRUE(AvmString::ptr_eq(root.interner.intern_static(cx.mc, "kept"), kept));
    EXPECT_TRUE(AvmString::ptr_eq(root.interner.intern_static(cx.mc, "length"), cx.common().str_length()));
  });
}

TEST(AvmStringInterner, LiveStringsSurviveManyRemovalsAndRebuilds) {
  // Live and dead entries interleaved: every live string must stay findable
  // while the dead ones are shifted out around it.
  auto arena = make_string_arena();
  with_strings(arena, [&](StringContext& cx, StringRoot& root) {
    for (int i = 0; i < 4000; ++i) {
      AvmString s = root.interner.intern_wstr(cx.mc, WString::from_utf8_parts(fmt::format("s{}", i)));
      // Keeps every third string, 1334 of the 4000, so string i is found at kept[i / 3]: "s6" is
      // kept[2].
      if (i % 3 == 0) root.kept.push_back(s);
    }
  });
  arena.collect_all();
  with_strings(arena, [&](StringContext& cx, StringRoot& root) {
    // The collection dropped every dead entry, across runs of the table that
    // wrap around its end, before anything was looked up.
    EXPECT_EQ(root.interner.entry_count(), CommonStrings::kCount + root.kept.size());
    // Texts that died are interned anew while the live ones are looked up, so 2666 insertions are
    // mixed in with the searches.
    for (int i = 0; i < 4000; ++i) {
      const std::string text = fmt::format("s{}", i);
      AvmString s = root.interner.intern_wstr(cx.mc, WString::from_utf8_parts(text));
      if (i % 3 == 0) {
        EXPECT_TRUE(AvmString::ptr_eq(s, root.kept[i / 3])) << text;
      }
    }
    // A second pass, now that the insertions above have filled the table again: they must not have
    // hidden or replaced a live entry.
    for (int i = 0; i < 4000; i += 3) {
      EXPECT_TRUE(AvmString::ptr_eq(root.interner.intern_wstr(cx.mc, WString::from_utf8_parts(fmt::format("s{}", i))),
                                    root.kept[i / 3]));
    }
  });
}

TEST(AvmStringInterner, HashIsFnv1aOverTheLengthAndUnits) {
  // Start value and multiplier are the published 64-bit FNV-1a constants.
  std::uint64_t expected = 0xcbf29ce484222325ull;
  // An empty string feeds in only its length, as four zero bytes. XOR with zero changes nothing,
  // so each step is just the multiplication.
  for (int i = 0; i < 4; ++i) expected = (expected ^ 0) * 0x100000001b3ull;
  EXPECT_EQ(AvmStringInterner::hash(latin1("")), expected);
  const std::uint16_t wide_a[] = {0x61};
  // Equal units must hash alike in both widths, or a wide string would miss the entry made for its
  // narrow twin.
  EXPECT_EQ(AvmStringInterner::hash(latin1("a")), AvmStringInterner::hash(WStr::from_wide(wide_a)));
}

// The constant form that tables of names are hashed with agrees with the
// hash of the string, narrow or wide.
TEST(AvmStringInterner, HashOfLatin1BytesIsTheStringsHash) {
  // Being inside static_assert, this also proves that the function can run at compile time.
  static_assert(AvmStringInterner::hash_of_latin1("x") != AvmStringInterner::hash_of_latin1("y"));
  // 300 is 0x012C, so mixing in only the low byte of the length would show up here.
  const std::string long_name(300, 'q');  // a length word with two bytes set
  for (std::string_view bytes :
       {std::string_view(""), std::string_view("toString"), std::string_view("caf\xE9"), std::string_view(long_name)}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(AvmStringInterner::hash_of_latin1(bytes), AvmStringInterner::hash(latin1(bytes)));
    std::vector<std::uint16_t> units(bytes.begin(), bytes.end());
    // Where char is signed, the byte 0xE9 widens to 0xFFE9; the mask brings it back to 0x00E9, the
    // Latin-1 unit.
    for (auto& u : units) u &= 0xFF;
    EXPECT_EQ(AvmStringInterner::hash_of_latin1(bytes), AvmStringInterner::hash(WStr::from_wide(units)));
  }
}

// Interning with a hash worked out beforehand finds the same string as
// interning the text, and a new one is found by the text afterwards.
TEST(AvmStringInterner, InterningWithAGivenHashMeetsTheOtherForms) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    const AvmString first = root.interner.intern_wstr(cx.mc, latin1("alpha"));
    EXPECT_TRUE(AvmString::ptr_eq(
        root.interner.intern_static(cx.mc, "alpha", AvmStringInterner::hash_of_latin1("alpha")), first));
    // The reverse direction: this string goes in under the given hash and is then sought by text.
    // If the two hashes differed, the search would miss it and make a second object.
    const AvmString second = root.interner.intern_static(cx.mc, "beta", AvmStringInterner::hash_of_latin1("beta"));
    EXPECT_TRUE(AvmString::ptr_eq(root.interner.intern_wstr(cx.mc, latin1("beta")), second));
  });
}

}  // namespace
}  // namespace kestrune::testing
