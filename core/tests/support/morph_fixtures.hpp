#pragma once
// Every DefineMorphShape of the real movies in the shared fixtures, sprites
// included, read once. Header-only so the morph benchmark can use it too.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf/container.hpp"
#include "swf/definitions/morph_shape.hpp"
#include "swf/tag.hpp"

namespace kestrune::testing {

struct FixtureMorphShape {
  std::string movie;  // path below fixtures/real
  swf::DefineMorphShape morph;
};

namespace morph_fixtures_detail {

inline void collect(const std::vector<swf::Tag>& tags, const std::string& movie,
                    std::vector<FixtureMorphShape>& out) {
  for (const swf::Tag& tag : tags) {
    if (const auto* morph = tag.get_if<swf::DefineMorphShape>()) {
      out.push_back(FixtureMorphShape{movie, *morph});
    } else if (const auto* sprite = tag.get_if<swf::DefineSprite>()) {
      collect(sprite->tags, movie, out);
    }
  }
}

inline std::vector<FixtureMorphShape> load(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".swf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<FixtureMorphShape> out;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto swf = swf::read::decompress_swf(swf::Bytes(file.data(), file.size()));
    if (!swf) continue;
    swf::read::Reader reader(swf::Bytes(swf->data.data(), swf->data.size()), swf->header.header.version);
    std::vector<swf::Tag> tags;
    while (!reader.empty()) {
      auto tag = swf::read::read_tag(reader);
      if (!tag) {
        if (tag.error().kind() == swf::ErrorKind::SwfParseError) continue;
        break;
      }
      if (tag->is<swf::End>()) break;
      tags.push_back(std::move(*tag));
    }
    collect(tags, std::filesystem::relative(path, root).string(), out);
  }
  return out;
}

}  // namespace morph_fixtures_detail

// Reads the movies below `fixtures_dir`/real on the first call.
inline const std::vector<FixtureMorphShape>& fixture_morph_shapes(const std::string& fixtures_dir) {
  static const std::vector<FixtureMorphShape> shapes =
      morph_fixtures_detail::load(std::filesystem::path(fixtures_dir) / "real");
  return shapes;
}

}  // namespace kestrune::testing
