// Write, read, write again: the HTML dialect carries what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/html/text_format.hpp"
#include "span_summary.hpp"
#include "swf/container.hpp"
#include "swf/definitions/text.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"
#include "base/testing/paths.hpp"

namespace kestrune::html {
namespace {

using testing::w;

// Reads with the same settings as the first reading in InitialHtmlOfRealMovies. The version has to
// match as well, since it is an input to the reader.
wstr::WString rewrite(wstr::WStr html, std::uint8_t version = 8) {
  return FormatSpans::from_html(html, TextFormat{}, nullptr, true, false, version).to_html();
}

// Lines of spans within what the dialect carries: whole sizes 1 to 127,
// finite numbers, non-empty faces, colours without alpha, line breaks only at
// the end of a line's last span. Faces and links hold quotes of one kind.
FormatSpans generate(std::mt19937& rng) {
  static const char* const kFaces[] = {"Arial", "Times New Roman", "Say \"hi\"", "it's", "\xE9t\xE9", "a&b<c>"};
  static const char* const kUrls[] = {"", "", "http://x/?a=1&b=2", "javascript:f(\"q\")", "it's"};
  static const char* const kWords[] = {"a", "bc", " d ", "<&>", "'\"", "\t", "x  y", "\xE9", "&amp;"};
  // Zero is listed twice, as the empty link is above, so that default values turn up often beside
  // the others.
  static const double kNumbers[] = {0, 0, 1, 2.5, -3, 0.1, 100};
  // Returns a reference to the chosen element. The array is taken by reference because std::size
  // needs its real length.
  auto pick = [&](auto& array) -> decltype(auto) { return array[rng() % std::size(array)]; };
  std::string text;
  std::vector<TextSpan> spans;
  const int lines = 1 + static_cast<int>(rng() % 4);
  for (int line = 0; line < lines; ++line) {
    // Every span of the line starts as a copy of this one, so they all agree on alignment, margins
    // and tab stops. Those belong to the paragraph, which is written once for the line.
    TextSpan paragraph;
    paragraph.align = static_cast<TextAlign>(rng() % 4);
    if (rng() % 3 == 0) {
      paragraph.left_margin = pick(kNumbers);
      paragraph.indent = pick(kNumbers);
      paragraph.leading = pick(kNumbers);
      if (rng() % 2) paragraph.tab_stops = TabStops({10, 20.5, 100});
    }
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < count; ++i) {
      TextSpan span = paragraph;
      span.font.font = SharedText(w(pick(kFaces)));
      span.font.size = static_cast<double>(1 + rng() % 127);
      // The factor 0 to 3 gives 000000, 3F7F1F, 7EFE3E and BE7D5D, all within 24 bits.
      span.font.color = swf::Color::from_rgb(static_cast<std::uint32_t>(rng() % 4) * 0x3F7F1Fu, 0);
      span.font.letter_spacing = pick(kNumbers);
      span.font.kerning = rng() % 2;
      span.bold = rng() % 2;
      span.italic = rng() % 3 == 0;
      span.underline = rng() % 4 == 0;
      span.url = SharedText(w(pick(kUrls)));
      // A target is written as an attribute of the link, so without a URL it would be lost and the
      // span would be outside what the dialect carries.
      if (!span.url.is_empty()) span.target = SharedText(w(rng() % 2 ? "_blank" : ""));
      std::string word = pick(kWords);
      if (i == count - 1 && line < lines - 1) word += '\r';
      // The text is Latin-1, one byte to a character, so the byte count is the span length. It is
      // taken after the CR was added: "bc" at the end of a line counts 3.
      span.span_length = static_cast<std::uint32_t>(word.size());
      text += word;
      spans.push_back(span);
    }
  }
  FormatSpans fs = FormatSpans::from_str_and_spans(w(text), spans);
  fs.normalize();
  return fs;
}

TEST(HtmlRoundTrip, GeneratedSpans) {
  base::log::Capture capture("warn");
  // The seed is fixed and the values come from plain remainders, so a failing round comes back on
  // the next run.
  std::mt19937 rng(20261215);
  for (int round = 0; round < 500; ++round) {
    const FormatSpans fs = generate(rng);
    const wstr::WString first = fs.to_html();
    const wstr::WString second = rewrite(first);
    // Compares two written texts, not the spans. Reading has to keep what the writer put down, and
    // the first difference ends the test.
    ASSERT_EQ(first.as_wstr().display(), second.as_wstr().display()) << "round " << round;
  }
  EXPECT_TRUE(capture.records().empty());
}

struct EditTextHtml {
  std::string file;
  std::uint8_t version;
  bool multiline;
  wstr::WString html;
};

// Walks the tags of a movie and appends its HTML text fields to out, going into sprites by
// recursion. Data that cannot be read ends the walk of that level without an error, and fields
// already found stay in the list. Sprites nested 16 deep or more are passed over.
void collect(swf::Bytes data, std::uint8_t version, const std::string& file, std::vector<EditTextHtml>& out,
             int depth = 0) {
  swf::read::Reader reader(data, version);
  while (!reader.empty()) {
    auto header = reader.read_tag_code_and_length();
    if (!header) return;
    auto body = reader.read_slice(header->length);
    // Code 0 is the End tag. The body is read before the code is looked at, so the later
    // "continue" lines leave the reader at the next tag.
    if (!body || header->code == 0) return;
    const auto code = swf::tag_code_from_u16(header->code);
    if (!code) continue;
    if (*code == swf::TagCode::DefineSprite && body->size() >= 4 && depth < 16) {
      // A sprite's body begins with two 16-bit values, its id and its frame count, and its own
      // tags follow. The size check above keeps this subspan within the body.
      collect(body->subspan(4), version, file, out, depth + 1);
      continue;
    }
    if (*code != swf::TagCode::DefineEditText) continue;
    auto edit = swf::read_define_edit_text(*body);
    if (!edit || !(edit->flags & swf::EditTextFlag::HTML) || !(edit->flags & swf::EditTextFlag::HAS_TEXT)) continue;
    // Movies from SWF 6 on carry UTF-8; older ones a single-byte code page.
    wstr::WString html = version >= 6 ? wstr::WString::from_utf8_bytes_parts(edit->initial_text.bytes())
                                      : wstr::WStr::from_bytes(edit->initial_text.bytes()).to_owned();
    out.push_back({file, version, (edit->flags & swf::EditTextFlag::MULTILINE) != 0, std::move(html)});
  }
}

TEST(HtmlRoundTrip, InitialHtmlOfRealMovies) {
  const std::filesystem::path root = std::filesystem::path(OSTREL_FIXTURES_DIR) / "real";
  ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
  std::vector<EditTextHtml> fields;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".swf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto movie = swf::read::decompress_swf(swf::Bytes(file.data(), file.size()));
    if (!movie) continue;
    // The data is gone at the end of this iteration, so collect stores HTML that owns its text.
    collect(swf::Bytes(movie->data.data(), movie->data.size()), movie->header.header.version,
            std::filesystem::relative(entry.path(), root).string(), fields);
  }
  // Without a minimum, an empty folder or a failing tag walk would let the loop below pass with
  // nothing checked.
  ASSERT_GT(fields.size(), 5u);
  RecordProperty("fields", static_cast<int>(fields.size()));
  for (const EditTextHtml& field : fields) {
    // A new capture for each field, so a warning is reported with the file it came from.
    base::log::Capture capture("warn");
    // First the field is read as its movie would have it, with its own version and multiline flag,
    // to see that the reader has no complaint.
    const FormatSpans read = FormatSpans::from_html(field.html, TextFormat{}, nullptr, field.multiline, false,
                                                    field.version);
    EXPECT_TRUE(capture.records().empty()) << field.file << ": " << field.html.as_wstr().display();
    // The round trip runs as version 8 or later, so a version 6 field is read as 8 and a version 9
    // field as 9. Multiline is on in both readings.
    const std::uint8_t version = std::max<std::uint8_t>(field.version, 8);
    const wstr::WString first =
        FormatSpans::from_html(field.html, TextFormat{}, nullptr, true, false, version).to_html();
    // Two empty strings would be equal and prove nothing.
    EXPECT_FALSE(first.is_empty()) << field.file;
    EXPECT_EQ(first.as_wstr().display(), rewrite(first, version).as_wstr().display()) << field.file;
    EXPECT_TRUE(capture.records().empty()) << field.file;
  }
}

}  // namespace
}  // namespace kestrune::html
