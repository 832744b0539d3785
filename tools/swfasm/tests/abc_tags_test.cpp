// doabc and symbolclass: the ABC of a file or of a compiled movie's blocks
// becomes DoAbc2 tags with the line's name and lazy flag; symbolclass lists
// its pairs in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "swfasm/assemble.hpp"

namespace swfasm {
namespace {

namespace fs = std::filesystem;

// Decompresses an assembled movie and parses its tags. The reader walks storage.data, which
// belongs to the caller, so the bytes outlive this call for as long as the tags are in use.
std::vector<swf::Tag> tags_of(const std::vector<std::uint8_t>& movie, swf::DecompressedSwf& storage) {
  auto swf = swf::read::decompress_swf(swf::Bytes(movie));
  EXPECT_TRUE(swf);
  storage = std::move(*swf);
  swf::read::Reader reader(swf::Bytes(storage.data), storage.header.header.version);
  return swf::read::read_tag_list(reader).value();
}

// Scratch directory named after the process id, so test processes running side by side do not
// share files. Both tests of one process use the same path, each removing it with its contents
// before the next creates it.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("swfasm_abc_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before assemble_movie opens it.
    std::ofstream(path / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST(AbcTags, AnAbcFileAndTheBlocksOfAMovieBecomeDoAbc2Tags) {
  TempDir dir;
  dir.write("code.abc", {0x10, 0x00, 0x2e, 0x00});
  // The inner movie has to be on disk before the outer one is assembled, since the outer doabc
  // line reads it by name.
  const auto inner = assemble_movie("movie version=10\nfileattributes as3\ndoabc file=\"code.abc\"\nshowframe\n",
                                    dir.path);
  ASSERT_TRUE(inner) << inner.error();
  dir.write("inner.swf", *inner);
  const auto movie = assemble_movie(
      "movie version=10\nfileattributes as3\n"
      "doabc file=\"code.abc\" name=\"first\" lazy=true\n"
      "doabc file=\"inner.swf\"\n"
      "symbolclass 0 \"Main\" 5 \"pkg.Thing\"\nshowframe\n",
      dir.path);
  ASSERT_TRUE(movie) << movie.error();
  swf::DecompressedSwf storage;
  const auto tags = tags_of(*movie, storage);
  // One tag for each line after the movie line: fileattributes, two doabc, symbolclass, showframe.
  // The indices below follow from that order.
  ASSERT_EQ(tags.size(), 5u);
  const auto* first = tags[1].get_if<swf::DoAbc2>();
  const auto* second = tags[2].get_if<swf::DoAbc2>();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->is_lazy_initialize());
  EXPECT_EQ(first->name.view(), "first");
  EXPECT_FALSE(second->is_lazy_initialize());
  const std::vector<std::uint8_t> abc{0x10, 0x00, 0x2e, 0x00};
  EXPECT_EQ(std::vector<std::uint8_t>(first->data.begin(), first->data.end()), abc);
  EXPECT_EQ(std::vector<std::uint8_t>(second->data.begin(), second->data.end()), abc);
  const auto* symbols = tags[3].get_if<swf::SymbolClass>();
  ASSERT_TRUE(symbols);
  ASSERT_EQ(symbols->classes.size(), 2u);
  EXPECT_EQ(symbols->classes[0].id, 0);
  EXPECT_EQ(symbols->classes[0].name.view(), "Main");
  EXPECT_EQ(symbols->classes[1].id, 5);
  EXPECT_EQ(symbols->classes[1].name.view(), "pkg.Thing");
}

TEST(AbcTags, WrongLinesSayWhatIsWrong) {
  TempDir dir;
  dir.write("plain.swf", {'F', 'W', 'S', 10, 21, 0, 0, 0, 0x00, 0, 24, 1, 0, 0x40, 0x00, 0, 0});
  for (const auto& [source, error] : {
           std::pair{"movie\ndoabc\n", "line 2: doabc file=\"...\" [name=\"...\"] [lazy=true]"},
           std::pair{"movie\ndoabc file=\"x.abc\" lazy=maybe\n", "line 2: lazy=true|false"},
           std::pair{"movie\nsymbolclass 1\n", "line 2: symbolclass <id> \"class\" [<id> \"class\" ...]"},
           std::pair{"movie\nsymbolclass 1 Main\n", "line 2: a symbol's class is a string"},
           std::pair{"movie\nsymbolclass 70000 \"Main\"\n", "line 2: 70000 is out of range"},
       }) {
    const auto result = assemble_movie(source, dir.path);
    ASSERT_FALSE(result) << source;
    EXPECT_EQ(result.error(), error) << source;
  }
  // This source is well formed; only the content of plain.swf makes it fail, so the check looks
  // for the reason inside the message.
  const auto empty = assemble_movie("movie\ndoabc file=\"plain.swf\"\n", dir.path);
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.error().find("holds no ABC"), std::string::npos) << empty.error();
}

}  // namespace
}  // namespace swfasm
