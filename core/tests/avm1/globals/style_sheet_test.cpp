/*
 * Tests TextField.StyleSheet, which keeps a style in several forms: the script's own properties in
 * _css, converted text formats in _styles, and a native table inside the object. Styles enter
 * through parseCSS, parse, setStyle or transform. The helpers turn a script style into an
 * html::TextFormat, so single fields can be checked. The three stores do not always change
 * together, and the last test pins down where they differ.
 */
#include <gtest/gtest.h>

#include "core/avm1/globals/text_format.hpp"
#include "xml_calls.hpp"

namespace kestrune::avm1 {
namespace style_sheet_test {

using namespace testing;

Value new_sheet(Activation& act) { return construct(act, path(act, "TextField.StyleSheet"), {}); }

// The value must already be an object. EXPECT is used because ASSERT cannot return from a function
// with a result; without a record the test fails, and an empty format avoids reading through
// nothing.
html::TextFormat format_of(Value object) {
  const auto record = globals::text_format::record_of(object.as_object_unchecked());
  EXPECT_TRUE(record.has_value());
  return record ? record->borrow()->format : html::TextFormat{};
}

// Runs the sheet's transform on a script object built from the pairs, so a test can name one
// property and look at the single field it should set.
html::TextFormat transformed(Activation& act, Value sheet, std::vector<std::pair<std::string_view, Value>> style) {
  return format_of(call_method(act, sheet, "transform", {object_with(act, std::move(style))}));
}

TEST(StyleSheetClass, ParseCssFillsBothTables) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value sheet = new_sheet(act);
    EXPECT_EQ(show(act, call_method(act, sheet, "parseCSS", {s(act, "p { color: #FF0000; font-size: 12px; }")})),
              "true");
    // getStyle returns the text as written, with font-size renamed to fontSize. The converted
    // values are read from _styles below.
    const Value style = call_method(act, sheet, "getStyle", {s(act, "p")});
    EXPECT_EQ(show(act, get(act, style, "color")), "'#FF0000'");
    EXPECT_EQ(show(act, get(act, style, "fontSize")), "'12px'");
    const html::TextFormat format = format_of(get(act, get(act, sheet, "_styles"), "p"));
    // Both optionals are read through just below, so the test has to stop here if either is unset.
    ASSERT_TRUE(format.color && format.size);
    // Joins the channels into one number: 255 * 65536 = 16711680, which is pure red. The "12px"
    // size likewise ends up as the number 12.
    EXPECT_EQ(format.color->r * 65536 + format.color->g * 256 + format.color->b, 16711680);
    EXPECT_EQ(*format.size, 12);
    // A sheet that does not parse changes nothing.
    EXPECT_EQ(show(act, call_method(act, sheet, "parse", {s(act, "q { color")})), "false");
    EXPECT_EQ(show(act, call_method(act, sheet, "getStyleNames", {})), "['p']");
    EXPECT_TRUE(call_method(act, sheet, "getStyle", {s(act, "q")}).is_null());
  });
}

TEST(StyleSheetClass, TransformReadsEachPropertyByItsRule) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value sheet = new_sheet(act);
    // A color needs the hash sign and six digits, so the short form and the bare digits both leave
    // the field unset.
    EXPECT_FALSE(transformed(act, sheet, {{"color", s(act, "#F00")}}).color);
    EXPECT_FALSE(transformed(act, sheet, {{"color", s(act, "FF0000")}}).color);
    // Zero counts as not given for size and leading, while a negative margin is stored, raised to
    // 0.
    EXPECT_FALSE(transformed(act, sheet, {{"fontSize", Value(0)}}).size);
    EXPECT_FALSE(transformed(act, sheet, {{"leading", Value(0)}}).leading);
    EXPECT_EQ(transformed(act, sheet, {{"marginLeft", Value(-5)}}).left_margin, 0);
    // Case rules differ by property: textAlign accepts "CENTER", but fontWeight ignores "BOLD" and
    // takes only the lower-case word.
    EXPECT_EQ(transformed(act, sheet, {{"textAlign", s(act, "CENTER")}}).align, html::TextAlign::Center);
    EXPECT_FALSE(transformed(act, sheet, {{"fontWeight", s(act, "BOLD")}}).bold);
    EXPECT_EQ(transformed(act, sheet, {{"fontWeight", s(act, "bold")}}).bold, true);
    EXPECT_EQ(transformed(act, sheet, {{"fontStyle", s(act, "italic")}}).italic, true);
    EXPECT_EQ(transformed(act, sheet, {{"textDecoration", s(act, "underline")}}).underline, true);
    EXPECT_EQ(transformed(act, sheet, {{"kerning", s(act, "true")}}).kerning, true);
    EXPECT_EQ(transformed(act, sheet, {{"display", s(act, "none")}}).display, html::TextDisplay::None);
    EXPECT_EQ(transformed(act, sheet, {{"textIndent", s(act, "7px")}}).indent, 7);
    // The generic CSS family is replaced by the player's device font name.
    const auto font = transformed(act, sheet, {{"fontFamily", s(act, "sans-serif")}}).font;
    ASSERT_TRUE(font);
    EXPECT_EQ(font->view().to_utf8_lossy().into_string(), "_sans");

    EXPECT_TRUE(call_method(act, sheet, "transform", {}).is_null());
    // A number has no style properties to read, so the result is a format with nothing set.
    // display is cleared by hand because the expected format must not carry one either.
    html::TextFormat unset;
    unset.display.reset();
    EXPECT_EQ(format_of(call_method(act, sheet, "transform", {Value(5)})), unset);
  });
}

TEST(StyleSheetClass, SetStyleKeepsTheScriptNameAndTheLowerCaseNativeOne) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value sheet = new_sheet(act);
    call_method(act, sheet, "setStyle", {s(act, "H1"), object_with(act, {{"fontWeight", s(act, "bold")}})});
    EXPECT_EQ(show(act, call_method(act, sheet, "getStyleNames", {})), "['H1']");
    // Points at the native data inside the sheet object, so the checks after setStyle and clear
    // see the same table change. A null pointer would mean the object is no native style sheet.
    const auto* payload = sheet.as_object_unchecked().native().get<native::StyleSheet>();
    ASSERT_NE(payload, nullptr);
    // The native table is keyed in lower case, so "H1" is found as "h1" while scripts still see
    // the name as they wrote it.
    const auto native_style = payload->sheet.get_style(wstr::WStr::from_latin1("h1"));
    ASSERT_TRUE(native_style.has_value());
    EXPECT_EQ(native_style->bold, true);
    // A style that is no object stores null and leaves the native table.
    call_method(act, sheet, "setStyle", {s(act, "p"), Value(3)});
    EXPECT_TRUE(get(act, get(act, sheet, "_css"), "p").is_null());
    EXPECT_FALSE(payload->sheet.get_style(wstr::WStr::from_latin1("p")).has_value());
    // clear empties the script tables only.
    call_method(act, sheet, "clear", {});
    EXPECT_EQ(show(act, call_method(act, sheet, "getStyleNames", {})), "[]");
    EXPECT_TRUE(payload->sheet.get_style(wstr::WStr::from_latin1("h1")).has_value());
  });
}

}  // namespace style_sheet_test
}  // namespace kestrune::avm1
