/*
 * Checks how the program's argument becomes a mode and a file path, and how text becomes an
 * unsigned 64-bit window handle. Each table row pairs an input with its expected result, and one
 * loop runs them all. Whether a file exists is answered by a lambda passed to choose_mode, so a
 * row can name a file that is on no disk.
 */
#include "morvath_windows/command_line.hpp"

#include <gtest/gtest.h>

#include <set>

namespace morvath::windows {
namespace {

struct ModeCase {
  // No value means no argument was given, a separate case from the empty string, though both end
  // in full screen.
  std::optional<std::string> argument;
  Mode mode;
  const char* path;
};

TEST(ChooseMode, Table) {
  // "face.svg" and "dir/clock.swf" are left out so that their rows pass on the extension alone.
  // "/existing/dir" is in, to show that an existing path wins over its leading slash, while "/x"
  // is absent and falls back to full screen.
  const std::set<std::string> existing = {"Face.SVG", "face.json", "x", "/existing/dir"};
  auto exists = [&](const std::string& path) { return existing.contains(path); };
  const ModeCase cases[] = {
      {std::nullopt, Mode::FullScreen, ""},
      {"/s", Mode::FullScreen, ""},
      {"/S", Mode::FullScreen, ""},
      {"-S", Mode::FullScreen, ""},
      {"/s:123", Mode::FullScreen, ""},
      {"/c", Mode::Settings, ""},
      {"-C", Mode::Settings, ""},
      {"/C:1234", Mode::Settings, ""},
      {"/p", Mode::Preview, ""},
      {"/P", Mode::Preview, ""},
      {"-p:5", Mode::Preview, ""},
      {"/x", Mode::FullScreen, ""},
      {"/sx", Mode::FullScreen, ""},
      {"", Mode::FullScreen, ""},
      {"face.svg", Mode::File, "face.svg"},
      {"dir/clock.swf", Mode::File, "dir/clock.swf"},
      {"C:\\faces\\a.svg", Mode::File, "C:\\faces\\a.svg"},  // the colon cut applies to switches only
      {".svg", Mode::File, ".svg"},
      {"Other.SVG", Mode::FullScreen, ""},   // the extension test is exact
      {"Face.SVG", Mode::File, "Face.SVG"},  // ... but an existing file is played
      {"face.json", Mode::File, "face.json"},
      {"other.json", Mode::FullScreen, ""},
      {"x", Mode::File, "x"},
      {"/existing/dir", Mode::File, "/existing/dir"},
  };
  for (const auto& c : cases) {
    auto choice = choose_mode(c.argument, exists);
    EXPECT_EQ(choice.mode, c.mode) << c.argument.value_or("(none)");
    EXPECT_EQ(choice.path, c.path) << c.argument.value_or("(none)");
  }
}

TEST(ChooseMode, UnicodeLowerCasingOfTheSwitch) {
  auto none = [](const std::string&) { return false; };
  // U+0130 lower-cases to two code points, so the text is no longer two bytes.
  EXPECT_EQ(choose_mode(std::string("/\xc4\xb0"), none).mode, Mode::FullScreen);
  EXPECT_EQ(choose_mode(std::string("\xef\xbc\x8fs"), none).mode, Mode::FullScreen);  // full-width solidus
}

TEST(ParseWindowHandle, Table) {
  struct Case {
    const char* text;
    // Empty when the text must be refused, which keeps a refusal apart from "0", a valid result of
    // 0.
    std::optional<std::uint64_t> value;
  };
  // Blanks, the no-break space included, are dropped at the ends but refused inside, as in "1 2".
  // UINT64_MAX is the last value accepted; one more is refused, not wrapped to 0.
  const Case cases[] = {
      {"123", 123},
      {"00123", 123},
      {"+123", 123},
      {" \t 42\u00a0", 42},
      {"0", 0},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-5", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"12a", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"1 2", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // an Arabic-Indic digit
  };
  for (const auto& c : cases) EXPECT_EQ(parse_window_handle(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace morvath::windows
