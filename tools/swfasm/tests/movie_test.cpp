// The assembled test movie (built by SwfAsm.cmake at build time) holds what
// its source says, its frame script disassembles to the expected listing,
// and that listing assembles back to the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "base/log.hpp"
#include "swf/avm1/disassemble.hpp"
#include "swf/avm1/read.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "swfasm/assemble.hpp"
#include "swfasm/avm1_assembler.hpp"
#include "base/testing/paths.hpp"

namespace swfasm {
namespace {

// Opened in binary mode so that no newline translation alters the bytes of the movie or of the
// expected listing. A file that cannot be opened gives an empty string, not an error.
std::string read_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AssembledMovie : public ::testing::Test {
protected:
  // gtest calls this before each test, so the tests get their own freshly decoded movie. A fatal
  // failure here keeps the test body from running, which lets the tests index tags_ without
  // checking the decoding again.
  void SetUp() override {
    std::string text = read_text(OSTREL_SWFASM_TEST_MOVIE);
    bytes_.assign(text.begin(), text.end());
    auto swf = swf::read::decompress_swf(swf::Bytes(bytes_));
    ASSERT_TRUE(swf) << swf.error().message();
    // Moved into the member before the reader is built, so that the reader runs over the buffer
    // the fixture keeps and not over the local result, which the move leaves drained.
    swf_ = std::move(*swf);
    swf::read::Reader reader(swf::Bytes(swf_.data), swf_.header.header.version);
    auto tags = swf::read::read_tag_list(reader);
    ASSERT_TRUE(tags) << tags.error().message();
    tags_ = std::move(*tags);
  }

  std::vector<std::uint8_t> bytes_;
  swf::DecompressedSwf swf_;
  std::vector<swf::Tag> tags_;
};

TEST_F(AssembledMovie, HeaderAndTagsAreTheSourcesOwn) {
  const swf::Header& h = swf_.header.header;
  EXPECT_EQ(h.compression, swf::Compression::Zlib);
  EXPECT_EQ(h.version, 7);
  // Twips are twentieths of a pixel: 11000 by 8000 is a stage of 550 by 400 pixels.
  EXPECT_EQ(h.stage_size, (swf::Rectangle{swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)}));
  // The rate is fixed point with 8 fraction bits, so 50 frames a second is stored as 12800.
  EXPECT_EQ(h.frame_rate.raw, 50 * 256);
  EXPECT_EQ(h.num_frames, 1);

  std::vector<std::string_view> kinds;
  for (const auto& tag : tags_) kinds.push_back(swf::tag_kind_name(tag));
  // The fixed indexes into tags_ below and in the other tests are positions in this list. A tag
  // added to or moved in the source movie shifts them: the frame script, for example, is expected
  // at 8.
  EXPECT_EQ(kinds, (std::vector<std::string_view>{"SetBackgroundColor", "DefineShape", "DefineFont2", "DefineEditText",
                                                  "DefineSprite", "PlaceObject", "PlaceObject", "FrameLabel",
                                                  "DoAction", "ShowFrame"}));
  EXPECT_EQ(tags_[0].get_if<swf::SetBackgroundColor>()->color, swf::Color::from_rgb(0x336699));

  const auto& shape = *tags_[1].get_if<swf::DefineShape>();
  EXPECT_EQ(shape.id, 1);
  EXPECT_EQ(shape.version, 3);
  ASSERT_EQ(shape.styles.fill_styles.size(), 2u);
  EXPECT_EQ(std::get<swf::ColorFill>(shape.styles.fill_styles[0]).color, swf::Color::from_rgb(0xff0000));
  const auto& gradient = std::get<swf::LinearGradientFill>(shape.styles.fill_styles[1]).gradient;
  EXPECT_EQ(gradient.records.size(), 2u);
  EXPECT_EQ(gradient.matrix.tx, swf::Twips(1000));
  ASSERT_EQ(shape.styles.line_styles.size(), 1u);
  EXPECT_EQ(shape.styles.line_styles[0].width, swf::Twips(40));
  // The first path: a move with its styles, a line, a curve, a line.
  ASSERT_EQ(shape.shape_records.size(), 7u);
  // The first path takes records 0 to 3, which leaves three of the seven for what follows it.
  const auto& first = *std::get<swf::StyleChange>(shape.shape_records[0]);
  EXPECT_EQ(first.fill_style_0, 1u);
  EXPECT_EQ(first.line_style, 1u);
  EXPECT_EQ(std::get<swf::StraightEdge>(shape.shape_records[1]).delta,
            (swf::PointDelta{swf::Twips(2000), swf::Twips(0)}));
  const auto& curve = std::get<swf::CurvedEdge>(shape.shape_records[2]);
  // The control point is relative to where the line before ended, and the anchor is relative to
  // the control point, not to the start. From (2000, 0) the control point is (2000, 2000) and the
  // curve ends at (0, 2000).
  EXPECT_EQ(curve.control_delta, (swf::PointDelta{swf::Twips(0), swf::Twips(2000)}));
  EXPECT_EQ(curve.anchor_delta, (swf::PointDelta{swf::Twips(-2000), swf::Twips(0)}));
  // The bounds take in the stroke: edges from 0 to 2000, widened on both sides by half of the 40
  // twip line, give -20 to 2020.
  EXPECT_EQ(shape.shape_bounds, (swf::Rectangle{swf::Twips(-20), swf::Twips(2020), swf::Twips(-20), swf::Twips(2020)}));

