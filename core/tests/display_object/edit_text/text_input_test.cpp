// Typing into a field: what is kept of the typed text, where it goes, the
// character limit, the AS3 events (through a fake dispatcher) and the
// input-method composition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_fixture.hpp"

namespace kestrune {
namespace {

using swf::EditTextFlag;
using test::field_tag;

// Records what typing told scripts; cancels "textInput" when asked to.
class FakeScripts final : public EditTextScripts {
public:
  // The event is recorded even when it is cancelled, so a test can tell an input that was refused
  // from one that never asked. Answering true lets the typing go on.
  bool text_input_event(EditText, wstr::WStr text) override {
    events.push_back("textInput " + text.to_utf8_lossy().into_string());
    return !cancel;
  }
  // The field's text is read at the time of the call, so the recorded string also proves that the
  // new text was in place before scripts were told.
  void text_changed(EditText field) override { events.push_back("changed " + field.text().display()); }

  bool cancel = false;
  std::vector<std::string> events;
};

// One typing case and its outcome. The cases use designated initializers, which must follow the
// order of declaration, so moving a member here breaks them.
struct Typing {
  std::uint16_t flags = 0;
  std::string_view initial{};
  std::optional<std::string_view> restrict {};
  // Zero means no limit, while a negative value lets nothing in.
  std::int32_t max_chars = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> selection{};  // none: a caret at the end
  std::string_view typed;
  std::string_view expected_text;
  std::uint32_t expected_caret;
  // Whether any event at all was recorded. It can be true with no character inserted, as when only
  // the selection was deleted.
  bool changed = true;
};

// Types into a field built anew for the case and checks text, caret and notification. With `as3`
// false the field raises no "textInput", so a recorded event can only be a change.
void run(const Typing& c, bool as3 = false) {
  test::FieldArena t;
  t.with_field(field_tag(c.flags, c.initial), [&](html::LayoutContext& ctx, EditText f) {
    if (as3) f.as_display_object().write(ctx.mc).has_avm2_object = true;
    if (c.restrict) {
      const wstr::WString pattern = test::wtext(*c.restrict);
      f.set_restrict(ctx.mc, pattern.as_wstr());
    }
    f.data_mut(ctx.mc).max_chars = c.max_chars;
    // Lengths and positions count UTF-16 units and not bytes: an accented letter typed as two
    // UTF-8 bytes moves the caret by 1.
    const auto [from, to] = c.selection.value_or(std::pair{f.text().len(), f.text().len()});
    f.set_selection(ctx.mc, TextSelection{from, to, {}});
    FakeScripts scripts;
    f.text_input(ctx, scripts, c.typed);
    EXPECT_EQ(f.text().to_utf8_lossy().into_string(), c.expected_text) << c.typed;
    // The ends are read through the optional below, so the case must stop here if typing dropped
    // the selection.
    ASSERT_TRUE(f.data().selection);
    EXPECT_EQ(f.data().selection->from, c.expected_caret) << c.typed;
    EXPECT_EQ(f.data().selection->to, c.expected_caret) << c.typed;
    EXPECT_EQ(!scripts.events.empty(), c.changed) << c.typed;
  });
}

TEST(EditTextInputTest, WhatTypingKeepsAndWhereItGoes) {
  constexpr std::uint16_t MULTILINE = EditTextFlag::MULTILINE;
  // The limit counts what is left after the selection is deleted: "abcd" without two units leaves
  // room for 5 - 2 = 3, so "xyz" fits whole. A backward selection from 3 to 1 is replaced like a
  // forward one. The literal holding U+0085 is split in two because the "b" after it would
  // otherwise be read as another hex digit of the escape.
  const Typing cases[] = {
      {.initial = "ad", .selection = std::pair{1u, 1u}, .typed = "bc", .expected_text = "abcd", .expected_caret = 3},
      {.initial = "abcd", .selection = std::pair{3u, 1u}, .typed = "X", .expected_text = "aXd", .expected_caret = 2},
      {.restrict = "A-Z", .typed = "abc", .expected_text = "ABC", .expected_caret = 3},
      {.restrict = "a-z", .typed = "ABC", .expected_text = "abc", .expected_caret = 3},
      {.initial = "abc",
       .restrict = "0-9",
       .selection = std::pair{0u, 3u},
       .typed = "a",
       .expected_text = "",
       .expected_caret = 0},  // nothing inserted, the selection still deleted
      {.typed = "a\r\nb", .expected_text = "ab", .expected_caret = 2},
      {.flags = MULTILINE, .typed = "a\r\nb", .expected_text = "a\r\nb", .expected_caret = 4},
      {.initial = "abcd", .max_chars = 5, .typed = "xyz", .expected_text = "abcdx", .expected_caret = 5},
      {.initial = "abcd",
       .max_chars = 5,
       .selection = std::pair{0u, 2u},
       .typed = "xyz",
       .expected_text = "xyzcd",
       .expected_caret = 3},
      {.max_chars = -1, .typed = "x", .expected_text = "", .expected_caret = 0, .changed = false},
      {.initial = "abcde",
       .max_chars = 5,
       .typed = "x",
       .expected_text = "abcde",
       .expected_caret = 5,
       .changed = false},
      {.max_chars = 0,
       .typed = "longer than any limit",
       .expected_text = "longer than any limit",
       .expected_caret = 21},
      {.typed = "\xC3\xA9", .expected_text = "\xC3\xA9", .expected_caret = 1},
      {.typed = "a\xC2\x85"
                "b\x07\x7F",
       .expected_text = "ab",
       .expected_caret = 2},
      {.typed = "\x01\x02", .expected_text = "", .expected_caret = 0, .changed = false},
      {.flags = EditTextFlag::READ_ONLY,
       .initial = "ro",
       .typed = "x",
       .expected_text = "ro",
       .expected_caret = 2,
       .changed = false},
      // The cut keeps a surrogate pair whole: U+1F600 is two units.
      {.initial = "abc", .max_chars = 4, .typed = "\xF0\x9F\x98\x80", .expected_text = "abc", .expected_caret = 3},
      {.initial = "ab",
       .max_chars = 4,
       .typed = "\xF0\x9F\x98\x80z",
       .expected_text = "ab\xF0\x9F\x98\x80",
       .expected_caret = 4},
  };
  for (const Typing& c : cases) run(c);
}

// A new field has no selection, and typing needs one to know where to insert. The text stays and
// no change is reported, which is why the tests below place a caret first.
TEST(EditTextInputTest, WithoutASelectionNothingIsTyped) {
  test::FieldArena t;
  t.with_field(field_tag(0, "abc"), [](html::LayoutContext& ctx, EditText f) {
    FakeScripts scripts;
    f.text_input(ctx, scripts, "x");
    EXPECT_EQ(f.text().display(), "abc");
    EXPECT_TRUE(scripts.events.empty());
  });
}

TEST(EditTextInputTest, As3ListenersSeeTheUnfilteredTextWithLineFeeds) {
  test::FieldArena t;
  t.with_field(field_tag(EditTextFlag::MULTILINE), [](html::LayoutContext& ctx, EditText f) {
    f.as_display_object().write(ctx.mc).has_avm2_object = true;
    const wstr::WString digits = test::wtext("0-9");
    f.set_restrict(ctx.mc, digits.as_wstr());
    f.set_caret(ctx, 0);
    FakeScripts scripts;
    f.text_input(ctx, scripts, "a1\r2");
    // The event comes before the restrict filter and shows "\r" already turned into "\n". The
    // filter then drops the "a" and the line feed, so the field receives only "12".
    EXPECT_EQ(scripts.events, (std::vector<std::string>{"textInput a1\n2", "changed 12"}));
    EXPECT_EQ(f.text().display(), "12");
  });
}

TEST(EditTextInputTest, ACancelledTextInputChangesNothing) {
  test::FieldArena t;
  t.with_field(field_tag(0, "abc"), [](html::LayoutContext& ctx, EditText f) {
    f.as_display_object().write(ctx.mc).has_avm2_object = true;
    // A selection that covers a character shows that cancelling comes before the deletion: "b"
    // stays in the text and both ends keep their places.
    f.set_selection(ctx.mc, TextSelection{1, 2, {}});
    FakeScripts scripts;
    scripts.cancel = true;
    f.text_input(ctx, scripts, "x");
    EXPECT_EQ(scripts.events, std::vector<std::string>{"textInput x"});
    EXPECT_EQ(f.text().display(), "abc");
    EXPECT_EQ(f.data().selection->from, 1u);
    EXPECT_EQ(f.data().selection->to, 2u);
  });
}

// Without an AS3 object the dispatcher is never asked, so its wish to cancel has no effect and
// only the change is reported.
TEST(EditTextInputTest, Avm1FieldsRaiseNoTextInputEvent) {
  test::FieldArena t;
  t.with_field(field_tag(0), [](html::LayoutContext& ctx, EditText f) {
    f.set_caret(ctx, 0);
    FakeScripts scripts;
    scripts.cancel = true;  // would drop the input if it were asked
    f.text_input(ctx, scripts, "x");
    EXPECT_EQ(scripts.events, std::vector<std::string>{"changed x"});
  });
}

TEST(EditTextInputTest, CommittingAPreeditTypesItAtTheCaret) {
  test::FieldArena t;
  t.with_field(field_tag(0, "abcka"), [](html::LayoutContext& ctx, EditText f) {
    // The composition's text already stands in the field at units 3 to 5. Committing must remove
    // it before typing it again, or the text would become "abckaka".
    f.data_mut(ctx.mc).preedit = EditTextPreedit{"ka", 3, 5};
    f.set_caret(ctx, 5);
    FakeScripts scripts;
    f.commit_preedit(ctx, scripts);
    EXPECT_FALSE(f.data().preedit);
    EXPECT_EQ(f.text().display(), "abcka");
    EXPECT_EQ(f.data().selection->from, 5u);
    // One notification covers the whole commit, so removing the old range is not reported as a
    // change of its own.
    EXPECT_EQ(scripts.events, std::vector<std::string>{"changed abcka"});
  });
}

TEST(EditTextInputTest, ClearingAPreeditRemovesItsRangeEvenWhenStale) {
  test::FieldArena t;
  t.with_field(field_tag(0, "abcka"), [](html::LayoutContext& ctx, EditText f) {
    // The end at 99 is cut back to the text's length of 5, so units 3 and 4 are removed and the
    // caret goes to the start of the range.
    f.data_mut(ctx.mc).preedit = EditTextPreedit{"ka", 3, 99};  // the range outlived a shorter text
    f.clear_preedit(ctx);
    EXPECT_EQ(f.text().display(), "abc");
    EXPECT_EQ(f.data().selection->from, 3u);
    EXPECT_FALSE(f.data().preedit);
  });
}

}  // namespace
}  // namespace kestrune
