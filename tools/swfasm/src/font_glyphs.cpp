/*
 * Turns characters of a font file into SWF glyph records: the outline is loaded in font units and
 * walked by FreeType, whose callbacks add scaled records to an OutlineBuilder. The builder holds
 * the pen, because SWF edges are stored as offsets from it, and the box around the points passed
 * so far. load_font_glyphs makes a new builder per character and moves its records into the glyph.
 * One character that fails drops the whole result.
 */
#include "font_glyphs.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace swfasm {
namespace {

constexpr double EM_TWIPS = 1024.0 * 20.0;

struct OutlineBuilder {
  double scale = 1.0;
  std::vector<swf::ShapeRecord> records;
  std::int32_t x = 0;  // the pen, in twips
  std::int32_t y = 0;
  bool first = true;
  // An inverted box, min above max, means that nothing has been drawn.
  std::int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;

  // Rounds the absolute position, not the offset between points, so rounding errors do not add up
  // along a contour.
  std::int32_t tx(FT_Pos v) const { return static_cast<std::int32_t>(std::lround(static_cast<double>(v) * scale)); }
  // The sign flips because font outlines have y pointing up.
  std::int32_t ty(FT_Pos v) const { return -static_cast<std::int32_t>(std::lround(static_cast<double>(v) * scale)); }
  // Control points are passed in as well, so the box surely holds a curve but can be larger than
  // its ink.
  void grow(std::int32_t px, std::int32_t py) {
    min_x = std::min(min_x, px);
    max_x = std::max(max_x, px);
    min_y = std::min(min_y, py);
    max_y = std::max(max_y, py);
  }
};

int move_to(const FT_Vector* to, void* user) {
  auto& b = *static_cast<OutlineBuilder*>(user);
  swf::StyleChangeData change;
  b.x = b.tx(to->x);
  b.y = b.ty(to->y);
  change.move_to = swf::Point{swf::Twips(b.x), swf::Twips(b.y)};
  // Glyphs fill with style 1 on the edges' right side, as the outer contours
  // run once the y axis points down.
  if (b.first) change.fill_style_1 = 1;
  // The fill stays selected for the contours after the first, which need just a move.
  b.first = false;
  b.grow(b.x, b.y);
  b.records.push_back(swf::StyleChange(std::move(change)));
  return 0;
}

int line_to(const FT_Vector* to, void* user) {
  auto& b = *static_cast<OutlineBuilder*>(user);
  std::int32_t nx = b.tx(to->x), ny = b.ty(to->y);
  // Points that round to the same twip give no edge; FreeType's closing line back to the start can
  // be one of these.
  if (nx != b.x || ny != b.y) b.records.push_back(swf::StraightEdge{{swf::Twips(nx - b.x), swf::Twips(ny - b.y)}});
  b.x = nx;
  b.y = ny;
  b.grow(nx, ny);
  return 0;
}

void quad(OutlineBuilder& b, std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay) {
  b.records.push_back(
      swf::CurvedEdge{{swf::Twips(cx - b.x), swf::Twips(cy - b.y)}, {swf::Twips(ax - cx), swf::Twips(ay - cy)}});
  b.x = ax;
  b.y = ay;
  b.grow(cx, cy);
  b.grow(ax, ay);
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& b = *static_cast<OutlineBuilder*>(user);
  quad(b, b.tx(control->x), b.ty(control->y), b.tx(to->x), b.ty(to->y));
  return 0;
}

// A cubic becomes two quadratics, one per half.
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& b = *static_cast<OutlineBuilder*>(user);
  const double p0x = b.x, p0y = b.y;
  const double p1x = b.tx(c1->x), p1y = b.ty(c1->y), p2x = b.tx(c2->x), p2y = b.ty(c2->y);
  const double p3x = b.tx(to->x), p3y = b.ty(to->y);
  // Split at the midpoint m; the control of each half is (3(c1 + c2) - start - end) / 4. In x, the
  // points 0, 0, 100, 100 give m = 50 and controls 6.25 and 93.75, stored as 6 and 94.
  const double m01x = (p0x + p1x) / 2, m01y = (p0y + p1y) / 2, m12x = (p1x + p2x) / 2, m12y = (p1y + p2y) / 2;
  const double m23x = (p2x + p3x) / 2, m23y = (p2y + p3y) / 2;
  const double ax = (m01x + m12x) / 2, ay = (m01y + m12y) / 2, bx = (m12x + m23x) / 2, by = (m12y + m23y) / 2;
  const double mx = (ax + bx) / 2, my = (ay + by) / 2;
  auto r = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
  quad(b, r((3 * (m01x + ax) - p0x - mx) / 4), r((3 * (m01y + ay) - p0y - my) / 4), r(mx), r(my));
  quad(b, r((3 * (bx + m23x) - mx - p3x) / 4), r((3 * (by + m23y) - my - p3y) / 4), r(p3x), r(p3y));
  return 0;
}

}  // namespace

