/*
 * Runs the pull parser over short literal inputs and compares what it reports with exact
 * expectations. Most tests go through a helper that flattens the event sequence into strings, so
 * order, raw text and attribute slices are checked in one comparison. The error tables drive the
 * parser directly, because they also check byte offsets. Attributes are tested in a second stage:
 * a start tag is reported first, and its attribute text is split only when read_attributes is
 * called.
 */
#include "core/xml/pull_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::xml {
namespace {

// Every event as one line: "start name|attributes", "end name", "text ...",
// "comment ...", "cdata ...", "decl ...", "pi ...", and "error <kind>" when the
// parse stops on a syntax error.
std::vector<std::string> events(std::string_view input, ParserOptions options = {}) {
  std::vector<std::string> out;
  PullParser parser(input, options);
  // The bound turns a parser that never reaches the end into a test failure instead of a hang.
  for (int guard = 0; guard < 1000; ++guard) {
    auto event = parser.next();
    if (!event) {
      // The kind is printed as its enum number, so expected strings depend on the order of
      // SyntaxErrorKind; "error 0" is UnclosedTag.
      out.push_back("error " + std::to_string(static_cast<int>(event.error().kind)));
      // An error is final: the next call has to succeed and report the end of input.
      EXPECT_EQ(parser.next()->kind, EventKind::Eof);
      return out;
    }
    const std::string text(event->text);
    switch (event->kind) {
      case EventKind::StartTag: out.push_back("start " + text + "|" + std::string(event->attributes)); break;
      case EventKind::EmptyElement: out.push_back("empty " + text + "|" + std::string(event->attributes)); break;
      case EventKind::EndTag: out.push_back("end " + text); break;
      case EventKind::Text: out.push_back("text " + text); break;
      case EventKind::Comment: out.push_back("comment " + text); break;
      case EventKind::Cdata: out.push_back("cdata " + text); break;
      case EventKind::Declaration: out.push_back("decl " + text); break;
      case EventKind::ProcessingInstruction: out.push_back("pi " + text); break;
      case EventKind::Eof: return out;
    }
  }
  ADD_FAILURE() << "no end of input";
  return out;
}

using Events = std::vector<std::string>;

// The attribute slice starts right after the tag name, so its leading space belongs to the
// expected string. Entities and line ends come through undecoded.
TEST(PullParser, ReportsTagsAndRawText) {
  EXPECT_EQ(events("<p align=\"left\">a &amp; b\r\n</p>"),
            (Events{"start p| align=\"left\"", "text a &amp; b\r\n", "end p"}));
  // Mismatched and stray end tags are the caller's business.
  EXPECT_EQ(events("</x><b>y</i>"), (Events{"end x", "start b|", "text y", "end i"}));
  // Text is not trimmed.
  EXPECT_EQ(events("  a  "), (Events{"text   a  "}));
  // The end of input adds no line, so empty input gives an empty list.
  EXPECT_EQ(events(""), Events{});
}

// By default callers need no special case for self-closing tags. The closing slash is left out of
// the attribute slice, but the space before it stays, and a slash inside quotes is ordinary text.
TEST(PullParser, EmptyElementGivesStartAndEnd) {
  EXPECT_EQ(events("<br/>x"), (Events{"start br|", "end br", "text x"}));
  EXPECT_EQ(events("<img src='a/b' />"), (Events{"start img| src='a/b' ", "end img"}));
}

// The option merges the pair into one event for self-closing tags only; <a> and </a> are still
// reported separately.
TEST(PullParser, EmptyElementEventsWhenAsked) {
  const ParserOptions options{.empty_element_events = true};
  EXPECT_EQ(events("<a><br/>x<img src='a/b' /></a>", options),
            (Events{"start a|", "empty br|", "text x", "empty img| src='a/b' ", "end a"}));
}

TEST(PullParser, IgnoresWhiteSpaceAtTheEndOfAnEndTagName) {
  EXPECT_EQ(events("<p></p \t\r\n>"), (Events{"start p|", "end p"}));
}

TEST(PullParser, QuotedGreaterThanDoesNotEndATag) {
  EXPECT_EQ(events("<a title='x>y'>t</a>"), (Events{"start a| title='x>y'", "text t", "end a"}));
}

// Delimiters are stripped and the inside is kept exactly. In "pi pi data" the first word is the
// helper's label and the second is the target. The '>' that ends the ENTITY inside the brackets
// does not end the DOCTYPE.
TEST(PullParser, OtherMarkupIsReported) {
  EXPECT_EQ(events("<!-- a -- b --><![CDATA[<x>]]><?pi data?><!DOCTYPE d [<!ENTITY e 'f'>]>z"),
            (Events{"comment  a -- b ", "cdata <x>", "pi pi data", "decl DOCTYPE d [<!ENTITY e 'f'>]", "text z"}));
}

TEST(PullParser, ByteOrderMarkIsSkippedOnlyWhenAsked) {
  EXPECT_EQ(events("\xEF\xBB\xBFx", ParserOptions{.skip_bom = true}), (Events{"text x"}));
  EXPECT_EQ(events("\xEF\xBB\xBFx"), (Events{"text \xEF\xBB\xBFx"}));
}

TEST(PullParser, NonUtf8BytesPassThrough) {
  // The explicit length is needed because the bytes contain a NUL, where a plain C string would
  // stop: 3 for the start tag, 3 for the content and 4 for the end tag make 10.
  const std::string bytes("<b>\xE9\xFF\0</b>", 10);
  EXPECT_EQ(events(bytes), (Events{"start b|", "text " + std::string("\xE9\xFF\0", 3), "end b"}));
}

// The position is the offset of the '<' that opens the unfinished construct, not the place where
// input ran out: "ab<p" gives 2 and "x</p" gives 1.
TEST(PullParser, SyntaxErrorsStopTheParse) {
  struct Case {
    std::string_view input;
    SyntaxErrorKind kind;
    std::size_t position;
  };
  const Case cases[] = {
      {"ab<p", SyntaxErrorKind::UnclosedTag, 2},
      {"<a href=\"x>", SyntaxErrorKind::UnclosedTag, 0},
      {"x</p", SyntaxErrorKind::UnclosedTag, 1},
      {"<!-- x", SyntaxErrorKind::UnclosedComment, 0},
      {"<![CDATA[x]]", SyntaxErrorKind::UnclosedCdata, 0},
      {"<!DOCTYPE [>", SyntaxErrorKind::UnclosedDeclaration, 0},
      {"<?x ?", SyntaxErrorKind::UnclosedProcessingInstruction, 0},
  };
  for (const Case& c : cases) {
    PullParser parser(c.input);
    base::Result<Event, SyntaxError> event = parser.next();
    while (event && event->kind != EventKind::Eof) event = parser.next();
    // The loop also ends at a normal end of input, so this catches a parser that accepted the
    // broken markup, and it guards the error() calls below.
    ASSERT_FALSE(event) << c.input;
    EXPECT_EQ(event.error(), (SyntaxError{c.kind, c.position})) << c.input;
    EXPECT_FALSE(event.error().message().empty());
  }
  // What came before the error was reported.
  EXPECT_EQ(events("ab<p"), (Events{"text ab", "error 0"}));
}

// Expects `tag` to be a single start tag and returns its attributes in source order. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<Attribute> attributes_of(std::string_view tag) {
  PullParser parser(tag);
  auto event = parser.next();
  EXPECT_TRUE(event && event->kind == EventKind::StartTag) << tag;
  std::vector<Attribute> out;
  auto ok = event->read_attributes(out);
  // The message is built only when the check fails, so error() is not called on a success.
  EXPECT_TRUE(ok) << tag << ": " << ok.error().message();
  return out;
}

