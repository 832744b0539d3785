// Every SWF of the real-content folder: the header and every tag header are
// read without failure (sprites' tag streams included), except the files that
// are deliberately encrypted, which fail with a clear error.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "base/log.hpp"
#include "fixtures.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "swf/tag_code.hpp"

namespace swf::read {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::real_fixture_files;

// Walks the tag headers of a stream and of every sprite in it; returns the
// first failure's text, or empty.
std::string walk_headers(Bytes data, std::uint8_t version, int& tags) {
  Reader reader(data, version);
  while (!reader.empty()) {
    auto header = reader.read_tag_code_and_length();
    if (!header) return "tag header: " + header.error().message();
    auto body = reader.read_sub_reader(header->length);
    if (!body) return fmt::format("tag {} runs past the end", format_tag_code(header->code));
    ++tags;
    if (header->code == static_cast<std::uint16_t>(TagCode::DefineSprite)) {
      if (body->size() < 4) return "DefineSprite without its id and frame count";
      (void)body->skip(4);
      std::string failure = walk_headers(body->remaining(), version, tags);
      if (!failure.empty()) return "in DefineSprite: " + failure;
    }
    if (header->code == 0) break;
  }
  return {};
}

TEST(RealFixtures, EveryMovieHeaderAndTagHeaderReads) {
  const std::set<std::string> encrypted = {"harman_encrypted.swf", "inside_xored.swf"};
  base::log::Capture quiet("off");
  int movies = 0;
  int tags = 0;
  int failed_as_expected = 0;
  for (const fs::path& path : real_fixture_files({".swf"})) {
    std::vector<std::uint8_t> bytes = read_file(path);
    auto swf = decompress_swf(Bytes(bytes.data(), bytes.size()));
    if (encrypted.contains(path.filename().string())) {
      ASSERT_FALSE(swf) << path;
      EXPECT_EQ(swf.error().message(), "Invalid data: Invalid SWF") << path;
      ++failed_as_expected;
      continue;
    }
    ASSERT_TRUE(swf) << path << ": " << swf.error().message();
    EXPECT_GT(swf->header.header.version, 0) << path;
    std::string failure = walk_headers(Bytes(swf->data.data(), swf->data.size()), swf->header.header.version, tags);
    EXPECT_EQ(failure, "") << path;
    ++movies;
  }
  EXPECT_EQ(failed_as_expected, 2);
  EXPECT_GT(movies, 50);
  EXPECT_GT(tags, 1000);
}

// Decoding every tag record of the real movies: only a few known body
// failures, which the files really contain, are allowed.
TEST(RealFixtures, EveryTagRecordDecodes) {
  base::log::Capture quiet("off");
  std::vector<std::string> failures;
  for (const fs::path& path : real_fixture_files({".swf"})) {
    std::vector<std::uint8_t> bytes = read_file(path);
    auto swf = decompress_swf(Bytes(bytes.data(), bytes.size()));
    if (!swf) continue;
    Reader reader(Bytes(swf->data.data(), swf->data.size()), swf->header.header.version);
    while (!reader.empty()) {
      auto tag = read_tag(reader);
      if (!tag) {
        failures.push_back(path.filename().string() + ": " + tag.error().message());
        if (tag.error().kind() != ErrorKind::SwfParseError) break;
        continue;
      }
      if (tag->is<End>()) break;
    }
  }
  // A sprite in debug_as2.swf lacks its End tag; a PlaceObject3 in import.swf has
  // neither the move nor the character flag.
  const std::set<std::string> known = {
      "debug_as2.swf: Error parsing SWF tag DefineSprite: unexpected end of file",
      "import.swf: Error parsing SWF tag PlaceObject3: Invalid data: Invalid PlaceObject type",
  };
  for (const auto& failure : failures) EXPECT_TRUE(known.contains(failure)) << failure;
}

}  // namespace
}  // namespace swf::read
