#pragma once
// EditText: the display object of every dynamic or input text field (kind 4).
// A field holds formatted text (FormatSpans), lays it out into lines
// (TextLayout) after every change of text or formats, and lets its bounds
// follow the text lazily under autosize: relayout leaves pending bounds that
// whoever next reads the bounds takes over.
//
// The field's own record (EditTextData) hangs off its display-object node;
// the node keeps what the display list itself reads: the bounds and pending
// bounds, the variable name and binding, the script objects.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/text.hpp"
#include "core/font/font.hpp"
#include "core/html/layout.hpp"
#include "core/html/style_sheet.hpp"
#include "core/html/text_format.hpp"
#include "core/runtime/backend/ui.hpp"
#include "gc/gc.hpp"
#include "render/matrix.hpp"
#include "swf/definitions/text.hpp"

namespace kestrune {

struct RenderContext;
class Library;
enum class Avm2MousePick : std::uint8_t;

// The field's 16-bit flag word: the tag's describing bits at their own
// positions, the rest for the field's own state.
struct EditTextFlag {
  using Tag = swf::EditTextFlag;
  static constexpr std::uint16_t FIRING_VARIABLE_BINDING = 0x0001;
  static constexpr std::uint16_t HAS_BACKGROUND = 0x0002;
  static constexpr std::uint16_t READ_ONLY = Tag::READ_ONLY;
  static constexpr std::uint16_t PASSWORD = Tag::PASSWORD;
  static constexpr std::uint16_t MULTILINE = Tag::MULTILINE;
  static constexpr std::uint16_t WORD_WRAP = Tag::WORD_WRAP;
  static constexpr std::uint16_t USE_OUTLINES = Tag::USE_OUTLINES;
  static constexpr std::uint16_t HTML = Tag::HTML;
  static constexpr std::uint16_t WAS_STATIC = Tag::WAS_STATIC;
  static constexpr std::uint16_t BORDER = Tag::BORDER;
  static constexpr std::uint16_t NO_SELECT = Tag::NO_SELECT;
  static constexpr std::uint16_t CONDENSE_WHITE = 0x2000;
  static constexpr std::uint16_t ALWAYS_SHOW_SELECTION = 0x4000;
  // The DefineEditText bits kept as they are.
  static constexpr std::uint16_t FROM_TAG = READ_ONLY | PASSWORD | MULTILINE | WORD_WRAP | USE_OUTLINES | HTML |
                                            WAS_STATIC | BORDER | NO_SELECT;
};
static_assert(EditTextFlag::FROM_TAG == 0x1F78);

enum class AutoSizeMode : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3 };

struct TextSelection {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::chrono::system_clock::time_point blink_epoch;  // when the caret blink last restarted
};

// The characters typing may bring into a field. Both lists are kept sorted
// and merged (no two ranges overlap or touch), so a character test is a
// binary search however long the pattern was.
struct EditTextRestrict {
  using Range = std::pair<std::uint32_t, std::uint32_t>;  // inclusive code points
  std::optional<wstr::WString> source;
  std::vector<Range> allowed{{0, 0x10FFFF}};
  std::vector<Range> disallowed;

  // A pattern such as "A-Z0-9" or "^a-z": ranges with "-", "^" flipping
  // between allowed and disallowed, "\" taking the next character literally.
  // None lets every character through, the empty pattern none.
  static EditTextRestrict parse(std::optional<wstr::WStr> pattern);
  bool allows(std::uint32_t c) const;
  // The character itself when allowed, else an ASCII letter in the other
  // case when that is allowed, else none.
  std::optional<std::uint32_t> filter(std::uint32_t c) const;
};

// A line's or a text's vertical metrics and extent, in twips.
struct TextMetrics {
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t leading = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t x = 0;
  friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

struct EditTextPreedit {
  std::string text;  // UTF-8
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Shared by every instance of one character.
struct EditTextStatic {
  std::shared_ptr<const SwfMovie> movie;
  std::uint16_t id = 0;
  std::optional<wstr::WString> initial_text;
};

// The field's own fields, copied whole when a prototype is instantiated.
class EditTextState {
public:
  std::shared_ptr<const EditTextStatic> static_data;
  html::TextLayout layout;
  std::optional<html::StyleSheet> style_sheet;
  // The AVM1 object the style sheet was given as, which styleSheet answers.
  std::optional<Avm1ObjectHandle> avm1_style_sheet;
  // The same for an AS3 StyleSheet.
  std::optional<Avm2ObjectHandle> avm2_style_sheet;
  EditTextRestrict restrict;
  std::optional<std::pair<std::uint32_t, std::uint8_t>> last_click;  // position, click count
  std::optional<wstr::WString> html_source;                          // the HTML last given while a style sheet applied
  std::optional<EditTextPreedit> preedit;
  swf::Color background_color{0xFF, 0xFF, 0xFF, 0xFF};
  swf::Color border_color{0, 0, 0, 0xFF};
  std::optional<TextSelection> selection;
  TextRenderSettings render_settings;
  double hscroll = 0.0;      // pixels
  std::uint32_t scroll = 1;  // the first visible line, from 1
  std::int32_t max_chars = 0;
  AutoSizeMode autosize = AutoSizeMode::None;
  bool mouse_wheel_enabled = true;
  // The text changed since the last layout (EditText::replace_text_deferred).
  bool layout_stale = false;
  std::uint16_t flags = 0;
  font::FontType font_type = font::FontType::Embedded;

