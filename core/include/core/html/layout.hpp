#pragma once
// The text layout engine: a text field's formatted text (FormatSpans) becomes
// lines of positioned boxes. Every span gets its fonts (resolve_font), the
// text is cut at tabs and line ends, word-wrapping fields ask the line
// breaker where each line ends, and a finished line gets its paragraph
// offsets, alignment, bullet and baseline.
//
// Positions are twips in layout space: x from the left edge of the text area,
// y down from the top of the first line. Format lengths in the spans are
// pixels. Each text box measures its run once and keeps the pen positions
// that drawing, selection and hit tests reuse.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/clock.hpp"
#include "common/swf_movie.hpp"
#include "core/font/font_registry.hpp"
#include "core/font/font_set.hpp"
#include "core/font/font_source.hpp"
#include "core/html/text_format.hpp"
#include "gc/gc.hpp"
#include "swf/types.hpp"

namespace kestrune {
class UiBackend;
}  // namespace kestrune

namespace render {
class RenderBackend;
}

namespace kestrune::html {

inline constexpr std::string_view LAYOUT_LOG_TARGET = "kestrune_core::html::layout";

// What laying text out borrows: the arena, the player's fonts (movie fonts,
// global and device fonts) and the backends through which device fonts load.
struct LayoutContext {
  gc::Mutation& mc;
  font::FontSource& fonts;
  UiBackend& ui;
  render::RenderBackend& renderer;
  // The player's clock, for what editing stamps with the time (a caret's
  // blink); none outside a player.
  const base::Clock* clock = nullptr;
};

// A run of characters [start, end) of the laid-out text.
struct LayoutText {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  TextFormat format;  // every field set
  font::FontSet font;
  font::EvalParameters params;
  swf::Color color{0, 0, 0, 0};
  bool underline = false;
  // The pen's x after each character, from the box's left edge; the last is
  // the run's width.
  std::vector<std::int32_t> char_end_positions;
};

// The bullet (U+2022) of a list item, at the end of the line's last box.
struct LayoutBullet {
  std::uint32_t position = 0;
  TextFormat format;
  font::FontSet font;
  font::EvalParameters params;
  swf::Color color{0, 0, 0, 0};
};

using LayoutContent = std::variant<LayoutText, LayoutBullet>;

struct LayoutBox {
  swf::Rectangle bounds;
  LayoutContent content;

  // The run of `text` from start to end in the span's fonts, not yet placed.
  static LayoutBox new_text(wstr::WStr text, std::uint32_t start, std::uint32_t end, const font::FontSet& font,
                            const TextSpan& span);

  std::uint32_t start() const;
  std::uint32_t end() const;
  const LayoutText* text() const { return std::get_if<LayoutText>(&content); }
  const LayoutBullet* bullet() const { return std::get_if<LayoutBullet>(&content); }
  void trace(gc::Tracer& tracer) const;
};

struct LayoutLine {
  std::vector<LayoutBox> boxes;  // text boxes left to right, then the bullet
  std::uint32_t index = 0;
  swf::Rectangle bounds;
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // where the next line starts
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t leading = 0;

  void trace(gc::Tracer& tracer) const;
};

struct TextLayout {
  std::vector<LayoutLine> lines;  // never empty once laid out
  swf::Rectangle text_bounds;
  std::int32_t text_width = 0;
  std::int32_t text_height = 0;

  void trace(gc::Tracer& tracer) const;
};

struct LayoutOptions {
  std::optional<std::int32_t> width_limit;  // none: as wide as the widest line
  bool editable = false;
  bool wrapping = false;
  font::FontType font_type = font::FontType::Device;
};

// Without a width limit, one pass measures the widest line and a second one
// lays out within it.
TextLayout lay_out_spans(LayoutContext& ctx, const FormatSpans& spans, const std::shared_ptr<const SwfMovie>& movie,
                         const LayoutOptions& options);
TextLayout lay_out_pass(LayoutContext& ctx, const FormatSpans& spans, const std::shared_ptr<const SwfMovie>& movie,
                        std::int32_t width, bool editable, bool wrapping, font::FontType font_type);

// ----- fonts of a span -----

// The fonts a span is drawn with. Never fails: without a font the span gets
// the empty-font set (no room, nothing drawn) and an error is logged.
font::FontSet resolve_font(LayoutContext& ctx, const std::shared_ptr<const SwfMovie>& movie, font::FontType font_type,
                           const TextSpan& span);
// "Name", "Name, bold", "Name, bold, italic" (for log records).
std::string describe_font(const TextSpan& span);
font::FontSet empty_font_set(LayoutContext& ctx, const TextSpan& span, font::FontType font_type);
// The family guessed for a font name that found nothing.
font::DefaultFont guess_family(std::string_view name);

}  // namespace kestrune::html
