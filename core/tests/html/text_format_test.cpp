/*
 * Exercises text formatting at three levels. A TextFormat holds optional fields and can be mixed
 * with another one; a TextSpan holds concrete values for a run of characters and converts to and
 * from a TextFormat; a FormatSpans pairs one text with a list of spans and is edited by splitting,
 * replacing, normalizing and removing ranges. The span tests mostly build a short list with
 * one-letter font names, edit it, and compare the text and the span lengths, written as a string
 * such as "3 1 2".
 */
#include "core/html/text_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "span_summary.hpp"

namespace kestrune::html {
namespace {

using testing::lengths_of;
using testing::span_with_font;
using testing::text_of;
using testing::w;

TEST(TextFormat, EmptyFormatKeepsDisplayBlock) {
  const TextFormat empty;
  EXPECT_EQ(empty.display, TextDisplay::Block);
  // These check whether a value is present, not what it is: a bold of false would count as set.
  EXPECT_FALSE(empty.font || empty.size || empty.color || empty.bold || empty.tab_stops || empty.url);
}

TEST(TextFormat, MixWithPrefersSetFieldsAndIgnoresAnEmptyFont) {
  TextFormat style;
  style.font = SharedText(w(""));
  // False is a set value, so it has to win over the true in running. Italic is left unset here and
  // therefore comes from running.
  style.bold = false;
  style.size = 20;
  TextFormat running;
  running.font = SharedText(w("Arial"));
  running.bold = true;
  running.italic = true;
  const TextFormat mixed = style.mix_with(running);
  EXPECT_EQ(mixed.font->view(), w("Arial"));
  EXPECT_EQ(mixed.bold, false);
  EXPECT_EQ(mixed.italic, true);
  EXPECT_EQ(mixed.size, 20);
  // An unset display in both stays unset.
  style.display.reset();
  // Both sides need the reset, because a new TextFormat starts with Block and a value on either
  // side would show up in the mix.
  running.display.reset();
  EXPECT_FALSE(style.mix_with(running).display);
}

TEST(TextFormat, EqualityNeverTreatsNanAsEqual) {
  TextFormat a;
  a.size = std::nan("");
  EXPECT_FALSE(a == a.clone());
  TextFormat b;
  b.tab_stops = TabStops({1.0, std::nan("")});
  // A comparison that stopped at the shared list's address would call b and c equal. The elements
  // have to be compared for the NaN to count.
  const TextFormat c = b;  // shares the list
  EXPECT_FALSE(b == c);
  TextFormat d;
  d.tab_stops = TabStops({1.0, 2.0});
  TextFormat e;
  e.tab_stops = TabStops({1.0, 2.0});
  EXPECT_TRUE(d == e);
}

TEST(TextSpan, ApplyingAnEmptyFontKeepsTheSpansFont) {
  TextSpan span = span_with_font(1, "Times");
  TextFormat f;
  f.font = SharedText(w(""));
  f.size = 30;
  // An empty font name counts as unset here, as it does in mix_with, while the size in the same
  // format is still applied.
  span.set_text_format(f);
  EXPECT_EQ(span.font.font.view(), w("Times"));
  EXPECT_EQ(span.font.size, 30);
}

TEST(TextSpan, WithLengthAndFormatForcesDisplayBlock) {
  TextFormat f;
  f.display = TextDisplay::None;
  f.bold = true;
  f.color = swf::Color{1, 2, 3, 4};
  // The None in the format is dropped, and fields the format leaves unset, such as size, take the
  // value of a new span.
  const TextSpan span = TextSpan::with_length_and_format(5, f);
  EXPECT_EQ(span.span_length, 5u);
  EXPECT_EQ(span.display, TextDisplay::Block);
  EXPECT_TRUE(span.bold);
  EXPECT_EQ(span.font.color, (swf::Color{1, 2, 3, 4}));
  EXPECT_EQ(span.font.size, 12.0);  // fresh value
}

TEST(TextSpan, GetTextFormatSetsEveryField) {
  TextSpan span = span_with_font(3, "X");
  span.tab_stops = TabStops({10, 20});
  span.url = SharedText(w("u"));
  span.align = TextAlign::Center;
  const TextFormat f = span.get_text_format();
  EXPECT_EQ(f.font->view(), w("X"));
  EXPECT_EQ(f.size, 12.0);
  EXPECT_EQ(f.align, TextAlign::Center);
  EXPECT_EQ(f.url->view(), w("u"));
  ASSERT_TRUE(f.tab_stops);
  EXPECT_EQ(f.tab_stops->view().size(), 2u);
  EXPECT_TRUE(f.bold && f.italic && f.underline && f.bullet && f.kerning && f.leading && f.target);
  // Setting it back onto a fresh span gives the same format.
  TextSpan copy;
  copy.set_text_format(f);
  EXPECT_TRUE(copy.format_eq(span));
}

FormatSpans abcdef() {
  // The boundary between the two fonts is at offset 3: A covers "abc" and B covers "def".
  const TextSpan spans[] = {span_with_font(3, "A"), span_with_font(3, "B")};
  return FormatSpans::from_str_and_spans(w("abcdef"), spans);
}

TEST(FormatSpans, EnsureSpanBreakAt) {
  FormatSpans fs = abcdef();
  // Offset 3 is already a boundary, so nothing is split and the index of the span starting there
  // comes back.
  EXPECT_EQ(fs.ensure_span_break_at(3), 1u);
  EXPECT_EQ(lengths_of(fs), "3 3");
  // Offset 4 lies one character into B, which splits into lengths 1 and 2; the result is the index
  // of the second half.
  EXPECT_EQ(fs.ensure_span_break_at(4), 2u);
  EXPECT_EQ(lengths_of(fs), "3 1 2");
  EXPECT_EQ(fs.spans[2].font.font.view(), w("B"));
  // No span starts at the end of the text, so there is no index to return and the list stays as it
  // was.
  EXPECT_EQ(fs.ensure_span_break_at(6), std::nullopt);
  EXPECT_EQ(lengths_of(fs), "3 1 2");
}

TEST(FormatSpans, ReplaceTextTakesTheFormatAfterTheRange) {
  FormatSpans fs = abcdef();
  // An insertion at 2 takes the format of the span holding offset 2, which is A, and merges with
  // it: 3 + 1 = 4.
  fs.replace_text(2, 2, w("X"));
  EXPECT_EQ(text_of(fs), "abXcdef");
  EXPECT_EQ(lengths_of(fs), "4 3");
  EXPECT_EQ(fs.spans[0].font.font.view(), w("A"));

  fs = abcdef();
  // Nothing follows offset 6, so Z gets the default format instead of B and stays a span of its
  // own.
  fs.replace_text(4, 6, w("Z"));
  EXPECT_EQ(text_of(fs), "abcdZ");
  ASSERT_EQ(lengths_of(fs), "3 1 1");
  EXPECT_TRUE(fs.spans[2].format_eq(TextSpan::with_length_and_format(1, fs.default_format)));

  const TextSpan one[] = {span_with_font(3, "A")};
  fs = FormatSpans::from_str_and_spans(w("abc"), one);
  fs.replace_text(0, 0, w("X"));
  EXPECT_EQ(text_of(fs), "Xabc");
  EXPECT_EQ(lengths_of(fs), "4");
  EXPECT_EQ(fs.spans[0].font.font.view(), w("A"));

  fs = FormatSpans::from_str_and_spans(w("abc"), one);
  // Appending does not extend the A span before it, again because no span follows the range.
  fs.replace_text(3, 3, w("d"));
  EXPECT_EQ(text_of(fs), "abcd");
  ASSERT_EQ(lengths_of(fs), "3 1");
  EXPECT_TRUE(fs.spans[1].font.font.is_empty());

  fs = FormatSpans::from_str_and_spans(w("abc"), one);
  fs.replace_text(2, 1, w("zzz"));  // inverted: nothing
  EXPECT_EQ(text_of(fs), "abc");
  fs.replace_text(10, 20, w("q"));  // past the end: appended in the default format
  EXPECT_EQ(text_of(fs), "abcq");
  EXPECT_EQ(lengths_of(fs), "3 1");
}

TEST(FormatSpans, ReplaceTextWithWideTextMakesTheTextWide) {
  FormatSpans fs = abcdef();
  // Code point 0x20AC does not fit in one byte, so the whole text has to change to wide storage.
  fs.replace_text(1, 2, testing::utf8("\u20AC"));
  EXPECT_TRUE(fs.text.is_wide());
  EXPECT_EQ(text_of(fs), "a\u20ACcdef");
}

TEST(FormatSpans, Normalize) {
  const TextSpan equal[] = {span_with_font(1, "A"), span_with_font(0, "A"), span_with_font(1, "A"),
                            span_with_font(1, "A")};
  FormatSpans fs = FormatSpans::from_str_and_spans(w("abc"), equal);
  fs.normalize();
  EXPECT_EQ(lengths_of(fs), "3");

  // The lengths add up to 5 for three characters. A and B already cover them, so C is dropped.
  const TextSpan too_long[] = {span_with_font(1, "A"), span_with_font(2, "B"), span_with_font(2, "C")};
  fs = FormatSpans::from_str_and_spans(w("abc"), too_long);
  fs.normalize();
  EXPECT_EQ(lengths_of(fs), "1 2");

  fs = FormatSpans::from_str_and_spans(w("abc"), {});
  fs.normalize();
  EXPECT_EQ(lengths_of(fs), "3");

  // An empty text still keeps one span, of length 0, and it has the default font instead of A.
  const TextSpan four[] = {span_with_font(4, "A")};
  fs = FormatSpans::from_str_and_spans(w(""), four);
  fs.normalize();
  ASSERT_EQ(lengths_of(fs), "0");
  EXPECT_TRUE(fs.spans[0].font.font.is_empty());

  // Zero-length spans between different formats go; leading ones too.
  const TextSpan gaps[] = {span_with_font(0, "Z"), span_with_font(1, "A"), span_with_font(0, "C"),
                           span_with_font(2, "B")};
  fs = FormatSpans::from_str_and_spans(w("abc"), gaps);
  fs.normalize();
  ASSERT_EQ(lengths_of(fs), "1 2");
  EXPECT_EQ(fs.spans[1].font.font.view(), w("B"));
}

TEST(FormatSpans, NanSizesAreNotMerged) {
  TextSpan a = span_with_font(1, "A");
  a.font.size = std::nan("");
  const TextSpan spans[] = {a, a};
  FormatSpans fs = FormatSpans::from_str_and_spans(w("ab"), spans);
  fs.normalize();
  EXPECT_EQ(lengths_of(fs), "1 1");
}

// Removing ranges in one pass ends where removing them one by one, last first,
// with replace_text ends.
TEST(FormatSpans, RemoveRangesMatchesRepeatedReplaceText) {
  // The fixed seed gives the same 300 cases on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const std::uint32_t len = 1 + rng() % 20;
    std::string text;
    for (std::uint32_t i = 0; i < len; ++i) text += static_cast<char>('a' + rng() % 26);
    std::vector<TextSpan> spans;
    for (std::uint32_t left = len; left > 0;) {
      const std::uint32_t n = 1 + rng() % left;
      spans.push_back(span_with_font(n, rng() % 2 ? "A" : "B"));
      left -= n;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    // Ranges come out ascending and at least one character apart: after a range ending at 3, the
    // next starts at 4 or later. A start at or past len ends the list.
    for (std::uint32_t i = 0; i < len;) {
      const std::uint32_t from = i + static_cast<std::uint32_t>(rng() % 3);
      const std::uint32_t to = std::min<std::uint32_t>(len, from + 1 + rng() % 3);
      if (from >= len) break;
      ranges.emplace_back(from, to);
      i = to + 1;
    }
    FormatSpans one_pass = FormatSpans::from_str_and_spans(w(text), spans);
    one_pass.normalize();
    FormatSpans repeated = one_pass;
    one_pass.remove_ranges(ranges);
    // Going from the last range to the first keeps the offsets of the ranges still to be removed
    // valid.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) repeated.replace_text(it->first, it->second, w(""));
    ASSERT_EQ(text_of(one_pass), text_of(repeated)) << text;
    // Must stay fatal and come before the loop, which indexes both span lists with the same i.
    ASSERT_EQ(lengths_of(one_pass), lengths_of(repeated)) << text;
    for (std::size_t i = 0; i < one_pass.spans.size(); ++i)
      ASSERT_TRUE(one_pass.spans[i].format_eq(repeated.spans[i])) << text;
  }
}

TEST(ClassSelector, IsADotAndTheNameWithOnlyAsciiCapitalsLowered) {
  // The last case has two non-ASCII capitals that must pass unchanged while the T between them is
  // lowered.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"Title", u".title"}, {u"", u"."}, {u"a-B_9", u".a-b_9"}, {u"\u00C9T\u0130", u".\u00C9t\u0130"}};
  for (const auto& [name, key] : cases)
    EXPECT_EQ(text_format::class_selector(wstr::WStr::from_wide(name)), wstr::WStr::from_wide(key));
}

}  // namespace
}  // namespace kestrune::html
