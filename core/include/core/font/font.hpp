#pragma once
// Font: what every kind of text draws with. A font comes from an SWF font
// record of a movie, from a font file (DefineFont4 data or a device font file)
// or from a renderer of the host; it answers glyphs by character, kerning by
// pair and its metrics. Glyph shapes are converted and registered with the
// render backend on first use and kept for the life of the font.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "common/swf_movie.hpp"
#include "core/drawing/drawing.hpp"
#include "gc/gc.hpp"
#include "render/backend.hpp"
#include "render/bitmap.hpp"
#include "render/command_list.hpp"
#include "render/error.hpp"
#include "render/handles.hpp"
#include "render/transform.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/shape.hpp"
#include "wstr/buf.hpp"

namespace kestrune::font {

inline constexpr std::string_view LOG_TARGET_FONT = "kestrune_core::font";
inline constexpr std::string_view LOG_TARGET_LIBRARY = "kestrune_core::library";

enum class FontType : std::uint8_t { Embedded = 0, EmbeddedCFF = 1, Device = 2 };

// Why a font file could not be used, in the parser's words.
struct FontError {
  std::string message;
  friend bool operator==(const FontError&, const FontError&) = default;
};

struct FontDescriptor {
  wstr::WString name;            // as written
  wstr::WString lowercase_name;  // every comparison uses this form
  bool is_bold = false;
  bool is_italic = false;

  // The name is cut at its first NUL.
  static FontDescriptor from_parts(wstr::WStr name, bool is_bold, bool is_italic);
  // The record's name bytes decoded whole with the movie's text encoding.
  static FontDescriptor from_swf_tag(const swf::DefineFont2& tag, SwfEncoding encoding);
};

struct FontMetrics {
  float scale = 1.0f;        // the EM square in font units
  std::int32_t ascent = 0;   // above the baseline
  std::int32_t descent = 0;  // below the baseline, positive downwards
  std::int16_t leading = 0;  // between lines
  friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

// The narrowest drawing state a glyph needs: the backend that owns its
// handles, the command list being built and the transforms in force.
struct GlyphRenderContext {
  render::RenderBackend& backend;
  render::CommandList& commands;
  render::TransformStack& transforms;
};

// An SWF glyph as read, replaced by its white non-zero shape on first use;
// the shape's registered handle beside it.
struct SwfGlyphShape {
  mutable std::variant<swf::Glyph, swf::DefineShape> shape;
  mutable std::optional<render::ShapeHandle> handle;

  const swf::DefineShape& built() const;
};

// A host-drawn glyph's pixels until registered, then the registration's result.
struct GlyphBitmap {
  mutable std::optional<render::Bitmap> pending;
  mutable std::optional<base::Result<render::BitmapHandle, render::Error>> registered;
  swf::Twips x_offset;
  mutable bool failure_logged = false;
};

// A glyph with an advance and nothing to draw (a space).
struct NoGlyphShape {};

using GlyphShape = std::variant<NoGlyphShape, std::shared_ptr<SwfGlyphShape>, Drawing, std::shared_ptr<GlyphBitmap>>;

struct GlyphBitmapHandle {
  render::BitmapHandle handle;
  swf::Twips x_offset;
};
// Nothing to draw, a shape, or a bitmap drawn at an x offset.
using GlyphHandle = std::variant<std::monostate, render::ShapeHandle, GlyphBitmapHandle>;

struct Glyph {
  GlyphShape shape;
  std::int32_t advance = 0;  // font units
  char32_t character = 0;

  bool is_swf() const { return std::holds_alternative<std::shared_ptr<SwfGlyphShape>>(shape); }
  bool is_drawing() const { return std::holds_alternative<Drawing>(shape); }
  bool is_bitmap() const { return std::holds_alternative<std::shared_ptr<GlyphBitmap>>(shape); }
  bool is_none() const { return std::holds_alternative<NoGlyphShape>(shape); }

