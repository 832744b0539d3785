// Drawing a text field into the frame's command list: background and border,
// then inside a mask of the text area the selection highlight, the glyphs
// and underlines of the visible boxes, and last the blinking caret. Only the
// lines in view are walked, so a field of any length costs its visible part.
#include <algorithm>
#include <cmath>

#include "char_edges.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/edit_text_render.hpp"
#include "core/display_object/render.hpp"
#include "core/display_object/render_context.hpp"
#include "core/font/font_set.hpp"
#include "render/numeric.hpp"
#include "core/runtime/numeric.hpp"
#include "gutter.hpp"

namespace kestrune {

namespace er = edit_text_render;

namespace {

// Turns the field's layout into draw commands in the order they must stack, with render_self
// leading and the helpers here supplying colours, clip and highlight. Mask and transform stack are
// shared state: pushes must be matched by pops in reverse order, and the early returns come before
// the first push. Positions start in layout space and pass through the matrix on top of the stack.
// The caret is worked out in the box loop but drawn after the mask is gone.
constexpr swf::Color WHITE{255, 255, 255, 255};
constexpr swf::Color FOCUSED_HIGHLIGHT{0, 0, 0, 255};
constexpr swf::Color UNFOCUSED_HIGHLIGHT{0x55, 0x55, 0x55, 255};

// Drops the colour's own alpha, so carets and underlines are drawn solid whatever alpha the text
// colour has.
swf::Color opaque(swf::Color color) { return swf::Color{color.r, color.g, color.b, 255}; }

// Tiny shears are tolerated, but mirrored or zero scales are not, since both a and d must be
// positive.
bool is_upright(const render::Matrix& m) {
  return std::fabs(m.b) < 0.006f && std::fabs(m.c) < 0.006f && m.a > 0.0f && m.d > 0.0f;
}

// Pixels rounded (ties to even) and back to twips, saturated.
std::int32_t whole_pixels(std::int64_t twips) {
  // 50 twips are 2.5 pixels and become 40 twips; 70 twips are 3.5 pixels and become 80.
  return numeric::saturating_i32(std::int64_t{render::round_to_i32(static_cast<float>(twips) / 20.0f)} * 20);
}

// The mask that keeps the text inside the field: its rectangle narrowed
// at the sides by the gutter.
swf::Rectangle clip_rectangle(const swf::Rectangle& bounds) {
  if (bounds.x_min.value == render::INVALID_TWIPS) return bounds;
  swf::Rectangle clip = bounds;
  // Bounds 0..2000 clip to 40..1960; top and bottom are left as they are.
  clip.x_min = swf::Twips(numeric::saturating_i32(std::int64_t{bounds.x_min.value} + GUTTER));
  clip.x_max = swf::Twips(numeric::saturating_i32(std::int64_t{bounds.x_max.value} - GUTTER));
  return clip;
}

// The selection as it shows: a caret only in a focused editable field, a
// range while focused or when always shown.
std::optional<TextSelection> shown_selection(const EditTextData& record, bool has_focus) {
  if (!record.selection) return std::nullopt;
  const TextSelection& s = *record.selection;
  // Equal ends mean a caret, which ALWAYS_SHOW_SELECTION does not bring out; it applies to ranges.
  const bool shows = s.from == s.to ? has_focus && !record.has(EditTextFlag::READ_ONLY)
                                    : has_focus || record.has(EditTextFlag::ALWAYS_SHOW_SELECTION);
  return shows ? record.selection : std::nullopt;
}

// The first line drawn: line scroll - 1, or line 0.
std::size_t first_visible_line(const EditTextData& record) { return record.scroll >= 2 ? record.scroll - 1 : 0; }

// Draws one rectangle per line for the range lo..hi, with hi excluded. The layout transform must
// already be on the stack, as the areas are in layout space.
void draw_highlight(RenderContext& context, const EditTextData& record, std::uint32_t lo, std::uint32_t hi,
                    swf::Color color) {
  const auto& lines = record.layout.lines;
  const wstr::WStr text = record.spans().source_text();
  // Lines that end before the selection draw nothing: start at the one holding it.
  const auto holding = std::partition_point(lines.begin(), lines.end(),
                                            [&](const html::LayoutLine& line) { return line.end <= lo; });
  // Starts at the later of the first line in view and the first line reaching past lo, so lines
  // scrolled off the top are skipped.
  std::size_t first = std::max<std::size_t>(first_visible_line(record), holding - lines.begin());
  const render::Matrix& top = context.transforms.transform().matrix;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const html::LayoutLine& line = lines[i];
    if (line.start >= hi) break;
    const std::uint32_t s = std::clamp(lo, line.start, line.end);
    const std::uint32_t e = std::clamp(hi, line.start, line.end);
    // A line without a selected character has an empty cut and is skipped.
    if (s >= e) continue;
    const auto left = edit_text_detail::edges_of(text, line, s);
    // e is excluded, so the right side comes from the character before it.
    const auto right = edit_text_detail::edges_of(text, line, e - 1);
    // Where a character has no edges, the line's own side stands in.
    swf::Rectangle area{left ? swf::Twips(left->left) : line.bounds.x_min,
                        right ? swf::Twips(right->right) : line.bounds.x_max, line.bounds.y_min, line.bounds.y_max};
    // When the selection goes on past this line, the leading below is filled too, so there is no
    // gap between highlighted lines. In the example above, the last line ends at hi and gets none.
    if (e != hi) area.y_max = swf::Twips(numeric::saturating_i32(std::int64_t{line.bounds.y_max.value} + line.leading));
    context.commands.draw_rect(color, er::rectangle_matrix(top, area));
  }
}

}  // namespace

