/*
 * Loads the bitmaps and shapes of the fixture movies once and decodes single bitmaps on request.
 * Loading walks each movie's tags in order and copies their bytes, so that the entries outlive the
 * fixtures they came from. Lossless entries also carry the parsed tag, whose data view is
 * redirected to the entry's own copy after the movie has been walked. Decoding picks the render
 * function that fits the kind recorded at load time.
 */
#include "render/real_movies.hpp"

#include "real_tags.hpp"
#include "render/shape_utils.hpp"
#include "render/utils.hpp"
#include "swf/tag.hpp"
#include "base/testing/paths.hpp"

namespace render::testing {
namespace {

std::vector<std::uint8_t> copy(swf::Bytes bytes) { return {bytes.begin(), bytes.end()}; }

// One movie's bitmaps and shapes in tag order: a DefineBits takes the
// JPEGTables seen before it.
void collect(const swf::testing::RealFixture& fixture, RealMovies& out) {
  const std::string& movie = fixture.name;
  // Local to one movie, so tables never carry over to the next one. A later tables tag replaces an
  // earlier one for the bitmaps that follow it.
  std::optional<std::vector<std::uint8_t>> tables;
  swf::testing::for_each_tag(fixture, [&](const swf::testing::RealTag& real) {
    const swf::Tag& tag = real.tag;
    if (const auto* t = tag.get_if<swf::JpegTables>()) {
      // An empty tag still sets the optional, which keeps empty tables distinct from missing ones.
      tables = copy(t->data);
    } else if (const auto* bits = tag.get_if<swf::DefineBits>()) {
      out.bitmaps.push_back(RealBitmap{movie, bits->id, BitmapTagKind::DefineBits, copy(bits->data), {}, tables, {}});
    } else if (const auto* jpeg2 = tag.get_if<swf::DefineBitsJpeg2>()) {
      out.bitmaps.push_back(
          RealBitmap{movie, jpeg2->id, BitmapTagKind::DefineBitsJpeg2, copy(jpeg2->data), {}, {}, {}});
    } else if (const auto* jpeg3 = tag.get_if<swf::DefineBitsJpeg3>()) {
      out.bitmaps.push_back(RealBitmap{
          movie, jpeg3->id, BitmapTagKind::DefineBitsJpeg3, copy(jpeg3->data), copy(jpeg3->alpha_data), {}, {}});
    } else if (const auto* lossless = tag.get_if<swf::DefineBitsLossless>()) {
      // The copied tag still views the fixture's bytes at this point. It must not outlive the
      // fixture until load has redirected it.
      out.bitmaps.push_back(
          RealBitmap{movie, lossless->id, BitmapTagKind::DefineBitsLossless, copy(lossless->data), {}, {}, *lossless});
    } else if (const auto* shape = tag.get_if<swf::DefineShape>()) {
      out.shapes.push_back(RealShape{movie, *shape, false});
    } else if (const auto* font = tag.get_if<swf::Font>()) {
      // Each glyph becomes a shape of its own. The last field is true here and false for ordinary
      // shapes.
      for (const swf::Glyph& glyph : font->glyphs) {
        out.shapes.push_back(RealShape{movie, shape_utils::glyph_to_shape(glyph), true});
      }
    }
  });
}

RealMovies load() {
  RealMovies out;
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR)) {
    out.movies.push_back(fixture.name);
    // Marks where this movie's entries begin, so that only the new ones are redirected.
    const std::size_t first_bitmap = out.bitmaps.size();
    collect(fixture, out);
    // The lossless records point at their own copies of the data.
    for (std::size_t i = first_bitmap; i < out.bitmaps.size(); ++i) {
      RealBitmap& bitmap = out.bitmaps[i];
      // The view stays good when the entry is moved, because a moved vector keeps its buffer. A
      // copied entry would still view the buffer of the one it was copied from.
      if (bitmap.kind == BitmapTagKind::DefineBitsLossless) bitmap.lossless.data = swf::Bytes(bitmap.data);
    }
  }
  return out;
}

}  // namespace

const RealMovies& real_movies() {
  // Built on the first call and shared by later callers, so the fixtures are read once per process
  // and references into the result stay valid.
  static const RealMovies movies = load();
  return movies;
}

base::Result<Bitmap, Error> decode(const RealBitmap& b) {
  switch (b.kind) {
    case BitmapTagKind::DefineBits: {
      const auto tables = b.tables ? std::optional<std::span<const std::uint8_t>>(*b.tables) : std::nullopt;
      // Has to be a named local: the decoder reads a span into it, so it must live until the
      // decoder returns.
      const render::utils::MaybeOwnedBytes glued = render::utils::glue_tables_to_jpeg(b.data, tables);
      return render::utils::decode_define_bits_jpeg(glued.bytes(), std::nullopt);
    }
    case BitmapTagKind::DefineBitsJpeg2: return render::utils::decode_define_bits_jpeg(b.data, std::nullopt);
    // Empty alpha data is passed as no alpha at all, so the decoder is not asked to unpack an
    // empty buffer.
    case BitmapTagKind::DefineBitsJpeg3:
      return render::utils::decode_define_bits_jpeg(
          b.data, b.alpha.empty() ? std::nullopt : std::optional<std::span<const std::uint8_t>>(b.alpha));
    case BitmapTagKind::DefineBitsLossless: return render::utils::decode_define_bits_lossless(b.lossless);
  }
  // Reached only if kind holds a value outside the four cases, as each of them returns.
  return std::unexpected(Error::unknown_type());
}

}  // namespace render::testing
