#pragma once
// The kerning of a font file, read from the bytes of its `kern` table: the
// horizontal subtables of format 0 (sorted pair lists) and format 2 (class
// tables and a value array), in the table's order. Both the 16-bit header
// layout and the 32-bit one with its version 1.0 are read. Every count and
// offset is checked against the table; a subtable that does not fit gives no
// kerning, and reading stops at the first subtable whose length is unusable.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrune::font {

class KernTable {
public:
  // The table's bytes are kept; an empty answer for no table or one that
  // holds no usable horizontal subtable.
  static std::optional<KernTable> parse(std::vector<std::uint8_t> bytes);

  // The first horizontal subtable that holds a value for the pair gives it.
  std::optional<std::int16_t> lookup(std::uint16_t left, std::uint16_t right) const;

  // The number of pairs the format 0 subtables list.
  std::size_t format0_pair_count() const;

private:
  struct Subtable {
    std::uint8_t format = 0;
    std::size_t start = 0;   // of the subtable's data, after its header
    std::size_t length = 0;  // of that data, within the table
    std::size_t header_length = 0;
    std::uint32_t pairs = 0;     // format 0
    std::size_t first_pair = 0;  // format 0: into keys_ and values_
  };
  std::optional<std::int16_t> lookup_format0(const Subtable& subtable, std::uint32_t key) const;
  std::optional<std::int16_t> lookup_format2(const Subtable& subtable, std::uint16_t left, std::uint16_t right) const;

  std::vector<std::uint8_t> bytes_;
  std::vector<Subtable> subtables_;
  // The pairs of every format 0 subtable, decoded once: left << 16 | right.
  std::vector<std::uint32_t> keys_;
  std::vector<std::int16_t> values_;
};

}  // namespace kestrune::font