  const html::FormatSpans& spans() const { return spans_; }
  // Every change of the spans goes through here, which drops the written HTML.
  html::FormatSpans& spans_mut() {
    html_cache_.reset();
    return spans_;
  }
  void set_spans(html::FormatSpans spans) { spans_mut() = std::move(spans); }
  bool has(std::uint16_t flag) const { return (flags & flag) != 0; }

  // The spans written as HTML, kept until the spans change: a binding may
  // read the HTML text every frame.
  const wstr::WString& spans_as_html() const {
    if (!html_cache_) html_cache_ = spans_.to_html();
    return *html_cache_;
  }

private:
  html::FormatSpans spans_;
  mutable std::optional<wstr::WString> html_cache_;
};

class EditTextData final : public gc::Object, public EditTextState {
public:
  EditTextData() = default;
  explicit EditTextData(const EditTextState& state) : EditTextState(state) {}
  // A new instance of a library prototype: every field copied, the static
  // data shared.
  static gc::Gc<EditTextData> copy_of(gc::Mutation& mc, const EditTextData& source) {
    return mc.make<EditTextData>(static_cast<const EditTextState&>(source));
  }

  void trace(gc::Tracer& tracer) const override {
    layout.trace(tracer);
    if (style_sheet) style_sheet->trace(tracer);
    if (avm1_style_sheet) avm1_style_sheet->trace(tracer);
    if (avm2_style_sheet) avm2_style_sheet->trace(tracer);
  }
};

class EditText;

// What typing into a field tells scripts. The player's own version reaches
// both script machines; tests hand in fakes.
class EditTextScripts {
public:
  virtual ~EditTextScripts() = default;
  // The ActionScript 3 "textInput" event (bubbling, cancelable) with the
  // typed text; false when a listener cancelled it. Asked only of fields
  // whose script object is an AS3 object.
  virtual bool text_input_event(EditText field, wstr::WStr text) = 0;
  // After the text changed: the bound variable is written, then "onChanged"
  // is broadcast (AVM1) or "change" dispatched (AS3).
  virtual void text_changed(EditText field) = 0;
};

// What text takes from the player behind a display list: the layout
// context of its update (its fonts, the UI backend's device fonts, its clock)
// and its library.
struct PlayerText {
  html::LayoutContext layout;
  Library& library;
};
// Through the display hooks; none outside a player.
std::optional<PlayerText> player_text(DisplayContext& ctx);

// The default format of a DefineEditText record: every property set.
html::TextFormat text_format_from_swf_tag(const font::FontSource& fonts, const std::shared_ptr<const SwfMovie>& movie,
                                          const swf::DefineEditText& tag);

class EditText {
public:
  static std::optional<EditText> from(DisplayObject object);
  // For callers that know the kind: anything else is a broken invariant.
  static EditText expect(DisplayObject object);

  // A field from a DefineEditText record of a movie, laid out once.
  static EditText from_swf_tag(html::LayoutContext& ctx, std::shared_ptr<const SwfMovie> movie,
                               const swf::DefineEditText& tag);
  // A dynamic single-line field at a position and size in pixels (what
  // createTextField and the text engine make).
  static EditText create(html::LayoutContext& ctx, std::shared_ptr<const SwfMovie> movie, double x, double y,
                         double width, double height);
  // A new instance of a library prototype.
  DisplayObject instantiate(gc::Mutation& mc) const;

  DisplayObject as_display_object() const { return object_; }
  const EditTextData& data() const { return **object_.get().edit_text; }
  EditTextData& data_mut(gc::Mutation& mc) const { return gc::Gc<EditTextData>::write(mc, *object_.get().edit_text); }

