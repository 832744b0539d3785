#pragma once
// Every tag of every real movie in the shared fixtures, read once per
// process: each movie decompressed, its tag stream read to the End tag (a tag
// whose body does not parse is skipped), and the tags of sprites flattened
// into the walk right after their DefineSprite. Header-only, so that
// benchmarks that see only this folder can walk the fixtures too.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace swf::testing {

struct RealFixture {
  std::filesystem::path path;  // the file
  std::string name;            // its path below the fixtures' real/ folder
  std::vector<std::uint8_t> file;
  DecompressedSwf swf;    // the tags' bytes point into swf.data
  std::vector<Tag> tags;  // the top-level tags, End left out
};

// A tag of a fixture; `in_sprite` when it came from a DefineSprite's own list.
struct RealTag {
  const RealFixture& fixture;
  const Tag& tag;
  bool in_sprite;
};

namespace real_tags_detail {

inline std::vector<Tag> read_tags(const DecompressedSwf& swf) {
  read::Reader reader(Bytes(swf.data.data(), swf.data.size()), swf.header.header.version);
  std::vector<Tag> tags;
  while (!reader.empty()) {
    auto tag = read::read_tag(reader);
    if (!tag) {
      if (tag.error().kind() == ErrorKind::SwfParseError) continue;
      break;
    }
    if (tag->is<End>()) break;
    tags.push_back(std::move(*tag));
  }
  return tags;
}

inline std::vector<RealFixture> load(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(root))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file() && entry.path().extension() == ".swf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<RealFixture> fixtures;
  fixtures.reserve(files.size());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto swf = read::decompress_swf(Bytes(file.data(), file.size()));
    if (!swf) continue;  // files the container reader refuses are its own tests' business
    RealFixture& fixture = fixtures.emplace_back();
    fixture.path = path;
    fixture.name = std::filesystem::relative(path, root).string();
    fixture.file = std::move(file);
    fixture.swf = std::move(*swf);
    fixture.tags = read_tags(fixture.swf);
  }
  return fixtures;
}

}  // namespace real_tags_detail

// The movies below `fixtures_dir`/real that decompress, sorted by path, read
// on the first call; they live for the process.
inline const std::vector<RealFixture>& real_fixtures(const std::string& fixtures_dir) {
  static const std::vector<RealFixture> fixtures = real_tags_detail::load(std::filesystem::path(fixtures_dir) / "real");
  return fixtures;
}

// Calls `visit(const RealTag&)` for every tag of one fixture in stream
// order, a sprite's tags right after it, nested sprites alike (without
// recursion, however deep sprites nest).
template <class Visit>
void for_each_tag(const RealFixture& fixture, Visit&& visit) {
  struct Level {
    const std::vector<Tag>* tags;
    std::size_t next;
  };
  std::vector<Level> stack{{&fixture.tags, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.tags->size()) {
      stack.pop_back();
      continue;
    }
    const Tag& tag = (*level.tags)[level.next++];
    visit(RealTag{fixture, tag, stack.size() > 1});
    if (const auto* sprite = tag.get_if<DefineSprite>()) stack.push_back({&sprite->tags, 0});
  }
}

// Every tag of every fixture, movie by movie.
template <class Visit>
void for_each_real_tag(const std::string& fixtures_dir, Visit&& visit) {
  for (const auto& fixture : real_fixtures(fixtures_dir)) for_each_tag(fixture, visit);
}

}  // namespace swf::testing
