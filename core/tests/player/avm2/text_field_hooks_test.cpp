// A TextField made by script inside a player: its "textInput" and "link"
// events reach its listeners, a new width lays its text out again, and text
// appended without a layout is laid out by the end of the update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/domain.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/globals/display_object.hpp"
#include "core/avm2/globals/text.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/text_objects.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "as3_tree_player.hpp"

namespace kestrune {
namespace text_field_hooks_test {

using avm2::Context;
using avm2::EventObject;
using avm2::Result;
using avm2::Value;
namespace text_field = avm2::globals::flash::text::text_field;

// "<type>:<text>:<bubbles><cancelable>" of each event heard.
std::vector<std::string>* heard = nullptr;

// Reads through the object's public property, getter included, so it sees what a script would see.
// A read that fails gives "<error>", which then shows up in the compared string instead of
// stopping the listener.
std::string text_property_named(Context& cx, const Value& object, std::string_view name) {
  const auto text = object.get_public_property(cx.intern(name), cx);
  return text ? std::string(text->coerce_to_string(cx)->as_wstr().to_utf8_lossy().view()) : "<error>";
}

// A plain function that captures nothing, so it can be handed to listen() by address; that is why
// it writes through the file-level pointer and not to the fixture. The type and flags come from
// the event's own data, while the text is read as a property of the event object, args[0].
Result<Value> record(Context& cx, Value, std::span<const Value> args) {
  const auto event = EventObject::from(args[0]);
  const auto data = (*event)->event.borrow();
  heard->push_back(std::string(data->type.as_wstr().to_utf8_lossy().view()) + ":" +
                   text_property_named(cx, args[0], "text") + ":" + (data->bubbles ? "b" : "-") +
                   (data->cancelable ? "c" : "-"));
  return Value();
}

// Records before it cancels, so a cancelled event still appears in the list. The shared borrow
// taken in record has ended by the time the mutable one is taken here.
Result<Value> cancel(Context& cx, Value receiver, std::span<const Value> args) {
  OSTREL_TRY(record(cx, receiver, args));
  const auto event = EventObject::from(args[0]);
  (*event)->event.borrow_mut(cx.mc, event->ptr)->cancelled = true;
  return Value();
}

class TextFieldHooksTest : public testing::As3TreeTest {
protected:
  void SetUp() override {
    // Set before the base set-up, so the pointer is valid for anything that set-up runs.
    heard = &heard_;
    As3TreeTest::SetUp();
  }
  // The vector is a member of the fixture and dies with it, so the pointer must not outlive the
  // test.
  void TearDown() override { heard = nullptr; }

  // Calls the class's allocator directly and adds the field to no display list. The check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  static Value new_field(Context& cx) {
    const auto made = text_field::text_field_allocator(cx, cx.avm2.classes().text_field.ptr);
    EXPECT_TRUE(made.has_value());
    return Value(*made);
  }
  static EditText field_of(const Value& object) {
    return EditText::expect(*avm2::StageObject::display_object_of(object));
  }