  // ----- text and formats -----
  wstr::WStr text() const { return data().spans().text.as_wstr(); }
  // Plain text, or HTML while a style sheet applies. An equal text changes nothing.
  void set_text(html::LayoutContext& ctx, wstr::WStr text) const;
  // Compared with html_text first: an equal text changes nothing.
  void set_html_text(html::LayoutContext& ctx, wstr::WStr text) const;
  wstr::WString html_text() const;
  // Parses HTML into the spans with the field's style sheet; no relayout.
  void apply_html(gc::Mutation& mc, wstr::WStr text) const;
  bool style_sheet_applies() const { return data().style_sheet.has_value(); }
  void set_style_sheet(html::LayoutContext& ctx, std::optional<html::StyleSheet> style_sheet) const;
  // The format common to the spans of [from, to).
  html::TextFormat text_format(std::uint32_t from, std::uint32_t to) const;
  void set_text_format(html::LayoutContext& ctx, std::uint32_t from, std::uint32_t to,
                       const html::TextFormat& format) const;
  // The format of new text; the caller lays out again.
  void set_new_text_format(gc::Mutation& mc, const html::TextFormat& format) const;
  void replace_text(html::LayoutContext& ctx, std::uint32_t from, std::uint32_t to, wstr::WStr text) const;
  // The same without laying out: the field joins `stale` and settle_layout
  // lays it out once, however many changes came first (a log field appended
  // to line by line). A field that sizes itself to its text is laid out at
  // once, since its bounds follow the layout.
  void replace_text_deferred(html::LayoutContext& ctx, std::vector<DisplayObject>& stale, std::uint32_t from,
                             std::uint32_t to, wstr::WStr text) const;
  void set_text_format_deferred(html::LayoutContext& ctx, std::vector<DisplayObject>& stale, std::uint32_t from,
                                std::uint32_t to, const html::TextFormat& format) const;
  // Lays the text out if a deferred change left it stale.
  void settle_layout(html::LayoutContext& ctx) const;
  void relayout(html::LayoutContext& ctx) const;

  // ----- geometry -----
  // Local to stage space through every ancestor, the field's own scroll
  // rectangle offset applied.
  render::Matrix local_to_global_matrix() const;
  // The bounds as they stand, pending bounds left pending.
  swf::Rectangle bounds_with_transform_unsettled(const render::Matrix& matrix) const;
  // The field's rectangle, pending bounds taken over.
  swf::Rectangle bounds(gc::Mutation& mc) const;
  const std::optional<swf::Rectangle>& pending_bounds() const { return object_.get().pending_bounds; }
  // The bounds as the next reader will find them, pending bounds counted as
  // taken over; nothing is changed.
  const swf::Rectangle& current_bounds() const;

  // ----- scrolling -----
  // Layout space into local space: device fonts scale x by d / a of the
  // global matrix; the text area's corner, hscroll and the first visible
  // line give the translation.
  render::Matrix layout_to_local_matrix() const;
  // The last line that can be scrolled to the top (1-based), at least 1.
  std::uint32_t max_scroll() const;
  // NaN, negative and absurd values give line 1, others are clamped to
  // max_scroll; whether the scroll changed.
  bool set_scroll(gc::Mutation& mc, double line) const;
  // The 1-based number of the last line in view.
  std::uint32_t bottom_scroll() const;
  // Whole pixels the text can move left; 0 for word-wrapped fields.
  std::int32_t max_hscroll() const;
  // Clamped to 0 .. max_hscroll; the field is drawn again even when unchanged.
  void set_hscroll(gc::Mutation& mc, std::int32_t pixels) const;

  // ----- text geometry -----
  // The laid-out text's width and height; device-font widths in local scale.
  std::pair<std::int32_t, std::int32_t> measure_text() const;
  // The first text or bullet box's font metrics with the text's extent.
  std::optional<TextMetrics> measure_text_extent() const;
  // None when the layout's x scale cannot be inverted.
  std::optional<swf::Point> local_to_layout(swf::Point local) const;
  // A character's rectangle in local space, unmoved by hscroll; none for a
  // character in no line, in a line scrolled out above, or outside text boxes.
  std::optional<swf::Rectangle> char_bounds(std::uint32_t index) const;
  // The line under a point of the text area (0 above the first line, the
  // last below the last); none outside the text area.
  std::optional<std::uint32_t> line_index_at_point(swf::Point local) const;
  std::optional<std::uint32_t> char_index_at_point(swf::Point local) const;
  std::optional<TextMetrics> line_metrics(std::uint32_t line_index) const;
  std::optional<wstr::WString> line_text(std::uint32_t line_index) const;

