// The RegExp record: lazy compilation, UTF-16 positions over the engine's
// UTF-8, the subject cache's cursor, and what a rejected pattern does.
#include <string>
#include <vector>

#include "../avm2_fixture.hpp"
#include "core/avm2/regexp/regexp.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::str;

AvmString wide(Context& cx, std::u16string_view units) {
  return AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(units));
}

TEST_F(Avm2Test, RegExpPositionsAreUtf16UnitsOfTheSubject) {
  run([&](Context& cx, testing::TestRoot&) {
    RegExp re(str(cx, "y"));
    // "x", U+1F600 as a surrogate pair, "y": the match is at unit 3.
    const AvmString subject = wide(cx, u"x\xD83D\xDE00y");
    EXPECT_EQ(re.exec(subject, 0).value()->range, (UnitRange{3, 4}));
    // A start inside the pair moves on to the next character.
    EXPECT_EQ(re.exec(subject, 2).value()->range, (UnitRange{3, 4}));
    EXPECT_FALSE(re.exec(subject, 5).value());
    // Latin-1 units past the ASCII prefix are two UTF-8 bytes but one unit.
    RegExp groups(str(cx, "(\u00e9+)(z)?$"));
    const AvmString latin = str(cx, "ab\u00e9\u00e9");
    const auto m = groups.exec(latin, 0).value();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->range, (UnitRange{2, 4}));
    EXPECT_EQ(m->captures[0], (UnitRange{2, 4}));
    EXPECT_FALSE(m->captures[1]);
    // An unpaired surrogate is one unit (U+FFFD for the engine).
    RegExp after(str(cx, "z"));
    EXPECT_EQ(after.exec(wide(cx, u"\xD800z\xDC00z"), 2).value()->range, (UnitRange{3, 4}));
  });
}

TEST_F(Avm2Test, RegExpCursorWalksBackWhenASearchStartsEarlier) {
  run([&](Context& cx, testing::TestRoot&) {
    RegExp re(str(cx, "\u0101"));
    const AvmString subject = wide(cx, u"\u0101a\u0101b\u0101");
    std::vector<std::uint32_t> starts;
    for (std::uint64_t from : {0, 3, 1, 5, 0}) {
      const auto m = re.exec(subject, from).value();
      starts.push_back(m ? m->range.start : 99);
    }
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 4, 2, 99, 0}));
  });
}

TEST_F(Avm2Test, RegExpSourceOrFlagChangesRecompile) {
  run([&](Context& cx, testing::TestRoot&) {
    RegExp re(str(cx, "(a"));
    EXPECT_FALSE(re.exec(str(cx, "a"), 0).value());  // rejected: finds nothing
    re.set_source(str(cx, "A"));
    EXPECT_FALSE(re.exec(str(cx, "a"), 0).value());
    re.set_flags(RegExpFlags::from_text(wstr::WStr::from_latin1("Gix")));
    EXPECT_TRUE(re.exec(str(cx, "a"), 0).value());
    EXPECT_FALSE(re.flags().has(RegExpFlags::Global));
    EXPECT_TRUE(re.flags().has(RegExpFlags::Extended));
  });
}

}  // namespace
}  // namespace kestrune::avm2