  // Registers on first use; later calls answer the kept handle.
  GlyphHandle shape_handle(render::RenderBackend& backend) const;
  // Draws at the top transform of the stack; nothing without a handle.
  void render(GlyphRenderContext& context) const;
  // The point in glyph space (twips); the matrix sets hairline widths.
  bool hit_test(swf::Point point, const render::Matrix& matrix) const;
};

// A font drawn by the host.
class FontRenderer {
public:
  virtual ~FontRenderer() = default;
  virtual float scale() const = 0;
  virtual FontMetrics metrics() const = 0;
  virtual bool has_kerning_info() const = 0;
  virtual std::optional<Glyph> glyph(char32_t character) = 0;
  virtual std::int32_t kerning(char32_t left, char32_t right) = 0;  // twips
};

// A font file's bytes, shared by every font made from them.
using FontFileData = std::shared_ptr<const std::vector<std::uint8_t>>;

class FontFace;  // an open face of a font file

struct MemoryGlyphs {
  std::vector<Glyph> glyphs;  // in the record's order
  std::unordered_map<std::uint16_t, std::uint32_t> code_point_to_glyph;
  std::unordered_map<std::uint32_t, std::int32_t> kerning_pairs;  // left << 16 | right
  FontMetrics metrics;
};
struct FaceGlyphs {
  std::unique_ptr<FontFace> face;
  FontMetrics metrics;
};
struct ExternalGlyphs {
  mutable std::unordered_map<char32_t, std::optional<Glyph>> glyph_cache{};
  mutable std::unordered_map<std::uint32_t, std::int32_t> kerning_cache{};
  std::shared_ptr<FontRenderer> font_renderer;
};
struct EmptyGlyphs {};

using GlyphSource = std::variant<MemoryGlyphs, FaceGlyphs, ExternalGlyphs, EmptyGlyphs>;

class FontData final : public gc::Object {
public:
  FontData(GlyphSource glyphs, float scale, FontDescriptor descriptor, FontType font_type, bool has_layout);
  ~FontData() override;

  GlyphSource glyphs;
  float scale;
  FontDescriptor descriptor;
  FontType font_type;
  bool has_layout;

  void trace(gc::Tracer&) const override {}
};

class Font {
public:
  explicit Font(gc::Gc<FontData> data) : data_(data) {}

  // DefineFont (as a version-1 record, see from_define_font_1), DefineFont2 and DefineFont3.
  static Font from_swf_tag(gc::Mutation& mc, render::RenderBackend& backend, const swf::DefineFont2& tag,
                           SwfEncoding encoding, FontType font_type);
  // The same without a backend at hand (a movie's preload): every glyph
  // registers on its first use.
  static Font from_swf_tag(gc::Mutation& mc, const swf::DefineFont2& tag, SwfEncoding encoding, FontType font_type);
  [[nodiscard]] static base::Result<Font, FontError> from_font4_tag(gc::Mutation& mc, const swf::DefineFont4& tag,
                                                                    SwfEncoding encoding);
  [[nodiscard]] static base::Result<Font, FontError> from_font_file(gc::Mutation& mc, FontDescriptor descriptor,
                                                                    FontFileData data, std::uint32_t font_index,
                                                                    FontType font_type);
  static Font from_renderer(gc::Mutation& mc, FontDescriptor descriptor, std::shared_ptr<FontRenderer> renderer);
  static Font empty_font(gc::Mutation& mc, wstr::WStr name, bool is_bold, bool is_italic, FontType font_type);

  // Pointers stay valid while the font lives.
  const Glyph* get_glyph_for_char(char32_t character) const;
  const Glyph* get_glyph(std::size_t index) const;  // SWF fonts only
  std::int32_t get_kerning_offset(char32_t left, char32_t right) const;
  bool has_kerning_info() const;
  FontMetrics get_font_metrics() const;
  // The glyph list of an SWF font; none for other sources.
  const std::vector<Glyph>* memory_glyphs() const;

  const FontDescriptor& descriptor() const { return data_->descriptor; }
  float scale() const { return data_->scale; }
  FontType font_type() const { return data_->font_type; }
  bool has_layout() const { return data_->has_layout; }
  const GlyphSource& source() const { return data_->glyphs; }
  gc::Gc<FontData> data() const { return data_; }

  friend bool operator==(const Font& a, const Font& b) { return a.data_ == b.data_; }
  void trace(gc::Tracer& tracer) const { tracer.trace(data_); }

private:
  gc::Gc<FontData> data_;
};

// A DefineFont (version 1) as the record the font builder reads: no name, no
// layout, codes 0.
swf::DefineFont2 from_define_font_1(const swf::DefineFont& tag);

}  // namespace kestrune::font
