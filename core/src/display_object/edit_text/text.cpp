// What a field holds: its plain text and HTML, its style sheet, the formats
// of character ranges and the format of new text.
#include "core/display_object/edit_text.hpp"

namespace kestrune {

namespace {

// The spans [first, last) that a character range [from, to) touches.
std::pair<std::size_t, std::size_t> span_range(const html::FormatSpans& spans, std::uint32_t from, std::uint32_t to) {
  // Finds the span holding the character at `position` by summing lengths. A span of length zero
  // cannot be the first to end after it, so it is passed over.
  const auto first_ending_after = [&](std::uint64_t position) -> std::optional<std::size_t> {
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < spans.spans.size(); ++i) {
      end += spans.spans[i].span_length;
      if (end > position) return i;
    }
    return std::nullopt;
  };
  const std::size_t first = first_ending_after(from).value_or(0);
  // The last character inside the range, guarded so that `to` = 0 does not wrap. For spans of 3
  // and 4 characters, [2, 5) probes 4, finds index 1 and yields spans [0, 2).
  const std::uint32_t probe = to == 0 ? 0 : to - 1;
  const auto last_index = first_ending_after(probe);
  const std::size_t last = last_index ? *last_index + 1 : spans.spans.size();
  // An empty range on a span break would otherwise come out reversed when the break follows a
  // one-span step back: [3, 3) over spans of 3 and 4 starts at 1 and ends at 1, touching nothing.
  return {first, std::max(first, last)};
}

// Keeps a property only where both formats set it to equal values.
template <class... Members>
void keep_common(html::TextFormat& into, const html::TextFormat& other, Members... members) {
  ((into.*members == other.*members ? void() : (into.*members).reset()), ...);
}

void fold_common(html::TextFormat& into, const html::TextFormat& other) {
  using F = html::TextFormat;
  // The list decides what is compared: a property left out of it would keep the value from `into`
  // even where the formats differ.
  keep_common(into, other, &F::font, &F::size, &F::color, &F::align, &F::bold, &F::italic, &F::underline,
              &F::left_margin, &F::right_margin, &F::indent, &F::block_indent, &F::kerning, &F::leading,
              &F::letter_spacing, &F::tab_stops, &F::bullet, &F::url, &F::target, &F::display);
}

}  // namespace

// Setting the same text again changes nothing, so its character formats survive. New text gets one
// span in the default format, unless a style sheet applies; then the string is parsed as HTML.
void EditText::set_text(html::LayoutContext& ctx, wstr::WStr text) const {
  if (this->text() == text) return;
  if (style_sheet_applies()) {
    apply_html(ctx.mc, text);
  } else {
    auto& spans = data_mut(ctx.mc).spans_mut();
    spans.text = text.to_owned();
    spans.spans.assign(1, html::TextSpan::with_length_and_format(text.len(), spans.default_format));
    spans.display_text = wstr::WString();
  }
  relayout(ctx);
}

// Compares with what html_text() reports, which may be the stored source or markup built from the
// spans. A field with neither the HTML flag nor a style sheet in effect takes the string as plain
// text.
void EditText::set_html_text(html::LayoutContext& ctx, wstr::WStr text) const {
  if (html_text() == text) return;
  if (!data().has(EditTextFlag::HTML) && !style_sheet_applies()) {
    set_text(ctx, text);
    return;
  }
  apply_html(ctx.mc, text);
  relayout(ctx);
}

wstr::WString EditText::html_text() const {
  const EditTextData& record = data();
  if (record.has(EditTextFlag::HTML) || style_sheet_applies()) {
    // The source held for a style sheet is returned as it was given; only without it is markup
    // rebuilt from the spans.
    if (record.html_source) return *record.html_source;
    return record.spans_as_html();
  }
  return record.spans().text;
}

// Replaces the spans but does not lay them out; callers must call relayout afterwards.
void EditText::apply_html(gc::Mutation& mc, wstr::WStr text) const {
  EditTextData& record = data_mut(mc);
  // Copied, since the spans that own this format are replaced below.
  const html::TextFormat base = record.spans().default_format;
  const std::uint8_t version = object_.get().movie ? object_.get().movie->version() : 0;
  record.set_spans(html::FormatSpans::from_html(text, base, record.style_sheet ? &*record.style_sheet : nullptr,
                                                record.has(EditTextFlag::MULTILINE),
                                                record.has(EditTextFlag::CONDENSE_WHITE), version));
  // The source is kept only under a style sheet, so that set_style_sheet can parse it again with
  // different styles.
  if (record.style_sheet) {
    record.html_source = text.to_owned();
  } else {
    record.html_source.reset();
  }
}