void EditText::draw_background_and_border(RenderContext& context, const swf::Rectangle& bounds,
                                          std::optional<swf::Color> background, std::optional<swf::Color> border) {
  // One snapped matrix serves both fill and outline, so the border stays aligned with the
  // background.
  const render::Matrix matrix = er::snap_to_pixels(er::rectangle_matrix(context.transforms.transform().matrix, bounds),
                                                   context.quality);
  if (background) context.commands.draw_rect(*background, matrix);
  if (border) context.commands.draw_line_rect(*border, matrix);
}

void EditText::draw_device_background_and_border(RenderContext& context, const swf::Rectangle& bounds,
                                                 std::optional<swf::Color> background,
                                                 std::optional<swf::Color> border) {
  const swf::Rectangle on_stage = context.transforms.transform().matrix.transform_rectangle(bounds);
  // Size and position are rounded separately on the stage, so the box keeps whole pixel dimensions
  // wherever it lies.
  const std::int32_t w = whole_pixels(std::int64_t{on_stage.x_max.value} - on_stage.x_min.value);
  const std::int32_t h = whole_pixels(std::int64_t{on_stage.y_max.value} - on_stage.y_min.value);
  const std::int32_t x = whole_pixels(on_stage.x_min.value);
  const std::int32_t y = whole_pixels(on_stage.y_min.value);
  const float w_pixels = static_cast<float>(w) / 20.0f;
  const float h_pixels = static_cast<float>(h) / 20.0f;
  const auto at = [](std::int64_t px, std::int64_t py) {
    return swf::Point{swf::Twips(numeric::saturating_i32(px)), swf::Twips(numeric::saturating_i32(py))};
  };
  if (background) {
    // Built directly in stage twips, without the transform stack, because the matrix was already
    // applied to the bounds above. Scale is in pixels, offset in twips.
    context.commands.draw_rect(*background,
                               render::Matrix{w_pixels, 0.0f, 0.0f, h_pixels, swf::Twips(x), swf::Twips(y)});
  }
  if (border) {
    // Four separate lines make the border. Each begins 10 twips, half a pixel, before its corner:
    // horizontal ones to the left, vertical ones above.
    context.commands.draw_line(*border, er::horizontal_line(w_pixels, at(std::int64_t{x} - 10, y)));
    context.commands.draw_line(*border, er::horizontal_line(w_pixels, at(std::int64_t{x} - 10, std::int64_t{y} + h)));
    context.commands.draw_line(*border, er::vertical_line(h_pixels, at(x, std::int64_t{y} - 10)));
    context.commands.draw_line(*border, er::vertical_line(h_pixels, at(std::int64_t{x} + w, std::int64_t{y} - 10)));
  }
}

