// TextFormat: the constructor's coercions, the properties with their
// version rules, and getTextExtent over a scratch field.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text_field_fixture.hpp"

namespace kestrune::avm1::testing {
namespace text_format_test {

// Checks TextFormat objects made by script: how the constructor and setters convert their values,
// how that depends on the SWF version, and what getTextExtent measures. The tests need a TextScene
// only for its activation and place no field in it. Values go in through the constructor or a
// property and come back through the getters, printed as text for comparison. Conversions that
// throw are used to show in which order receiver, value and stored format are handled.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The order here is the order in which describe prints, and kEmpty and the constructor test spell
// out the same order. A change to one needs a change to the others.
constexpr std::string_view kProperties[] = {
    "font",      "size",   "color",      "url",         "target",        "bold",    "italic",
    "underline", "align",  "leftMargin", "rightMargin", "indent",        "leading", "blockIndent",
    "tabStops",  "bullet", "display",    "kerning",     "letterSpacing",
};

Value new_format(Activation& act, std::vector<Value> args = {}) {
  return construct(act, global(act, "TextFormat"), std::move(args));
}

// Passes the values as constructor arguments. The Array class takes a single number as a length,
// so this suits lists of two or more values.
Value array_of(Activation& act, std::vector<Value> values) { return construct(act, global(act, "Array"), values); }

// Every property of a format, "name=value" joined by spaces.
std::string describe(Activation& act, Value format) {
  std::string out;
  for (const auto name : kProperties) {
    if (!out.empty()) out += ' ';
    // Strings come out in quotes and null without, so an unset property cannot be confused with an
    // empty or literal string.
    out += std::string(name) + "=" + show(act, get(act, format, name));
  }
  return out;
}

// What describe gives for a format with nothing set. It is compared as one string, so spaces
// count: each part but the last ends in one.
constexpr std::string_view kEmpty =
    "font=null size=null color=null url=null target=null bold=null italic=null underline=null align=null "
    "leftMargin=null rightMargin=null indent=null leading=null blockIndent=null tabStops=null bullet=null "
    "display='block' kerning=null letterSpacing=null";

TEST(Avm1TextFormat, ANewFormatHasOnlyItsDisplaySet) {
  TextScene scene;
  scene.run([](Activation& act, Value) { EXPECT_EQ(describe(act, new_format(act)), kEmpty); });
}

// The arguments come in the order font, size, color, bold, italic, underline, url, target, align,
// leftMargin, rightMargin, indent, leading, which is not the order describe prints.
TEST(Avm1TextFormat, TheConstructorCoercesItsThirteenArguments) {
  TextScene scene(7);
  scene.run([](Activation& act, Value) {
    // Six characters more than a font name may have. The name is cut to 64 and not refused.
    const std::string long_name(70, 'f');
    const Value f = new_format(
        act, {s(act, long_name), Value(12.9), Value(4278190335.0), s(act, "x"), Value(0), Value::null(), s(act, ""),
              Value(5), s(act, "CENTER"), Value(-3.5), Value(kNaN), Value(2.5), Value(4294967298.0)});
    // Fractions are cut off: 12.9 gives 12 and -3.5 gives -3. NaN becomes 0, and 4294967298, which
    // is 2^32 + 2, wraps to 2. Null leaves underline unset, while the empty url is stored as ''.
    // The left margin stays negative here, although the leftMargin setter raises negatives to 0.
    // The properties without an argument keep the values of a new format.
    EXPECT_EQ(describe(act, f),
              "font='" + std::string(64, 'f') +
                  "' size=12 color=4278190335 url='' target='5' bold=true italic=false underline=null "
                  "align='center' leftMargin=-3 rightMargin=0 indent=2 leading=2 blockIndent=null tabStops=null "
                  "bullet=null display='block' kerning=null letterSpacing=null");
    // An undefined argument is skipped, so the font stays unset while the size after it is still
    // taken.
    EXPECT_EQ(show(act, get(act, new_format(act, {Value(), Value(-3.5)}), "size")), "-3");
    // Eight undefined values lead up to align, the ninth argument. An unknown name leaves it
    // unset.
    EXPECT_EQ(show(act, get(act,
                            new_format(act, {Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                                             s(act, "middle")}),
                            "align")),
              "null");
  });
}

// The values are plain numbers that need no activation, so they can be stored directly and not
// built by a function.
struct SetterCase {
  std::uint8_t version;
  std::string_view property;
  Value value;
  std::string_view expected;
};

// SWF 8 rounds to the nearest whole number with ties going to the even one, while SWF 7 cuts the
// fraction off and wraps to 32 bits.
TEST(Avm1TextFormat, NumericSettersFollowTheVersionRules) {
  // In SWF 8, 12.5 gives 12 and 13.5 gives 14, and a size that is NaN or too large gives
  // -2147483648. In SWF 7, 4294967308 is 2^32 + 12 and gives 12. Margins do not go below 0, yet an
  // infinite one in SWF 8 reads -2147483648, so the limit is not applied to the converted number.
  // A negative indent survives only in SWF 8. Letter spacing keeps fractions and NaN, and a colour
  // reads as an unsigned 32-bit number.
  const SetterCase cases[] = {
      {8, "size", Value(12.5), "12"},
      {8, "size", Value(13.5), "14"},
      {8, "size", Value(kNaN), "-2147483648"},
      {8, "size", Value(kInf), "-2147483648"},
      {8, "size", Value(3e9), "-2147483648"},
      {8, "size", Value(-4.0), "-4"},
      {7, "size", Value(12.9), "12"},
      {7, "size", Value(12.5), "12"},
      {7, "size", Value(4294967308.0), "12"},
      {7, "size", Value(-4.0), "-4"},
      {7, "indent", Value(-5), "0"},
      {8, "indent", Value(-5), "-5"},
      {7, "blockIndent", Value(-5), "0"},
      {7, "leftMargin", Value(-5), "0"},
      {8, "leftMargin", Value(-5), "0"},
      {8, "rightMargin", Value(kNaN), "0"},
      {7, "leftMargin", Value(kInf), "0"},
      {8, "leftMargin", Value(kInf), "-2147483648"},
      {8, "leftMargin", Value(2.5), "2"},
      {8, "leading", Value(1.5), "2"},
      {7, "leading", Value(1.5), "1"},
      {8, "letterSpacing", Value(1.5), "1.5"},
      {7, "letterSpacing", Value(kNaN), "NaN"},
      {8, "color", Value(4278190335.0), "4278190335"},
      {8, "color", Value(-1), "4294967295"},
  };
  for (const auto& c : cases) {
    TextScene scene(c.version);
    scene.run([&](Activation& act, Value) {
      EXPECT_EQ(assign_and_read(act, new_format(act), c.property, c.value), c.expected)
          << c.property << " in SWF " << int(c.version);
    });
  }
}

TEST(Avm1TextFormat, TextAndBooleanSetters) {
  TextScene scene(7);
  scene.run([](Activation& act, Value) {
    // One format serves all the steps, so an unset is tested on a property that had a value
    // before.
    const Value f = new_format(act);
    EXPECT_EQ(assign_and_read(act, f, "font", s(act, std::string(70, 'g'))), "'" + std::string(64, 'g') + "'");
    EXPECT_EQ(assign_and_read(act, f, "font", Value::null()), "null");
    // The empty string is a value of its own here and does not unset the property, as null does.
    EXPECT_EQ(assign_and_read(act, f, "url", s(act, "")), "''");
    EXPECT_EQ(assign_and_read(act, f, "target", Value(5)), "'5'");
    EXPECT_EQ(assign_and_read(act, f, "bold", s(act, "0")), "true");  // a non-empty string in SWF 7
    EXPECT_EQ(assign_and_read(act, f, "kerning", Value(0)), "false");
    EXPECT_EQ(assign_and_read(act, f, "bullet", Value()), "null");
  });
}

TEST(Avm1TextFormat, AlignCannotBeUnsetAndDisplayFallsBackToBlock) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value f = new_format(act);
    EXPECT_EQ(assign_and_read(act, f, "align", s(act, "CENTER")), "'center'");
    // An unknown name and null both leave 'center' in place. The valid assignment before them is
    // what makes that visible.
    EXPECT_EQ(assign_and_read(act, f, "align", s(act, "middle")), "'center'");
    EXPECT_EQ(assign_and_read(act, f, "align", Value::null()), "'center'");
    EXPECT_EQ(assign_and_read(act, f, "align", s(act, "Justify")), "'justify'");
    EXPECT_EQ(assign_and_read(act, f, "display", s(act, "inline")), "'inline'");
    // Display needs the exact lower-case name, unlike align. A mismatch does not keep 'inline' but
    // falls back to 'block'.
    EXPECT_EQ(assign_and_read(act, f, "display", s(act, "Inline")), "'block'");
    EXPECT_EQ(assign_and_read(act, f, "display", s(act, "none")), "'none'");
    // Follows 'none', so the fallback is seen to replace a value and not merely to repeat the
    // default.
    EXPECT_EQ(assign_and_read(act, f, "display", Value::null()), "'block'");
  });
}

