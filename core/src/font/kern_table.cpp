#include "core/font/kern_table.hpp"

#include <algorithm>

namespace kestrune::font {

namespace {

// Big-endian reads that answer none past the end.
struct Bytes {
  std::span<const std::uint8_t> data;

  std::optional<std::uint16_t> u16(std::size_t at) const {
    if (at > data.size() || data.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    const auto hi = u16(at);
    const auto lo = u16(at + 2);
    if (!hi || !lo) return std::nullopt;
    return std::uint32_t{*hi} << 16 | *lo;
  }
};

constexpr std::size_t FORMAT0_HEADER = 8;  // nPairs, searchRange, entrySelector, rangeShift
constexpr std::size_t PAIR_SIZE = 6;
constexpr std::size_t FORMAT2_HEADER = 8;  // rowWidth and three offsets

}  // namespace

std::optional<KernTable> KernTable::parse(std::vector<std::uint8_t> bytes) {
  KernTable table;
  table.bytes_ = std::move(bytes);
  const Bytes in{table.bytes_};
  const auto first = in.u16(0);
  if (!first) return std::nullopt;
  // Version 0 starts with a 16-bit zero; version 1.0 with the 32-bit 0x00010000.
  const bool apple = *first == 1;
  std::uint32_t count = 0;
  std::size_t at = 0;
  if (apple) {
    const auto version = in.u32(0);
    const auto tables = in.u32(4);
    if (!version || *version != 0x00010000 || !tables) return std::nullopt;
    count = *tables;
    at = 8;
  } else if (*first == 0) {
    const auto tables = in.u16(2);
    if (!tables) return std::nullopt;
    count = *tables;
    at = 4;
  } else {
    return std::nullopt;
  }

  const std::size_t size = table.bytes_.size();
  for (std::uint32_t i = 0; i < count && at < size; ++i) {
    std::size_t length = 0;
    std::uint16_t coverage = 0;
    std::size_t header = 0;
    std::uint8_t format = 0;
    bool horizontal = false;
    if (apple) {
      const auto len = in.u32(at);
      const auto cov = in.u16(at + 4);
      if (!len || !cov) break;
      length = *len;
      coverage = *cov;
      header = 8;
      format = static_cast<std::uint8_t>(coverage & 0xFF);
      horizontal = (coverage & 0xE000) == 0;  // not vertical, cross-stream or variation
    } else {
      const auto len = in.u16(at + 2);
      const auto cov = in.u16(at + 4);
      if (!len || !cov) break;
      length = *len;
      coverage = *cov;
      header = 6;
      format = static_cast<std::uint8_t>(coverage >> 8);
      horizontal = (coverage & 0x1) != 0 && (coverage & 0x4) == 0;  // horizontal, not cross-stream
    }
    if (length < header) break;
    const bool last = i + 1 == count;
    // A 16-bit length cannot hold a long pair list: the last subtable may run
    // to the end of the table.
    const std::size_t room = size - at;
    const std::size_t span = last ? room : std::min(length, room);
    if (horizontal && format == 0) {
      const auto pairs = in.u16(at + header);
      if (pairs && span >= header + FORMAT0_HEADER) {
        const std::size_t fit = (span - header - FORMAT0_HEADER) / PAIR_SIZE;
        table.subtables_.push_back({.format = 0,
                                    .start = at,
                                    .length = span,
                                    .header_length = header,
                                    .pairs = static_cast<std::uint32_t>(std::min<std::size_t>(*pairs, fit))});
      }
    } else if (horizontal && format == 2) {
      if (span >= header + FORMAT2_HEADER)
        table.subtables_.push_back(
            {.format = 2, .start = at, .length = std::min(length, room), .header_length = header});
    }
    if (length > room) break;
    at += length;
  }
  if (table.subtables_.empty()) return std::nullopt;
  for (auto& subtable : table.subtables_) {
    if (subtable.format != 0) continue;
    subtable.first_pair = table.keys_.size();
    const std::size_t base = subtable.start + subtable.header_length + FORMAT0_HEADER;
    for (std::uint32_t i = 0; i < subtable.pairs; ++i) {
      const std::size_t at = base + std::size_t{i} * PAIR_SIZE;
      table.keys_.push_back(*in.u32(at));  // inside the table: counted when parsed
      table.values_.push_back(static_cast<std::int16_t>(*in.u16(at + 4)));
    }
  }
  return table;
}

std::optional<std::int16_t> KernTable::lookup(std::uint16_t left, std::uint16_t right) const {
  const std::uint32_t key = std::uint32_t{left} << 16 | right;
  for (const auto& subtable : subtables_) {
    const auto value = subtable.format == 0 ? lookup_format0(subtable, key) : lookup_format2(subtable, left, right);
    if (value) return value;
  }
  return std::nullopt;
}

std::size_t KernTable::format0_pair_count() const {
  std::size_t count = 0;
  for (const auto& subtable : subtables_)
    if (subtable.format == 0) count += subtable.pairs;
  return count;
}

std::optional<std::int16_t> KernTable::lookup_format0(const Subtable& subtable, std::uint32_t key) const {
  // Binary search over the pairs, which the table keeps sorted by key.
  const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(subtable.first_pair);
  const auto last = first + subtable.pairs;
  const auto it = std::lower_bound(first, last, key);
  if (it == last || *it != key) return std::nullopt;
  return values_[static_cast<std::size_t>(it - keys_.begin())];
}

std::optional<std::int16_t> KernTable::lookup_format2(const Subtable& subtable, std::uint16_t left,
                                                      std::uint16_t right) const {
  const Bytes in{std::span<const std::uint8_t>(bytes_).subspan(subtable.start, subtable.length)};
  const std::size_t header = subtable.header_length;
  const auto left_table = in.u16(header + 2);
  const auto right_table = in.u16(header + 4);
  if (!left_table || !right_table) return std::nullopt;
  // A class table: first glyph, glyph count, one 16-bit value per glyph.
  const auto class_value = [&](std::size_t offset, std::uint16_t glyph) -> std::optional<std::uint16_t> {
    const auto first = in.u16(offset);
    const auto count = in.u16(offset + 2);
    if (!first || !count || glyph < *first || glyph - *first >= *count) return std::nullopt;
    return in.u16(offset + 4 + 2 * std::size_t(glyph - *first));
  };
  // The left value is the offset of the row from the subtable's start, the
  // right one the offset within the row; a glyph outside the right table
  // takes the row's first column.
  const auto row = class_value(*left_table, left);
  if (!row) return std::nullopt;
  const std::uint16_t column = class_value(*right_table, right).value_or(0);
  const auto value = in.u16(std::size_t{*row} + column);
  if (!value) return std::nullopt;
  return static_cast<std::int16_t>(*value);
}

}  // namespace kestrune::font