void EditText::render_self(RenderContext& context) const {
  // 1. Bounds that relayout left pending are taken over.
  const swf::Rectangle bounds = context.mutation ? this->bounds(*context.mutation) : current_bounds();
  // 2. Nothing of a field outside the view.
  if (display_object::is_culled(object_, context)) return;
  const EditTextData& record = data();
  const bool device = !record.has(EditTextFlag::USE_OUTLINES);
  // 3. Device fonts draw only upright.
  if (device && !is_upright(context.transforms.transform().matrix)) return;

  // 4. Background and border, not clipped.
  const bool has_background = record.has(EditTextFlag::HAS_BACKGROUND);
  const bool has_border = record.has(EditTextFlag::BORDER);
  if (has_background || has_border) {
    // Fill and border colours get the field's colour transform here, before they are handed to the
    // command list.
    const swf::ColorTransform& tint = context.transforms.transform().color_transform;
    const auto background = has_background ? std::optional(render::transform_argb(tint, record.background_color))
                                           : std::nullopt;
    const auto border = has_border ? std::optional(render::transform_argb(tint, record.border_color)) : std::nullopt;
    if (device) draw_device_background_and_border(context, bounds, background, border);
    else draw_background_and_border(context, bounds, background, border);
  }

  // 5. The text area's mask.
  const swf::Rectangle clip = clip_rectangle(bounds);
  // The rectangle drawn between push and activate becomes the mask's shape; what follows is
  // limited to it until it is deactivated.
  context.commands.push_mask();
  context.commands.draw_rect(WHITE, er::rectangle_matrix(context.transforms.transform().matrix, clip));
  context.commands.activate_mask();

  // 6. Layout space onto the field.
  const render::Matrix layout_to_local = layout_to_local_matrix();
  // From here to the matching pop, drawing is in layout space. The clip rectangle is in field
  // space, so it must not be drawn while this is on the stack.
  context.transforms.push(render::Transform{layout_to_local, swf::ColorTransform::identity(), std::nullopt});

  // 7. Which selection shows.
  const bool has_focus = object_.get().interactive.has(InteractiveData::has_focus);
  const auto shown = shown_selection(record, has_focus);
  // from may be greater than to after a backward drag, so the highlight takes the ordered ends.
  const std::uint32_t lo = shown ? std::min(shown->from, shown->to) : 0;
  const std::uint32_t hi = shown ? std::max(shown->from, shown->to) : 0;

  // 8. The highlight behind the selected text.
  if (shown && lo < hi) draw_highlight(context, record, lo, hi, has_focus ? FOCUSED_HIGHLIGHT : UNFOCUSED_HIGHLIGHT);

  // 9. The boxes of the lines in view.
  const auto& lines = record.layout.lines;
  const wstr::WStr text = record.spans().source_text();
  // Top of the first line in view, from which the visible height is measured. It is 0 when
  // unscrolled or when scroll points past the last line.
  const std::int64_t y0 = record.scroll >= 2 && record.scroll - 1 < lines.size()
                              ? lines[record.scroll - 1].bounds.y_min.value
                              : 0;
  const std::int64_t area_height = std::int64_t{bounds.y_max.value} - bounds.y_min.value;
  // With y0 500 and an area 400 high, a line at 860 gives 860 + 40 - 500 = 400 and is drawn; one
  // at 861 is not.
  const auto below_area = [&](std::int32_t y_min) { return std::int64_t{y_min} + GUTTER - y0 > area_height; };
  // A caret needs an empty shown selection and a visible blink phase, judged from the selection's
  // epoch against the clock.
  const bool caret_shown = shown && shown->from == shown->to &&
                           er::caret_visible(shown->blink_epoch, blink_epoch(context.clock));
  const auto selection = shown ? std::optional(std::pair{shown->from, shown->to})
                               : std::optional<std::pair<std::uint32_t, std::uint32_t>>();
  font::GlyphRenderContext glyphs{context.backend, context.commands, context.transforms};
  // Filled in by the run holding the caret and kept until the mask is popped. Line and colour are
  // set together, so testing the line is enough.
  std::optional<render::Matrix> caret_line;
  std::optional<swf::Color> caret_color;
  for (std::size_t i = first_visible_line(record); i < lines.size(); ++i) {
    const html::LayoutLine& line = lines[i];
    // Lines run downwards: once one starts below the text area, so do the rest.
    if (below_area(line.bounds.y_min.value)) break;
    for (const html::LayoutBox& box : line.boxes) {
      // Boxes of one line may start at different heights, so a low one is skipped without ending
      // the line.
      if (below_area(box.bounds.y_min.value)) continue;
      // Puts the origin at the box's corner, so glyphs, caret and underline use box coordinates.
      // No path may leave the box before the pop.
      context.transforms.push(render::Transform{render::Matrix::translate(box.bounds.x_min, box.bounds.y_min),
                                                swf::ColorTransform::identity(), std::nullopt});
      if (const html::LayoutText* run = box.text()) {
        std::optional<std::uint32_t> caret;
        // Runs exclude their end, so between runs 0..5 and 5..9 a caret at 5 belongs to the
        // second. At the end of the text no run follows, so the run ending there takes it.
        if (caret_shown && run->start <= shown->from &&
            (shown->from < run->end || run->end == record.spans().text.len()))
          caret = shown->from - run->start;
        // Both ends are limited to the text length so that the slice stays in range.
        const std::uint32_t end = std::min(run->end, text.len());
        const std::uint32_t start = std::min(run->start, end);
        std::optional<std::int32_t> caret_x;
        render::Transform tint{render::Matrix::identity(), er::glyph_tint(run->color), std::nullopt};
        // Draws the glyphs and, when a caret index is given, reports its x through caret_x; the
        // caret code below must therefore come after it.
        run->font.evaluate(text.slice(start, end), tint, run->params,
                           font::DrawGlyphs{glyphs, selection, run->start, caret, &caret_x});
        const render::Matrix& top = context.transforms.transform().matrix;
        // Baseline distance from the box top, scaled from font units: ascent 900, height 240 and
        // scale 1024 give about 211 twips.
        const std::int32_t ascent = font::detail::saturate(
            static_cast<float>(run->font.main_font().get_font_metrics().ascent) *
            (static_cast<float>(run->params.height) / run->font.main_font().get_font_metrics().scale));
        if (caret) {
          const float height = static_cast<float>(std::int64_t{box.bounds.y_max.value} - box.bounds.y_min.value) /
                               20.0f;
          // The caret spans the box's height. The matrix already includes the transforms in force
          // here, so it stays right after they are popped. Without a reported x, the caret stands
          // at the box's left edge.
          caret_line = er::snap_to_pixels(
              er::command_matrix(top,
                                 er::vertical_line(height, swf::Point{swf::Twips(caret_x.value_or(0)), swf::Twips(0)})),
              context.quality);
          caret_color = opaque(run->color);
        }
        if (run->underline) {
          const float width = static_cast<float>(std::int64_t{box.bounds.x_max.value} - box.bounds.x_min.value) / 20.0f;
          // The underline lies half the line's descent below the baseline: ascent 211 and descent
          // 60 put it at 241.
          const std::int32_t y = numeric::saturating_i32(std::int64_t{ascent} + line.descent / 2);
          context.commands.draw_line(
              opaque(run->color),
              er::snap_to_pixels(
                  er::command_matrix(top, er::horizontal_line(width, swf::Point{swf::Twips(0), swf::Twips(y)})),
                  context.quality));
        }
      } else if (const html::LayoutBullet* bullet = box.bullet()) {
        // Made once and reused, since the bullet's character is not part of the field's text.
        static const wstr::WString BULLET = wstr::WString::from_utf8_parts("\u2022");
        render::Transform tint{render::Matrix::identity(), er::glyph_tint(bullet->color), std::nullopt};
        bullet->font.evaluate(BULLET.as_wstr(), tint, bullet->params,
                              font::DrawGlyphs{glyphs, selection, 0, std::nullopt, nullptr});
      }
      context.transforms.pop();
    }
  }

  // 10. Back out of the text transform and the mask.
  context.transforms.pop();
  context.commands.deactivate_mask();
  // The same rectangle as when the mask was defined, under the same matrix now that the layout
  // transform is popped; it must match that first shape for the mask to be taken back.
  context.commands.draw_rect(WHITE, er::rectangle_matrix(context.transforms.transform().matrix, clip));
  context.commands.pop_mask();

  // 11. The caret over everything. Through the command list's own rule, so a
  // field inside a mask being defined adds no caret to that mask.
  if (caret_line) context.commands.draw_line(*caret_color, *caret_line);
}

}  // namespace kestrune