TEST(Avm1TextFormat, TabStopsAreRoundedAndAnythingButAnObjectUnsetsThem) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value f = new_format(act);
    // 20.5 lies halfway and goes to the even 20. The string "x" is not a number and turns into
    // -2147483648 instead of being dropped, so positions in the list are kept.
    EXPECT_EQ(assign_and_read(act, f, "tabStops", array_of(act, {Value(10), Value(20.5), s(act, "x")})),
              "[10|20|-2147483648]");
    EXPECT_FALSE(same(get(act, f, "tabStops"), get(act, f, "tabStops"))) << "a new array at each read";
    EXPECT_EQ(assign_and_read(act, f, "tabStops", Value(5)), "null");
    // An array-like object: its length and elements are read.
    const Value like = Value(Object::make(act.strings(), Value(act.prototypes().object)));
    put(act, like, "length", Value(2));
    put(act, like, "0", Value(7.5));
    // 7.5 goes to the even 8. Element 1 does not exist, reads as undefined and converts like any
    // other non-number.
    EXPECT_EQ(assign_and_read(act, f, "tabStops", like), "[8|-2147483648]");
  });
}

TEST(Avm1TextFormat, AHugeTabStopListIsCut) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value f = new_format(act);
    const Value like = Value(Object::make(act.strings(), Value(act.prototypes().object)));
    // The object has no elements at all. Its length alone claims 2^32 - 1 stops, and a loop that
    // believed it would run and allocate for billions of entries.
    put(act, like, "length", Value(4294967295.0));
    put(act, f, "tabStops", like);
    // The list ends at 65536 entries. The assignment still succeeds.
    EXPECT_EQ(get(act, get(act, f, "tabStops"), "length").as_number_unchecked(), 65536);
  });
}

