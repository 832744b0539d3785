/*
 * Checks a registry whose keys are text files under XDG_CONFIG_HOME. The fixture points that
 * variable at a fresh folder before a test body runs, so `key_file`, `Key::create` and `Key::open`
 * all resolve inside it. Some tests write through a key and read back through a second one; others
 * put a file in place by hand first, to see how loading treats it. The UTF-16 encoder is checked
 * without the fixture.
 */
#include "platform/registry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/log.hpp"

namespace platform::registry {
namespace {

// Every test gets a hive of its own; the user's real configuration is never touched.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // `mkdtemp` writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/ostrel-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before the `setenv` below, which may invalidate the pointer that `getenv` returned.
    if (old != nullptr) saved_ = old;
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
  // Empty when the variable was unset, which differs from set to an empty string: `TearDown`
  // unsets it in the first case and restores it in the second.
  std::optional<std::string> saved_;
};

// Backslashes separate folders, and the last part gets the `.reg` suffix. An empty path is the
// refusal: for a `..` part, which could climb out of the root, for an empty part between two
// backslashes, and for a forward slash inside a part.
TEST_F(RegistryTest, KeyPathMapsToFileUnderConfigHome) {
  EXPECT_EQ(key_file("Software\\Morvath\\Ostrel"), root_ / "Software" / "Morvath" / "Ostrel.reg");
  EXPECT_TRUE(key_file("Software\\..\\x").empty());
  EXPECT_TRUE(key_file("Software\\\\x").empty());
  EXPECT_TRUE(key_file("a/b").empty());
}

TEST_F(RegistryTest, MissingKeyIsNotFound) {
  auto key = Key::open("Software\\Morvath\\Ostrel", Access::Read);
  ASSERT_FALSE(key.has_value());
  EXPECT_EQ(key.error().kind, ErrorClass::NotFound);
}

TEST_F(RegistryTest, ValuesSurviveReopeningWithTheirTypes) {
  auto key = Key::create("Software\\Morvath\\Ostrel");
  ASSERT_TRUE(key.has_value()) << key.error().describe();
  ASSERT_TRUE(key->set_dword("Seconds", 1).has_value());
  ASSERT_TRUE(key->set_string("BackgroundColor", "#a0b1c2").has_value());
  const std::uint8_t odd[] = {0, 0, 0, 1};
  // The raw `set` takes a type number and bytes as they are, so the big-endian value must come
  // back in the same byte order, unlike `set_dword`, which stores 1 as 01 00 00 00.
  ASSERT_TRUE(key->set("Glass", static_cast<std::uint32_t>(ValueType::DwordBigEndian), odd).has_value());

  // `key` is still open here, so the values can be found only if each set call has already reached
  // the file.
  auto again = Key::open("Software\\Morvath\\Ostrel", Access::Read);
  ASSERT_TRUE(again.has_value());
  auto seconds = again->query("seconds");  // names ignore case
  ASSERT_TRUE(seconds.has_value());
  EXPECT_EQ(seconds->type, 4u);
  EXPECT_EQ(seconds->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  auto glass = again->query("Glass");
  ASSERT_TRUE(glass.has_value());
  EXPECT_EQ(glass->type, 5u);
  EXPECT_EQ(glass->data, (std::vector<std::uint8_t>{0, 0, 0, 1}));
  auto color = again->query("BackgroundColor");
  ASSERT_TRUE(color.has_value());
  EXPECT_EQ(color->type, 1u);
  EXPECT_EQ(color->data, utf16le_with_nul("#a0b1c2"));
  // Seven characters of two bytes each plus a two-byte terminator: 7 * 2 + 2 = 16.
  EXPECT_EQ(color->data.size(), 16u);
}

TEST_F(RegistryTest, DeleteRemovesAndReportsMissingAsNotFound) {
  auto key = Key::create("Software\\Morvath\\Ostrel");
  ASSERT_TRUE(key.has_value());
  ASSERT_TRUE(key->set_string("BackgroundColor", "#102030").has_value());
  ASSERT_TRUE(key->delete_value("BackgroundColor").has_value());
  auto second = key->delete_value("BackgroundColor");
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().kind, ErrorClass::NotFound);
  // A fresh key reads the file again, showing that the value is gone from there and not just from
  // the first key's memory.
  auto reopened = Key::open("Software\\Morvath\\Ostrel", Access::Read);
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(reopened->query("BackgroundColor").error().kind, ErrorClass::NotFound);
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites) {
  // Creating a key is enough to leave a file that `open` finds, even with no value set.
  ASSERT_TRUE(Key::create("Software\\Morvath\\Ostrel").has_value());
  auto key = Key::open("Software\\Morvath\\Ostrel", Access::Read);
  ASSERT_TRUE(key.has_value());
  auto written = key->set_dword("Seconds", 0);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind, ErrorClass::AccessDenied);
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndOthersKept) {
  auto file = key_file("Software\\Morvath\\Ostrel");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "ostrel-registry 1\n"
                      << "4 01000000 Seconds\n"
                      << "4 0100000 Odd\n"        // odd hex digits
                      << "x 00 Bad\n"             // type not a number
                      << "99999999999 00 Huge\n"  // type beyond 32 bits
                      << "4 zz Hex\n"
                      << "garbage\n"
                      << "1 - Empty%25Name%0a\n";
  auto key = Key::open("Software\\Morvath\\Ostrel", Access::Read);
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(key->query("Seconds").has_value());
  for (auto name : {"Odd", "Bad", "Huge", "Hex", "garbage"}) EXPECT_FALSE(key->query(name).has_value()) << name;
  // The last line of the file holds this name escaped: `%25` stands for the percent sign and `%0a`
  // for the newline. Its `-` stands for data of no bytes, so the value exists but is empty.
  auto empty = key->query("Empty%Name\n");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->data.empty());
}

