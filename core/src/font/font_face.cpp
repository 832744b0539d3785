/*
 * Opens a font file through FreeType and turns its glyphs into drawings in font units. open checks
 * the file, reads the metrics and sizes the caches; glyph_for_char then traces a glyph on first
 * request and remembers the outcome by glyph id. Tracing feeds FreeType's outline callbacks into a
 * DrawingOutlineBuilder. Kerning comes from the font's kern table, looked up by glyph id.
 */
#include "font_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "base/fatal.hpp"
#include "core/drawing/outline_builder.hpp"

namespace kestrune::font {

namespace {

std::string freetype_message(FT_Error error) {
  // FreeType can be built without its error texts, in which case this is null.
  const char* text = FT_Error_String(error);
  return text ? std::string(text) : fmt::format("FreeType error {}", error);
}

// The tables a face needs to be measured and drawn.
bool has_table(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// The first call, with no buffer, only asks for the size; the second fills the buffer. A missing,
// empty or unreadable table gives an empty vector.
std::vector<std::uint8_t> load_table(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<std::uint8_t> bytes(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0) return {};
  bytes.resize(length);
  return bytes;
}

float to_float(FT_Pos value) { return static_cast<float>(value); }

// FreeType announces the start of a contour but not its end, so open records whether one still has
// to be closed.
struct Tracer {
  OutlineBuilder& builder;
  bool open = false;
};

// A new contour first closes the one before it; trace_glyph closes the last. Returning 0 tells
// FreeType to carry on.
int move_to(const FT_Vector* to, void* user) {
  auto& t = *static_cast<Tracer*>(user);
  if (t.open) t.builder.close();
  t.builder.move_to(to_float(to->x), to_float(to->y));
  t.open = true;
  return 0;
}
int line_to(const FT_Vector* to, void* user) {
  static_cast<Tracer*>(user)->builder.line_to(to_float(to->x), to_float(to->y));
  return 0;
}
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
  static_cast<Tracer*>(user)->builder.quad_to(to_float(control->x), to_float(control->y), to_float(to->x),
                                              to_float(to->y));
  return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<Tracer*>(user)->builder.curve_to(to_float(c1->x), to_float(c1->y), to_float(c2->x), to_float(c2->y),
                                               to_float(to->x), to_float(to->y));
  return 0;
}

// FT_Pos is a long, which has 64 bits on some platforms.
std::int32_t saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Each face has its own library instance: faces then never share state, and
// nothing global outlives the fonts.
struct FontFace::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Handles() {
    // The face goes first: closing the library also destroys its faces, so the other order would
    // free this one twice.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// FreeType reads the font bytes in place instead of copying them, so data_ must stay alive as long
// as the face.
FontFace::FontFace(FontFileData data, std::unique_ptr<Handles> handles)
    : data_(std::move(data)), handles_(std::move(handles)) {}

FontFace::~FontFace() = default;

// Each early return releases whatever was opened so far through the destructor of Handles.
base::Result<std::unique_ptr<FontFace>, FontError> FontFace::open(FontFileData data, std::uint32_t font_index) {
  if (!data) return std::unexpected(FontError{"no font data"});
  auto handles = std::make_unique<Handles>();
  if (const FT_Error error = FT_Init_FreeType(&handles->library))
    return std::unexpected(FontError{freetype_message(error)});
  // FreeType uses the bits from 16 up to select a named instance, so the index must stay below
  // them.
  if (font_index > 0x7FFF) return std::unexpected(FontError{"face index out of range"});
  if (const FT_Error error = FT_New_Memory_Face(handles->library, data->data(), static_cast<FT_Long>(data->size()),
                                                static_cast<FT_Long>(font_index), &handles->face))
    return std::unexpected(FontError{freetype_message(error)});
  FT_Face face = handles->face;
  for (const auto& [tag, name] : {std::pair{TTAG_head, "head"}, {TTAG_hhea, "hhea"}, {TTAG_maxp, "maxp"}}) {
    if (!has_table(face, tag)) return std::unexpected(FontError{fmt::format("missing the {} table", name)});
  }
  if (face->units_per_EM == 0) return std::unexpected(FontError{"no units per EM"});

  std::unique_ptr<FontFace> result(new FontFace(std::move(data), std::move(handles)));
  result->font_index = font_index;
  result->ascender = face->ascender;
  // FreeType gives a negative descender for depth below the baseline; here it is stored as a
  // positive depth, so -200 becomes 200. Widening first lets even -32768 be negated.
  result->descender = -std::int32_t{face->descender};
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  result->leading = hhea ? static_cast<std::int16_t>(hhea->Line_Gap) : 0;
  result->scale = static_cast<float>(face->units_per_EM);
  const auto glyphs = static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 0));
  // cells_ and glyphs_ run in parallel, both indexed by glyph id.
  result->cells_.assign(glyphs, Cell::Unknown);
  result->glyphs_.resize(glyphs);
  result->kern_ = KernTable::parse(load_table(face, TTAG_kern));
  // Characters looked up most cheaply later: glyph_id reads these ids from the array and asks
  // FreeType only for characters beyond it.
  for (char32_t c = 0; c < result->latin1_ids_.size(); ++c) result->latin1_ids_[c] = FT_Get_Char_Index(face, c);
  return result;
}

std::optional<std::uint32_t> FontFace::glyph_id(char32_t character) const {
  const std::uint32_t id = character < latin1_ids_.size() ? latin1_ids_[character]
                                                          : FT_Get_Char_Index(handles_->face, character);
  // Id 0 is the font's missing-glyph entry, so it counts as not found. The upper check keeps the
  // id within the caches.
  if (id == 0 || id >= cells_.size()) return std::nullopt;
  return id;
}

const Glyph* FontFace::glyph_for_char(char32_t character) const {
  const auto id = glyph_id(character);
  if (!id) return nullptr;
  switch (cells_[*id]) {
    case Cell::Present: return glyphs_[*id].get();
    case Cell::Absent: return nullptr;
    case Cell::Unknown: break;
  }
  auto glyph = trace_glyph(*id, character);
  if (!glyph) {
    // Failures are remembered too, so a glyph that cannot be traced is not tried again.
    cells_[*id] = Cell::Absent;
    return nullptr;
  }
  glyphs_[*id] = std::make_unique<Glyph>(std::move(*glyph));
  cells_[*id] = Cell::Present;
  return glyphs_[*id].get();
}

std::optional<Glyph> FontFace::trace_glyph(std::uint32_t id, char32_t character) const {
  FT_Face face = handles_->face;
  // Unscaled and unhinted, so coordinates and advances are in font units and match scale, the
  // units per EM.
  if (FT_Load_Glyph(face, id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) !=
      0)
    return std::nullopt;
  const FT_GlyphSlot slot = face->glyph;
  Drawing drawing;
  bool has_outline = false;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
    drawing.start_fill(swf::FillStyle(swf::ColorFill{swf::Color{255, 255, 255, 255}}), render::FillRule::NonZero);
    DrawingOutlineBuilder builder(drawing);
    Tracer tracer{builder};
    const FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
    if (FT_Outline_Decompose(&slot->outline, &funcs, &tracer) == 0) {
      if (tracer.open) builder.close();
      // Ends the fill before the drawing is tested for content.
      drawing.start_fill(std::nullopt);
      has_outline = !drawing.is_empty();
    }
  }
  std::int32_t advance = saturate(slot->metrics.horiAdvance);
  // A visible glyph with no advance would let the next one land on top of it, so its width is
  // used: bounds from 20 to 320 give 300.
  if (advance == 0 && has_outline) {
    const auto& bounds = drawing.shape_bounds();
    advance = saturate(std::int64_t{bounds.x_max.value} - bounds.x_min.value);
  }
  if (has_outline) return Glyph{.shape = std::move(drawing), .advance = advance, .character = character};
  // A blank glyph such as a space keeps its advance. With neither outline nor advance, the
  // character counts as absent.
  if (advance != 0) return Glyph{.shape = NoGlyphShape{}, .advance = advance, .character = character};
  return std::nullopt;
}

std::int32_t FontFace::kerning(char32_t left, char32_t right) const {
  if (!kern_) return 0;
  const auto l = glyph_id(left);
  const auto r = glyph_id(right);
  // The kern table identifies glyphs by 16-bit ids. An unknown character or an unlisted pair gives
  // 0.
  if (!l || !r || *l > 0xFFFF || *r > 0xFFFF) return 0;
  return kern_->lookup(static_cast<std::uint16_t>(*l), static_cast<std::uint16_t>(*r)).value_or(0);
}

}  // namespace kestrune::font