// Fails with the string "no", which the tests look for to know that the error is the one thrown
// here.
Result<Value> throwing(Activation& act, Object, std::span<const Value>) {
  return std::unexpected(Error::thrown(Value(AvmString::new_utf8(act.mc(), "no"))));
}

// Both conversions throw, so the object fails in string and number setters alike.
Value throwing_object(Activation& act) {
  const Value o = Value(Object::make(act.strings(), Value(act.prototypes().object)));
  put(act, o, "valueOf", Value(native_fn(act.context(), throwing)));
  put(act, o, "toString", Value(native_fn(act.context(), throwing)));
  return o;
}

// The error must come out of the setter unchanged, and the stored format must be as it was before
// the assignment.
TEST(Avm1TextFormat, AThrowingCoercionEndsTheMemberAndKeepsTheRecord) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value f = new_format(act, {s(act, "Keep"), Value(11)});
    const Value bad = throwing_object(act);
    for (const auto name : {"font", "size", "color", "url", "align", "leftMargin", "display", "letterSpacing"}) {
      const auto r = f.as_object_unchecked().set(act, interned(act.context(), name), bad);
      // Asserted and not merely expected, because the next line reads the error, which exists only
      // on failure.
      ASSERT_FALSE(r.has_value()) << name;
      EXPECT_EQ(text_of(act, r.error().thrown_value()), "no");
    }
    // Both values come from the constructor and have outlived the failed assignments to their own
    // properties.
    EXPECT_EQ(show(act, get(act, f, "font")), "'Keep'");
    EXPECT_EQ(show(act, get(act, f, "size")), "11");
    // A constructor that throws leaves its object without a record.
    const auto made = global(act, "TextFormat").as_object_unchecked().construct(act, std::vector<Value>{bad});
    EXPECT_FALSE(made.has_value());
  });
}