  // ----- positions in the text -----
  // Paragraphs end at LF or CR.
  std::optional<std::uint32_t> first_char_in_paragraph(std::uint32_t index) const;
  std::optional<std::uint32_t> paragraph_length(std::uint32_t index) const;
  // Newlines for selection are LF only.
  bool is_newline_at(std::uint32_t index) const;
  std::uint32_t next_newline(std::uint32_t index) const;
  // Word boundaries around an index; with `stop_at_space` white space next to
  // the index is a boundary. Indices past the text count as its end.
  std::uint32_t word_start(std::uint32_t index, bool stop_at_space) const;
  std::uint32_t word_end(std::uint32_t index, bool stop_at_space) const;

  // ----- selection -----
  // Both ends clamped to the text length, a backward selection kept; none
  // removes the selection. Drawn again when it changed.
  void set_selection(gc::Mutation& mc, std::optional<TextSelection> selection) const;
  // A caret whose blink restarts at `epoch`.
  void set_caret(gc::Mutation& mc, std::uint32_t position, std::chrono::system_clock::time_point epoch) const;
  // A caret whose blink restarts now, by the context's clock.
  void set_caret(html::LayoutContext& ctx, std::uint32_t position) const;
  // The wall time a blink restarts at: the clock's, or the clock's zero
  // without one (fields laid out outside a player).
  static std::chrono::system_clock::time_point blink_epoch(const base::Clock* clock);

  // ----- the mouse and focus -----
  // The character whose advance holds a stage point: the line by y (the
  // first above the text, the last below it), the last text box starting at
  // or left of x (the first when x lies left of all). None without lines,
  // without text boxes in the line, or when the point cannot be mapped.
  std::optional<std::uint32_t> screen_position_to_index(swf::Point stage_point) const;
  // Whether a text or bullet box with a link lies under the stage point
  // (its edges included).
  bool is_link_at(swf::Point stage_point) const;
  // The field under the point for an AVM1 mouse pick: visible, selectable or
  // with a link there, and the point in its stage bounds. None for fields of
  // AS3 movies.
  std::optional<InteractiveObject> mouse_pick_avm1(swf::Point stage_point) const;
  // The AS3 pick: a field converted from static text, not selectable and
  // without a link under the point, lets the mouse through to its parent.
  Avm2MousePick mouse_pick_avm2(swf::Point stage_point) const;
  // The cursor over the picked field: the hand over a link, the arrow over
  // text that cannot be selected, else the I-beam.
  MouseCursor mouse_cursor(swf::Point stage_point) const;

  // ----- typing -----
  // Typed text (UTF-8) in place of the selection: control characters and,
  // in single-line fields, line breaks removed, the restrict pattern
  // applied, cut to max_chars; the caret ends behind it.
  void text_input(html::LayoutContext& ctx, EditTextScripts& scripts, std::string_view text) const;
  // Takes the input-method composition out of the text; the caret goes to
  // where it began.
  void clear_preedit(html::LayoutContext& ctx) const;
  // Losing focus: a composition still showing is typed for real.
  void commit_preedit(html::LayoutContext& ctx, EditTextScripts& scripts) const;

  // ----- AVM1 variable binding -----
  // A field that has just been placed: named "instance{n}" when unnamed;
  // in an AVM1 movie it gets its script object and binds (without a player
  // behind the display list only the name is given).
  void construct_avm1_object(DisplayContext& ctx) const;

  // ----- drawing -----
  // The field's content at the top transform of the context: background and
  // border, then clipped to the text area the selection, the glyphs of the
  // lines in view with their underlines, and last the caret while it blinks on.
  void render_self(RenderContext& context) const;
  // Embedded fonts: one rectangle and one outline through the top matrix,
  // snapped to pixels. Each only when its colour is given.
  static void draw_background_and_border(RenderContext& context, const swf::Rectangle& bounds,
                                         std::optional<swf::Color> background, std::optional<swf::Color> border);
  // Device fonts: a rectangle rounded to whole pixels on the stage and four
  // border lines, in absolute matrices.
  static void draw_device_background_and_border(RenderContext& context, const swf::Rectangle& bounds,
                                                std::optional<swf::Color> background, std::optional<swf::Color> border);

  // ----- restrict -----
  void set_restrict(gc::Mutation& mc, std::optional<wstr::WStr> pattern) const;
  bool is_char_allowed(std::uint32_t c) const;
  std::optional<std::uint32_t> filter_char(std::uint32_t c) const;

private:
  explicit EditText(DisplayObject object) : object_(object) {}
  void apply_text_format(gc::Mutation& mc, std::uint32_t from, std::uint32_t to, const html::TextFormat& format) const;
  void defer_layout(html::LayoutContext& ctx, std::vector<DisplayObject>& stale) const;
  float device_x_scale() const;
  DisplayObject object_;
};

}  // namespace kestrune