Result<FontGlyphs> load_font_glyphs(const std::filesystem::path& file, std::vector<char32_t> codes) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::unexpected(std::string("FreeType could not start"));
  FT_Face face = nullptr;
  struct Release {
    // References, because face is still null here and is opened later; the face is released before
    // the library that owns it.
    FT_Library& l;
    FT_Face& f;
    ~Release() {
      if (f) FT_Done_Face(f);
      FT_Done_FreeType(l);
    }
  } release{library, face};
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    return std::unexpected(fmt::format("cannot open font {}", file.string()));
  }
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    return std::unexpected(fmt::format("font {} has no outlines", file.string()));
  }
  // 1000 units per em give 20.48 twips per unit.
  const double scale = EM_TWIPS / face->units_per_EM;
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());

  FontGlyphs out;
  FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
  for (char32_t code : codes) {
    if (code > 0xFFFF)
      return std::unexpected(fmt::format("character U+{:X} is beyond 16-bit codes", static_cast<unsigned>(code)));
    FT_UInt index = FT_Get_Char_Index(face, code);
    // FreeType answers 0 for a character the font lacks.
    if (index == 0) return std::unexpected(fmt::format("font has no glyph for U+{:04X}", static_cast<unsigned>(code)));
    // Unscaled loading yields font units, so no pixel size has to be set first.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      return std::unexpected(fmt::format("cannot load the glyph of U+{:04X}", static_cast<unsigned>(code)));
    }
    OutlineBuilder builder;
    builder.scale = scale;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &builder) != 0) {
      return std::unexpected(fmt::format("cannot read the outline of U+{:04X}", static_cast<unsigned>(code)));
    }
    swf::Glyph glyph;
    glyph.code = static_cast<std::uint16_t>(code);
    glyph.shape_records = std::move(builder.records);
    glyph.advance = static_cast<std::int16_t>(std::clamp<long>(
        std::lround(static_cast<double>(face->glyph->metrics.horiAdvance) * scale), INT16_MIN, INT16_MAX));
    swf::Rectangle bounds;
    // A space draws nothing and keeps the default rectangle.
    if (builder.min_x <= builder.max_x) {
      bounds = {swf::Twips(builder.min_x), swf::Twips(builder.max_x), swf::Twips(builder.min_y),
                swf::Twips(builder.max_y)};
    }
    glyph.bounds = bounds;
    out.glyphs.push_back(std::move(glyph));
  }
  out.layout.ascent = static_cast<std::uint16_t>(std::lround(face->ascender * scale));
  // FreeType's descender is normally negative, below the baseline: -200 of 1000 units becomes
  // 4096.
  out.layout.descent = static_cast<std::uint16_t>(std::lround(-face->descender * scale));
  out.layout.leading = static_cast<std::int16_t>(
      std::lround((face->height - face->ascender + face->descender) * scale));
  return out;
}

}  // namespace swfasm
