// Typed text entering a field, and the input-method composition a field may
// show. Typing never reports failure: input that cannot go in (read-only
// field, no room, no caret, a cancelled event) is dropped.
#include <algorithm>
#include <cstdlib>

#include "core/display_object/edit_text.hpp"

namespace kestrune {

namespace {

bool is_high_surrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool is_line_break(char32_t c) { return c == '\n' || c == '\r'; }
bool is_control(char32_t c) { return (c < 32 || (c >= 127 && c <= 159)) && !is_line_break(c); }

// The units of `text` that typing may still add, in signed 64-bit: the
// limit runs from -1 (nothing) to 2^31 - 1, the text and selection to 2^31.
std::int64_t room_for_typing(const EditTextData& record, std::uint32_t text_length) {
  const std::int64_t selected = record.selection
                                    ? std::llabs(std::int64_t{record.selection->to} - record.selection->from)
                                    : 0;
  return std::int64_t{std::max(record.max_chars, 0)} - text_length + selected;
}

// At most `limit` units, never half a surrogate pair.
void cut_to(wstr::WString& text, std::int64_t limit) {
  if (limit >= text.len()) return;
  auto keep = static_cast<std::uint32_t>(std::max<std::int64_t>(limit, 0));
  if (keep > 0 && is_high_surrogate(text[keep - 1])) --keep;
  text = text.as_wstr().slice_to(keep).to_owned();
}

}  // namespace

void EditText::text_input(html::LayoutContext& ctx, EditTextScripts& scripts, std::string_view typed) const {
  if (data().has(EditTextFlag::READ_ONLY)) return;
  if (data().max_chars != 0 && room_for_typing(data(), text().len()) < 1) return;

  // Line breaks only where the field takes them; no other control characters.
  const bool multiline = data().has(EditTextFlag::MULTILINE);
  const wstr::WString decoded = wstr::WString::from_utf8_bytes_parts(
      std::span(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()));
  wstr::WString cleaned;
  for (const wstr::DecodedChar c : decoded.as_wstr().chars()) {
    if (!c.unpaired && ((!multiline && is_line_break(c.value)) || is_control(c.value))) continue;
    if (c.unpaired) {
      cleaned.push_unit(static_cast<std::uint16_t>(c.value));
    } else {
      cleaned.push_char(c.value);
    }
  }
  if (cleaned.is_empty() || !data().selection) return;

  wstr::WString filtered;
  for (const wstr::DecodedChar c : cleaned.as_wstr().chars()) {
    if (c.unpaired) continue;
    if (const auto kept = filter_char(static_cast<std::uint32_t>(c.value))) filtered.push_char(*kept);
  }

  if (object_.get().has_avm2_object) {
    // Listeners see what was typed, before the restrict pattern, with every
    // line break as LF.
    wstr::WString event_text = wstr::WString::with_capacity(cleaned.len(), cleaned.is_wide());
    for (std::uint32_t i = 0; i < cleaned.len(); ++i) event_text.push_unit(cleaned[i] == '\r' ? u'\n' : cleaned[i]);
    if (!scripts.text_input_event(*this, event_text.as_wstr())) return;
    // A listener may have taken the caret away.
    if (!data().selection) return;
  }

  const std::uint32_t length = text().len();
  if (data().max_chars != 0) cut_to(filtered, room_for_typing(data(), length));
  const TextSelection& selection = *data().selection;
  const std::uint32_t from = std::min({selection.from, selection.to, length});
  const std::uint32_t to = std::min(std::max(selection.from, selection.to), length);
  const std::uint32_t inserted = filtered.len();
  replace_text(ctx, from, to, filtered.as_wstr());
  set_caret(ctx, std::min<std::uint32_t>(from + inserted, text().len()));
  scripts.text_changed(*this);
}

void EditText::clear_preedit(html::LayoutContext& ctx) const {
  const std::optional<EditTextPreedit> preedit = data().preedit;
  if (!preedit) return;
  const std::uint32_t length = text().len();
  const std::uint32_t start = std::min(preedit->start, length);
  const std::uint32_t end = std::clamp(preedit->end, start, length);
  replace_text(ctx, start, end, wstr::WStr());
  set_caret(ctx, std::min(start, text().len()));
  data_mut(ctx.mc).preedit.reset();
}

void EditText::commit_preedit(html::LayoutContext& ctx, EditTextScripts& scripts) const {
  if (!data().preedit) return;
  const std::string composed = data().preedit->text;
  clear_preedit(ctx);
  text_input(ctx, scripts, composed);
}

}  // namespace kestrune
