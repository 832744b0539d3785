#pragma once
// The working state of one layout pass: the lines finished so far, the boxes
// of the line being built, the pen and the line's metrics.
#include <optional>
#include <vector>

#include "core/html/layout.hpp"

namespace kestrune::html::layout_detail {

struct LayoutState {
  LayoutState(LayoutContext& ctx, std::shared_ptr<const SwfMovie> movie, wstr::WStr text, std::int32_t width,
              bool editable, bool wrapping, font::FontType font_type)
      : ctx(ctx),
        movie(std::move(movie)),
        text(text),
        width(width),
        editable(editable),
        wrapping(wrapping),
        font_type(font_type) {}

  LayoutContext& ctx;
  std::shared_ptr<const SwfMovie> movie;
  wstr::WStr text;
  std::int32_t width = 0;
  bool editable = false;
  bool wrapping = false;
  font::FontType font_type = font::FontType::Device;

  std::vector<LayoutLine> lines;
  std::uint32_t line_count = 0;
  std::vector<LayoutBox> boxes;
  // The span whose paragraph settings the current line uses: the last one
  // that began while the line had no box.
  TextSpan line_span = TextSpan::with_length_and_format(0, TextFormat{});
  std::int32_t cursor_x = 0;
  std::int32_t cursor_y = 0;
  std::optional<font::FontSet> font;
  std::optional<swf::Rectangle> text_bounds;
  std::optional<swf::Rectangle> extent;
  std::int32_t max_ascent = 0;
  std::int32_t max_descent = 0;
  std::int32_t max_leading = 0;
  bool first_line_of_paragraph = true;

  std::uint8_t swf_version() const { return movie ? movie->version() : 0; }

  // Closes the line being built at `end`; the caller moves the pen.
  void finish_line(bool end_of_text, bool paragraph_end, std::uint32_t end, const TextSpan& span);
};

// The paragraph's left offset in twips for a span: margins, block indent, the
// indent on a paragraph's first line, and 36 pixels more for a list item.
std::int32_t left_offset(const TextSpan& span, bool first_line_of_paragraph);

font::EvalParameters eval_parameters(const TextSpan& span);

}  // namespace kestrune::html::layout_detail
