// TextField: the declarations and their version bits, every property over a
// real field under a player's root clip, and the eight methods.
#include <gtest/gtest.h>

#include <limits>

#include "base/log.hpp"
#include "text_field_fixture.hpp"

namespace kestrune::avm1::testing {
namespace text_field_test {

using Op = swf::avm1::ActionCode;

// Drives a text field from script and checks the outcome twice over: as script reads it back, and
// on the native field behind it. A test builds a TextScene for one SWF version, places a field
// described by a FieldSpec, then passes run a callback that gets the activation and the field as a
// script value. Placing comes first, because run hands over the field that was placed. Where a
// script getter would hide the detail under test, with_field opens the native EditText instead.
// Table-driven tests build a new scene per case, so a case starts from the defaults and not from
// its neighbour's leftovers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Installed as valueOf or toString, this makes a conversion fail with the thrown string "no". A
// test can then tell whether a setter reached the conversion at all, and what it had changed
// before failing.
Result<Value> throwing(Activation& act, Object, std::span<const Value>) {
  return std::unexpected(Error::thrown(Value(AvmString::new_utf8(act.mc(), "no"))));
}

Value new_format(Activation& act) { return construct(act, global(act, "TextFormat"), {}); }

// Reads the native text directly, so a check on a method's result does not depend on the script
// getter.
std::string field_text(EditText field) { return field.text().to_utf8_lossy().into_string(); }

// One assignment and the value the property should read back as.
struct Case {
  std::string_view property;
  // A function and not a plain Value, because strings need an Activation, which exists only while
  // the scene runs.
  std::function<Value(Activation&)> value;
  // Written as the show helper prints values: strings in single quotes, numbers and null bare.
  std::string_view expected;
};

Value str_value(Activation& act, std::string_view text) { return s(act, text); }

// What is read back often differs from what was assigned, since setters normalise, clamp or
// refuse. Version 8 is needed for gridFitType, which is hidden in SWF 7.
TEST(Avm1TextField, PropertiesReadBackAsTheirSettersStoredThem) {
  // Numbers wrap to 32 bits: 4294967295 is 2^32 - 1, so maxChars reads -1, while tabIndex reads -2
  // as the unsigned 4294967294 and takes -1 as unset. Colours keep their low 24 bits: 305419896 is
  // 0x12345678, which leaves 0x345678, or 3430008. Thickness passes through single precision,
  // hence the long fraction for 0.1. Names for autoSize and type match in any case, but
  // gridFitType and antiAliasType need the exact spelling and otherwise keep their value. An
  // unknown autoSize becomes 'none'.
  const Case cases[] = {
      {"autoSize", [](Activation&) { return Value(true); }, "'left'"},
      {"autoSize", [](Activation&) { return Value(false); }, "'none'"},
      {"autoSize", [](Activation& a) { return str_value(a, "CENTER"); }, "'center'"},
      {"autoSize", [](Activation& a) { return str_value(a, "right"); }, "'right'"},
      {"autoSize", [](Activation& a) { return str_value(a, "none"); }, "'none'"},
      {"autoSize", [](Activation& a) { return str_value(a, "bogus"); }, "'none'"},
      {"type", [](Activation& a) { return str_value(a, "INPUT"); }, "'input'"},
      {"type", [](Activation& a) { return str_value(a, "Dynamic"); }, "'dynamic'"},
      {"gridFitType", [](Activation& a) { return str_value(a, "PIXEL"); }, "'pixel'"},  // unchanged
      {"gridFitType", [](Activation& a) { return str_value(a, "subpixel"); }, "'subpixel'"},
      {"gridFitType", [](Activation& a) { return str_value(a, "none"); }, "'none'"},
      {"antiAliasType", [](Activation& a) { return str_value(a, "Advanced"); }, "'normal'"},
      {"antiAliasType", [](Activation& a) { return str_value(a, "advanced"); }, "'advanced'"},
      {"thickness", [](Activation&) { return Value(0.1); }, "0.100000001490116"},
      {"sharpness", [](Activation&) { return Value(-500); }, "-500"},
      {"maxChars", [](Activation&) { return Value(0); }, "null"},
      {"maxChars", [](Activation&) { return Value(-1); }, "-1"},
      {"maxChars", [](Activation&) { return Value(4294967295.0); }, "-1"},
      {"maxChars", [](Activation&) { return Value(12.7); }, "12"},
      {"tabIndex", [](Activation&) { return Value(-1); }, "undefined"},
      {"tabIndex", [](Activation&) { return Value(-2); }, "4294967294"},
      {"tabIndex", [](Activation&) { return Value::null(); }, "undefined"},
      {"tabIndex", [](Activation&) { return Value(3); }, "3"},
      {"restrict", [](Activation& a) { return str_value(a, ""); }, "null"},
      {"restrict", [](Activation& a) { return str_value(a, "0-9"); }, "'0-9'"},
      {"restrict", [](Activation&) { return Value(); }, "null"},
      {"variable", [](Activation& a) { return str_value(a, "_root.v"); }, "'_root.v'"},
      {"variable", [](Activation&) { return Value::null(); }, "null"},
      {"borderColor", [](Activation&) { return Value(305419896.0); }, "3430008"},
      {"backgroundColor", [](Activation&) { return Value(-1); }, "16777215"},
      {"hscroll", [](Activation&) { return Value(-5); }, "0"},
      {"mouseWheelEnabled", [](Activation&) { return Value(0); }, "false"},
      {"border", [](Activation& a) { return str_value(a, "yes"); }, "true"},
      {"html", [](Activation&) { return Value(1); }, "true"},
      {"multiline", [](Activation&) { return Value(kNaN); }, "false"},
      {"scroll", [](Activation&) { return Value(5); }, "1"},  // one line of text: nothing to scroll
  };
  for (const auto& c : cases) {
    // The cases that expect a refused value rely on the property still having its default, so
    // scenes are not shared.
    TextScene scene(8);
    scene.place(FieldSpec().text("hello"));
    scene.run([&](Activation& act, Value tf) {
      EXPECT_EQ(assign_and_read(act, tf, c.property, c.value(act)), c.expected) << c.property;
    });
  }
}

// The field starts as an input field, so reading 'input' after assigning "static" shows that the
// old type was kept and not replaced by a default.
TEST(Avm1TextField, AnUnknownTypeIsLoggedAndKept) {
  // The capture has to exist before the assignment that logs.
  base::log::Capture log;
  TextScene scene;
  scene.place(FieldSpec().editable(true));
  scene.run(
      [](Activation& act, Value tf) { EXPECT_EQ(assign_and_read(act, tf, "type", s(act, "static")), "'input'"); });
  // Searches the whole capture, so other messages logged by the scene do not disturb the check.
  bool logged = false;
  for (const auto& record : log.records())
    if (record.message == "Invalid TextField.type: static") logged = true;
  EXPECT_TRUE(logged);
}

// The value is 0x12345678. The top byte 0x12 must not become the alpha, which stays 0xFF.
TEST(Avm1TextField, BorderColourIsOpaqueWhateverTheTopByte) {
  TextScene scene;
  scene.place();
  scene.run([](Activation& act, Value tf) { put(act, tf, "borderColor", Value(305419896.0)); });
  // The script getter answers only the 24 colour bits, so the alpha can be checked on the native
  // field alone.
  scene.with_field([](EditText f, UpdateContext&) {
    const swf::Color c = f.data().border_color;
    EXPECT_EQ((std::array<int, 4>{c.r, c.g, c.b, c.a}), (std::array<int, 4>{0x34, 0x56, 0x78, 0xFF}));
  });
}

// '' is false in SWF 7 and, as the number 0, in SWF 6; '0' is true only from SWF 7.
TEST(Avm1TextField, SelectableTakesTheVersionsBooleanOfAString) {
  // The pair for "0" differs only in version: SWF 6 converts the string to the number 0, while SWF
  // 7 asks only whether it is empty.
  const struct {
    std::uint8_t version;
    std::string_view value;
    bool selectable;
  } cases[] = {{6, "", false}, {7, "", false}, {6, "0", false}, {7, "0", true}, {6, "1", true}};
  for (const auto& c : cases) {
    TextScene scene(c.version);
    scene.place();
    scene.run([&](Activation& act, Value tf) { put(act, tf, "selectable", s(act, c.value)); });
    scene.with_field([&](EditText f, UpdateContext&) {
      // The field stores the opposite of the property: selectable is true when NO_SELECT is
      // absent.
      EXPECT_EQ(!f.data().has(EditTextFlag::NO_SELECT), c.selectable)
          << "'" << c.value << "' in SWF " << int(c.version);
    });
  }
}

// The setter has to reach both the existing spans and the format for new text. Replacing the text
// after the assignment tests the second, as the new characters would otherwise lose the red.
TEST(Avm1TextField, TextColourColoursTheTextAndTheTextToCome) {
  TextScene scene;
  scene.place(FieldSpec().text("abc"));
  scene.run([](Activation& act, Value tf) {
    EXPECT_EQ(assign_and_read(act, tf, "textColor", Value(16711680)), "16711680");
    put(act, tf, "text", s(act, "abcd"));  // new text takes the format of new text
  });
  scene.with_field([](EditText f, UpdateContext& context) {
    // 16711680 is 0xFF0000. The alpha stored in the spans is 0, unlike the border colour, whose
    // alpha is 0xFF.
    for (const auto& span : f.data().spans().spans) EXPECT_EQ(span.font.color, (swf::Color{0xFF, 0, 0, 0}));
    // Only the default format loses its colour here and the spans stay red. The undefined read in
    // the next run therefore shows that the getter answers from the default format and not from
    // the characters.
    f.data_mut(context.mc).spans_mut().default_format.color.reset();
  });
  scene.run([](Activation& act, Value tf) { EXPECT_TRUE(get(act, tf, "textColor").is_undefined()); });
}

// 200 pixels (4000 twips, a view of 3920) and 50 characters of 100 twips.
TEST(Avm1TextField, MaxHScrollLeavesAQuarterViewForTheCaretOfEditableFields) {
  // The text is 50 * 100 = 5000 twips wide, so 5000 - 3920 = 1080 twips stick out, which is 54
  // pixels at 20 twips each. An editable field adds a quarter of the view, 980 twips, for 2060
  // twips or 103 pixels. With word wrap nothing sticks out and the maximum is 0.
  const std::string text(50, 'x');
  const struct {
    bool editable;
    bool word_wrap;
    std::string_view expected;
  } cases[] = {{true, false, "103"}, {false, false, "54"}, {true, true, "0"}};
  for (const auto& c : cases) {
    TextScene scene;
    scene.place(FieldSpec().width(200).text(text).editable(c.editable).word_wrap(c.word_wrap));
    scene.run([&](Activation& act, Value tf) {
      EXPECT_EQ(show(act, get(act, tf, "maxhscroll")), c.expected);
      // 500 lies above the maximum in all three cases, so the setter clamps to the value just
      // read.
      EXPECT_EQ(assign_and_read(act, tf, "hscroll", Value(500)), c.expected);
      // Wrapped, 39 characters fit on the first line of two.
      EXPECT_EQ(show(act, get(act, tf, "textWidth")), c.word_wrap ? "195" : "250");
      // A line is 200 twips or 10 pixels high, and the wrapped text takes two lines. The wrapped
      // width is that of the longer line: 39 * 100 = 3900 twips, or 195 pixels.
      EXPECT_EQ(show(act, get(act, tf, "textHeight")), c.word_wrap ? "20" : "10");
    });
  }
}

// Line numbers in scroll, maxscroll and bottomScroll count from 1.
TEST(Avm1TextField, ScrollingOverSeveralLines) {
  TextScene scene;
  // Lines of 200 twips each in a view of 1000 - 80 twips: four lines fit.
  scene.place(FieldSpec().width(200).height(50).text("a\rb\rc\rd\re\rf"));
  scene.with_field([](EditText f, UpdateContext& context) { f.data_mut(context.mc).flags |= EditTextFlag::MULTILINE; });
  scene.run([](Activation& act, Value tf) {
    put(act, tf, "multiline", Value(true));
    // 1200 twips of text: line 3 (y 400) is the first to start past 1200 - 920.
    EXPECT_EQ(show(act, get(act, tf, "maxscroll")), "3");
    EXPECT_EQ(show(act, get(act, tf, "bottomScroll")), "4");
    EXPECT_EQ(assign_and_read(act, tf, "scroll", Value(100)), "3");
    EXPECT_EQ(show(act, get(act, tf, "bottomScroll")), "6");
  });
}

// Both flags are set after the text. Neither parses the existing characters again, so the tags
// stay literal and the double space survives.
TEST(Avm1TextField, HtmlAndCondenseWhiteLeaveTheTextAsItIs) {
  TextScene scene;
  scene.place(FieldSpec().text("a  <b>b</b>"));
  scene.run([](Activation& act, Value tf) {
    put(act, tf, "html", Value(true));
    put(act, tf, "condenseWhite", Value(true));
    EXPECT_EQ(show(act, get(act, tf, "text")), "'a  <b>b</b>'");
    EXPECT_EQ(show(act, get(act, tf, "condenseWhite")), "true");
  });
}

TEST(Avm1TextField, PasswordFieldsAnswerTheRealText) {
  TextScene scene;
  scene.place(FieldSpec().text("abc"));
  scene.run([](Activation& act, Value tf) {
    put(act, tf, "password", Value(true));
    EXPECT_EQ(show(act, get(act, tf, "length")), "3");
    EXPECT_EQ(show(act, get(act, tf, "text")), "'abc'");
  });
}

// With no selection made beforehand, the text goes in at the start and the caret lands at 1, just
// behind the inserted "x".
TEST(Avm1TextField, ReplaceSelInsertsAtTheSelectionAndLeavesACaretAfterIt) {
  TextScene scene;
  scene.place(FieldSpec().text("hello"));
  scene.run([](Activation& act, Value tf) { call_method(act, tf, "replaceSel", {s(act, "x")}); });
  scene.with_field([](EditText f, UpdateContext& context) {
    EXPECT_EQ(field_text(f), "xhello");
    // The selection is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(f.data().selection);
    EXPECT_EQ(f.data().selection->from, 1u);
    EXPECT_EQ(f.data().selection->to, 1u);
    f.set_selection(context.mc, TextSelection{4, 2, {}});  // made backwards
  });
  scene.run([](Activation& act, Value tf) { call_method(act, tf, "replaceSel", {s(act, "YY")}); });
  scene.with_field([](EditText f, UpdateContext&) {
    // A selection from 4 to 2 covers the same characters as one from 2 to 4. In "xhello" those are
    // "el", so "xh" + "YY" + "lo" results, and the caret stands at 2 + 2 = 4.
    EXPECT_EQ(field_text(f), "xhYYlo");
    EXPECT_EQ(f.data().selection->from, 4u);
  });
}

// Needs SWF 7, since replaceText is hidden in SWF 6.
TEST(Avm1TextField, ReplaceTextClampsItsIndices) {
  // For "hello", -1 becomes 0, so (-1, 2) removes "he". NaN counts as 0, which gives an empty
  // range at the front. 9 and 12 both come down to the length 5, so the text is appended.
  const struct {
    double begin;
    double end;
    std::string_view expected;
  } cases[] = {{-1, 2, "xllo"}, {kNaN, kNaN, "xhello"}, {1, 3, "hxlo"}, {9, 12, "hellox"}};
  for (const auto& c : cases) {
    TextScene scene(7);
    scene.place(FieldSpec().text("hello"));
    scene.run([&](Activation& act, Value tf) {
      call_method(act, tf, "replaceText", {Value(c.begin), Value(c.end), s(act, "x")});
    });
    scene.with_field([&](EditText f, UpdateContext&) { EXPECT_EQ(field_text(f), c.expected) << c.begin; });
  }
}

// The bold flag of every character, as a string of 0 and 1.
std::string bold_map(EditText f) {
  std::string out;
  // Asks for one character at a time because a longer range may mix formats. The dereference
  // relies on bold being set, as it is for a single character of the field.
  for (std::uint32_t i = 0; i < f.text().len(); ++i) out += *f.text_format(i, i + 1).bold ? '1' : '0';
  return out;
}

// The argument count decides what the arguments mean: one is a format for the whole text, two are
// an index and a format, three are begin, end and format. A fourth is ignored.
TEST(Avm1TextField, SetTextFormatByItsNumberOfArguments) {
  // In "(f, 3)" the format stands where the index belongs and 3 where the format belongs, so
  // nothing changes. "(2, 4, f)" excludes its end and makes characters 2 and 3 bold.
  const struct {
    std::string_view name;
    // Builds the arguments around a format that exists only once the scene runs.
    std::function<std::vector<Value>(Value)> args;
    std::string_view bold;
  } cases[] = {
      {"(5, f)",
       [](Value f) {
         return std::vector<Value>{Value(5), f};
       },
       "00000100"},
      {"(f)", [](Value f) { return std::vector<Value>{f}; }, "11111111"},
      {"(f, 3)",
       [](Value f) {
         return std::vector<Value>{f, Value(3)};
       },
       "00000000"},
      {"(2, 4, f)",
       [](Value f) {
         return std::vector<Value>{Value(2), Value(4), f};
       },
       "00110000"},
      {"(2, 4, f, 9)",
       [](Value f) {
         return std::vector<Value>{Value(2), Value(4), f, Value(9)};
       },
       "00110000"},
      {"()", [](Value) { return std::vector<Value>{}; }, "00000000"},
  };
  for (const auto& c : cases) {
    TextScene scene;
    scene.place(FieldSpec().text("abcdefgh"));
    scene.run([&](Activation& act, Value tf) {
      const Value f = new_format(act);
      put(act, f, "bold", Value(true));
      call_method(act, tf, "setTextFormat", c.args(f));
      // If the field kept the script's own object, this late change would turn the expected 1s
      // back into 0s.
      put(act, f, "bold", Value(false));  // the field holds a copy
    });
    scene.with_field([&](EditText f, UpdateContext&) { EXPECT_EQ(bold_map(f), c.bold) << c.name; });
  }
}

TEST(Avm1TextField, GetTextFormatOfAnEmptyRangeIsTheEmptyFormat) {
  TextScene scene;
  scene.place(FieldSpec().text("abcdefgh"));
  scene.run([](Activation& act, Value tf) {
    // Calls getTextFormat with the given arguments and prints one property of the answer.
    const auto read = [&](std::vector<Value> args, std::string_view property) {
      return show(act, get(act, call_method(act, tf, "getTextFormat", std::move(args)), property));
    };
    // A range from 2 to 2 holds no character, so the properties have no value to report. The
    // display is the exception: it reads 'block', as in a newly made format.
    EXPECT_EQ(read({Value(2), Value(2)}, "font"), "null");
    EXPECT_EQ(read({Value(2), Value(2)}, "size"), "null");
    EXPECT_EQ(read({Value(2), Value(2)}, "display"), "'block'");
    EXPECT_EQ(read({Value(2), Value(3)}, "font"), "'Fixed'");
    // A single index stands for that one character, and no argument for the whole text.
    EXPECT_EQ(read({Value(2)}, "size"), "10");
    EXPECT_EQ(read({}, "size"), "10");
    // Formats of the field are snapshots.
    const Value f = call_method(act, tf, "getNewTextFormat", {});
    EXPECT_EQ(show(act, get(act, f, "font")), "'Fixed'");
    put(act, f, "size", Value(30));
    // Still 10 after the change to 30: the answer is detached from the field, and only
    // setNewTextFormat could write it back.
    EXPECT_EQ(show(act, get(act, call_method(act, tf, "getNewTextFormat", {}), "size")), "10");
  });
  scene.place(FieldSpec().text(""));
  scene.run([](Activation& act, Value tf) {
    // In an empty field the whole text is itself an empty range, so the call without arguments
    // gives the empty format too.
    const Value f = call_method(act, tf, "getTextFormat", {});
    EXPECT_EQ(show(act, get(act, f, "size")), "null");
    EXPECT_EQ(show(act, get(act, f, "display")), "'block'");
  });
}

TEST(Avm1TextField, SetNewTextFormatKeepsWhatTheFormatLeavesUnset) {
  TextScene scene;
  scene.place(FieldSpec().text("ab"));
  scene.run([](Activation& act, Value tf) {
    // The format sets italic only, and its font is null. Null means "leave as it is", so the
    // field's 'Fixed' must survive the merge.
    const Value f = new_format(act);
    put(act, f, "italic", Value(true));
    call_method(act, tf, "setNewTextFormat", {f});
    call_method(act, tf, "setNewTextFormat", {Value(5)});  // not a format: nothing
    const Value now = call_method(act, tf, "getNewTextFormat", {});
    EXPECT_EQ(show(act, get(act, now, "italic")), "true");
    EXPECT_EQ(show(act, get(act, now, "font")), "'Fixed'");
    // The characters already there keep their own format. The new one is for text to come.
    EXPECT_EQ(show(act, get(act, call_method(act, tf, "getTextFormat", {Value(0)}), "italic")), "false");
  });
}

TEST(Avm1TextField, RemoveTextFieldRemovesOnlyScriptPlacedFields) {
  // Script depths are the native ones less 16384, so these two read as -16383 and 10. Only the
  // second lies in the range where scripts place objects, and only that field may be removed.
  for (const std::int32_t depth : {1, 16384 + 10}) {
    TextScene scene;
    scene.place(FieldSpec().depth(depth));
    scene.run([&](Activation& act, Value tf) {
      EXPECT_EQ(show(act, call_method(act, tf, "getDepth", {})), std::to_string(depth - 16384));
      call_method(act, tf, "removeTextField", {});
    });
    bool present = false;
    // Looks the field up again in a second run, after the removal. The value from the first run
    // could not show whether the name still resolves.
    scene.run([&](Activation&, Value tf) { present = tf.is_object(); });
    EXPECT_EQ(present, depth < 16384) << depth;
  }
}

TEST(Avm1TextField, FiltersAnswerANewEmptyArrayAndAssignmentsClearTheList) {
  TextScene scene;
  scene.place();
  scene.run([](Activation& act, Value tf) {
    const Value a = get(act, tf, "filters");
    EXPECT_EQ(show(act, a), "[]");
    // Two reads give two arrays, so a script that changes one does not change what the next read
    // answers.
    EXPECT_FALSE(same(a, get(act, tf, "filters")));
    // The array holds no filter objects. Assigning it, and null after it, succeeds and leaves an
    // empty list.
    put(act, tf, "filters", construct(act, global(act, "Array"), {Value(5)}));
    put(act, tf, "filters", Value::null());
    EXPECT_EQ(show(act, get(act, tf, "filters")), "[]");
  });
}

// The first part probes one member per version, the second uses a TextField object made by script,
// with no field on the stage behind it.
TEST(Avm1TextField, MembersAreHiddenByVersionAndAnswerUndefinedOnOtherObjects) {
  // replaceSel appears with SWF 6, replaceText with SWF 7 and gridFitType by SWF 8, while text is
  // there in SWF 5.
  const struct {
    std::uint8_t version;
    std::string_view member;
    bool visible;
  } cases[] = {{5, "replaceSel", false},  {6, "replaceSel", true}, {6, "replaceText", false}, {7, "replaceText", true},
               {7, "gridFitType", false}, {8, "filters", true},    {5, "text", true}};
  for (const auto& c : cases) {
    TextScene scene(c.version);
    scene.place(FieldSpec().text("t"));
    scene.run([&](Activation& act, Value tf) {
      // A hidden member reads undefined, so the table can only use members whose value is
      // otherwise defined. An unset tabIndex, for one, would look hidden.
      const bool visible = !get(act, tf, c.member).is_undefined();
      EXPECT_EQ(visible, c.visible) << c.member << " in SWF " << int(c.version);
    });
  }
  TextScene scene;
  scene.run([](Activation& act, Value) {
    const Value plain = construct(act, global(act, "TextField"), {});
    EXPECT_TRUE(get(act, plain, "text").is_undefined());
    EXPECT_TRUE(get(act, plain, "autoSize").is_undefined());
    put(act, plain, "text", s(act, "x"));
    EXPECT_TRUE(get(act, plain, "text").is_undefined()) << "assignments to a virtual property store nothing";
    // The receiver is checked before the value is converted.
    const Value bad = Value(Object::make(act.strings(), Value(act.prototypes().object)));
    put(act, bad, "toString", Value(native_fn(act.context(), throwing)));
    put(act, plain, "htmlText", bad);
    // The argument's toString would throw, so a plain undefined shows that the method gave up on
    // the receiver first.
    EXPECT_TRUE(call_method(act, plain, "replaceSel", {bad}).is_undefined());
    EXPECT_TRUE(call_global(act, "TextField", {}).is_undefined());
  });
}

// Every setter takes a value of every kind without error.
TEST(Avm1TextField, EverySetterCoercesEveryKindOfValue) {
  // The list includes computed properties such as length, maxscroll and textWidth. Assigning to
  // them must also end without an error.
  constexpr std::string_view kSetters[] = {
      "gridFitType", "antiAliasType",   "thickness",     "sharpness",         "filters",    "scroll",
      "borderColor", "backgroundColor", "textColor",     "tabIndex",          "autoSize",   "text",
      "type",        "htmlText",        "variable",      "hscroll",           "maxChars",   "embedFonts",
      "html",        "border",          "background",    "wordWrap",          "password",   "multiline",
      "selectable",  "restrict",        "condenseWhite", "mouseWheelEnabled", "styleSheet", "maxscroll",
      "length",      "bottomScroll",    "textWidth",     "textHeight",        "maxhscroll",
  };
  // One field goes through the whole list, so later assignments meet whatever state the earlier
  // ones left.
  TextScene scene;
  scene.place(FieldSpec().text("abc"));
  scene.run([&](Activation& act, Value tf) {
    const Value values[] = {
        Value(),     Value::null(), Value(true),     Value(-1.5),
        Value(kNaN), s(act, "7"),   new_format(act), construct(act, global(act, "Array"), {Value(1), Value(2)})};
    for (const auto name : kSetters)
      for (const Value& v : values) {
        // Calls set directly to get the Result, so a failure can be reported with the property's
        // name.
        const auto r = tf.as_object_unchecked().set(act, interned(act.context(), name), v);
        EXPECT_TRUE(r.has_value()) << name;
        // Reading after each write also catches a stored value that the getter cannot handle.
        EXPECT_TRUE(tf.as_object_unchecked().get(act, interned(act.context(), name)).has_value()) << name;
      }
  });
}

// A setter has to convert its value before it changes the field. One that wrote first would leave
// a half-made change behind when the conversion throws.
TEST(Avm1TextField, AThrowingCoercionLeavesTheFieldAsItWas) {
  TextScene scene;
  scene.place(FieldSpec().text("keep"));
  scene.run([](Activation& act, Value tf) {
    const Value bad = Value(Object::make(act.strings(), Value(act.prototypes().object)));
    // Both conversions throw, so it does not matter whether a setter wants a number or a string.
    put(act, bad, "valueOf", Value(native_fn(act.context(), throwing)));
    put(act, bad, "toString", Value(native_fn(act.context(), throwing)));
    for (const auto name : {"text", "htmlText", "maxChars", "borderColor", "textColor", "autoSize", "type", "restrict",
                            "hscroll", "tabIndex"}) {
      const auto r = tf.as_object_unchecked().set(act, interned(act.context(), name), bad);
      EXPECT_FALSE(r.has_value()) << name;
    }
    // The first index converts and the second throws, which ends the call before any text is
    // replaced.
    const Value replace_args[] = {Value(0), bad, s(act, "x")};
    const auto r =
        get(act, tf, "replaceText").as_object_unchecked().call(act, act.common().empty_string(), tf, replace_args);
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(show(act, get(act, tf, "text")), "'keep'");
    EXPECT_EQ(show(act, get(act, tf, "maxChars")), "null");
  });
}

// The text setter and replaceSel write a bound variable; htmlText does not.
TEST(Avm1TextField, TextAssignmentsReachTheBoundVariable) {
  TextScene scene(7);
  scene.place(FieldSpec().text("start"));
  scene.run([](Activation& act, Value tf) {
    // The script object of the root clip, where the name "v" is resolved.
    const Value root = Value(*act.context().display.avm1_object(act.base_clip()));
    put(act, tf, "variable", s(act, "v"));
    put(act, tf, "text", s(act, "typed"));
    EXPECT_EQ(show(act, get(act, root, "v")), "'typed'");
    put(act, tf, "htmlText", s(act, "html"));
    // The field now shows "html" but the variable keeps its old value, so the two differ until the
    // next write.
    EXPECT_EQ(show(act, get(act, root, "v")), "'typed'");
    call_method(act, tf, "replaceSel", {s(act, "x")});
    // The insertion goes in front of "html", and the whole new text is written, which brings the
    // variable level with the field again.
    EXPECT_EQ(show(act, get(act, root, "v")), "'xhtml'");
    // The script has added no listener, yet the field's list holds one entry.
    EXPECT_EQ(show(act, get(act, get(act, tf, "_listeners"), "length")), "1");
  });
}

// A frame program: the field is found by name and its members run as the
// timeline's code would run them.
TEST(Avm1TextField, AFrameScriptSetsAndReadsTheField) {
  TextScene scene(7);
  scene.place(FieldSpec().text("before"));
  Code code;
  // SetMember takes the value, the name and the object off the stack, so they are pushed in the
  // reverse order: object, name, value.
  code.push_str("tf").op(Op::GetVariable).push_str("text").push_str("after").op(Op::SetMember);
  code.push_str("tf").op(Op::GetVariable).push_str("text").op(Op::GetMember).op(Op::Trace);
  code.push_str("tf").op(Op::GetVariable).push_str("length").op(Op::GetMember).op(Op::Trace);
  code.push_str("tf").op(Op::GetVariable).push_str("autoSize").push_bool(true).op(Op::SetMember);
  code.push_str("tf").op(Op::GetVariable).push_str("autoSize").op(Op::GetMember).op(Op::Trace);
  scene.run_frame_code(code);
  // Trace prints plain text without the quotes that show adds. The 5 is the length of "after", so
  // the second read sees the first assignment.
  EXPECT_EQ(scene.log().traces, (std::vector<std::string>{"after", "5", "left"}));
}

}  // namespace
}  // namespace kestrune::avm1::testing