void EditText::set_style_sheet(html::LayoutContext& ctx, std::optional<html::StyleSheet> style_sheet) const {
  EditTextData& record = data_mut(ctx.mc);
  record.style_sheet = style_sheet;
  // Without a sheet the source goes, but the spans already parsed stay as they are.
  if (!record.style_sheet) record.html_source.reset();
  if (record.html_source) {
    // A copy is needed because apply_html assigns html_source while still working from the text
    // passed to it.
    const wstr::WString source = *record.html_source;
    apply_html(ctx.mc, source);
  }
  relayout(ctx);
}

// Starts from the first touched span and drops each listed property on which a later one differs:
// bold in one span and not in the next leaves bold unset.
html::TextFormat EditText::text_format(std::uint32_t from, std::uint32_t to) const {
  const html::FormatSpans& spans = data().spans();
  if (spans.spans.empty()) {
    html::TextFormat none;
    none.display.reset();
    return none;
  }
  const auto [first, last] = span_range(spans, from, to);
  html::TextFormat out = spans.spans[std::min(first, spans.spans.size() - 1)].get_text_format();
  for (std::size_t i = first + 1; i < last; ++i) fold_common(out, spans.spans[i].get_text_format());
  return out;
}

void EditText::set_text_format(html::LayoutContext& ctx, std::uint32_t from, std::uint32_t to,
                               const html::TextFormat& format) const {
  apply_text_format(ctx.mc, from, to, format);
  relayout(ctx);
}

void EditText::set_text_format_deferred(html::LayoutContext& ctx, std::vector<DisplayObject>& stale, std::uint32_t from,
                                        std::uint32_t to, const html::TextFormat& format) const {
  apply_text_format(ctx.mc, from, to, format);
  defer_layout(ctx, stale);
}

void EditText::apply_text_format(gc::Mutation& mc, std::uint32_t from, std::uint32_t to,
                                 const html::TextFormat& format) const {
  auto& spans = data_mut(mc).spans_mut();
  // Breaks at both ends make the range cover whole spans. One span of 10 with range [3, 6) splits
  // into 3, 3 and 4, and only the middle one is formatted. Without them the format would spill
  // over the rest of the span.
  spans.ensure_span_break_at(from);
  spans.ensure_span_break_at(to);
  const auto [first, last] = span_range(spans, from, to);
  for (std::size_t i = first; i < last; ++i) spans.spans[i].set_text_format(format);
  // Comes last because `first` and `last` index the spans as they were split.
  spans.normalize();
}

// Changes the default for later text and leaves existing characters alone. An empty field has its
// zero-length span rebuilt, as that span would otherwise keep the old format.
void EditText::set_new_text_format(gc::Mutation& mc, const html::TextFormat& format) const {
  auto& spans = data_mut(mc).spans_mut();
  spans.default_format = format.mix_with(spans.default_format);
  if (spans.text.is_empty()) spans.spans.assign(1, html::TextSpan::with_length_and_format(0, spans.default_format));
}

void EditText::replace_text(html::LayoutContext& ctx, std::uint32_t from, std::uint32_t to, wstr::WStr text) const {
  data_mut(ctx.mc).spans_mut().replace_text(from, to, text);
  relayout(ctx);
}

void EditText::replace_text_deferred(html::LayoutContext& ctx, std::vector<DisplayObject>& stale, std::uint32_t from,
                                     std::uint32_t to, wstr::WStr text) const {
  data_mut(ctx.mc).spans_mut().replace_text(from, to, text);
  defer_layout(ctx, stale);
}

// An autosizing field is laid out at once, since its size depends on the layout. For others the
// flag is tested before it is set, so repeated edits add the field to `stale` only once while it
// stays marked.
void EditText::defer_layout(html::LayoutContext& ctx, std::vector<DisplayObject>& stale) const {
  if (data().autosize != AutoSizeMode::None) {
    relayout(ctx);
    return;
  }
  EditTextData& record = data_mut(ctx.mc);
  if (!record.layout_stale) stale.push_back(object_);
  record.layout_stale = true;
}

// Completes what defer_layout put off; a field not marked stale costs only the flag test.
void EditText::settle_layout(html::LayoutContext& ctx) const {
  if (data().layout_stale) relayout(ctx);
}

}  // namespace kestrune
