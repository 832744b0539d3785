// Text fields: construction from DefineEditText and from a size, the flag
// word and default format, text and HTML setters, style sheets, format
// ranges, password display and the bounds that autosize gives.
#include <gtest/gtest.h>

#include "core/display_object/edit_text.hpp"
#include "text_fixture.hpp"

namespace kestrune {
namespace {

using swf::EditTextFlag;
using test::wtext;

constexpr std::uint16_t FONT_ID = 1;

// Builds a tag with id 7 and a box of 2000 by 400 twips, which is 100 by 20 pixels at the default
// width. The font and outline flags are added to whatever the caller passes. HAS_TEXT is set just
// for non-empty text, so an empty string stands for a tag without initial text.
swf::DefineEditText tag(std::uint16_t flags, std::string_view text = "", std::int32_t width = 2000) {
  swf::DefineEditText t;
  t.id = 7;
  t.bounds = swf::Rectangle{swf::Twips(0), swf::Twips(width), swf::Twips(0), swf::Twips(400)};
  t.flags = flags | EditTextFlag::HAS_FONT | EditTextFlag::USE_OUTLINES | (text.empty() ? 0 : EditTextFlag::HAS_TEXT);
  t.font_id = FONT_ID;
  t.height = swf::Twips(200);  // 10 pixels: 100 twips a character of the fixed font
  t.initial_text = swf::SwfStr::from_view(text);
  return t;
}

// The arena and two movies, one for each script engine, with the fixed font registered under the
// same id in both, so a tag from tag() works with either. Fields are appended to the root's `kept`
// list in the order of the with_field calls, which lets a later run find them again by index.
struct Fields {
  test::TextArena fx;
  std::shared_ptr<const SwfMovie> avm1 = test::header_movie(8, false);
  std::shared_ptr<const SwfMovie> avm2 = test::header_movie(10, true);

  Fields() {
    fx.add_font(avm1, FONT_ID, "Fixed");
    fx.add_font(avm2, FONT_ID, "Fixed");
  }

