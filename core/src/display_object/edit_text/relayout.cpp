// Laying a field's text out again and letting its bounds follow the text:
// the width limit comes from the box (scaled for device fonts, which lay out
// at stage scale), autosize moves the box's edges around the new text.
#include <cmath>

#include "core/display_object/edit_text.hpp"
#include "render/numeric.hpp"
#include "gutter.hpp"

namespace kestrune {

namespace {

// Rebuilds the layout from the spans and works out the bounds that go with it. The display text is
// settled first because the layout reads the spans, then the width limit is taken from the old
// bounds, and last autosize derives new bounds from the measured text. The result goes into
// pending_bounds while own_bounds stays as it is. Widths cross between field and layout scale
// twice for device fonts, by a / d on the way in and by d / a on the way out.
constexpr std::int32_t EDITABLE_AUTOSIZE_EXTRA = 50;  // room for the caret

std::int32_t sat(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t scaled(std::int32_t twips, double factor) { return render::trunc_saturating_i32(twips * factor); }

}  // namespace

void EditText::relayout(html::LayoutContext& ctx) const {
  const DisplayObject object = object_;
  EditTextData& record = data_mut(ctx.mc);
  record.layout_stale = false;
  {
    // The display text follows the password flag; the spans change only when it does.
    const html::FormatSpans& spans = record.spans();
    if (record.has(EditTextFlag::PASSWORD)) {
      // One star for each unit of the text, so an index into the display text means the same place
      // in the real text.
      wstr::WString stars = wstr::WString::with_capacity(spans.text.len(), false);
      for (std::uint32_t i = 0; i < spans.text.len(); ++i) stars.push_unit(u'*');
      if (!(stars == spans.display_text)) record.spans_mut().display_text = std::move(stars);
    } else if (!spans.display_text.is_empty()) {
      record.spans_mut().display_text = wstr::WString();
    }
  }

  const bool device = !record.has(EditTextFlag::USE_OUTLINES);
  const bool wrapping = record.has(EditTextFlag::WORD_WRAP);
  const swf::Rectangle bounds = object.get().own_bounds;
  const render::Matrix matrix = display_object::local_to_global_matrix(object);
  std::optional<std::int32_t> width_limit;
  // The box limits the width when it is fixed or when lines wrap in it. With autosize and no
  // wrapping there is no limit, and the text decides the width.
  if (record.autosize == AutoSizeMode::None || wrapping) {
    std::int32_t width = sat(std::int64_t{bounds.x_max.value} - bounds.x_min.value);
    if (device) width = scaled(width, static_cast<double>(matrix.a) / static_cast<double>(matrix.d));
    // The gutters come off after scaling: a 2000 twip box with a = 2 and d = 1 gives 4000, then a
    // limit of 3920.
    width_limit = sat(std::int64_t{width} - GUTTERS);
  }

  const html::LayoutOptions options{width_limit, !record.has(EditTextFlag::READ_ONLY), wrapping,
                                    device ? font::FontType::Device : record.font_type};
  record.layout = html::lay_out_spans(ctx, record.spans(), object.get().movie, options);
  // A new layout starts unscrolled; scroll counts lines from 1.
  record.hscroll = 0.0;
  record.scroll = 1;

  swf::Rectangle next = bounds;
  if (record.autosize != AutoSizeMode::None) {
    if (!wrapping) {
      std::int32_t text_width = record.layout.text_width;
      if (device) text_width = scaled(text_width, static_cast<double>(matrix.d) / static_cast<double>(matrix.a));
      const std::int32_t extra = record.has(EditTextFlag::READ_ONLY) ? GUTTERS : GUTTERS + EDITABLE_AUTOSIZE_EXTRA;
      // Text 1000 twips wide needs 1080 in a read-only field and 1130 in an editable one.
      const std::int32_t w = sat(std::int64_t{text_width} + extra);
      std::int32_t x_min = bounds.x_min.value;
      if (record.autosize == AutoSizeMode::Center) {
        // Keeps the middle in place: bounds 0..2000 and w 1080 give 460..1540.
        x_min = sat((std::int64_t{bounds.x_min.value} + bounds.x_max.value - w) / 2);
      } else if (record.autosize == AutoSizeMode::Right) {
        // Keeps the right edge in place: the same numbers give 920..2000. Other autosize modes
        // keep the left edge.
        x_min = sat(std::int64_t{bounds.x_max.value} - w);
      }
      next.x_min = swf::Twips(x_min);
      next.x_max = swf::Twips(sat(std::int64_t{x_min} + w));
    }
    // The top stays and the bottom follows the text, in wrapping fields too, whose sides are left
    // alone.
    next.y_max = swf::Twips(sat(std::int64_t{bounds.y_min.value} + record.layout.text_height + GUTTERS));
  }
  object.write(ctx.mc).pending_bounds = next;
  display_object::invalidate_cached_bitmap(ctx.mc, object);
}

}  // namespace kestrune
