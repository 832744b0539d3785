// TextField.styleSheet over TextField.StyleSheet objects: the field formats
// its HTML with the sheet's engine styles and answers the object it was given.
#include <gtest/gtest.h>

#include "text_field_fixture.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(Avm1TextFieldStyleSheet, TheFieldFormatsWithTheSheetAndAnswersIt) {
  TextScene scene;
  scene.place(FieldSpec().text("x"));
  scene.run([](Activation& act, Value tf) {
    const Value sheet = construct(act, path(act, "TextField.StyleSheet"), {});
    EXPECT_EQ(show(act, call_method(act, sheet, "parseCSS", {s(act, "p { color: #FF0000; }")})), "true");
    EXPECT_TRUE(get(act, tf, "styleSheet").is_undefined());
    put(act, tf, "styleSheet", sheet);
    EXPECT_TRUE(same(get(act, tf, "styleSheet"), sheet));
    put(act, tf, "html", Value(true));
    put(act, tf, "htmlText", s(act, "<p>red</p>"));
    const Value format = call_method(act, tf, "getTextFormat", {Value(0), Value(1)});
    EXPECT_EQ(show(act, get(act, format, "color")), "16711680");
    // Clearing the script tables leaves the field's formats alone.
    call_method(act, sheet, "clear", {});
    EXPECT_EQ(show(act, get(act, call_method(act, tf, "getTextFormat", {Value(0), Value(1)}), "color")), "16711680");
    // Any other value removes the sheet.
    put(act, tf, "styleSheet", Value::null());
    EXPECT_TRUE(get(act, tf, "styleSheet").is_undefined());
  });
}

}  // namespace
}  // namespace kestrune::avm1