  // Builds a field from the tag, keeps it in the root and hands it to `f`.
  template <class F>
  void with_field(const swf::DefineEditText& t, F&& f, bool as3 = false) {
    fx.run([&](html::LayoutContext& ctx, test::TextRoot& root) {
      const EditText field = EditText::from_swf_tag(ctx, as3 ? avm2 : avm1, t);
      root.kept.push_back(field.as_display_object());
      f(ctx, field);
    });
  }
};

std::string text_of(const EditText& field) { return field.text().display(); }

// The whole flag word is compared, so this also shows what is left out: the tag's font and
// autosize bits do not reach the field's flags, and AUTO_SIZE becomes the Left mode instead. The
// unqualified EditTextFlag is the tag's type, brought in by the using declaration; the field's own
// flags need the kestrune:: prefix.
TEST(EditTextTest, FlagWordKeepsTheTagsDescribingBitsAndBorderAddsTheBackground) {
  Fields t;
  t.with_field(tag(EditTextFlag::BORDER | EditTextFlag::READ_ONLY | EditTextFlag::AUTO_SIZE), [](auto&, EditText f) {
    EXPECT_EQ(f.data().flags, kestrune::EditTextFlag::BORDER | kestrune::EditTextFlag::HAS_BACKGROUND |
                                  kestrune::EditTextFlag::READ_ONLY | kestrune::EditTextFlag::USE_OUTLINES);
    EXPECT_EQ(f.data().autosize, AutoSizeMode::Left);
  });
  t.with_field(tag(EditTextFlag::MULTILINE), [](auto&, EditText f) {
    EXPECT_FALSE(f.data().has(kestrune::EditTextFlag::BORDER));
    EXPECT_FALSE(f.data().has(kestrune::EditTextFlag::HAS_BACKGROUND));
    EXPECT_TRUE(f.data().has(kestrune::EditTextFlag::MULTILINE));
    EXPECT_EQ(f.data().autosize, AutoSizeMode::None);
  });
}

TEST(EditTextTest, DefaultFormatOfATag) {
  Fields t;
  t.with_field(tag(EditTextFlag::HAS_LAYOUT), [&](auto&, EditText f) {
    const auto& format = f.data().spans().default_format;
    EXPECT_EQ(format.font->view().display(), "Fixed");
    // 200 twips at 20 to the pixel.
    EXPECT_EQ(format.size, 10.0);
    EXPECT_EQ(format.bold, false);
    EXPECT_EQ(format.align, html::TextAlign::Left);
  });
  // An unknown font id is not an error: the format falls back to a default font name and still
  // takes the layout values from the tag.
  swf::DefineEditText no_font = tag(EditTextFlag::HAS_LAYOUT);
  no_font.font_id = 99;                    // not a font of the library
  no_font.layout.indent = swf::Twips(50);  // 2.5 pixels: ties to even
  no_font.layout.align = html::TextAlign::Center;
  t.with_field(no_font, [&](auto&, EditText f) {
    const auto& format = f.data().spans().default_format;
    EXPECT_EQ(format.font->view().display(), "Times New Roman");
    EXPECT_EQ(format.indent, 2.0);
    EXPECT_EQ(format.align, html::TextAlign::Center);
  });
  // HTML fields keep their alignment only with text from SWF 8 on.
  no_font.flags |= EditTextFlag::HTML;
  t.with_field(no_font,
               [&](auto&, EditText f) { EXPECT_EQ(f.data().spans().default_format.align, html::TextAlign::Left); });
}

// Even an empty field has a span of length 0 and one laid-out line, so code may read the first of
// either without testing for text.
TEST(EditTextTest, WithoutTextTheFieldHasOneEmptySpan) {
  Fields t;
  t.with_field(tag(0), [&](auto&, EditText f) {
    EXPECT_TRUE(f.text().is_empty());
    EXPECT_FALSE(f.data().static_data->initial_text.has_value());
    ASSERT_EQ(f.data().spans().spans.size(), 1u);
    EXPECT_EQ(f.data().spans().spans[0].span_length, 0u);
    EXPECT_EQ(f.data().layout.lines.size(), 1u);
  });
}

// The caret is an empty selection at the end of the text, from 3 to 3 for "abc". The last argument
// of with_field picks the AVM2 movie, and the AVM1 field has no selection at all.
TEST(EditTextTest, CaretAtTheEndInAvm2MoviesOnly) {
  Fields t;
  t.with_field(tag(0, "abc"), [&](auto&, EditText f) { EXPECT_FALSE(f.data().selection.has_value()); });
  t.with_field(
      tag(0, "abc"),
      [&](auto&, EditText f) {
        ASSERT_TRUE(f.data().selection.has_value());
        EXPECT_EQ(f.data().selection->from, 3u);
        EXPECT_EQ(f.data().selection->to, 3u);
      },
      true);
}

// Twips are pixels times 20: 100.5 gives 2010, while 1e12 gives 2e13, which is clamped to the
// 32-bit limit. NaN becomes 0. The position goes into the matrix (1.5 pixels are tx 30) and not
// into the bounds, so x_max shows the width alone.
TEST(EditTextTest, CreateSavesPixelsAsSaturatedTwips) {
  Fields t;
  const std::pair<double, std::int32_t> cases[] = {
      {100.5, 2010}, {1e12, 2147483647}, {-1e12, INT32_MIN}, {std::nan(""), 0}};
  for (const auto& [pixels, twips] : cases) {
    t.fx.run([&](html::LayoutContext& ctx, test::TextRoot&) {
      const EditText field = EditText::create(ctx, t.avm1, 1.5, 2, pixels, 10);
      EXPECT_EQ(field.as_display_object().get().own_bounds.x_max.value, twips) << pixels;
      EXPECT_EQ(field.as_display_object().get().base.matrix.tx.value, 30);
      EXPECT_TRUE(field.data().has(kestrune::EditTextFlag::READ_ONLY));
      EXPECT_FALSE(field.data().has(kestrune::EditTextFlag::WORD_WRAP));
    });
  }
}

TEST(EditTextTest, AutosizeMovesTheEdgesAroundTheText) {
  struct Case {
    AutoSizeMode mode;
    bool editable;
    std::int32_t x_min, x_max;
  };
  // Ten characters of 100 twips make 1000, and 80 more for the margins make 1080; an editable
  // field gets another 50. Left keeps x_min at 0. Center spreads around the middle of the tag's
  // box: 1000 - 540 = 460 and 1000 + 540 = 1540. Right keeps x_max at 2000, so x_min is 2000 -
  // 1080 = 920.
  const Case cases[] = {
      {AutoSizeMode::Left, false, 0, 1080},     {AutoSizeMode::Left, true, 0, 1130},
      {AutoSizeMode::Center, false, 460, 1540}, {AutoSizeMode::Right, false, 920, 2000},
      {AutoSizeMode::None, false, 0, 2000},
  };
  Fields t;
  for (const Case& c : cases) {
    const std::uint16_t flags = c.editable ? 0 : EditTextFlag::READ_ONLY;
    t.with_field(tag(flags, "abcdefghij"), [&](html::LayoutContext& ctx, EditText f) {
      // The field was built with the mode None, and writing the member changes no layout by
      // itself, so relayout has to follow.
      f.data_mut(ctx.mc).autosize = c.mode;
      f.relayout(ctx);
      EXPECT_EQ(f.data().layout.text_width, 1000);
      // Asking for the bounds applies the pending ones, which is why the check that none are left
      // comes after this call.
      const swf::Rectangle bounds = f.bounds(ctx.mc);
      EXPECT_EQ(bounds.x_min.value, c.x_min);
      EXPECT_EQ(bounds.x_max.value, c.x_max);
      EXPECT_EQ(bounds.y_max.value, c.mode == AutoSizeMode::None ? 400 : 200 + 80);
      EXPECT_FALSE(f.pending_bounds().has_value());
    });
  }
  // A wrapping field keeps its width and follows the text's height only.
  t.with_field(
      tag(EditTextFlag::READ_ONLY | EditTextFlag::WORD_WRAP | EditTextFlag::AUTO_SIZE, "abcde fghij klmno", 1200),
      [&](html::LayoutContext& ctx, EditText f) {
        // The width of 1200 leaves 1120 inside the margins. "abcde fghij" needs 1100 and fits,
        // "klmno" goes to a second line, and the height is 2 * 200 + 80 = 480.
        const swf::Rectangle bounds = f.bounds(ctx.mc);
        EXPECT_EQ(bounds.x_min.value, 0);
        EXPECT_EQ(bounds.x_max.value, 1200);
        EXPECT_EQ(f.data().layout.lines.size(), 2u);
        EXPECT_EQ(bounds.y_max.value, 2 * 200 + 80);
      });
}

TEST(EditTextTest, UnsettledBoundsLeaveThePendingBoundsPending) {
  Fields t;
  t.with_field(tag(EditTextFlag::READ_ONLY | EditTextFlag::AUTO_SIZE, "abc"),
               [&](html::LayoutContext& ctx, EditText f) {
                 // Building the autosized field has already computed new bounds, but they wait in
                 // pending_bounds until something settles them.
                 ASSERT_TRUE(f.pending_bounds().has_value());
                 const render::Matrix twice{2, 0, 0, 1, swf::Twips(10), swf::Twips(0)};
                 // Transforms the bounds as they stand without applying the pending ones: 0 * 2 +
                 // 10 = 10 and 2000 * 2 + 10 = 4010.
                 const swf::Rectangle unsettled = f.bounds_with_transform_unsettled(twice);
                 EXPECT_EQ(unsettled.x_min.value, 10);
                 EXPECT_EQ(unsettled.x_max.value, 4010);  // the tag's 2000 twips, not the text's 380
                 EXPECT_TRUE(f.pending_bounds().has_value());
                 // This call settles them: three characters make 300, plus 80 is 380.
                 EXPECT_EQ(f.bounds(ctx.mc).x_max.value, 380);
                 EXPECT_FALSE(f.pending_bounds().has_value());
               });
}

TEST(EditTextTest, SettingTheSameTextDoesNotLayOutAgain) {
  Fields t;
  t.with_field(tag(0, "abc"), [&](html::LayoutContext& ctx, EditText f) {
    // The scroll values serve as markers. Setting a different text puts scroll back to 1 and
    // hscroll to 0, so a scroll that is still 5 shows that the setter returned without doing the
    // work.
    f.data_mut(ctx.mc).scroll = 5;
    f.data_mut(ctx.mc).hscroll = 3;
    f.set_text(ctx, wtext("abc"));
    EXPECT_EQ(f.data().scroll, 5u);
    f.set_html_text(ctx, wtext("abc"));  // not an HTML field: its HTML text is the plain text
    EXPECT_EQ(f.data().scroll, 5u);
    f.set_text(ctx, wtext("abd"));
    EXPECT_EQ(text_of(f), "abd");
    EXPECT_EQ(f.data().scroll, 1u);
    EXPECT_EQ(f.data().hscroll, 0.0);
  });
}

TEST(EditTextTest, HtmlTextOfAnHtmlFieldIsWrittenOnceUntilTheSpansChange) {
  Fields t;
  t.with_field(tag(EditTextFlag::HTML | EditTextFlag::MULTILINE, "<b>ab</b>c"),
               [&](html::LayoutContext& ctx, EditText f) {
                 EXPECT_EQ(text_of(f), "abc");
                 // Copied by value, because the cached HTML is expected to be replaced once the
                 // spans change.
                 const wstr::WString html = f.html_text();
                 f.data_mut(ctx.mc).scroll = 4;
                 f.set_html_text(ctx, html);  // equal: nothing happens
                 EXPECT_EQ(f.data().scroll, 4u);
                 // Compares addresses, not contents: two calls must return the same cached string
                 // and not write the HTML twice.
                 EXPECT_EQ(&f.data().spans_as_html(), &f.data().spans_as_html());
                 // Replaces the range from 0 up to 1, so "abc" becomes "xbc". The edit changes the
                 // spans, so the HTML read afterwards must be written anew.
                 f.replace_text(ctx, 0, 1, wtext("x"));
                 EXPECT_EQ(text_of(f), "xbc");
                 EXPECT_NE(f.html_text(), html);
               });
}

// The tag has no HTML flag. While a style sheet is set, set_text still parses its argument as
// HTML, and html_text gives the source back as it was passed in, not markup written from the
// spans.
TEST(EditTextTest, StyleSheetsParseSetTextAsHtmlAndRestyleTheSource) {
  Fields t;
  t.with_field(tag(0), [&](html::LayoutContext& ctx, EditText f) {
    const html::StyleSheet sheet = html::StyleSheet::create(ctx.mc);
    html::TextFormat bold;
    bold.bold = true;
    sheet.set_style(ctx.mc, wtext("p"), bold);
    f.set_style_sheet(ctx, sheet);
    f.set_text(ctx, wtext("<p>hi</p>"));
    EXPECT_EQ(text_of(f), "hi");
    EXPECT_TRUE(f.data().spans().spans[0].bold);
    EXPECT_EQ(f.html_text().as_wstr().display(), "<p>hi</p>");
    // Without the style sheet the source goes, and the spans are written.
    f.set_style_sheet(ctx, std::nullopt);
    EXPECT_FALSE(f.data().html_source.has_value());
    EXPECT_EQ(f.html_text().as_wstr().display(), "hi");
  });
}

TEST(EditTextTest, FormatRanges) {
  Fields t;
  t.with_field(tag(0, "abcdefghij"), [&](html::LayoutContext& ctx, EditText f) {
    html::TextFormat big;
    big.size = 14.0;
    // Formatting the first three of ten characters splits the single span into one of 3 and one of
    // 7.
    f.set_text_format(ctx, 0, 3, big);
    ASSERT_EQ(f.data().spans().spans.size(), 2u);
    EXPECT_EQ(f.data().spans().spans[0].span_length, 3u);

    // An empty range at a span boundary formats nothing.
    html::TextFormat bold;
    bold.bold = true;
    f.set_text_format(ctx, 3, 3, bold);
    EXPECT_FALSE(f.data().spans().spans[0].bold);
    EXPECT_FALSE(f.data().spans().spans[1].bold);
    // (0, 0) formats the first span.
    f.set_text_format(ctx, 0, 0, bold);
    EXPECT_TRUE(f.data().spans().spans[0].bold);

    // The common format of two spans keeps what they share.
    const html::TextFormat common = f.text_format(2, 5);
    EXPECT_FALSE(common.size.has_value());
    EXPECT_FALSE(common.bold.has_value());
    EXPECT_EQ(common.font->view().display(), "Fixed");
    // This range lies inside the first span, so there is nothing to disagree with.
    EXPECT_EQ(f.text_format(0, 2).size, 14.0);
    // From beyond the end the range runs from the first span to the last.
    const html::TextFormat beyond = f.text_format(50, 60);
    EXPECT_FALSE(beyond.size.has_value());
    EXPECT_EQ(beyond.font->view().display(), "Fixed");
  });
}

// The new format is merged into the default one: size is replaced and the font, which `big` leaves
// unset, stays. With no text yet, the empty span takes the size as well, so the first character
// typed is already large: 30 pixels give 300 twips where 10 pixels give 100.
TEST(EditTextTest, NewTextFormatTakesEffectOnEmptyText) {
  Fields t;
  t.with_field(tag(0), [&](html::LayoutContext& ctx, EditText f) {
    html::TextFormat big;
    big.size = 30.0;
    f.set_new_text_format(ctx.mc, big);
    EXPECT_EQ(f.data().spans().default_format.size, 30.0);
    EXPECT_EQ(f.data().spans().default_format.font->view().display(), "Fixed");
    EXPECT_EQ(f.data().spans().spans[0].font.size, 30.0);
    f.set_text(ctx, wtext("a"));
    EXPECT_EQ(f.data().layout.text_width, 300);
  });
}

// The real text stays readable through text(). The layout works from display_text, which has one
// asterisk per character: three of 100 twips are 300.
TEST(EditTextTest, PasswordFieldsLayOutAsterisks) {
  Fields t;
  t.with_field(tag(EditTextFlag::PASSWORD, "abc"), [&](html::LayoutContext& ctx, EditText f) {
    EXPECT_EQ(text_of(f), "abc");
    EXPECT_EQ(f.data().spans().display_text.as_wstr().display(), "***");
    EXPECT_EQ(f.data().layout.text_width, 300);
    f.data_mut(ctx.mc).flags &= ~kestrune::EditTextFlag::PASSWORD;
    // Clearing the flag alone leaves the asterisks in place; display_text is renewed by the
    // layout. It is empty for a field that hides nothing.
    f.relayout(ctx);
    EXPECT_TRUE(f.data().spans().display_text.is_empty());
  });
}

TEST(EditTextTest, InstancesCopyThePrototypeAndSurviveCollection) {
  Fields t;
  // The body does nothing: the call is there to leave the field as the first entry of `kept`.
  t.with_field(tag(EditTextFlag::READ_ONLY, "proto"), [&](html::LayoutContext&, EditText) {});
  t.fx.arena.collect_all();
  t.fx.run([&](html::LayoutContext& ctx, test::TextRoot& root) {
    // Fields are looked up again from the root in each run, since `kept` is what holds them
    // through the collections in between.
    const EditText prototype = EditText::expect(root.kept.at(0));
    const EditText copy = EditText::expect(prototype.instantiate(ctx.mc));
    root.kept.push_back(copy.as_display_object());
    copy.set_text(ctx, wtext("copy"));
    EXPECT_EQ(text_of(prototype), "proto");
    // The text is separate for the two fields, as the line above shows, but the data from the tag
    // is common to them.
    EXPECT_EQ(copy.data().static_data, prototype.data().static_data);
  });
  t.fx.arena.collect_all();
  t.fx.run([&](html::LayoutContext&, test::TextRoot& root) {
    EXPECT_EQ(text_of(EditText::expect(root.kept.at(1))), "copy");
    // Reading the font through the laid-out box shows that the layout, too, keeps what it refers
    // to alive through a collection.
    const auto& box = *EditText::expect(root.kept.at(1)).data().layout.lines.at(0).boxes.at(0).text();
    EXPECT_EQ(box.font.main_font().descriptor().name.as_wstr().display(), "Fixed");
  });
}

}  // namespace
}  // namespace kestrune
