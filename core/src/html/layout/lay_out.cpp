// The layout pass: spans in order, each with its fonts and metrics, cut at
// tabs and line ends, placed as boxes, wrapped where the line breaker says.
#include <algorithm>

#include "base/fatal.hpp"
#include "core/html/line_wrapping.hpp"
#include "layout_state.hpp"
#include "twips.hpp"

namespace kestrune::html {

using namespace layout_detail;

namespace {

// Turns formatted spans into finished lines of positioned boxes. lay_out_spans runs lay_out_pass
// once for a given width, or twice when the width must first be measured. Each pass keeps one
// LayoutState, through which the spans share the pen, the open line's boxes and its metrics; a
// SpanWalk per span moves that pen and adds boxes through new_text. The span's font must be in the
// state before its walk begins, and a line is closed before the pen advances and the metrics are
// reset.
constexpr double TAB_INTERVAL_EMS = 2.7;

// Ascent, descent and leading are in twips and belong to one span; the maxima over a line's spans
// are kept in LayoutState.
struct SpanMetrics {
  font::EvalParameters params;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t leading = 0;
};

// One span's walk over its characters.
class SpanWalk {
public:
  SpanWalk(LayoutState& state, const TextSpan& span, SpanMetrics metrics)
      : state_(state), span_(span), metrics_(metrics) {}

  void run(std::uint32_t start, std::uint32_t end) {
    std::uint32_t piece_start = start;
    for (std::uint32_t i = start; i < end; ++i) {
      const std::uint16_t unit = state_.text[i];
      if (unit != 9 && unit != 10 && unit != 13) continue;
      place(piece_start, i);
      if (unit == 9) {
        tab();
      } else {
        line_end(i);
      }
      piece_start = i + 1;
    }
    place(piece_start, end);
  }

private:
  // Custom stops replace the default interval entirely: the first one in list order beyond the pen
  // is taken, and if there is none the pen stays. Without stops, size 10 gives an interval of 540
  // twips, so a pen at 600 moves to (600 / 540 + 1) * 540 = 1080.
  void tab() {
    const auto stops = state_.line_span.tab_stops.view();
    if (!stops.empty()) {
      for (const double stop : stops) {
        const std::int32_t x = to_twips(stop);
        if (x > state_.cursor_x) {
          state_.cursor_x = x;
          return;
        }
      }
      return;
    }
    const std::int32_t interval = render::trunc_saturating_i32(state_.line_span.font.size * TAB_INTERVAL_EMS * 20.0);
    // A size below 1/54 pixel gives no interval; a step that leaves the
    // 32-bit range (an interval of -1 from the smallest x) does not move.
    if (interval == 0) return;
    const std::int64_t next = (std::int64_t{state_.cursor_x} / interval + 1) * interval;
    if (next < INT32_MIN || next > INT32_MAX) return;
    state_.cursor_x = static_cast<std::int32_t>(next);
  }

  // These are starting values for the next line. If the next span begins while that line has no
  // box, lay_out_pass replaces them with that span's own metrics.
  void reset_line_metrics() {
    const ScaledMetrics m = scaled_metrics(*state_.font, to_twips(state_.line_span.font.size));
    state_.max_ascent = m.ascent;
    state_.max_descent = m.descent;
    state_.max_leading = metrics_.leading;
  }

  // Must run before reset_line_metrics, because it needs the closed line's maxima. With ascent
  // 200, descent 60 and a leading of 2 pixels (40 twips), the pen drops by 300.
  void advance_line() {
    state_.cursor_y = sat(std::int64_t{state_.cursor_y} + state_.max_ascent + state_.max_descent +
                          to_twips(state_.line_span.leading));
    state_.cursor_x = 0;
  }

  void line_end(std::uint32_t at) {
    state_.finish_line(false, true, at, span_);
    advance_line();
    state_.first_line_of_paragraph = true;
    reset_line_metrics();
  }

