// The kern table reader on hand-built tables and on a real font's.
#include <gtest/gtest.h>

#include "core/font/kern_table.hpp"
#include "font_fixtures.hpp"

namespace kestrune::font {
namespace {

// Big-endian table bytes.
struct Writer {
  std::vector<std::uint8_t> bytes;
  // Takes 32 bits so that callers can pass sums and shifts as they are. The casts keep the low 16
  // bits, high byte first: u16(0x12345) writes 23 45.
  Writer& u16(std::uint32_t v) {
    bytes.push_back(std::uint8_t(v >> 8));
    bytes.push_back(std::uint8_t(v));
    return *this;
  }
  // High half first: u32(0x00010000) writes 00 01 00 00, which is how version 1.0 starts a table.
  Writer& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Writer& append(const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};

struct Pair {
  std::uint16_t left, right;
  std::int16_t value;
};

// The body of a format 0 subtable: its pair count, search fields and sorted pairs.
std::vector<std::uint8_t> format0_body(std::vector<Pair> pairs, std::optional<std::uint16_t> claimed = std::nullopt) {
  Writer w;
  // A claimed count replaces the real one, so a test can announce more pairs than follow. The
  // three search fields stay zero even in the good tables, and the pairs are found all the same.
  // Pairs are written in the order given, so the caller has to sort them.
  w.u16(claimed.value_or(static_cast<std::uint16_t>(pairs.size()))).u16(0).u16(0).u16(0);
  // The cast keeps the two's complement bits: -50 is written as FF CE.
  for (const Pair& p : pairs) w.u16(p.left).u16(p.right).u16(static_cast<std::uint16_t>(p.value));
  return w.bytes;
}

// A version 0 subtable: version, length, coverage (format in the high byte).
std::vector<std::uint8_t> ms_subtable(std::uint8_t format, std::uint16_t coverage_bits,
                                      const std::vector<std::uint8_t>& body) {
  Writer w;
  // The length counts these 6 header bytes too: one pair makes a body of 8 + 6 = 14 bytes and a
  // length of 20. Format 3 with coverage bits 1 gives 0x0301.
  w.u16(0).u16(static_cast<std::uint32_t>(6 + body.size())).u16(std::uint32_t{format} << 8 | coverage_bits);
  return w.append(body).bytes;
}

std::vector<std::uint8_t> ms_table(const std::vector<std::vector<std::uint8_t>>& subtables) {
  Writer w;
  w.u16(0).u16(static_cast<std::uint32_t>(subtables.size()));
  for (const auto& s : subtables) w.append(s);
  return w.bytes;
}

// A version 1.0 format 2 subtable: glyphs 10..12 on the left (rows 0..2),
// 20..21 on the right (columns 0..1), value row * 10 + column + 1.
std::vector<std::uint8_t> apple_format2_table(std::uint16_t coverage_high) {
  // Offsets count from the start of the subtable, its 8 header bytes included, so the left table
  // is at 16, the right one at 26 and the values at 34. A change to one block's size moves
  // everything after it.
  const std::uint16_t header = 8, f2 = 8;
  const std::uint16_t left_table = header + f2;       // 4 + 3*2 = 10 bytes
  const std::uint16_t right_table = left_table + 10;  // 4 + 2*2 = 8 bytes
  const std::uint16_t array = right_table + 8;
  const std::uint16_t row_width = 4;
  Writer body;
  body.u16(row_width).u16(left_table).u16(right_table).u16(array);
  body.u16(10).u16(3);
  // A left class is the offset of a whole row (34, 38, 42) and a right class the offset inside a
  // row (0, 2). Their sum is the cell: glyphs 11 and 21 give 38 + 2 = 40, which holds 12.
  for (std::uint16_t row = 0; row < 3; ++row) body.u16(array + row * row_width);
  body.u16(20).u16(2).u16(0).u16(2);
  for (std::uint16_t row = 0; row < 3; ++row)
    for (std::uint16_t column = 0; column < 2; ++column) body.u16(row * 10 + column + 1);
  Writer w;
  w.u32(0x00010000).u32(1);
  // Here the format sits in the low byte of the coverage and the flags in the high one, the
  // reverse of version 0. The length is 8 + 38 = 46.
  w.u32(static_cast<std::uint32_t>(header + body.bytes.size())).u16(std::uint32_t{coverage_high} << 8 | 2).u16(0);
  return w.append(body.bytes).bytes;
}

TEST(KernTableTest, Format0PairsAndSubtableOrder) {
  // Without bit 0 the subtable is not horizontal, and 0x5 adds the cross-stream bit. Both stand
  // first and hold the pair (1, 2), so a reader that failed to skip them would answer -99 or -98.
  const auto vertical = ms_subtable(0, 0x0, format0_body({{1, 2, -99}}));
  const auto cross_stream = ms_subtable(0, 0x5, format0_body({{1, 2, -98}}));
  const auto first = ms_subtable(0, 0x1, format0_body({{1, 2, -50}, {1, 3, 7}, {4, 1, 12}, {9, 9, -1}}));
  const auto second = ms_subtable(0, 0x1, format0_body({{1, 2, -60}, {5, 5, 33}}));
  const auto table = KernTable::parse(ms_table({vertical, cross_stream, first, second}));
  ASSERT_TRUE(table);
  // Four pairs from the first kept subtable and two from the second. The pair (1, 2) is in both
  // and counts twice; the skipped subtables add nothing.
  EXPECT_EQ(table->format0_pair_count(), 6u);
  struct Case {
    std::uint16_t left, right;
    std::optional<std::int16_t> value;
  };
  for (const Case c :
       {Case{1, 2, -50} /* first subtable wins; vertical skipped */, Case{1, 3, 7}, Case{4, 1, 12}, Case{9, 9, -1},
        Case{5, 5, 33}, Case{2, 1, std::nullopt}, Case{0, 0, std::nullopt}, Case{0xFFFF, 0xFFFF, std::nullopt}}) {
    EXPECT_EQ(table->lookup(c.left, c.right), c.value) << c.left << "," << c.right;
  }
}

TEST(KernTableTest, Format2ClassTables) {
  const auto table = KernTable::parse(apple_format2_table(0));
  ASSERT_TRUE(table);
  struct Case {
    std::uint16_t left, right;
    std::optional<std::int16_t> value;
  };
  // Glyphs 9 and 13 lie just outside the left range 10..12 and have no row, hence no value. A
  // right glyph outside its table still has an answer: 12 with 99 reads row 2, column 0, so 2 * 10
  // + 0 + 1 = 21.
  for (const Case c : {Case{10, 20, 1}, Case{10, 21, 2}, Case{11, 21, 12}, Case{12, 20, 21},
                       Case{12, 99, 21} /* right outside its table: column 0 */, Case{9, 20, std::nullopt},
                       Case{13, 20, std::nullopt}}) {
    EXPECT_EQ(table->lookup(c.left, c.right), c.value) << c.left << "," << c.right;
  }
  // Marked vertical (0x80 in the coverage's high byte): no kerning at all.
  EXPECT_FALSE(KernTable::parse(apple_format2_table(0x80)));
}

TEST(KernTableTest, BadTablesGiveNoKerning) {
  auto good = ms_table({ms_subtable(0, 0x1, format0_body({{1, 2, -50}, {3, 4, 5}}))});
  auto truncated_pairs = good;
  // A pair takes six bytes, so half of (3, 4, 5) is gone while (1, 2, -50) stays whole. The count
  // and the length still claim both pairs.
  truncated_pairs.resize(truncated_pairs.size() - 3);  // the last pair cut
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool parses;
    std::optional<std::int16_t> first_pair;
  };
  // Damage ends in one of two ways: no table at all, or a table that still answers for the pairs
  // that are wholly there. A claimed count of 0xFFFF with one real pair is of the second kind.
  const std::vector<Case> cases = {
      {"empty", {}, false, std::nullopt},
      {"header only", {0, 0}, false, std::nullopt},
      {"unknown version", Writer{}.u16(7).u16(1).bytes, false, std::nullopt},
      {"more subtables than bytes", Writer{}.u16(0).u16(0xFFFF).bytes, false, std::nullopt},
      {"pair count beyond the table", ms_table({ms_subtable(0, 0x1, format0_body({{1, 2, -50}}, 0xFFFF))}), true, -50},
      {"truncated pairs", truncated_pairs, true, -50},
      {"subtable length below its header", Writer{}.u16(0).u16(1).u16(0).u16(2).u16(0x0001).bytes, false, std::nullopt},
      {"unknown format", ms_table({ms_subtable(3, 0x1, format0_body({{1, 2, -50}}))}), false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto table = KernTable::parse(c.bytes);
    EXPECT_EQ(table.has_value(), c.parses) << c.name;
    if (table) {
      EXPECT_EQ(table->lookup(1, 2), c.first_pair) << c.name;
    }
  }
  // Class tables that point outside the subtable answer nothing.
  auto bad_classes = apple_format2_table(0);
  // Skips the table header, the subtable header and the row width to reach the offset's high byte:
  // 0x0010 becomes 0xFF10, far past the 46 bytes. Parsing still succeeds; only the lookup comes
  // back empty.
  bad_classes[8 + 8 + 2] = 0xFF;  // the left class table's offset
  const auto table = KernTable::parse(bad_classes);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->lookup(10, 20), std::nullopt);
}

// The bytes of one table of a font file, by its tag.
std::vector<std::uint8_t> sfnt_table(const std::vector<std::uint8_t>& file, std::string_view tag) {
  // at() throws on a position past the end, so a short file fails the test instead of reading
  // stray memory.
  const auto u16 = [&](std::size_t at) { return std::uint32_t(file.at(at) << 8 | file.at(at + 1)); };
  const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  const std::uint32_t count = u16(4);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The directory starts at byte 12 with 16 bytes per entry: tag, checksum, offset from the
    // start of the file, length.
    const std::size_t entry = 12 + 16 * i;
    if (std::string_view(reinterpret_cast<const char*>(&file[entry]), 4) != tag) continue;
    const std::uint32_t offset = u32(entry + 8), length = u32(entry + 12);
    return {file.begin() + offset, file.begin() + offset + length};
  }
  // An absent table gives no bytes, which KernTable::parse refuses like the "empty" case above.
  return {};
}

TEST(KernTableTest, DejaVuSansPairs) {
  const auto table = KernTable::parse(sfnt_table(test::read_bytes(test::DEJAVU_SANS), "kern"));
  ASSERT_TRUE(table);
  // This count belongs to the installed font file; a copy with other kerning pairs changes it.
  EXPECT_EQ(table->format0_pair_count(), 2727u);
}

TEST(KernTableTest, FontFileKerningByCharacter) {
  test::FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const auto font = Font::from_font_file(mc, FontDescriptor{}, test::file_data(test::DEJAVU_SANS), 0,
                                           FontType::Device);
    ASSERT_TRUE(font);
    EXPECT_LT(font->get_kerning_offset('A', 'V'), 0);
    // Asking again for the same pair must give the same answer.
    EXPECT_EQ(font->get_kerning_offset('A', 'V'), font->get_kerning_offset('A', 'V'));
    EXPECT_EQ(font->get_kerning_offset('o', 'o'), 0);
    EXPECT_EQ(font->get_kerning_offset(U'\U0010FFFF', 'V'), 0);  // no glyph
  });
}

}  // namespace
}  // namespace kestrune::font
