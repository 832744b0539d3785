/*
 * Checks when AvmString shares character storage and when it makes a new buffer, over substrings,
 * concatenation, static text and detaching, and that sharing survives a collection. Each test
 * makes its own arena and works inside with_strings; what must outlast that callback goes into
 * root.kept. Sharing is observed from outside: owner() names the string whose units a dependent
 * uses, equal data() pointers show that nothing was copied, and capacity() and used() describe a
 * buffer that can still grow. The last test covers index ranges that must be fatal.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/testing/fatal.hpp"
#include "common/avm_string.hpp"
#include "string_arena.hpp"

namespace kestrune::testing {
namespace {

using wstr::WStr;
using wstr::WString;

// Makes a wide string even when each unit would fit in a byte, which the tests mixing widths
// depend on.
WString wide_of(std::u16string_view units) {
  WString s = WString::with_capacity(static_cast<std::uint32_t>(units.size()), true);
  s.push_str(WStr::from_wide(units));
  return s;
}

// The end index is exclusive. An empty result and a single ASCII character come from the common
// strings; a longer one points into the original.
TEST(AvmString, SubstringsShareOrUseCommonStrings) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    AvmString abc = AvmString::new_wstr(cx.mc, latin1("abc"));
    EXPECT_TRUE(AvmString::ptr_eq(AvmString::substring(cx, abc, 1, 1), cx.common().empty_string()));
    AvmString b1 = AvmString::substring(cx, abc, 1, 2);
    AvmString b2 = AvmString::substring(cx, abc, 1, 2);
    EXPECT_TRUE(AvmString::ptr_eq(b1, cx.common().ascii_char('b')));
    EXPECT_TRUE(AvmString::ptr_eq(b1, b2));

    AvmString ab = AvmString::substring(cx, abc, 0, 2);
    EXPECT_EQ(ab, latin1("ab"));
    ASSERT_TRUE(ab.owner().has_value());
    EXPECT_TRUE(AvmString::ptr_eq(*ab.owner(), abc));
    EXPECT_EQ(ab.as_wstr().data(), abc.as_wstr().data()) << "no units copied";
    // A dependent has no buffer of its own, so both counts are zero although its length is 2.
    EXPECT_EQ(ab.capacity(), 0u);
    EXPECT_EQ(ab.used(), 0u);
  });
}

// middle is "bcde" and inner is units 2 to 4 of text. Its owner is text itself, so dependents do
// not form chains.
TEST(AvmString, ADependentOfADependentIsOwnedByTheFirstString) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    AvmString text = AvmString::new_wstr(cx.mc, latin1("abcdef"));
    AvmString middle = AvmString::substring(cx, text, 1, 5);
    AvmString inner = AvmString::substring(cx, middle, 1, 3);
    EXPECT_EQ(inner, latin1("cd"));
    ASSERT_TRUE(inner.owner().has_value());
    EXPECT_TRUE(AvmString::ptr_eq(*inner.owner(), text));
  });
}

// An owner counts in used() how far its buffer is filled. Appending in place needs a left operand
// that ends exactly there, since the units after it may already belong to another string.
TEST(AvmString, ConcatenationAppendsInPlaceOnlyAtTheUsedEnd) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    AvmString a = AvmString::new_wstr(cx.mc, latin1("a"));
    AvmString b = AvmString::new_wstr(cx.mc, latin1("b"));
    AvmString ab = AvmString::concat(cx.mc, a, b);
    EXPECT_EQ(ab, latin1("ab"));
    EXPECT_FALSE(ab.is_wide());
    EXPECT_FALSE(ab.owner().has_value());
    EXPECT_EQ(ab.capacity(), 32u);
    EXPECT_EQ(ab.used(), 2u);

    // ab ends at unit 2 and used is 2, so "c" is written behind it in the same buffer. The result
    // depends on ab, and used moves to 3.
    AvmString abc = AvmString::concat(cx.mc, ab, AvmString::new_wstr(cx.mc, latin1("c")));
    EXPECT_EQ(abc, latin1("abc"));
    ASSERT_TRUE(abc.owner().has_value());
    EXPECT_TRUE(AvmString::ptr_eq(*abc.owner(), ab));
    EXPECT_EQ(abc.as_wstr().data(), ab.as_wstr().data());
    EXPECT_EQ(ab.used(), 3u);
    EXPECT_EQ(ab, latin1("ab")) << "the left operand's units do not change";

    // ab still ends at 2 but used is now 3. Writing "d" in place would turn abc into "abd", so a
    // new buffer is made.
    AvmString abd = AvmString::concat(cx.mc, ab, AvmString::new_wstr(cx.mc, latin1("d")));
    EXPECT_EQ(abd, latin1("abd"));
    EXPECT_FALSE(abd.owner().has_value()) << "ab no longer ends at the used end";
    EXPECT_EQ(abd.capacity(), 32u);
    EXPECT_EQ(abd.used(), 3u);
    EXPECT_EQ(abc, latin1("abc"));
    EXPECT_EQ(ab.used(), 3u);
  });
}

// Covers the usual loop that builds a string piece by piece: 1000 appends may make only a handful
// of buffers, and the earlier results must stay intact.
TEST(AvmString, AppendingToTheLastResultReusesOneBuffer) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    AvmString x = cx.common().ascii_char('x');
    AvmString s = AvmString::new_wstr(cx.mc, latin1("start"));
    std::vector<AvmString> results;
    for (int i = 0; i < 1000; ++i) {
      s = AvmString::concat(cx.mc, s, x);
      results.push_back(s);
    }
    // Every intermediate result still reads as it did.
    for (std::size_t i = 0; i < results.size(); ++i) {
      // The five letters of "start" plus i + 1 appended ones; the newest "x" is at index i + 5.
      EXPECT_EQ(results[i].len(), 5 + i + 1);
      EXPECT_EQ(results[i].as_wstr().unit(static_cast<std::uint32_t>(i + 5)), 'x');
    }
    // A new buffer only when the last one is full (twice the total each time).
    int buffers = 0;
    // A result without an owner is the first string of a new buffer, so counting those counts the
    // buffers.
    for (AvmString r : results) buffers += r.owner().has_value() ? 0 : 1;
    EXPECT_EQ(buffers, 6);  // capacities 32, 66, 132, 264, 528, 1056
    // Keeps the results reachable for the collection that follows this callback.
    root.kept = results;
  });
  // The shared buffers survive a collection through their dependents.
  arena.collect_all();
  with_strings(arena, [](StringContext&, StringRoot& root) {
    EXPECT_EQ(root.kept.back().len(), 1005u);
    EXPECT_EQ(root.kept.back().as_wstr().slice(0, 6), latin1("startx"));
  });
}

// The joined text would fit in bytes, yet the result is wide because one operand is. Comparison
// with a narrow string goes by units, so the widths may differ.
TEST(AvmString, ConcatenatingNarrowAndWideGivesAWideBuffer) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    AvmString narrow = AvmString::new_wstr(cx.mc, latin1("ab"));
    AvmString wide = AvmString::from_wstring(cx.mc, wide_of(u"cd"));
    AvmString joined = AvmString::concat(cx.mc, narrow, wide);
    EXPECT_TRUE(joined.is_wide());
    EXPECT_EQ(joined, latin1("abcd"));
  });
}

// A narrow piece appended onto a wide string goes into the wide buffer,
// widened: one buffer for the whole loop, as with pieces of one width.
TEST(AvmString, NarrowPiecesAppendInPlaceOntoAWideString) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    AvmString s = AvmString::from_wstring(cx.mc, wide_of(u"\u3042"));
    // 0xE9 is above ASCII, so this also shows that a byte is widened by its value, to 0x00E9, and
    // is not taken as UTF-8.
    const AvmString piece = AvmString::new_wstr(cx.mc, latin1("\xe9z"));
    std::vector<AvmString> results;
    for (int i = 0; i < 1000; ++i) {
      s = AvmString::concat(cx.mc, s, piece);
      results.push_back(s);
    }
    int buffers = 0;
    for (AvmString r : results) buffers += r.owner().has_value() ? 0 : 1;
    // Lengths are odd, 1 + 2k. The first buffer holds up to 31 units; a total of 33 then asks for
    // 66, 67 for 134, and so on to 1087 for 2174, which holds the final 2001.
    EXPECT_EQ(buffers, 7);  // capacities 32, 66, 134, 270, 542, 1086, 2174
    for (std::size_t i = 0; i < results.size(); ++i) {
      ASSERT_TRUE(results[i].is_wide());
      ASSERT_EQ(results[i].len(), 1 + 2 * (i + 1));
      EXPECT_EQ(results[i].as_wstr().unit(0), 0x3042);
      EXPECT_EQ(results[i].as_wstr().unit(static_cast<std::uint32_t>(2 * i + 1)), 0xE9);
      EXPECT_EQ(results[i].as_wstr().unit(static_cast<std::uint32_t>(2 * i + 2)), 'z');
    }
    // Zero because the piece fits: s ends at the used end, and 2001 + 2 is within 2174.
    EXPECT_EQ(AvmString::concat_buffer_bytes(s, piece), 0u);
    root.kept = results;
  });
  // A wide piece onto a narrow string still makes a new, wide buffer.
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    // Being a concatenation result, narrow has spare room and ends at its used end, so only its
    // width prevents appending in place.
    const AvmString narrow = AvmString::concat(cx.mc, AvmString::new_wstr(cx.mc, latin1("ab")),
                                               cx.common().ascii_char('c'));
    const AvmString wide = AvmString::from_wstring(cx.mc, wide_of(u"\u3044"));
    // The total of 4 units gets the minimum of 32, at two bytes each.
    EXPECT_EQ(AvmString::concat_buffer_bytes(narrow, wide), 64u);
    const AvmString joined = AvmString::concat(cx.mc, narrow, wide);
    EXPECT_FALSE(joined.owner().has_value());
    EXPECT_EQ(joined.capacity(), 32u);
  });
}

// Each case joins a string to itself, so the total length is twice the value of each.
TEST(AvmString, ConcatenationCapacityRule) {
  struct Case {
    std::uint32_t each;
    std::uint32_t capacity;
  };
  // A total below 32 gets 32 units, and larger ones get double: 16 + 16 gives 64. Past 1,048,576
  // the spare room stops growing, so 1,200,000 gets 1,048,576 more, which is 2,248,576. The case
  // of 524,288 sits exactly on that limit, where both rules agree.
  for (Case c : {Case{1, 32}, Case{15, 32}, Case{16, 64}, Case{300'000, 1'200'000}, Case{524'288, 2'097'152},
                 Case{600'000, 2'248'576}}) {
    auto arena = make_string_arena();
    with_strings(arena, [&](StringContext& cx, StringRoot&) {
      std::string text(c.each, 'q');
      AvmString part = AvmString::new_wstr(cx.mc, latin1(text));
      AvmString joined = AvmString::concat(cx.mc, part, part);
      EXPECT_EQ(joined.len(), 2 * c.each);
      EXPECT_EQ(joined.capacity(), c.capacity) << c.each << " + " << c.each;
      EXPECT_EQ(joined.used(), 2 * c.each);
    });
  }
}

// Pointer equality shows that the operand itself is returned, and the object count that nothing
// else was created on the way.
TEST(AvmString, ConcatenationWithAnEmptyOperandReturnsTheOther) {
  auto arena = make_string_arena();
  with_strings(arena, [&](StringContext& cx, StringRoot&) {
    AvmString text = AvmString::new_wstr(cx.mc, latin1("text"));
    AvmString empty = AvmString::new_wstr(cx.mc, latin1(""));
    const std::size_t objects = arena.metrics().live_objects;
    EXPECT_TRUE(AvmString::ptr_eq(AvmString::concat(cx.mc, text, empty), text));
    EXPECT_TRUE(AvmString::ptr_eq(AvmString::concat(cx.mc, empty, text), text));
    EXPECT_EQ(arena.metrics().live_objects, objects) << "nothing allocated";
  });
}

// The string points straight at kText, which is static so that it outlives the string. With a
// capacity of 0 there is no room to append, so joining copies into a new buffer.
TEST(AvmString, StaticStringsNeverAppendInPlace) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    static constexpr std::string_view kText = "static";
    AvmString s = AvmString::new_static(cx.mc, kText);
    EXPECT_EQ(s.as_wstr().data(), kText.data()) << "not copied";
    EXPECT_EQ(s.capacity(), 0u);
    AvmString joined = AvmString::concat(cx.mc, s, cx.common().ascii_char('!'));
    EXPECT_FALSE(joined.owner().has_value());
    EXPECT_EQ(joined, latin1("static!"));
  });
}

// Covers the three ranges: 0x41 is a shared common string, 0xE9 is narrow but new on each call,
// and 0x3042 needs a wide string.
TEST(AvmString, NewChar) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    EXPECT_TRUE(AvmString::ptr_eq(AvmString::new_char(cx, 0x41), cx.common().ascii_char('A')));
    AvmString e = AvmString::new_char(cx, 0xE9);
    EXPECT_FALSE(e.is_wide());
    EXPECT_EQ(e.len(), 1u);
    EXPECT_EQ(e.as_wstr().unit(0), 0xE9);
    EXPECT_FALSE(AvmString::ptr_eq(e, AvmString::new_char(cx, 0xE9))) << "only ASCII is shared";
    AvmString a = AvmString::new_char(cx, 0x3042);
    EXPECT_TRUE(a.is_wide());
    EXPECT_EQ(a.as_wstr().unit(0), 0x3042);
  });
}

// A string without an owner is returned as it is. A dependent is copied into storage of exactly
// its own length, 3, without the spare room a concatenation gets.
TEST(AvmString, Detach) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    AvmString text = AvmString::new_wstr(cx.mc, latin1("hello"));
    EXPECT_TRUE(AvmString::ptr_eq(AvmString::detach(cx.mc, text), text));
    AvmString ell = AvmString::substring(cx, text, 1, 4);
    AvmString copy = AvmString::detach(cx.mc, ell);
    EXPECT_FALSE(copy.owner().has_value());
    EXPECT_EQ(copy, latin1("ell"));
    EXPECT_NE(copy.as_wstr().data(), ell.as_wstr().data());
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(copy.used(), 3u);
  });
}

// Unlike the append test, this one roots only the dependent, so the owner can be reached through
// nothing else when the collection runs.
TEST(AvmString, ADependentStringKeepsItsOwnerAlive) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot& root) {
    AvmString text = AvmString::new_wstr(cx.mc, latin1("a longer text"));
    root.kept.push_back(AvmString::substring(cx, text, 2, 8));  // only the substring is rooted
  });
  arena.collect_all();
  with_strings(arena, [](StringContext&, StringRoot& root) {
    EXPECT_EQ(root.kept[0], latin1("longer"));
    EXPECT_EQ(*root.kept[0].owner(), latin1("a longer text"));
  });
}

// The width follows from the decoded characters: C3 A9 becomes the single unit 0xE9 and stays
// narrow, while U+20AC needs a wide string.
TEST(AvmString, Utf8Constructors) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    AvmString cafe = AvmString::new_utf8(cx.mc, "caf\xC3\xA9");
    EXPECT_FALSE(cafe.is_wide());
    EXPECT_EQ(cafe.len(), 4u);
    EXPECT_EQ(cafe.as_wstr().unit(3), 0xE9);
    AvmString euro = AvmString::new_utf8_cow(cx.mc, std::string("\xE2\x82\xAC"));
    EXPECT_TRUE(euro.is_wide());
    EXPECT_EQ(euro.as_wstr().unit(0), 0x20AC);
    AvmString ascii = AvmString::new_utf8_cow(cx.mc, std::string("plain"));
    EXPECT_FALSE(ascii.is_wide());
    EXPECT_EQ(ascii, latin1("plain"));
    // C3 starts a two-byte sequence that never comes. The bytes constructor keeps it as the unit
    // 0xC3 instead of failing or putting in a replacement character.
    const std::uint8_t lone[] = {'x', 0xC3};
    AvmString lenient = AvmString::new_utf8_bytes(cx.mc, lone);
    EXPECT_EQ(lenient.len(), 2u);
    EXPECT_EQ(lenient.as_wstr().unit(1), 0xC3);
    EXPECT_EQ(fmt::format("{} {:?}", cafe, ascii), "caf\xC3\xA9 \"plain\"");
  });
}

// Equal strings must hash alike or hashed lookups would miss them, so the hash may not depend on
// the width of storage.
TEST(AvmString, EqualityAndHashFollowTheUnits) {
  auto arena = make_string_arena();
  with_strings(arena, [](StringContext& cx, StringRoot&) {
    AvmString narrow = AvmString::new_wstr(cx.mc, latin1("abc"));
    AvmString wide = AvmString::from_wstring(cx.mc, wide_of(u"abc"));
    EXPECT_EQ(narrow, wide);
    EXPECT_FALSE(AvmString::ptr_eq(narrow, wide));
    EXPECT_EQ(std::hash<AvmString>{}(narrow), std::hash<AvmString>{}(wide));
  });
}

// The first range ends past the three units of "abc". The second lies within them but ends before
// it starts, and goes through new_dependent directly.
TEST(AvmStringDeathTest, SubstringOutsideTheStringIsFatal) {
  auto arena = make_string_arena();
  OSTREL_EXPECT_FATAL(with_strings(arena,
                                   [](StringContext& cx, StringRoot&) {
                                     AvmString abc = AvmString::new_wstr(cx.mc, latin1("abc"));
                                     AvmString::substring(cx, abc, 2, 4);
                                   }),
                      "string indices out of bounds");
  OSTREL_EXPECT_FATAL(with_strings(arena,
                                   [](StringContext& cx, StringRoot&) {
                                     AvmString abc = AvmString::new_wstr(cx.mc, latin1("abc"));
                                     AvmString::new_dependent(cx.mc, abc, 2, 1);
                                   }),
                      "string indices out of bounds");
}

}  // namespace
}  // namespace kestrune::testing
