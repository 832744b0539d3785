#include "render/real_movies.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/shape_utils.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace render::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> copy(swf::Bytes bytes) { return {bytes.begin(), bytes.end()}; }

void collect(const std::vector<swf::Tag>& tags, const std::string& movie, RealMovies& out,
             std::optional<std::vector<std::uint8_t>>& tables) {
  for (const swf::Tag& tag : tags) {
    if (const auto* t = tag.get_if<swf::JpegTables>()) {
      tables = copy(t->data);
    } else if (const auto* bits = tag.get_if<swf::DefineBits>()) {
      out.bitmaps.push_back(RealBitmap{movie, bits->id, BitmapTagKind::DefineBits, copy(bits->data), {}, tables, {}});
    } else if (const auto* jpeg2 = tag.get_if<swf::DefineBitsJpeg2>()) {
      out.bitmaps.push_back(RealBitmap{movie, jpeg2->id, BitmapTagKind::DefineBitsJpeg2, copy(jpeg2->data), {}, {}, {}});
    } else if (const auto* jpeg3 = tag.get_if<swf::DefineBitsJpeg3>()) {
      out.bitmaps.push_back(RealBitmap{movie, jpeg3->id, BitmapTagKind::DefineBitsJpeg3, copy(jpeg3->data),
                                       copy(jpeg3->alpha_data), {}, {}});
    } else if (const auto* lossless = tag.get_if<swf::DefineBitsLossless>()) {
      out.bitmaps.push_back(
          RealBitmap{movie, lossless->id, BitmapTagKind::DefineBitsLossless, copy(lossless->data), {}, {}, *lossless});
    } else if (const auto* shape = tag.get_if<swf::Shape>()) {
      out.shapes.push_back(RealShape{movie, *shape, false});
    } else if (const auto* font = tag.get_if<swf::Font>()) {
      for (const swf::Glyph& glyph : font->glyphs) {
        out.shapes.push_back(RealShape{movie, shape_utils::glyph_to_shape(glyph), true});
      }
    } else if (const auto* sprite = tag.get_if<swf::DefineSprite>()) {
      collect(sprite->tags, movie, out, tables);
    }
  }
}

RealMovies load() {
  RealMovies out;
  const fs::path root = fs::path(OSTREL_FIXTURES_DIR) / "real";
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".swf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto swf = swf::read::decompress_swf(swf::Bytes(file.data(), file.size()));
    if (!swf) continue;
    const std::string movie = fs::relative(path, root).string();
    out.movies.push_back(movie);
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
    std::optional<std::vector<std::uint8_t>> tables;
    const std::size_t first_bitmap = out.bitmaps.size();
    collect(tags, movie, out, tables);
    // The lossless records point at their own copies of the data.
    for (std::size_t i = first_bitmap; i < out.bitmaps.size(); ++i) {
      RealBitmap& bitmap = out.bitmaps[i];
      if (bitmap.kind == BitmapTagKind::DefineBitsLossless) bitmap.lossless.data = swf::Bytes(bitmap.data);
    }
  }
  return out;
}

}  // namespace

const RealMovies& real_movies() {
  static const RealMovies movies = load();
  return movies;
}

}  // namespace render::testing
