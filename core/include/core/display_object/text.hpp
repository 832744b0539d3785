#pragma once
// Static text (the DefineText and DefineText2 characters): records of glyph
// indices and advances in embedded fonts, laid out when the movie was made.
// It draws its records glyph by glyph, is hit by its glyph outlines, gives
// scripts its plain text and feeds text snapshots.
//
// TextPayload is the Text kind's own part of the display-object record; the
// records themselves (TextStatic) are shared by every instance of a character.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/base.hpp"
#include "render/matrix.hpp"
#include "swf/definitions/text.hpp"
#include "wstr/buf.hpp"

namespace swf {
struct CsmTextSettings;
}

namespace kestrune::font {
struct GlyphRenderContext;
}

namespace kestrune {

class Library;

struct TextRenderSettings {
  bool is_advanced = false;
  std::uint8_t grid_fit = 1;  // 0 none, 1 pixel, 2 sub-pixel
  float thickness = 0.0f;
  float sharpness = 0.0f;

  // Advanced rendering takes the record's values; otherwise the default.
  static TextRenderSettings from_csm(const swf::CsmTextSettings& settings);
  friend bool operator==(const TextRenderSettings&, const TextRenderSettings&) = default;
};

struct TextStatic {
  std::vector<swf::TextRecord> text_blocks;
  std::shared_ptr<const SwfMovie> movie;  // its library resolves the font ids
  swf::Rectangle bounds;
  render::Matrix text_transform;
  std::uint16_t id = 0;
};

struct TextPayload {
  std::shared_ptr<const TextStatic> static_data;
  TextRenderSettings render_settings;
};

// What drawing static text needs: the glyphs' drawing state and the player's
// library, whose movie libraries resolve font ids.
struct TextRenderContext {
  font::GlyphRenderContext& glyphs;
  const Library& library;
};

namespace text {

// The library prototype of a DefineText or DefineText2 record.
DisplayObject from_swf_tag(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie, const swf::DefineText& tag);
// A placed instance sharing the prototype's records.
DisplayObject instantiate(gc::Mutation& mc, DisplayObject prototype);
void set_render_settings(gc::Mutation& mc, DisplayObject text, TextRenderSettings settings);
// None for a text made without its records (a placeholder prototype): it
// draws nothing, is never hit and has no text.
const TextPayload* payload(DisplayObject text);

// Draws the records under the transform in force (the object's own transform
// already pushed).
void render_self(DisplayObject text, TextRenderContext& context);
// The point in stage twips against the glyph outlines (or the bounds, for
// advanced rendering).
bool hit_test_shape(DisplayObject text, const Library& library, swf::Point point, std::uint8_t options);
// The characters of the glyphs, or none when a font id does not name a font.
std::optional<wstr::WString> text(DisplayObject text, const Library& library);

}  // namespace text

// The static texts of a clip, in drawing order, with their plain texts and
// the index of each one's first character in the whole.
struct TextSnapshotEntry {
  DisplayObject text;
  wstr::WString content;
  std::int64_t start = 0;
};

class TextSnapshot {
public:
  static TextSnapshot make(DisplayObject clip, const Library& library);

  // The characters in [from, to) of the whole, clamped to it; entries after
  // the first are preceded by a line feed when asked.
  static wstr::WString get_text(std::span<const TextSnapshotEntry> entries, std::int32_t from, std::int32_t to,
                                bool include_line_endings);
  // The first index at or after `start` where `needle` begins, or -1.
  static std::int32_t find_text(std::span<const TextSnapshotEntry> entries, std::int32_t start, wstr::WStr needle,
                                bool case_sensitive);

  const std::vector<TextSnapshotEntry>& entries() const { return entries_; }
  void trace(gc::Tracer& tracer) const;

private:
  std::vector<TextSnapshotEntry> entries_;
};

}  // namespace kestrune