  // A wrapped line continues the paragraph, so the next line is placed without the first-line
  // indent, unlike after line_end.
  void end_line(std::uint32_t at) {
    state_.finish_line(false, false, at, span_);
    advance_line();
    state_.first_line_of_paragraph = false;
    reset_line_metrics();
  }

  void place(std::uint32_t p, std::uint32_t q) {
    if (!state_.wrapping) {
      if (p < q) emit(p, q);
      return;
    }
    std::uint32_t r = p;
    while (true) {
      // Room is worked out anew on each turn, since end_line resets the pen and clears the
      // first-line flag. The pen counts from the paragraph's left offset, so both are added.
      const std::int32_t width = sub(state_.width, to_twips(state_.line_span.right_margin));
      const std::int32_t offset = add(left_offset(span_, state_.first_line_of_paragraph), state_.cursor_x);
      const auto answer = line_wrapping::wrap_line(*state_.font, state_.text.slice(r, q), metrics_.params, width,
                                                   offset, state_.boxes.empty(), state_.swf_version());
      if (!answer) {
        emit(r, q);
        return;
      }
      const std::uint32_t n = *answer;
      // Zero means that nothing more fits beside the boxes already on the line. The line is closed
      // and the same text tried again; zero on a line without boxes is fatal, as retrying could
      // not make progress.
      if (n == 0) {
        if (state_.boxes.empty())
          base::fatal(
              "internal error: entered unreachable code: wrap_line is supposed to return nonzero if "
              "is_start_of_line");
        end_line(r);
        continue;
      }
      emit(r, r + n);
      // When the cut reaches the end of the piece the line stays open, so the next piece or span
      // can continue on it.
      if (r + n >= q) return;
      end_line(r + n);
      r += n;
    }
  }

  // Justified text gets one box per word, each keeping its following space: "a bc d" becomes "a ",
  // "bc " and "d". An empty range skips the split and still gives one box.
  void emit(std::uint32_t a, std::uint32_t b) {
    const TextSpan& line = state_.line_span;
    if (!line.bullet && line.align == TextAlign::Justify && a < b) {
      std::uint32_t part_start = a;
      for (std::uint32_t i = a; i < b; ++i) {
        if (state_.text[i] != ' ') continue;
        push_box(part_start, i + 1);
        part_start = i + 1;
      }
      if (part_start < b) push_box(part_start, b);
      return;
    }
    push_box(a, b);
  }

  // The pen's y is the baseline, so spans of different sizes on one line align there: with y 0,
  // ascent 200 and descent 60 the box runs from -200 to 60.
  void push_box(std::uint32_t a, std::uint32_t b) {
    LayoutBox box = LayoutBox::new_text(state_.text, a, b, *state_.font, span_);
    const auto& ends = box.text()->char_end_positions;
    const std::int32_t width = ends.empty() ? 0 : ends.back();
    box.bounds = rect(state_.cursor_x, add(state_.cursor_x, width), sub(state_.cursor_y, metrics_.ascent),
                      add(state_.cursor_y, metrics_.descent));
    state_.boxes.push_back(std::move(box));
    state_.cursor_x = add(state_.cursor_x, width);
  }