TEST(Avm1TextFormat, MembersOnOtherReceiversAnswerUndefined) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    // The prototype has the members but is not itself a format, so it makes a receiver without a
    // record.
    const Value proto = get(act, global(act, "TextFormat"), "prototype");
    EXPECT_TRUE(get(act, proto, "size").is_undefined());
    EXPECT_TRUE(get(act, proto, "display").is_undefined());
    // The receiver is checked before the value is converted.
    for (const auto name : {"size", "font", "tabStops", "align"})
      EXPECT_TRUE(proto.as_object_unchecked().set(act, interned(act.context(), name), throwing_object(act)).has_value())
          << name;
    const Value plain = Value(Object::make(act.strings(), Value(act.prototypes().object)));
    // The method is taken from the prototype and called on a plain object, which has no format to
    // measure with.
    EXPECT_TRUE(call(act, get(act, proto, "getTextExtent"), plain, {s(act, "abc")}).is_undefined());
    // Called as a function the class does nothing.
    EXPECT_TRUE(call_global(act, "TextFormat", {s(act, "x")}).is_undefined());
  });
}

TEST(Avm1TextFormat, TheTwentyDeclarationsAreHiddenFromEnumerationOnlyForTheMethod) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value f = new_format(act);
    std::vector<std::string> keys;
    // Collects the names a script's enumeration would meet, since hidden members are left out.
    for (const AvmString key : f.as_object_unchecked().get_keys(act, false)) keys.push_back(text(key));
    // Nineteen properties, as many as kProperties lists. The twentieth declaration is
    // getTextExtent, checked next.
    EXPECT_EQ(keys.size(), 19u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "getTextExtent"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "letterSpacing"), 1);
  });
}

TEST(Avm1TextFormat, TextExtentWithAWidthWrapsAndAnswersThatWidth) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value f = new_format(act, {s(act, "Fixed"), Value(10)});
    // The text is only 15 pixels wide, but a given width is answered as it stands.
    const Value wide = call_method(act, f, "getTextExtent", {s(act, "abc"), Value(100)});
    EXPECT_EQ(show(act, get(act, wide, "textFieldWidth")), "100");
    // The answer has no prototype, so even toString is not found on it. Code that converts it to a
    // string cannot count on the usual methods.
    EXPECT_TRUE(get(act, wide, "__proto__").is_undefined());
    EXPECT_TRUE(get(act, wide, "toString").is_undefined());
    // The fixed font at 10 pixels: 100 twips a character, ascent 150, descent 50.
    const Value one = call_method(act, f, "getTextExtent", {s(act, "abc")});
    // A width passed as undefined has to act like one left out, so the two answers are compared
    // property by property.
    const Value undefined_width = call_method(act, f, "getTextExtent", {s(act, "abc"), Value()});
    for (const auto name : {"ascent", "descent", "width", "height", "textFieldHeight", "textFieldWidth"})
      EXPECT_EQ(show(act, get(act, one, name)), show(act, get(act, undefined_width, name))) << name;
    // Three characters of 100 twips make 300 twips, or 15 pixels. The field around them is 4
    // pixels wider. Ascent and descent are 150 / 20 = 7.5 and 50 / 20 = 2.5.
    EXPECT_EQ(show(act, get(act, one, "width")), "15");
    EXPECT_EQ(show(act, get(act, one, "textFieldWidth")), "19");
    EXPECT_EQ(show(act, get(act, one, "ascent")), "7.5");
    EXPECT_EQ(show(act, get(act, one, "descent")), "2.5");
  });
}

// A toString with a side effect: it enlarges the format that is being used for the measurement and
// only then hands back the text.
Result<Value> changes_size(Activation& act, Object self, std::span<const Value>) {
  // `this` is the argument object; the format is in the global "fmt".
  const Value f = global(act, "fmt");
  put(act, f, "size", Value(30));
  return Value(AvmString::new_utf8(act.mc(), "abc"));
}

// The format is copied after the text is converted, so a toString that
// changes the format finds it free and its change counts.
TEST(Avm1TextFormat, TextExtentSurvivesAToStringThatChangesTheFormat) {
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value f = new_format(act, {s(act, "Fixed"), Value(10)});
    // The global has to be set before the call, because changes_size finds the format through it.
    put(act, Value(act.environment().global()), "fmt", f);
    const Value text = Value(Object::make(act.strings(), Value(act.prototypes().object)));
    put(act, text, "toString", Value(native_fn(act.context(), changes_size)));
    const Value extent = call_method(act, f, "getTextExtent", {text});
    // At size 30 a character takes 300 twips, so three take 900, or 45 pixels. A copy made before
    // the conversion would still have size 10 and give 15.
    EXPECT_EQ(show(act, get(act, extent, "width")), "45");
  });
}

}  // namespace
}  // namespace kestrune::avm1::testing