TEST_F(RegistryTest, CrLfLinesKeepTheirValuesThroughLoadAndSave) {
  auto file = key_file("Software\\Morvath\\Ostrel");
  std::filesystem::create_directories(file.parent_path());
  // Binary mode here and in the read below keeps the line ends exactly as written, since they are
  // what is compared.
  std::ofstream(file, std::ios::binary) << "ostrel-registry 1\r\n4 00000000 Seconds\r\n4 01000000 Glass\r\n";
  base::log::Capture capture("warn");
  auto key = Key::create("Software\\Morvath\\Ostrel");
  ASSERT_TRUE(key.has_value()) << key.error().describe();
  EXPECT_EQ(key->query("Seconds")->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  ASSERT_TRUE(key->set_dword("Glass", 0).has_value());

  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Saving turns CRLF into LF and keeps the untouched `Seconds`. A carriage return is not damage,
  // hence no warning and no `.bad` copy.
  EXPECT_EQ(text, "ostrel-registry 1\n4 00000000 Seconds\n4 00000000 Glass\n");
  EXPECT_TRUE(capture.records().empty());
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
}

TEST_F(RegistryTest, DamagedFileIsWarnedAboutAndKeptBeforeItIsRewritten) {
  auto file = key_file("Software\\Morvath\\Ostrel");
  std::filesystem::create_directories(file.parent_path());
  const std::string damaged = "ostrel-registry 1\n4 01000000 Seconds\n4 0100000 Glass\n";
  std::ofstream(file, std::ios::binary) << damaged;
  base::log::Capture capture("warn");
  auto key = Key::create("Software\\Morvath\\Ostrel");
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(capture.contains("platform::registry", base::log::Level::Warn, file.string() + " line 3 cannot be read"));
  ASSERT_TRUE(key->set_dword("Glass", 1).has_value());

  // The copy must match the damaged file byte for byte, including the line that could not be read.
  std::ifstream kept(file.string() + ".bad", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, damaged);
  EXPECT_TRUE(capture.contains("platform::registry", base::log::Level::Warn, "kept as " + file.string() + ".bad"));
  // The rewritten file reads cleanly, so a later write keeps nothing more.
  capture.clear();
  ASSERT_TRUE(key->set_dword("Seconds", 0).has_value());
  EXPECT_TRUE(capture.records().empty());
  EXPECT_EQ(Key::open("Software\\Morvath\\Ostrel", Access::Read)->query("Glass")->data,
            (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST_F(RegistryTest, KeyFileThatIsNotARegularFileIsRefusedByName) {
  auto file = key_file("Software\\Morvath\\Ostrel");
  // Makes a folder at the very path where the key file belongs.
  std::filesystem::create_directories(file);
  auto key = Key::open("Software\\Morvath\\Ostrel", Access::Read);
  ASSERT_FALSE(key.has_value());
  EXPECT_EQ(key.error().message, file.string() + " is not a key file");
}

TEST_F(RegistryTest, OversizedKeyFileIsRefusedNotRead) {
  auto file = key_file("Software\\Big");
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file);
    std::string line(1 << 16, 'a');
    // Twenty lines of 65536 characters and a newline come to 1310740 bytes.
    for (int i = 0; i < 20; ++i) out << line << '\n';
  }
  auto key = Key::open("Software\\Big", Access::Read);
  ASSERT_FALSE(key.has_value());
  EXPECT_EQ(key.error().kind, ErrorClass::InvalidData);
}

TEST_F(RegistryTest, WriteLeavesNoTemporaryFiles) {
  auto key = Key::create("Software\\Morvath\\Ostrel");
  ASSERT_TRUE(key.has_value());
  ASSERT_TRUE(key->set_dword("Seconds", 1).has_value());
  int files = 0;
  // Counts every entry in the key's folder; the key file itself must be the only one.
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(key->file().parent_path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(RegistryTest, WriteIntoUnwritableFolderFails) {
  auto key = Key::create("Software\\Morvath\\Ostrel");
  ASSERT_TRUE(key.has_value());
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // The folder can still be listed and entered, but nothing can be created or renamed in it.
  std::filesystem::permissions(key->file().parent_path(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto written = key->set_dword("Seconds", 1);
  // Restored before the assertions, because a failing one leaves the test at once and `TearDown`
  // could not empty a read-only folder.
  std::filesystem::permissions(key->file().parent_path(), std::filesystem::perms::owner_all);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind, ErrorClass::AccessDenied);
}

TEST(Utf16, EncodesSurrogatesAndTerminator) {
  EXPECT_EQ(utf16le_with_nul(""), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(utf16le_with_nul("\xc3\xa9"), (std::vector<std::uint8_t>{0xe9, 0, 0, 0}));
  // U+1F600 lies beyond 16 bits: less 0x10000 it is 0xF600, whose upper ten bits give 0xD800 +
  // 0x3D = 0xD83D and lower ten 0xDC00 + 0x200 = 0xDE00, each stored low byte first.
  EXPECT_EQ(utf16le_with_nul("\xf0\x9f\x98\x80"), (std::vector<std::uint8_t>{0x3d, 0xd8, 0x00, 0xde, 0, 0}));
}

}  // namespace
}  // namespace platform::registry