  std::vector<std::string> heard_;
};

TEST_F(TextFieldHooksTest, ACancelledTextInputKeepsTheTypingOutAndALinkCarriesItsText) {
  in_update([&](UpdateContext& context, Context& cx, DisplayContext& ctx) {
    const Value object = new_field(cx);
    const EditText field = field_of(object);
    const Value input[] = {Value(cx.intern("input"))};
    // A TextField starts as "dynamic", which a user cannot type into, so both fields are made
    // input fields first.
    ASSERT_TRUE(text_field::set_type(cx, object, input).has_value());
    listen(cx, object.as_object(), "textInput", &record);
    edit_text_player::text_input(context, field, "ab");
    EXPECT_EQ(field.text().to_utf8_lossy().view(), "ab");

    // A second field keeps the two cases apart: its only listener cancels, and its text starts
    // empty, so a length of 0 shows that "cd" was kept out.
    const Value other = new_field(cx);
    ASSERT_TRUE(text_field::set_type(cx, other, input).has_value());
    listen(cx, other.as_object(), "textInput", &cancel);
    edit_text_player::text_input(context, field_of(other), "cd");
    EXPECT_EQ(field_of(other).text().len(), 0u) << "a cancelled textInput types nothing";

    listen(cx, object.as_object(), "link", &record);
    ctx.hooks.dispatch_link_event(ctx, field.as_display_object(), wstr::WStr::from_latin1("go"));
  });
  // The second entry is there although its typing was refused, because cancel records first. Both
  // textInput events bubble and can be cancelled ("bc"); link bubbles but cannot be cancelled
  // ("b-").
  EXPECT_EQ(heard_, (std::vector<std::string>{"textInput:ab:bc", "textInput:cd:bc", "link:go:b-"}));
}

// Centred text moves with the box's middle (the test player has no fonts,
// so its glyphs have no width and the line sits at the middle).
TEST_F(TextFieldHooksTest, ANarrowerBoxLaysTheTextOutAgain) {
  in_player([&](Context& cx, DisplayContext&) {
    const Value object = new_field(cx);
    const Value text[] = {Value(cx.intern("centred"))};
    ASSERT_TRUE(text_field::set_text(cx, object, text).has_value());
    html::TextFormat centre;
    centre.align = html::TextAlign::Center;
    const Value format[] = {Value(avm2::TextFormatObject::from_text_format(cx, centre))};
    ASSERT_TRUE(text_field::set_text_format(cx, object, format).has_value());
    // Reads the left edge of the first line from the stored layout without asking for a new one,
    // so the caller decides when layout happens. The value is in twips.
    const auto middle = [&] { return field_of(object).data().layout.lines.at(0).bounds.x_min.value; };
    ASSERT_TRUE(text_field::get_num_lines(cx, object, {}).has_value());  // lays the new format out
    const std::int32_t wide = middle();
    const Value narrow[] = {Value(40.0)};
    // No query stands between this and the next reading of the middle, so the new width itself
    // must have brought the layout up to date.
    ASSERT_TRUE(avm2::globals::flash::display::display_object_natives::set_width(cx, object, narrow).has_value());
    // The field starts 100 pixels wide, so at 40 its middle moves left by (100 - 40) / 2 = 30
    // pixels, which is 600 twips at 20 to the pixel.
    EXPECT_EQ(middle(), wide - 600) << "the middle of a box 60 pixels narrower";
  });
}

TEST_F(TextFieldHooksTest, AppendedTextIsLaidOutByTheEndOfTheUpdate) {
  // Declared outside the lambdas because the field is made in the first update and examined in the
  // second.
  std::optional<Value> object;
  std::size_t lines_before = 0;
  in_player([&](Context& cx, DisplayContext&) {
    object = new_field(cx);
    const Value on[] = {Value(true)};
    ASSERT_TRUE(text_field::set_multiline(cx, *object, on).has_value());
    // Taken after the switch to multiline, so that only the appends could change the count.
    lines_before = field_of(*object).data().layout.lines.size();
    const Value line[] = {Value(cx.intern("a line\n"))};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(text_field::append_text(cx, *object, line).has_value());
    EXPECT_TRUE(field_of(*object).data().layout_stale);
    EXPECT_EQ(field_of(*object).data().layout.lines.size(), lines_before) << "no layout until it is needed";
  });
  // Updates made this way collect nothing in between.
  in_player([&](Context&, DisplayContext&) {
    // Nothing in the first update asked for the layout after the appends, so the end of that
    // update must have cleared the flag, even for a field that is on no display list.
    EXPECT_FALSE(field_of(*object).data().layout_stale);
    // Three appends of "a line\n" give three lines, and the last line break opens a fourth, empty
    // one.
    EXPECT_EQ(field_of(*object).data().layout.lines.size(), 4u);
  });
}

TEST_F(TextFieldHooksTest, AQueryLaysOutAStaleFieldFirst) {
  in_player([&](Context& cx, DisplayContext&) {
    const Value object = new_field(cx);
    const Value on[] = {Value(true)};
    ASSERT_TRUE(text_field::set_multiline(cx, object, on).has_value());
    const Value line[] = {Value(cx.intern("a\nb\nc"))};
    ASSERT_TRUE(text_field::append_text(cx, object, line).has_value());
    // Still inside the update that appended the text, so the layout at its end cannot have helped.
    // Two line breaks make three lines, and a count from the old layout would miss them.
    EXPECT_EQ(text_field::get_num_lines(cx, object, {})->as_integer(), 3);
  });
}

// What script text objects hold, and what a field holds of them (its style
// sheet object and the engine table they share), survives a full collection.
TEST_F(TextFieldHooksTest, TextObjectsAndWhatFieldsHoldOfThemSurviveACollection) {
  in_player([&](Context& cx, DisplayContext& ctx) {
    const avm2::Namespace package = avm2::Namespace::make(cx.mc, avm2::NamespaceKind::Namespace,
                                                          cx.intern("flash.text"), avm2::kMaxApiVersion);
    // The class is looked up by its qualified name in the built-in domain and constructed as a
    // script would do it, so the sheet is a full script object with a callable parseCSS.
    const auto sheet_class = avm2::Domain::get_defined_value(
        cx, *cx.avm2.builtins_domain, avm2::Multiname::qualified(package, cx.intern("StyleSheet")));
    ASSERT_TRUE(sheet_class.has_value());
    const auto sheet = sheet_class->construct({}, cx);
    ASSERT_TRUE(sheet.has_value());
    const Value css[] = {Value(cx.intern("p { color: #ff0000 }"))};
    ASSERT_TRUE(sheet->call_public_method(cx.intern("parseCSS"), css, cx).has_value());
    const Value field = new_field(cx);
    const Value attach[] = {*sheet};
    ASSERT_TRUE(text_field::set_style_sheet(cx, field, attach).has_value());
    const Value line[] = {Value(cx.intern("kept"))};
    ASSERT_TRUE(text_field::append_text(cx, field, line).has_value());
    html::TextFormat bold;
    bold.bold = true;
    // The root clip hangs from the stage, so properties set on it keep the field and the format
    // reachable. The sheet is not stored there: only the field leads to it, which makes its
    // survival a test of what the field holds.
    const Value root(object_of(child(ctx.stage, "root1")));
    ASSERT_TRUE(root.set_property(cx.public_name(cx.intern("field")), field, cx).has_value());
    ASSERT_TRUE(root.set_property(cx.public_name(cx.intern("format")),
                                  Value(avm2::TextFormatObject::from_text_format(cx, bold)), cx)
                    .has_value());
  });
  // Runs between the two updates, when the locals of the first lambda are gone and cannot be what
  // keeps the objects alive.
  player_.lock()->collect_all();
  in_player([&](Context& cx, DisplayContext& ctx) {
    // Everything is fetched afresh from the root, since no value from before the collection is
    // carried over.
    const Value root(object_of(child(ctx.stage, "root1")));
    const auto field = root.get_public_property(cx.intern("field"), cx);
    const auto format = avm2::TextFormatObject::from(*root.get_public_property(cx.intern("format"), cx));
    ASSERT_TRUE(field.has_value() && format.has_value());
    EXPECT_EQ(format->format().bold, std::optional<bool>(true));
    EXPECT_EQ(field_of(*field).text().to_utf8_lossy().view(), "kept");
    const auto sheet = text_field::get_style_sheet(cx, *field, {});
    ASSERT_TRUE(sheet.has_value() && sheet->is_object());
    const Value name[] = {Value(cx.intern("p"))};
    const auto style = sheet->call_public_method(cx.intern("getStyle"), name, cx);
    ASSERT_TRUE(style.has_value());
    // The value keeps the space that stood before the closing brace in the parsed CSS, while the
    // one after the colon is dropped.
    EXPECT_EQ(text_property_named(cx, *style, "color"), "#ff0000 ");
    const auto sheet_object = avm2::StyleSheetObject::from(*sheet);
    ASSERT_TRUE(sheet_object.has_value());
    // The checks above went through the script's view of the sheet; this one looks up the same "p"
    // rule in the engine's own table behind it.
    EXPECT_TRUE((*sheet_object)->style_sheet.get_style(wstr::WStr::from_latin1("p")).has_value());
  });
}

}  // namespace text_field_hooks_test
}  // namespace kestrune
