/*
 * Checks how settings are read from registry values and how they are kept in the file-backed
 * store. Two table tests hand raw pairs of type and bytes straight to the decoders. The store
 * tests go through load_settings and save_settings instead, and use a raw key or a hand-written
 * store file to plant values that a save would not produce. They then compare the loaded settings,
 * the stored bytes or the logged warnings. An absent field means that the face's own default
 * applies, so absent and false are kept apart throughout.
 */
#include "morvath_windows/registry_settings.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"

#include "support/temp_config_home.hpp"

#include <cstdlib>
#include <fstream>

namespace morvath::windows {
namespace {

namespace reg = platform::registry;
using Bytes = std::vector<std::uint8_t>;

// These are the type numbers Windows itself uses for registry values, spelled out because no
// Windows header is included here.
constexpr std::uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kDwordBe = 5, kMultiSz = 7, kQword = 11;

// Gives the bytes of a registry string, low byte first: '#' becomes 23 00. The text is a view with
// its own length, so NULs inside it are kept, and nul = false leaves the terminator off.
Bytes utf16(std::u16string_view text, bool nul = true) {
  Bytes out;
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xff));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  if (nul) out.insert(out.end(), {0, 0});
  return out;
}

TEST(DecodeFlag, Table) {
  struct Case {
    std::uint32_t type;
    Bytes data;
    std::optional<bool> expected;
  };
  // A flag needs a 32-bit type and exactly four bytes, and any non-zero number is true. The last
  // two rows have a fitting length but the wrong type, so length alone does not let a value
  // through.
  const Case cases[] = {
      {kDword, {1, 0, 0, 0}, true},
      {kDword, {0, 0, 0, 0}, false},
      {kDword, {0, 0, 0, 1}, true},  // 16,777,216: non-zero
      {kDwordBe, {0, 0, 0, 1}, true},
      {kDwordBe, {0, 0, 0, 0}, false},
      {kDword, {1, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},  // 8 bytes
      {kDword, {1, 0, 0}, std::nullopt},
      {kQword, {1, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {kSz, {1, 0, 0, 0}, std::nullopt},
      {kBinary, {1, 0, 0, 0}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_flag(reg::RawValue{c.type, c.data}), c.expected) << c.type;
}

TEST(DecodeColor, Table) {
  struct Case {
    std::uint32_t type;
    Bytes data;
    std::optional<Rgb> expected;
  };
  Bytes odd = utf16(u"#102030");
  odd.push_back(0x41);  // an odd last byte is ignored
  // Spaces around the text and repeated '#' are dropped, then six characters must remain. In
  // "+0b1c2" the plus is one of the six but adds nothing, giving 00 b1 c2. The rows with an inner
  // NUL and with the surrogate also have six characters after the '#', so they fail on content and
  // not on length. Digits after \0 are written as \x30 and the like because a plain digit would
  // join the octal escape; the surrogate's literal is split for the same reason.
  const Case cases[] = {
      {kSz, utf16(u"  ##A0b1C2 "), Rgb{0xa0, 0xb1, 0xc2}},
      {kExpandSz, utf16(u"#102030"), Rgb{0x10, 0x20, 0x30}},
      {kSz, utf16(u"#102030", false), Rgb{0x10, 0x20, 0x30}},  // no terminator
      {kSz, odd, Rgb{0x10, 0x20, 0x30}},
      {kSz, utf16(u"+0b1c2"), Rgb{0x00, 0xb1, 0xc2}},
      {kSz, utf16(u"#12345"), std::nullopt},
      {kSz, utf16(u"#1234567"), std::nullopt},
      {kSz, utf16(u"red"), std::nullopt},
      {kSz, utf16(std::u16string_view(u"#10\0\x30\x30\x30", 7)), std::nullopt},  // an inner NUL stays a NUL
      {kMultiSz, utf16(std::u16string_view(u"#102030\0\0", 9)), Rgb{0x10, 0x20, 0x30}},
      {kMultiSz, utf16(std::u16string_view(u"#10\0\x32\x30\x33\x30\0", 9)), std::nullopt},  // inner NUL: a line feed
      {kSz,
       utf16(u"#\xd800"
             u"12345"),
       std::nullopt},  // unpaired surrogate becomes U+FFFD
      {kDword, {0x23, 0, 0x31, 0}, std::nullopt},
      {kBinary, utf16(u"#102030"), std::nullopt},
  };
  int i = 0;
  for (const auto& c : cases) EXPECT_EQ(decode_color(reg::RawValue{c.type, c.data}), c.expected) << "case " << i++;
}

// The store lives under a temporary XDG_CONFIG_HOME, never the real home.
class StoreTest : public ::testing::Test {
protected:
  // Creates the key that load_settings("Ostrel") reads, for tests that plant raw values. It uses
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  reg::Key key() {
    auto key = reg::Key::create("Software\\Morvath\\Ostrel");
    EXPECT_TRUE(key.has_value());
    return std::move(*key);
  }
  // Reads a value back without the decoders, so a test sees the exact type and bytes. A missing
  // key and a missing value both give nullopt.
  std::optional<reg::RawValue> stored(std::string_view name) {
    auto key = reg::Key::open("Software\\Morvath\\Ostrel", reg::Access::Read);
    if (!key) return std::nullopt;
    auto value = key->query(name);
    if (!value) return std::nullopt;
    return *value;
  }
  // Must stay above root_, which is bound to this member's path when the fixture is built.
  morvath::testing::TempConfigHome home_;
  const std::filesystem::path& root_ = home_.path();
};

TEST_F(StoreTest, MissingKeyGivesAllFieldsAbsent) {
  EXPECT_EQ(load_settings("Ostrel"), Settings{});
  EXPECT_FALSE(std::filesystem::exists(root_ / "Software"));  // loading creates nothing
}

TEST_F(StoreTest, LoadReadsBothByteOrdersAndIgnoresWrongTypes) {
  auto k = key();
  const std::uint8_t big_endian_one[] = {0, 0, 0, 1};
  // Big-endian 0 0 0 1 is one. Read in the other order it would still be non-zero, so this checks
  // that the type is accepted.
  ASSERT_TRUE(k.set("Seconds", kDwordBe, big_endian_one).has_value());
  ASSERT_TRUE(k.set("Glass", kQword, Bytes{1, 0, 0, 0, 0, 0, 0, 0}).has_value());
  ASSERT_TRUE(k.set("BackgroundColor", kSz, utf16(u"  ##A0b1C2 ")).has_value());
  // The 64-bit Glass value is dropped by itself; the values beside it still load.
  EXPECT_EQ(load_settings("Ostrel"), (Settings{true, std::nullopt, Rgb{0xa0, 0xb1, 0xc2}}));

  ASSERT_TRUE(k.set("Glass", 12, Bytes{1, 0, 0, 0}).has_value());  // not a registry type
  EXPECT_EQ(load_settings("Ostrel").glass, std::nullopt);
  ASSERT_TRUE(k.set("Glass", kDword, Bytes{0, 0, 0, 0}).has_value());
  // The optional holds false here, which is not equal to an empty one: a stored zero is a choice
  // and not a missing setting.
  EXPECT_EQ(load_settings("Ostrel").glass, false);
}

TEST_F(StoreTest, EachUnreadableValueIsNamedInAWarningWithWhatIsUsedInstead) {
  auto k = key();
  ASSERT_TRUE(k.set("Seconds", kDword, Bytes{1, 0, 0}).has_value());
  ASSERT_TRUE(k.set("Glass", 12, Bytes{1, 0, 0, 0}).has_value());
  // Three letters and the terminator make four UTF-16 units, the 8 bytes named in the warning
  // below.
  ASSERT_TRUE(k.set("BackgroundColor", kSz, utf16(u"red")).has_value());
  base::log::Capture capture("warn");
  EXPECT_EQ(load_settings("Ostrel"), Settings{});
  EXPECT_TRUE(capture.contains("morvath_windows::settings", base::log::Level::Warn,
                               "Setting Seconds cannot be read (type 4, 3 bytes); using the face's default"));
  EXPECT_TRUE(capture.contains("morvath_windows::settings", base::log::Level::Warn,
                               "Setting Glass cannot be read (type 12, 4 bytes)"));
  EXPECT_TRUE(
      capture.contains("morvath_windows::settings", base::log::Level::Warn,
                       "Setting BackgroundColor cannot be read (type 1, 8 bytes); using the face's own background"));

  // Readable values give no warning.
  capture.clear();
  // The save replaces the three unreadable values, types included, so the load after it has
  // nothing to warn about.
  ASSERT_TRUE(save_settings("Ostrel", Settings{true, false, Rgb{1, 2, 3}}).has_value());
  EXPECT_EQ(load_settings("Ostrel"), (Settings{true, false, Rgb{1, 2, 3}}));
  EXPECT_TRUE(capture.records().empty());
}

// A store edited on another system, with CR LF line ends, keeps what it says
// through a load and a save from the dialog.
TEST_F(StoreTest, CrLfStoreKeepsItsValuesThroughLoadAndSave) {
  auto file = reg::key_file("Software\\Morvath\\Ostrel");
  // The stream below does not create folders, so they have to exist first.
  std::filesystem::create_directories(file.parent_path());
  // Each line after the header is a type, the bytes in hex and the name. 01000000 is one with its
  // low byte first, so Glass is true. Binary mode keeps the line ends as written.
  std::ofstream(file, std::ios::binary) << "ostrel-registry 1\r\n4 00000000 Seconds\r\n4 01000000 Glass\r\n";
  Settings loaded = load_settings("Ostrel");
  EXPECT_EQ(loaded, (Settings{false, true, std::nullopt}));
  ASSERT_TRUE(save_settings("Ostrel", loaded).has_value());
  EXPECT_EQ(load_settings("Ostrel"), loaded);
  EXPECT_EQ(stored("Seconds")->data, (Bytes{0, 0, 0, 0}));
  // Had the carriage return been taken as part of the name, the save would have left a second
  // value called "Seconds\r" beside the right one.
  EXPECT_FALSE(stored("Seconds\r").has_value());
}

TEST_F(StoreTest, SaveWritesPresentAndDeletesAbsentValues) {
  ASSERT_TRUE(save_settings("Ostrel", Settings{true, false, Rgb{0xab, 0xcd, 0xef}}).has_value());
  EXPECT_EQ(stored("Seconds")->data, (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(stored("Seconds")->type, kDword);
  EXPECT_EQ(stored("Glass")->data, (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(stored("BackgroundColor")->type, kSz);
  // The colour is stored as a terminated string with one '#' and lower-case digits, a form that
  // decode_color reads back to the same value.
  EXPECT_EQ(stored("BackgroundColor")->data, utf16(u"#abcdef"));
  EXPECT_EQ(load_settings("Ostrel"), (Settings{true, false, Rgb{0xab, 0xcd, 0xef}}));

  // The face's own colour: the value goes; saving again with it gone succeeds.
  ASSERT_TRUE(save_settings("Ostrel", Settings{true, true, std::nullopt}).has_value());
  EXPECT_FALSE(stored("BackgroundColor").has_value());
  EXPECT_TRUE(save_settings("Ostrel", Settings{true, true, std::nullopt}).has_value());
  // Empty settings remove the two flags as well, so a save makes the store match the whole struct
  // and does not merge into it.
  ASSERT_TRUE(save_settings("Ostrel", Settings{}).has_value());
  EXPECT_FALSE(stored("Seconds").has_value());
  EXPECT_FALSE(stored("Glass").has_value());
  EXPECT_EQ(load_settings("Ostrel"), Settings{});
}

TEST_F(StoreTest, SaveReportsTheSystemError) {
  // A file where the key's folder should be.
  std::ofstream(root_ / "Software") << "not a folder";
  // The key's file would lie below root_/Software, and no folder can be made where a plain file
  // has that name.
  auto saved = save_settings("Ostrel", Settings{true, true, std::nullopt});
  ASSERT_FALSE(saved.has_value());
  EXPECT_NE(saved.error().code, 0);
  EXPECT_NE(saved.error().describe().find("os error"), std::string::npos);
}

}  // namespace
}  // namespace morvath::windows
