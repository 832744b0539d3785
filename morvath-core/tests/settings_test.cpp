/*
 * Checks how settings are read from text and from the command line, and how one set of them is
 * laid over another. Values that cannot be read come back as an empty optional, and for options a
 * warning is logged as well, so the tests look at both the result and a log capture. The same
 * emptiness carries through to overriding, where an empty field means that nothing was said about
 * it. Most checks are tables, with the input printed when a row fails.
 */
#include "morvath/settings.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"

namespace morvath {
namespace settings_test {

// The log target that the warnings must carry; a warning with the right text under another target
// would not match.
constexpr std::string_view kTarget = "morvath_core::settings";

struct ColorCase {
  const char* text;
  std::optional<Rgb> expected;
};

// Outer white space goes first, then all leading # signs, and exactly six bytes must remain, read
// as three pairs of hex digits. In "+0b1c2" the first pair is "+0", which reads as 0, while the
// pair "++" in "++12345" has no digit and fails. "#12 456" has six bytes too, but its middle pair
// begins with a space.
TEST(ParseColor, Table) {
  const ColorCase cases[] = {
      {"#a0b1c2", Rgb{0xa0, 0xb1, 0xc2}},
      {"  ##A0b1C2 ", Rgb{0xa0, 0xb1, 0xc2}},
      {"102030", Rgb{0x10, 0x20, 0x30}},
      {"\u00a0\u3000#ffffff\u2003", Rgb{0xff, 0xff, 0xff}},  // Unicode spaces
      {"+0b1c2", Rgb{0x00, 0xb1, 0xc2}},                     // one plus sign is read by the number
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"red", std::nullopt},
      {"#12 456", std::nullopt},
      {"#-12345", std::nullopt},
      {"++12345", std::nullopt},
      {"#+", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#gg0000", std::nullopt},
      {"#\u00e9\u00e9\u00e9", std::nullopt},  // six bytes, no digits
  };
  for (const auto& c : cases) EXPECT_EQ(settings::parse_color(c.text), c.expected) << '"' << c.text << '"';
}

TEST(FormatColor, LowerCaseSixDigits) {
  EXPECT_EQ(settings::format_color(Rgb{0xab, 0x0c, 0xef}), "#ab0cef");
  EXPECT_EQ(settings::format_color(Rgb{0, 0, 0}), "#000000");
}

// A missing value is treated like a wrong one: no result and a warning naming the option. The
// capture must still be empty after the two good words, so it is checked before the bad ones are
// tried.
TEST(ParseBool, ExactWordsOnlyAndWarnsOtherwise) {
  base::log::Capture capture("warn");
  EXPECT_EQ(settings::parse_bool("--glass", "true"), true);
  EXPECT_EQ(settings::parse_bool("--glass", "false"), false);
  EXPECT_TRUE(capture.records().empty());
  EXPECT_EQ(settings::parse_bool("--glass", "TRUE"), std::nullopt);
  EXPECT_EQ(settings::parse_bool("--seconds", std::nullopt), std::nullopt);
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Warn, "--glass needs true or false"));
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Warn, "--seconds needs true or false"));
}

// The expected settings are written by position: seconds, then glass, then the background colour.
struct OverrideCase {
  std::vector<std::string> arguments;
  Settings expected;
  std::size_t warnings;
};

// Unknown arguments such as /p and 1234 are passed over in silence, and option names must match in
// case, so --SECONDS counts as unknown. A known option takes the next argument as its value
// whatever it looks like, and gives one warning if that is bad or absent.
TEST(ApplyCommandLine, Table) {
  const Rgb c102030{0x10, 0x20, 0x30};
  const OverrideCase cases[] = {
      {{}, {}, 0},
      {{"/s"}, {}, 0},
      {{"/p", "1234", "--seconds", "false"}, {false, std::nullopt, std::nullopt}, 0},
      {{"--glass", "true", "--seconds", "true"}, {true, true, std::nullopt}, 0},
      // A later occurrence replaces the earlier one, even by nothing.
      {{"--glass", "true", "--glass", "maybe"}, {}, 1},
      // The value of --seconds is the text --glass; "false" is then skipped.
      {{"--seconds", "--glass", "false"}, {}, 1},
      {{"--background-color", "#102030", "--background-color", "nope"}, {std::nullopt, std::nullopt, c102030}, 1},
      {{"--background-color"}, {}, 1},
      {{"--background-color", "--seconds", "true"}, {}, 1},  // the bad value is consumed
      {{"--SECONDS", "true"}, {}, 0},
      {{"--seconds"}, {}, 1},
  };
  for (const auto& c : cases) {
    // A new capture for each row keeps the warnings of earlier rows out of the count.
    base::log::Capture capture("warn");
    Settings got = settings::apply_command_line(c.arguments);
    std::string joined;
    for (const auto& a : c.arguments) joined += a + ' ';
    EXPECT_EQ(got, c.expected) << joined;
    EXPECT_EQ(capture.records().size(), c.warnings) << joined;
  }
}

TEST(ApplyCommandLine, ColourWarningText) {
  base::log::Capture capture("warn");
  std::vector<std::string> arguments{"--background-color", "blue"};
  settings::apply_command_line(arguments);
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Warn, "--background-color needs a value like #rrggbb"));
}

// A field that is set wins even when it holds false, and an empty one leaves the stored value
// alone. Testing the value instead of its presence would break the second check, where false must
// replace true.
TEST(Settings, OverridesReplaceFieldByField) {
  Settings stored{true, false, Rgb{1, 2, 3}};
  EXPECT_EQ(stored.overridden_by(Settings{}), stored);
  EXPECT_EQ(stored.overridden_by(Settings{false, std::nullopt, std::nullopt}), (Settings{false, false, Rgb{1, 2, 3}}));
  EXPECT_EQ(stored.overridden_by(Settings{std::nullopt, true, Rgb{9, 9, 9}}), (Settings{true, true, Rgb{9, 9, 9}}));
  EXPECT_EQ(Settings{}.overridden_by(Settings{std::nullopt, true, std::nullopt}),
            (Settings{std::nullopt, true, std::nullopt}));
}

}  // namespace
}  // namespace morvath
