// Tag bodies against their byte images, the choices the writer derives from
// the record and the SWF version, and the records it refuses because they
// would read back as something else.
#include <gtest/gtest.h>

#include "swf/write/writer.hpp"

namespace swf::write {
namespace {

using ByteVec = std::vector<std::uint8_t>;

// Encodes one framed tag, header included. The version is that of the SWF file, not of the tag. On
// failure OSTREL_TRY returns the error and the partial bytes are dropped.
Result<ByteVec> write(const Tag& tag, std::uint8_t version = 10) {
  ByteVec out;
  Writer w(out, version);
  OSTREL_TRY(w.write_tag(tag));
  return out;
}

// For tags that must be accepted. A refusal is recorded as a test failure and gives an empty
// vector.
ByteVec bytes_of(const Tag& tag, std::uint8_t version = 10) {
  auto out = write(tag, version);
  EXPECT_TRUE(out) << out.error().message();
  return out ? *out : ByteVec{};
}

// Returns the error text, or "written" on success, so that one comparison can state either
// outcome.
std::string refusal(const Tag& tag, std::uint8_t version = 10) {
  auto out = write(tag, version);
  return out ? "written" : out.error().message();
}

ShapeRecord style_change(StyleChangeData data) { return StyleChange(std::move(data)); }

// Packs bare shape records without a tag or shape header. Writer, packer and result share one
// buffer, and one state is passed along from record to record. The six zero bits added at the end
// form the end record, and the flush pads the last byte with zeros, so it has to come before the
// return.
ByteVec records_bytes(const std::vector<ShapeRecord>& records, unsigned fill_bits, std::uint8_t shape_version = 1) {
  ByteVec out;
  Writer w(out, 10);
  BitPacker bits(out);
  ShapeWriteState state{10, shape_version, fill_bits, 0};
  for (const auto& r : records) EXPECT_TRUE(w.write_shape_record(r, bits, state));
  EXPECT_TRUE(bits.write_ubits(6, 0));
  bits.flush();
  return out;
}

TEST(ShapeWriterTest, RecordByteImages) {
  // 20 needs six signed bits and the width is stored less two: 11, 0100, 0, 0, 010100, then the
  // end record.
  EXPECT_EQ(records_bytes({StraightEdge{{Twips(20), Twips(0)}}}, 0), (ByteVec{0xD0, 0x50, 0x00}));
  StyleChangeData move;
  move.move_to = Point{Twips(100), Twips(200)};
  move.fill_style_0 = 1;
  // Flags 000011 announce a fill and a move. 200 needs nine signed bits, so 01001 is followed by
  // 100 and 200 in nine bits each, and then by the fill index in the one bit that the caller
  // allows.
  EXPECT_EQ(records_bytes({style_change(move)}, 1), (ByteVec{0x0D, 0x26, 0x46, 0x44, 0x00}));
  // Vertical, horizontal and general lines; NumBits never below 2.
  EXPECT_EQ(records_bytes({StraightEdge{{Twips(0), Twips(1)}}}, 0),
            (ByteVec{0xC1, 0x40}));  // 11 0000 0 1 01, then the end record
  // Neither delta is zero, so the general-line bit is set and both deltas follow in two bits each:
  // 11, 0000, 1, 01, 01.
  EXPECT_EQ(records_bytes({StraightEdge{{Twips(1), Twips(1)}}}, 0), (ByteVec{0xC2, 0xA0, 0x00}));
}

TEST(ShapeWriterTest, FailuresOfRecords) {
  ByteVec out;
  Writer w(out, 10);
  BitPacker bits(out);
  ShapeWriteState state{10, 1, 1, 0};
  // The four-bit width field stores the width less two and so ends at 17 bits, while 65536 needs
  // 18. The packer and state are reused after each failure here, since the errors are checked and
  // not the bytes.
  EXPECT_EQ(w.write_shape_record(StraightEdge{{Twips(65536), Twips(0)}}, bits, state).error().text(),
            "excessive value for bits written");
  StyleChangeData styles;
  styles.new_styles = ShapeStyles{};
  EXPECT_EQ(w.write_shape_record(style_change(styles), bits, state).error().message(),
            "Invalid data: Only DefineShape2 and higher may change styles.");
  StyleChangeData index;
  // The state grants one bit for fill indices, so 1 is the highest index that can be written.
  index.fill_style_0 = 2;
  EXPECT_EQ(w.write_shape_record(style_change(index), bits, state).error().text(), "excessive value for bits written");
  // With all five flags clear, the record would have the same bits as the end record and cut the
  // shape short.
  EXPECT_EQ(w.write_shape_record(style_change({}), bits, state).error().message(),
            "Invalid data: A style change record must change something.");
}

// A shape without styles or records, so each case can add just what it is about.
DefineShape simple_shape(std::uint8_t version) {
  DefineShape shape;
  shape.version = version;
  shape.id = 1;
  return shape;
}

TEST(ShapeWriterTest, EmptyShapeAndStyleRules) {
  // id, empty rect, counts 0 and 0, bit byte 0, end record: 7 bytes.
  EXPECT_EQ(bytes_of(Tag(simple_shape(1))), (ByteVec{0x87, 0x00, 1, 0, 0x00, 0x00, 0x00, 0x00, 0x00}));

  DefineShape v3 = simple_shape(3);
  LineStyle line;
  line.fill_style = LinearGradientFill{};
  v3.styles.line_styles.push_back(line);
  EXPECT_EQ(refusal(Tag(v3)), "Invalid data: Complex line styles can only be used in DefineShape4 tags");
  DefineShape v4 = v3;
  // The version now permits the fill, but the line's flags still say that a plain colour follows.
  // The reader picks the layout from that flag, so fill and flag have to agree.
  v4.version = 4;
  EXPECT_EQ(refusal(Tag(v4)), "Invalid data: Unexpected line style fill type");
  v4.styles.line_styles[0].flags = LineStyleFlag::HAS_FILL;
  EXPECT_EQ(refusal(Tag(v4)), "written");

  // A version-1 shape reads the count byte 255 as 255 itself: no escape there.
  DefineShape many = simple_shape(1);
  many.styles.fill_styles.assign(255, ColorFill{});
  EXPECT_EQ(refusal(Tag(many)), "Invalid data: DefineShape (version 1) can have at most 254 fill or line styles.");
  // From version 2 on, the byte 0xFF means that a 16-bit count follows, so 255 becomes FF FF 00.
  // The offset 9 skips six header bytes, the two-byte id and the one-byte empty rectangle.
  many.version = 2;
  ByteVec out = bytes_of(Tag(many));  // a long header: 6 bytes, then id and rect
  EXPECT_EQ((ByteVec(out.begin() + 9, out.begin() + 12)), (ByteVec{0xFF, 0xFF, 0x00}));
  DefineShape bad = simple_shape(5);
  EXPECT_EQ(refusal(Tag(bad)), "Invalid data: Invalid DefineShape version.");
}

TEST(ShapeWriterTest, BitmapFillCodesFollowTheVersion) {
  struct Case {
    bool repeating, smoothed;
    std::uint8_t swf_version, code;
  };
  // Bit 0 of the code is set for a fill that does not repeat and bit 1 for one that is not
  // smoothed: 0x40 + 1 + 2 = 0x43. For version 7 the smoothing bit is left out, which gives 0x41.
  for (auto c : {Case{true, true, 8, 0x40}, Case{false, false, 8, 0x43}, Case{false, false, 7, 0x41},
                 Case{true, false, 7, 0x40}}) {
    BitmapFill fill;
    fill.is_repeating = c.repeating;
    fill.is_smoothed = c.smoothed;
    ByteVec out;
    Writer w(out, c.swf_version);
    ASSERT_TRUE(w.write_fill_style(fill, 3));
    EXPECT_EQ(out[0], c.code);
  }
}

TEST(MorphShapeWriterTest, EmptyMorphShapeByteImage) {
  DefineMorphShape morph;
  morph.id = 1;
  // id, the two bounds, the offset 4 to the end edges, counts 0 and 0, bit
  // byte 0, the start's end record, then the end edges' bit byte and end record.
  EXPECT_EQ(bytes_of(Tag(morph)), (ByteVec{0x8E, 0x0B, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Both ends get the same line, so the refusals that follow come from its fill and not from a
  // difference between the ends.
  LineStyle line;
  line.fill_style = RadialGradientFill{};
  morph.start.line_styles.push_back(line);
  morph.end.line_styles.push_back(line);
  EXPECT_EQ(refusal(Tag(morph)), "Invalid data: Complex line styles can only be used in DefineMorphShape2 tags");
  morph.version = 2;
  EXPECT_EQ(refusal(Tag(morph)), "Invalid data: Unexpected line fill style fill type");
  // The ends now differ in their join flags. The gradient still lacks its fill flag, so the new
  // message also shows that the join comparison comes before the fill check.
  morph.end.line_styles[0].flags = LineStyleFlag::BEVEL;
  EXPECT_EQ(refusal(Tag(morph)), "Invalid data: Morph start and end line styles must have the same join parameters.");
}

TEST(MorphShapeWriterTest, RefusesMismatchedStates) {
  DefineMorphShape morph;
  // A morph shape stores one count for both states, so lists of 2 and 3 styles cannot be
  // expressed.
  morph.start.fill_styles.assign(2, ColorFill{});
  morph.end.fill_styles.assign(3, ColorFill{});
  EXPECT_EQ(refusal(Tag(morph)),
            "Invalid data: Start and end state of a morph shape must have the same number of styles.");
  // The counts now agree and the first pair matches; the second pairs a colour with a gradient,
  // although one type byte has to serve both ends.
  morph.end.fill_styles = {ColorFill{}, LinearGradientFill{}};
  EXPECT_EQ(refusal(Tag(morph)), "Invalid data: Morph start and end fill styles must be the same variant.");
}

TEST(DisplayListWriterTest, PlaceObject2ByteImage) {
  PlaceObject place;
  place.version = 2;
  place.action = PlaceObjectAction::place(5);
  place.depth = 1;
  // Flag 0x02 says that a character id follows the depth. Modify sets 0x01 instead and has no id,
  // and replace sets both, which makes 0x03.
  EXPECT_EQ(bytes_of(Tag(place)), (ByteVec{0x85, 0x06, 0x02, 0x01, 0x00, 0x05, 0x00}));
  place.action = PlaceObjectAction::modify();
  EXPECT_EQ(bytes_of(Tag(place)), (ByteVec{0x83, 0x06, 0x01, 0x01, 0x00}));
  place.action = PlaceObjectAction::replace(5);
  EXPECT_EQ(bytes_of(Tag(place)), (ByteVec{0x85, 0x06, 0x03, 0x01, 0x00, 0x05, 0x00}));
  // Version 1 has no flags byte, so a replace would read back as a plain placement.
  place.version = 1;
  EXPECT_EQ(refusal(Tag(place)), "Invalid data: PlaceObject version 1 can only use a Place action.");
}

TEST(DisplayListWriterTest, PlaceObject3VisibilityAndVersion2Fields) {
  PlaceObject place;
  place.version = 3;
  place.action = PlaceObjectAction::modify();
  place.depth = 1;
  place.is_visible = false;
  // The second flags byte, 0x20, announces the visibility field, which is the final 0 after the
  // depth.
  EXPECT_EQ(bytes_of(Tag(place)), (ByteVec{0x85, 0x11, 0x01, 0x20, 0x01, 0x00, 0x00}));
  place.version = 2;  // version 3 fields are never written
  EXPECT_EQ(bytes_of(Tag(place)), (ByteVec{0x83, 0x06, 0x01, 0x01, 0x00}));
}

TEST(DisplayListWriterTest, ClipActionWidthFollowsTheVersion) {
  const ByteVec code{0x07, 0x00};
  PlaceObject place;
  place.version = 2;
  place.action = PlaceObjectAction::modify();
  place.depth = 1;
  ClipActions actions;
  actions.all_event_flags = ClipEventFlag(ClipEventFlag::KEY_DOWN);
  actions.records.push_back({ClipEventFlag(ClipEventFlag::KEY_DOWN), 65, Bytes(code)});
  place.clip_actions = actions;
  // Before version 6 each event set takes two bytes. The record length 3 counts the key code byte
  // and the two action bytes, and a zero event set ends the list. The 0x80 in the first flags byte
  // announces the clip actions.
  EXPECT_EQ(bytes_of(Tag(place), 5),
            (ByteVec{0x92, 0x06, 0x81, 0x01, 0x00, 0, 0, 0x40, 0, 0x40, 0, 3, 0, 0, 0, 65, 0x07, 0x00, 0, 0}));
  // Three event sets, namely the summary, the record's own and the terminator, grow by two bytes
  // each, so the body goes from 18 to 24 bytes. The record length stays 3.
  EXPECT_EQ(bytes_of(Tag(place), 6), (ByteVec{0x98, 0x06, 0x81, 0x01, 0x00, 0, 0,  0x40, 0,    0, 0, 0x40, 0,
                                              0,    0,    3,    0,    0,    0, 65, 0x07, 0x00, 0, 0, 0,    0}));
  // Events past the first eight need the 32-bit fields of version 6.
  place.clip_actions->records[0].events = ClipEventFlag(ClipEventFlag::INITIALIZE);
  EXPECT_EQ(refusal(Tag(place), 5), "Invalid data: Clip events beyond KEY_UP need SWF version 6 or later.");
}

TEST(ButtonWriterTest, ActionOffsetsAndVersion1Records) {
  const ByteVec code{0x07, 0x00};
  DefineButton2 button;
  button.version = 2;
  button.id = 3;
  // With no actions the offset field is 0, which tells the reader that none follow; the last byte
  // ends the record list.
  EXPECT_EQ(bytes_of(Tag(button)), (ByteVec{0x86, 0x08, 3, 0, 0, 0, 0, 0}));
  button.actions.push_back({0x0008, Bytes(code)});
  // The offset counts from its own position: two bytes for the field and one for the end of the
  // records make 3. The action's size field of 0 marks it as the last one.
  EXPECT_EQ(bytes_of(Tag(button)), (ByteVec{0x8C, 0x08, 3, 0, 0, 3, 0, 0, 0, 0, 0x08, 0, 0x07, 0x00}));

  DefineButton v1;
  v1.id = 4;
  ButtonRecord record;
  record.states = ButtonState::UP;
  record.id = 9;
  record.depth = 1;
  // Version 1 records have no room for a blend mode or filters. Both are dropped without an error,
  // and the image below holds just states, id, depth and matrix before the end byte.
  record.blend_mode = BlendMode::Add;
  record.filters.push_back(BlurFilter{});
  v1.records.push_back(record);
  EXPECT_EQ(bytes_of(Tag(v1)), (ByteVec{0xC9, 0x01, 4, 0, 0x01, 9, 0, 1, 0, 0x00, 0}));
}

TEST(SoundWriterTest, StreamHeadLatencyOnlyForMp3) {
  SoundStreamHead2 head;
  head.stream_format.compression = AudioCompression::Mp3;
  // Two format bytes, a 16-bit sample count and the 16-bit latency follow the two-byte header. For
  // ADPCM the latency is absent and four body bytes remain.
  EXPECT_EQ(bytes_of(Tag(head)).size(), 2 + 6u);
  head.stream_format.compression = AudioCompression::Adpcm;
  EXPECT_EQ(bytes_of(Tag(head)), (ByteVec{0x44, 0x0B, 0x00, 0x10, 0, 0}));
}

TEST(FontWriterTest, CodeWidthsAndOffsets) {
  DefineFont2 font;
  font.version = 2;
  font.id = 1;
  // ANSI codes take one byte each. The offsets count from the start of their own table: three
  // 16-bit entries put the first glyph at 6, and each empty glyph takes two bytes, which leads to
  // 8 and 10.
  font.flags = FontFlag::IS_ANSI;
  font.glyphs.resize(2);
  font.glyphs[0].code = 'A';
  font.glyphs[1].code = 'B';
  ByteVec out = bytes_of(Tag(font));
  // header, id, flags, language, name length, count, offsets (6 + start), code-table offset, glyphs, codes.
  EXPECT_EQ(out, (ByteVec{0x13, 0x0C, 1,   0,  FontFlag::IS_ANSI, 0, 0, 2, 0, 6, 0, 8, 0, 10, 0, 0x10, 0x00,
                          0x10, 0x00, 'A', 'B'}));
  // With no encoding flag set, the writer adds the wide-code flag itself, although 'A' and 'B'
  // would fit in one byte, and the code table doubles in width.
  font.flags = 0;
  out = bytes_of(Tag(font));
  EXPECT_EQ(out[4], FontFlag::HAS_WIDE_CODES);
  EXPECT_EQ((ByteVec(out.end() - 4, out.end())), (ByteVec{'A', 0, 'B', 0}));

  // A layout includes bounds for each glyph, and these glyphs have none.
  font.flags = FontFlag::HAS_LAYOUT;
  font.layout = FontLayout{};
  EXPECT_EQ(refusal(Tag(font)), "Invalid data: glyph.bounds cannot be None");
}

TEST(FontWriterTest, WideOffsetsWhenAnyOffsetNeedsThem) {
  DefineFont2 font;
  font.version = 3;
  // Glyph outlines of 5 bytes each (the bit-count byte, a horizontal line of
  // 8,000 twips and the end record): 11,000 of them and their offsets pass
  // 65,535 bytes, 100 of them do not.
  std::vector<ShapeRecord> outline{StraightEdge{{Twips(8000), Twips(0)}}};
  // 11,000 outlines take 55,000 bytes and the 11,001 narrow offsets another 22,002, together
  // 77,002. The outlines alone would fit, so the choice has to count the table as well.
  font.glyphs.resize(11000);
  for (auto& glyph : font.glyphs) glyph.shape_records = outline;
  ByteVec out = bytes_of(Tag(font));
  // Six bytes of long header and the two-byte id come before the flags.
  EXPECT_EQ(out[6 + 2] & FontFlag::HAS_WIDE_OFFSETS, FontFlag::HAS_WIDE_OFFSETS);
  font.glyphs.resize(100);
  out = bytes_of(Tag(font));
  EXPECT_EQ(out[6 + 2] & FontFlag::HAS_WIDE_OFFSETS, 0);
  // After id, flags, language and the empty name: the count, then 16-bit
  // offsets, the first glyph right after the 101 of them.
  EXPECT_EQ(out[11] | out[12] << 8, 100);
  EXPECT_EQ(out[13] | out[14] << 8, 202);
  // The second glyph starts one five-byte outline after the first.
  EXPECT_EQ(out[15] | out[16] << 8, 207);
}

TEST(FontWriterTest, FontInfoCodesFollowTheVersion) {
  DefineFontInfo info;
  info.code_table = {'a', 'b'};
  EXPECT_EQ(bytes_of(Tag(info), 5), (ByteVec{0x46, 0x03, 0, 0, 0, 0x00, 'a', 'b'}));
  // The same table in a version 6 file: the writer sets the wide-code bit 0x01 and stores each
  // code in two bytes.
  EXPECT_EQ(bytes_of(Tag(info), 6), (ByteVec{0x48, 0x03, 0, 0, 0, 0x01, 'a', 0, 'b', 0}));
}

TEST(TextWriterTest, GlyphAndAdvanceBits) {
  DefineText text;
  TextRecord record;
  // Glyph indices are unsigned, so 5 needs three bits. Advances are signed, so 200 needs nine,
  // more than the five that -10 takes. These widths stand once in the tag and serve all its
  // records.
  for (std::uint32_t i = 0; i <= 5; ++i) record.glyphs.push_back({i, Twips(i == 0 ? -10 : 200)});
  text.records.push_back(record);
  text.records.push_back(TextRecord{});
  ByteVec out = bytes_of(Tag(text));
  // header, id, rect, matrix, GlyphBits 3, AdvanceBits 9.
  EXPECT_EQ(out[2 + 2 + 1 + 1], 3);
  EXPECT_EQ(out[2 + 2 + 1 + 1 + 1], 9);
  // The empty record: flags 0x80 and a count of 0, then the end byte.
  EXPECT_EQ((ByteVec(out.end() - 3, out.end())), (ByteVec{0x80, 0x00, 0x00}));
}

TEST(TextWriterTest, EditTextWritesOnlyFlaggedFields) {
  DefineEditText field;
  field.id = 2;
  field.flags = EditTextFlag::HAS_TEXT;
  field.font_id = 9;  // not flagged: not written
  // The variable name has no flag of its own and is written even when empty, so it appears between
  // the flags and the flagged text.
  field.variable_name = SwfStr::from_view("v");
  field.initial_text = SwfStr::from_view("hi");
  EXPECT_EQ(bytes_of(Tag(field)), (ByteVec{0x4A, 0x09, 2, 0, 0x00, 0x80, 0x00, 'v', 0, 'h', 'i', 0}));
}

TEST(DataTagWriterTest, ByteImages) {
  struct Case {
    const char* name;
    Tag tag;
    std::uint8_t version;
    ByteVec bytes;
  };
  DefineSceneAndFrameLabelData scenes;
  scenes.scenes.push_back({0, SwfStr::from_view("A")});
  DefineSceneAndFrameLabelData far;
  // The frame offset is an encoded integer of seven bits per byte, so 200 takes two bytes and the
  // body grows by one.
  far.scenes.push_back({200, SwfStr::from_view("A")});
  // The 40-byte hash is longer than the field. The expected image holds two reserved bytes and the
  // first 32 bytes of the hash, 34 in all, which is the 0x22 in the header 0x1762.
  const ByteVec hash(40, 7);
  ByteVec telemetry{0x62, 0x17, 0, 0};
  telemetry.insert(telemetry.end(), 32, 7);
  // Several rows pair one record with two file versions, because the version can change the body
  // or even the tag code. An anchor's extra byte appears from version 6 on, EnableDebugger moves
  // from code 58 to 64 with two reserved bytes, and ImportAssets moves from 57 to 71 with the
  // bytes 1 and 0. In the bitmap rows, the palette format alone adds its size byte, 15.
  const Case cases[] = {
      {"empty exports", Tag(ExportAssets{}), 10, {0x02, 0x0E, 0, 0}},
      {"protect", Tag(Protect{}), 10, {0x00, 0x06}},
      {"anchor v5", Tag(FrameLabel{SwfStr::from_view("a"), true}), 5, {0xC2, 0x0A, 'a', 0}},
      {"anchor v6", Tag(FrameLabel{SwfStr::from_view("a"), true}), 6, {0xC3, 0x0A, 'a', 0, 1}},
      {"debugger v5", Tag(EnableDebugger{SwfStr::from_view("p")}), 5, {0x82, 0x0E, 'p', 0}},
      {"debugger v6", Tag(EnableDebugger{SwfStr::from_view("p")}), 6, {0x04, 0x10, 0, 0, 'p', 0}},
      {"import v7", Tag(ImportAssets{SwfStr::from_view("u"), {}}), 7, {0x44, 0x0E, 'u', 0, 0, 0}},
      {"import v8", Tag(ImportAssets{SwfStr::from_view("u"), {}}), 8, {0xC6, 0x11, 'u', 0, 1, 0, 0, 0}},
      {"scenes", Tag(scenes), 10, {0x85, 0x15, 1, 0, 'A', 0, 0}},
      {"scene at 200", Tag(far), 10, {0x86, 0x15, 1, 0xC8, 0x01, 'A', 0, 0}},
      {"telemetry empty", Tag(EnableTelemetry{}), 10, {0x42, 0x17, 0, 0}},
      {"telemetry hash", Tag(EnableTelemetry{Bytes(hash)}), 10, telemetry},
      {"lossless palette",
       Tag(DefineBitsLossless{1, 4, {BitmapFormatKind::ColorMap8, 15}, 2, 3, {}}),
       10,
       {0x08, 0x05, 4, 0, 3, 2, 0, 3, 0, 15}},
      {"lossless rgb32",
       Tag(DefineBitsLossless{2, 4, {BitmapFormatKind::Rgb32, 0}, 2, 3, {}}),
       10,
       {0x07, 0x09, 4, 0, 5, 2, 0, 3, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(bytes_of(c.tag, c.version), c.bytes) << c.name;
  // Between empty and 32 bytes there is no valid form: the field has a fixed width, and a shorter
  // hash would leave it incomplete.
  const ByteVec short_hash(5, 1);
  EXPECT_EQ(refusal(Tag(EnableTelemetry{Bytes(short_hash)})),
            "Invalid data: EnableTelemetry password hash must be empty or at least 32 bytes.");
  EXPECT_EQ(refusal(Tag(DefineBitsLossless{2, 4, {BitmapFormatKind::Rgb15, 0}, 2, 3, {}})),
            "Invalid data: DefineBitsLossless2 cannot hold 15-bit pixels.");
}

}  // namespace
}  // namespace swf::write