  LayoutState& state_;
  const TextSpan& span_;
  SpanMetrics metrics_;
};

}  // namespace

// Stores positions into the whole text, so start must not exceed end. Bounds stay empty here;
// push_box sets them once the width is known.
LayoutBox LayoutBox::new_text(wstr::WStr text, std::uint32_t start, std::uint32_t end, const font::FontSet& font,
                              const TextSpan& span) {
  LayoutText run{start, end, span.get_text_format(), font, eval_parameters(span), span.font.color, span.underline, {}};
  run.char_end_positions.reserve(end - start);
  font.evaluate(text.slice(start, end), render::Transform{}, run.params,
                font::CharEndPositions{&run.char_end_positions});
  return LayoutBox{swf::Rectangle{}, std::move(run)};
}

// A bullet covers no characters: its start and end are both its position.
std::uint32_t LayoutBox::start() const {
  if (const auto* run = text()) return run->start;
  return bullet()->position;
}
std::uint32_t LayoutBox::end() const {
  if (const auto* run = text()) return run->end;
  return bullet()->position;
}

// Reports the box's fonts to the collector, whether the content is text or a bullet; a layout
// reaches them through its lines and their boxes.
void LayoutBox::trace(gc::Tracer& tracer) const {
  std::visit([&](const auto& content) { content.font.trace(tracer); }, content);
}
void LayoutLine::trace(gc::Tracer& tracer) const {
  for (const LayoutBox& box : boxes) box.trace(tracer);
}
void TextLayout::trace(gc::Tracer& tracer) const {
  for (const LayoutLine& line : lines) line.trace(tracer);
}

TextLayout lay_out_pass(LayoutContext& ctx, const FormatSpans& spans, const std::shared_ptr<const SwfMovie>& movie,
                        std::int32_t width, bool editable, bool wrapping, font::FontType font_type) {
  if (spans.spans.empty()) base::fatal("At least one span should be present");
  LayoutState state(ctx, movie, spans.source_text(), width, editable, wrapping, font_type);
  const std::uint32_t length = spans.text.len();
  std::uint32_t start = 0;
  for (const TextSpan& span : spans.spans) {
    const std::uint64_t sum = std::uint64_t{start} + span.span_length;
    if (sum > UINT32_MAX) break;
    // Spans longer than the text are cut to it: with a length of 5, a span from 3 of length 8 ends
    // at 5.
    const std::uint32_t end = std::min<std::uint32_t>(static_cast<std::uint32_t>(sum), length);
    if (end > state.text.len()) break;

    state.font = resolve_font(ctx, movie, font_type, span);
    SpanMetrics metrics;
    metrics.params = eval_parameters(span);
    const ScaledMetrics scaled = scaled_metrics(*state.font, metrics.params.height);
    metrics.ascent = scaled.ascent;
    metrics.descent = scaled.descent;
    metrics.leading = to_twips(span.leading);
    // Boxes from earlier spans keep their line_span, and the line only grows to fit the new
    // metrics. With no box yet, this span takes over the paragraph settings.
    if (!state.boxes.empty()) {
      state.max_ascent = std::max(state.max_ascent, metrics.ascent);
      state.max_descent = std::max(state.max_descent, metrics.descent);
      state.max_leading = std::max(state.max_leading, metrics.leading);
    } else {
      state.line_span = span;
      state.max_ascent = metrics.ascent;
      state.max_descent = metrics.descent;
      state.max_leading = metrics.leading;
    }
    SpanWalk(state, span, metrics).run(start, end);
    start = end;
  }
  // Closes the last line, which no separator or wrap has closed.
  state.finish_line(true, true, state.text.len(), spans.spans.back());

  TextLayout layout;
  layout.lines = std::move(state.lines);
  layout.text_bounds = state.text_bounds.value_or(swf::Rectangle{});
  if (state.extent) {
    layout.text_width = sub(state.extent->x_max.value, state.extent->x_min.value);
    layout.text_height = sub(state.extent->y_max.value, state.extent->y_min.value);
  }
  return layout;
}

TextLayout lay_out_spans(LayoutContext& ctx, const FormatSpans& spans, const std::shared_ptr<const SwfMovie>& movie,
                         const LayoutOptions& options) {
  if (options.width_limit)
    return lay_out_pass(ctx, spans, movie, *options.width_limit, options.editable, options.wrapping, options.font_type);
  const TextLayout measured = lay_out_pass(ctx, spans, movie, 0, options.editable, false, options.font_type);
  std::int32_t width = 0;
  for (const LayoutLine& line : measured.lines)
    width = std::max(width, sub(line.bounds.x_max.value, line.bounds.x_min.value));
  return lay_out_pass(ctx, spans, movie, width, options.editable, options.wrapping, options.font_type);
}

}  // namespace kestrune::html