  const auto& font = *tags_[2].get_if<swf::DefineFont2>();
  EXPECT_EQ(font.version, 3);
  EXPECT_EQ(font.name, "Clock Sans");
  ASSERT_EQ(font.glyphs.size(), 11u);
  // The character codes run on without a gap, '0' to '9' being 48 to 57 and ':' 58, so checking
  // the first and the last of 11 glyphs pins down both ends of the range.
  EXPECT_EQ(font.glyphs[0].code, '0');
  EXPECT_EQ(font.glyphs[10].code, ':');
  ASSERT_TRUE(font.layout);
  EXPECT_GT(font.layout->ascent, 0);
  for (const auto& glyph : font.glyphs) {
    EXPECT_FALSE(glyph.shape_records.empty()) << glyph.code;
    EXPECT_GT(glyph.advance, 0) << glyph.code;
  }

  const auto& field = *tags_[3].get_if<swf::DefineEditText>();
  using F = swf::EditTextFlag;
  // The whole flag set is compared, so a flag too many fails as well as one missing. The HAS_
  // flags must agree with the optional fields checked below, such as the font id and the layout.
  EXPECT_EQ(field.flags, F::HAS_FONT | F::HAS_TEXT_COLOR | F::HAS_LAYOUT | F::HAS_TEXT | F::READ_ONLY | F::NO_SELECT |
                             F::USE_OUTLINES);
  EXPECT_EQ(field.font_id, 2);
  EXPECT_EQ(field.height, swf::Twips(480));
  EXPECT_EQ(field.layout.align, swf::TextAlign::Center);
  EXPECT_EQ(field.variable_name, "time");
  EXPECT_EQ(field.initial_text, "12:00");

  const auto& sprite = *tags_[4].get_if<swf::DefineSprite>();
  EXPECT_EQ(sprite.id, 4);
  EXPECT_EQ(sprite.num_frames, 2);
  ASSERT_EQ(sprite.tags.size(), 4u);
  const auto& hand = *sprite.tags[0].get_if<swf::PlaceObject>();
  // Tag 0 puts character 1, the shape checked above, on the sprite's timeline. Tag 2 changes an
  // object already placed, so its action carries no character id.
  EXPECT_EQ(hand.action, swf::PlaceObjectAction::place(1));
  EXPECT_EQ(hand.name->view(), "hand");
  ASSERT_TRUE(hand.matrix);
  EXPECT_EQ(hand.matrix->b, swf::Fixed16::one());  // 90 degrees
  // Half of the stage width of 11000 twips, so the hand sits at the horizontal centre.
  EXPECT_EQ(hand.matrix->tx, swf::Twips(5500));
  EXPECT_EQ(sprite.tags[2].get_if<swf::PlaceObject>()->action, swf::PlaceObjectAction::modify());