TEST(PullParser, AttributesInXmlMode) {
  EXPECT_EQ(attributes_of("<font face=\"Times New Roman\" size = '12' color=\"#F00\">"),
            (std::vector<Attribute>{{"face", "Times New Roman"}, {"size", "12"}, {"color", "#F00"}}));
  // No duplicate check, values kept exactly (no decoding, no trimming).
  EXPECT_EQ(attributes_of("<a x='1' x=\" &amp; \">"), (std::vector<Attribute>{{"x", "1"}, {"x", " &amp; "}}));
  // Either quote character may stand inside a value delimited by the other.
  EXPECT_EQ(attributes_of("<a q='\"' r=\"'\">"), (std::vector<Attribute>{{"q", "\""}, {"r", "'"}}));
  // The slash of a self-closing tag is not mistaken for an attribute name.
  EXPECT_EQ(attributes_of("<br/>"), std::vector<Attribute>{});
}

// Each input is accepted as a start tag, and the error appears only when its attributes are read.
// Positions count from the '<' at 0: in "<a x=>" the value should open at 5, where the '>' stands,
// and in "<input disabled>" the missing '=' is noticed at 15, just past the name.
TEST(PullParser, AttributeErrors) {
  struct Case {
    std::string_view tag;
    AttributeErrorKind kind;
    std::size_t position;
  };
  const Case cases[] = {
      {"<font color=#FF0000>", AttributeErrorKind::UnquotedValue, 12},
      {"<input disabled>", AttributeErrorKind::MissingEquals, 15},
      {"<a =\"x\">", AttributeErrorKind::MissingName, 3},
      {"<a x=>", AttributeErrorKind::UnquotedValue, 5},
      // A quote inside a name pairs with the one that should open the value.
      {"<a b\"c=\" d='1'>", AttributeErrorKind::UnclosedValue, 7},
  };
  for (const Case& c : cases) {
    PullParser parser(c.tag);
    auto event = parser.next();
    // A fatal check, since the event is dereferenced below.
    ASSERT_TRUE(event && event->kind == EventKind::StartTag) << c.tag;
    std::vector<Attribute> out;
    auto ok = event->read_attributes(out);
    ASSERT_FALSE(ok) << c.tag;
    EXPECT_EQ(ok.error(), (AttributeError{c.kind, c.position})) << c.tag;
  }
}

}  // namespace
}  // namespace kestrune::xml
