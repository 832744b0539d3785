/*
 * Connects the flash.text classes to C++, one nested namespace per class. TextFormat, TextField,
 * StyleSheet and Font each get an allocator that turns a class object into a new instance; the
 * natives then receive that instance as receiver, or the class object for a static method. Static
 * text has a single getter and no allocator here. Several names, such as get_text and set_flag,
 * occur in more than one namespace with the same signature, so a qualified name is needed to pick
 * the right one.
 */
#pragma once
// flash.text: the natives of TextField, TextFormat, StyleSheet, StaticText and
// Font, and their instance allocators.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::text {

namespace text_format {
// Takes the class object and not a receiver, because the instance does not exist yet; the class
// passed in may be a script's subclass of TextFormat.
Result<Object> text_format_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> write(Context& cx, Value receiver, std::span<const Value> args);
// Has no get_number beside it, unlike the property pairs further down, and the same holds for
// set_flag.
Result<Value> set_number(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_flag(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_text(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript a TextFormat property may be null, meaning that the format says nothing about
// it. Each getter therefore has to be able to answer null as well as a value of the property's
// type.
Result<Value> get_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_align(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_align(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_display(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_display(Context& cx, Value receiver, std::span<const Value> args);
// The tab stops are an array in ActionScript, so this property deals in an object where its
// neighbours deal in plain numbers and strings.
Result<Value> get_tab_stops(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_tab_stops(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_size(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_size(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_left_margin(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_left_margin(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_right_margin(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_right_margin(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript indent applies to the first line of a paragraph and block_indent to all its
// lines, so the two add up on the first line: 10 and 20 start it 30 pixels in and the others 20.
Result<Value> get_indent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_indent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_block_indent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_block_indent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_leading(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_leading(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_letter_spacing(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_letter_spacing(Context& cx, Value receiver, std::span<const Value> args);
// A flag in a format has three states, true, false and null. Turning null into false would change
// meaning, since false removes bold from the text it is applied to and null leaves the text as it
// was.
Result<Value> get_bold(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_bold(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_italic(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_italic(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_underline(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_underline(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_kerning(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_kerning(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_bullet(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_bullet(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_font(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_font(Context& cx, Value receiver, std::span<const Value> args);
// The link address and the window it opens in are separate properties; in ActionScript the target
// has an effect only when the address is set.
Result<Value> get_url(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_url(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_target(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_target(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace text_format

namespace text_field {
// Text fields are display objects as well as script objects, so the instance made here also has to
// serve the natives of the display classes that TextField inherits from.
Result<Object> text_field_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> set_flag(Context& cx, Value receiver, std::span<const Value> args);
// Spelled differently from the set_..._color setters below and a separate function from them, so a
// search for one spelling misses the other.
Result<Value> set_colour(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_selectable(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_selectable(Context& cx, Value receiver, std::span<const Value> args);
// Colours are 24-bit RGB numbers in ActionScript: FF8000 in hexadecimal is red 255, green 128 and
// blue 0, or 16744448 in decimal.
Result<Value> get_border_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_border_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_background_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_background_color(Context& cx, Value receiver, std::span<const Value> args);
// Zero stands for no limit in ActionScript, not for a field that takes no characters, and the
// limit binds what the user types, not what a script assigns.
Result<Value> get_max_chars(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_max_chars(Context& cx, Value receiver, std::span<const Value> args);
// The type is a string in ActionScript, "dynamic" or "input", as are the auto-size, anti-alias and
// grid-fit modes below; a setter therefore has to deal with strings outside its set.
Result<Value> get_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_auto_size(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_auto_size(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_anti_alias_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_anti_alias_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_grid_fit_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_grid_fit_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_sharpness(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_sharpness(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_thickness(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_thickness(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_mouse_wheel_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_mouse_wheel_enabled(Context& cx, Value receiver, std::span<const Value> args);
// The plain and the HTML text are two views of one content, so setting either of them changes what
// the other getter answers.
Result<Value> get_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_html_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_html_text(Context& cx, Value receiver, std::span<const Value> args);
// Has no setter, because the length follows from the text; indexes into the text run from 0 to one
// less than this.
Result<Value> get_length(Context& cx, Value receiver, std::span<const Value> args);
// Null and the empty string are different here: in ActionScript null lets the user enter any
// character and the empty string lets the user enter none, so the getter must not merge them.
Result<Value> get_restrict(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_restrict(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript a field that has a style sheet refuses calls such as replace_text and
// set_text_format, so this property decides how other natives in this namespace behave. Null takes
// the style sheet off again.
Result<Value> get_style_sheet(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_style_sheet(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript this format goes to text that is added later; text already in the field keeps
// its look until set_text_format changes it.
Result<Value> get_default_text_format(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_default_text_format(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_text_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_text_color(Context& cx, Value receiver, std::span<const Value> args);
// Horizontal scrolling counts pixels from 0, whereas vertical scrolling counts lines from 1.
Result<Value> get_scroll_h(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scroll_h(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scroll_v(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scroll_v(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_max_scroll_h(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_max_scroll_v(Context& cx, Value receiver, std::span<const Value> args);
// Also counts from 1: with room for 4 lines and scroll_v at 1, the bottom line is 4.
Result<Value> get_bottom_scroll_v(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_num_lines(Context& cx, Value receiver, std::span<const Value> args);
// Measures the text and not the field, so it can differ from the width inherited from
// DisplayObject.
Result<Value> get_text_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_text_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_caret_index(Context& cx, Value receiver, std::span<const Value> args);
// With nothing selected, the begin and end indexes are both equal to the caret index, so equal
// values mean an empty selection.
Result<Value> get_selection_begin_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_selection_end_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_selected_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_border(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_border(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_background(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_background(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_multiline(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_multiline(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_word_wrap(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_word_wrap(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_embed_fonts(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_embed_fonts(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript this changes only what is drawn; get_text still answers the real characters.
Result<Value> get_display_as_password(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_display_as_password(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript this acts while HTML is being parsed, so it has to be set before set_html_text
// to have an effect on that text.
Result<Value> get_condense_white(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_condense_white(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_always_show_selection(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_always_show_selection(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> append_text(Context& cx, Value receiver, std::span<const Value> args);
// The end index is exclusive: replacing 1 to 3 of "abcd" with "X" gives "aXd", and equal indexes
// insert without removing anything.
Result<Value> replace_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> replace_selected_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_selection(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_text_format(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript only the properties of the format that are not null are applied, and leaving out
// both indexes means the whole text.
Result<Value> set_text_format(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_text_runs(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_line_metrics(Context& cx, Value receiver, std::span<const Value> args);
// Line indexes count from 0 here, unlike scroll_v, so the top visible line has the index scroll_v
// - 1.
Result<Value> get_line_text(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_line_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_line_offset(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_line_index_of_char(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript a point that hits no character gives -1, so the result has to be tested before
// it is used as an index.
Result<Value> get_char_index_at_point(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_line_index_at_point(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_char_boundaries(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_first_char_in_paragraph(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_paragraph_length(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace text_field

namespace style_sheet {
// Gives each style sheet its own instance, the receiver that the natives below work on.
Result<Object> style_sheet_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> clear_internal(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> inner_parse_css(Context& cx, Value receiver, std::span<const Value> args);
// Neither this nor inner_parse_font_family matches a public method of the ActionScript StyleSheet
// by name.
Result<Value> inner_parse_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> inner_parse_font_family(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_style_internal(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace style_sheet

namespace font {
Result<Object> font_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> get_font_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_font_style(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_font_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> has_glyphs(Context& cx, Value receiver, std::span<const Value> args);
// Static in ActionScript, like enumerate_fonts, so the receiver is the class object and must not
// be treated as a font instance.
Result<Value> register_font(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> enumerate_fonts(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace font

namespace static_text {
// Has no setter, because the text of a StaticText is fixed when the movie is authored.
Result<Value> get_text(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace static_text

}  // namespace kestrune::avm2::globals::flash::text