  EXPECT_EQ(tags_[7].get_if<swf::FrameLabel>()->label, "start");
}

// Every action kind of the frame script, nested blocks included.
void collect_kinds(swf::Bytes code, std::set<swf::avm1::ActionKind>& kinds, int depth = 0) {
  // The outermost code has depth 0, so at most eight levels are read. A failed ASSERT returns from
  // this call alone, and the callers go on with their own loops. ASSERT also needs a void
  // function, which is why the kinds come back through a reference.
  ASSERT_LT(depth, 8);
  swf::avm1::read::Reader reader(code);
  while (!reader.empty()) {
    auto action = reader.read_action();
    ASSERT_TRUE(action) << action.error().message();
    kinds.insert(action->kind);
    using namespace swf::avm1::types;
    // The reader hands over a block action with its body as payload, so the actions inside are
    // seen only by reading that body in turn.
    if (const auto* f = std::get_if<DefineFunction>(&action->payload)) collect_kinds(f->body, kinds, depth + 1);
    if (const auto* f = std::get_if<DefineFunction2>(&action->payload)) collect_kinds(f->body, kinds, depth + 1);
    if (const auto* w = std::get_if<With>(&action->payload)) collect_kinds(w->body, kinds, depth + 1);
    if (const auto* t = std::get_if<Try>(&action->payload)) {
      collect_kinds(t->try_block, kinds, depth + 1);
      // The catch and finally blocks are optional and must be tested before they are dereferenced.
      if (t->catch_block) collect_kinds(t->catch_block->block, kinds, depth + 1);
      if (t->finally_block) collect_kinds(*t->finally_block, kinds, depth + 1);
    }
  }
}

TEST_F(AssembledMovie, FrameScriptUsesEveryActionAndListsAsExpected) {
  const auto& action = *tags_[8].get_if<swf::DoAction>();
  std::set<swf::avm1::ActionKind> kinds;
  collect_kinds(action.action_data, kinds);
  // The set holds distinct kinds, so repeats in the script do not count. When the count of known
  // actions grows, the movie's frame script must use the new one too, or this fails.
  EXPECT_EQ(kinds.size(), swf::avm1::KNOWN_ACTION_COUNT);

  std::string listing;
  swf::avm1::disassemble(action.action_data, listing);
  // Compared character for character, line ends included, so a change to the disassembler's format
  // needs this text changed with it.
  std::string expected = read_text((std::string(OSTREL_TEST_FOLDER) + "/movie/parts.actions.txt").c_str());
  EXPECT_EQ(listing, expected);
}

// The disassembler's listing is assembler input: it gives back the same bytes.
TEST_F(AssembledMovie, ListingAssemblesBackToTheSameBytes) {
  const auto& action = *tags_[8].get_if<swf::DoAction>();
  std::string listing;
  swf::avm1::disassemble(action.action_data, listing);
  auto lines = parse_source(listing);
  ASSERT_TRUE(lines) << lines.error();
  auto code = assemble_actions(*lines);
  ASSERT_TRUE(code) << code.error();
  // The listing ends with the End action doaction put there.
  std::string again;
  swf::avm1::disassemble(swf::Bytes(*code), again);
  // The listings are compared before the bytes, since a difference in text is easier to read than
  // one in byte values.
  EXPECT_EQ(again, listing);
  EXPECT_EQ(*code, std::vector<std::uint8_t>(action.action_data.begin(), action.action_data.end()));
}

TEST(AssemblerErrors, SayWhatAndWhere) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Line numbers in the messages count from 1 and include the movie line. The full message is
  // compared, so rewording one in the assembler means changing it here.
  const Case cases[] = {
      {"doaction\n  Push 1\n", "line 1: the file must have a movie line"},
      {"movie\ndoaction\n  Frobnicate\n", "line 3: unknown action Frobnicate"},
      {"movie\ndoaction\n  Jump nowhere\n", "line 3: unknown label nowhere"},
      {"movie\ndoaction\n  Push 1x\n", "line 3: bad Push value 1x"},
      {"movie\ndoaction\n  Push \"open\n", "line 3: unterminated string"},
      {"movie\n\tshowframe\n", "line 2: indent with spaces, not tabs"},
      {"movie\nshape 1\n  fill solid red\n", "line 3: expected #rrggbb or #rrggbbaa, got red"},
      {"movie\nplace 1\n", "line 2: depth= is needed"},
      {"movie version=7\nsprite 2\n  sprite 3\n", "line 3: sprites are defined on the main timeline"},
      {"movie\nfont 2 file=\"missing.ttf\" chars=\"a\"\n", "line 2: cannot open font /nonexistent/missing.ttf"},
      {"movie\ndoaction\n  Stop 3\n", "line 3: Stop takes no operands"},
      {"movie\nbutton 10\n  record 1 states=up,sideways depth=1\n", "line 3: states= lists up, over, down and hit"},
      {"movie\nbutton 10\n  record 1 states=up depth=1\n  action hover\n", "line 4: unknown button condition hover"},
      {"movie\nbutton 10 version=1\n  record 1 states=up depth=1 color=1,1,1,1\n",
       "line 3: a DefineButton record has no colour transform (use buttoncxform)"},
      {"movie\nbuttonsound 10 uptoover=20:later\n", "line 2: a button sound's event is start or stop"},
  };
  for (const auto& c : cases) {
    // The second argument is the folder that relative file names are resolved against: missing.ttf
    // becomes /nonexistent/missing.ttf in the font case.
    auto result = assemble_movie(c.source, "/nonexistent");
    ASSERT_FALSE(result) << c.source;
    EXPECT_EQ(result.error(), c.error) << c.source;
  }
}

TEST(AssemblerErrors, DeepBlocksAreRefused) {
  std::string source = "movie\ndoaction\n";
  // Deeper indentation opens a nested block: the first With has 2 spaces, the last one 160. The 80
  // levels must stay above the assembler's nesting limit for the test to mean anything.
  for (int i = 0; i < 80; ++i) source += std::string(2 + 2 * i, ' ') + "With\n";
  auto result = assemble_movie(source, ".");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("blocks nested too deeply"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace swfasm
