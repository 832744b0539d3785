// The engine's unit case tables, written as runs and expanded at compile time
// into sorted pair tables that are searched by bisection.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "wstr/utils.hpp"

namespace wstr::utils {
namespace {

// Every `step`-th unit from `first` to `last` maps to unit + delta.
struct Run {
  // Both bounds are inclusive, so a run for a single unit has first equal to last. pair_count and
  // expand both rely on first not exceeding last.
  std::uint16_t first;
  std::uint16_t last;
  // Must not be zero: pair_count divides by it and expand advances by it. A step of 2 suits
  // stretches where the two cases alternate, and the units in between get no pair from that run.
  std::uint8_t step;
  // Signed and wider than a unit, since mappings go both ways and some reach far: 0x212A (8490)
  // with -8383 gives 107, the letter k.
  int delta;
};

// Runs must stay in ascending order and must not overlap, because expand appends their pairs in
// the order listed and lookup bisects the result. A unit covered by no run maps to itself, which
// is why 0x00D7 is left out between the second and third runs. Several units may share a target:
// 0x01C4 with delta 2 and 0x01C5 with delta 1 both give 0x01C6.
constexpr Run LOWER_RUNS[] = {
    {0x0041, 0x005A, 1, 32},
    {0x00C0, 0x00D6, 1, 32},
    {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1},
    {0x0130, 0x0130, 1, -199},
    {0x0132, 0x0136, 2, 1},
    {0x0139, 0x0147, 2, 1},
    {0x014A, 0x0176, 2, 1},
    {0x0178, 0x0178, 1, -121},
    {0x0179, 0x017D, 2, 1},
    {0x0181, 0x0181, 1, 210},
    {0x0182, 0x0184, 2, 1},
    {0x0186, 0x0186, 1, 206},
    {0x0187, 0x0187, 1, 1},
    {0x0189, 0x018A, 1, 205},
    {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 1, 79},
    {0x018F, 0x018F, 1, 202},
    {0x0190, 0x0190, 1, 203},
    {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 1, 205},
    {0x0194, 0x0194, 1, 207},
    {0x0196, 0x0196, 1, 211},
    {0x0197, 0x0197, 1, 209},
    {0x0198, 0x0198, 1, 1},
    {0x019C, 0x019C, 1, 211},
    {0x019D, 0x019D, 1, 213},
    {0x019F, 0x019F, 1, 214},
    {0x01A0, 0x01A4, 2, 1},
    {0x01A6, 0x01A6, 1, 218},
    {0x01A7, 0x01A7, 1, 1},
    {0x01A9, 0x01A9, 1, 218},
    {0x01AC, 0x01AC, 1, 1},
    {0x01AE, 0x01AE, 1, 218},
    {0x01AF, 0x01AF, 1, 1},
    {0x01B1, 0x01B2, 1, 217},
    {0x01B3, 0x01B5, 2, 1},
    {0x01B7, 0x01B7, 1, 219},
    {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01C4, 1, 2},
    {0x01C5, 0x01C5, 1, 1},
    {0x01C7, 0x01C7, 1, 2},
    {0x01C8, 0x01C8, 1, 1},
    {0x01CA, 0x01CA, 1, 2},
    {0x01CB, 0x01DB, 2, 1},
    {0x01DE, 0x01EE, 2, 1},
    {0x01F1, 0x01F1, 1, 2},
    {0x01F2, 0x01F4, 2, 1},
    {0x01F6, 0x01F6, 1, -97},
    {0x01F7, 0x01F7, 1, -56},
    {0x01F8, 0x021E, 2, 1},
    {0x0222, 0x0232, 2, 1},
    {0x0386, 0x0386, 1, 38},
    {0x0388, 0x038A, 1, 37},
    {0x038C, 0x038C, 1, 64},
    {0x038E, 0x038F, 1, 63},
    {0x0391, 0x03AB, 1, 32},
    {0x03D8, 0x03EE, 2, 1},
    {0x03F4, 0x03F4, 1, -60},
    {0x0400, 0x040F, 1, 80},
    {0x0410, 0x042F, 1, 32},
    {0x0460, 0x0480, 2, 1},
    {0x048A, 0x04BE, 2, 1},
    {0x04C1, 0x04C3, 2, 1},
    {0x04C7, 0x04C7, 1, 1},
    {0x04CB, 0x04CB, 1, 1},
    {0x04D0, 0x04F8, 2, 1},
    {0x0531, 0x0556, 1, 48},
    {0x10A0, 0x10C5, 1, 48},
    {0x1E00, 0x1E94, 2, 1},
    {0x1EA0, 0x1EF8, 2, 1},
    {0x1F08, 0x1F0F, 1, -8},
    {0x1F18, 0x1F1D, 1, -8},
    {0x1F28, 0x1F2F, 1, -8},
    {0x1F38, 0x1F3F, 1, -8},
    {0x1F48, 0x1F4D, 1, -8},
    {0x1F59, 0x1F5F, 2, -8},
    {0x1F68, 0x1F6F, 1, -8},
    {0x1F88, 0x1F8F, 1, -8},
    {0x1F98, 0x1F9F, 1, -8},
    {0x1FA8, 0x1FAF, 1, -8},
    {0x1FB8, 0x1FB9, 1, -8},
    {0x1FBA, 0x1FBB, 1, -74},
    {0x1FBC, 0x1FBC, 1, -9},
    {0x1FC8, 0x1FCB, 1, -86},
    {0x1FCC, 0x1FCC, 1, -9},
    {0x1FD8, 0x1FD9, 1, -8},
    {0x1FDA, 0x1FDB, 1, -100},
    {0x1FE8, 0x1FE9, 1, -8},
    {0x1FEA, 0x1FEB, 1, -112},
    {0x1FEC, 0x1FEC, 1, -7},
    {0x1FF8, 0x1FF9, 1, -128},
    {0x1FFA, 0x1FFB, 1, -126},
    {0x1FFC, 0x1FFC, 1, -9},
    {0x2126, 0x2126, 1, -7517},
    {0x212A, 0x212A, 1, -8383},
    {0x212B, 0x212B, 1, -8262},
    {0x2160, 0x216F, 1, 16},
    {0x24B6, 0x24CF, 1, 26},
    {0xFF21, 0xFF3A, 1, 32},
};

// The same ordering rule holds here. This table is not the inverse of LOWER_RUNS, so neither can
// be generated from the other: 0x017F (383) with -300 gives 83, the letter S, while S lowers to
// the plain s. Likewise 0x0131 (305) with -232 gives 73, the letter I.
constexpr Run UPPER_RUNS[] = {
    {0x0061, 0x007A, 1, -32},
    {0x00E0, 0x00F6, 1, -32},
    {0x00F8, 0x00FE, 1, -32},
    {0x00FF, 0x00FF, 1, 121},
    {0x0101, 0x012F, 2, -1},
    {0x0131, 0x0131, 1, -232},
    {0x0133, 0x0137, 2, -1},
    {0x013A, 0x0148, 2, -1},
    {0x014B, 0x0177, 2, -1},
    {0x017A, 0x017E, 2, -1},
    {0x017F, 0x017F, 1, -300},
    {0x0183, 0x0185, 2, -1},
    {0x0188, 0x0188, 1, -1},
    {0x018C, 0x018C, 1, -1},
    {0x0192, 0x0192, 1, -1},
    {0x0195, 0x0195, 1, 97},
    {0x0199, 0x0199, 1, -1},
    {0x01A1, 0x01A5, 2, -1},
    {0x01A8, 0x01A8, 1, -1},
    {0x01AD, 0x01AD, 1, -1},
    {0x01B0, 0x01B0, 1, -1},
    {0x01B4, 0x01B6, 2, -1},
    {0x01B9, 0x01B9, 1, -1},
    {0x01BD, 0x01BD, 1, -1},
    {0x01BF, 0x01BF, 1, 56},
    {0x01C5, 0x01C5, 1, -1},
    {0x01C6, 0x01C6, 1, -2},
    {0x01C8, 0x01C8, 1, -1},
    {0x01C9, 0x01C9, 1, -2},
    {0x01CB, 0x01CB, 1, -1},
    {0x01CC, 0x01CC, 1, -2},
    {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79},
    {0x01DF, 0x01EF, 2, -1},
    {0x01F2, 0x01F2, 1, -1},
    {0x01F3, 0x01F3, 1, -2},
    {0x01F5, 0x01F5, 1, -1},
    {0x01F9, 0x021F, 2, -1},
    {0x0223, 0x0233, 2, -1},
    {0x0253, 0x0253, 1, -210},
    {0x0254, 0x0254, 1, -206},
    {0x0256, 0x0257, 1, -205},
    {0x0259, 0x0259, 1, -202},
    {0x025B, 0x025B, 1, -203},
    {0x0260, 0x0260, 1, -205},
    {0x0263, 0x0263, 1, -207},
    {0x0268, 0x0268, 1, -209},
    {0x0269, 0x0269, 1, -211},
    {0x026F, 0x026F, 1, -211},
    {0x0272, 0x0272, 1, -213},
    {0x0275, 0x0275, 1, -214},
    {0x0280, 0x0280, 1, -218},
    {0x0283, 0x0283, 1, -218},
    {0x0288, 0x0288, 1, -218},
    {0x028A, 0x028B, 1, -217},
    {0x0292, 0x0292, 1, -219},
    {0x0345, 0x0345, 1, 84},
    {0x03AC, 0x03AC, 1, -38},
    {0x03AD, 0x03AF, 1, -37},
    {0x03B1, 0x03CB, 1, -32},
    {0x03CC, 0x03CC, 1, -64},
    {0x03CD, 0x03CE, 1, -63},
    {0x03D0, 0x03D0, 1, -62},
    {0x03D1, 0x03D1, 1, -57},
    {0x03D5, 0x03D5, 1, -47},
    {0x03D6, 0x03D6, 1, -54},
    {0x03D9, 0x03EF, 2, -1},
    {0x03F0, 0x03F0, 1, -86},
    {0x03F1, 0x03F1, 1, -80},
    {0x03F2, 0x03F2, 1, -79},
    {0x03F5, 0x03F5, 1, -96},
    {0x0430, 0x044F, 1, -32},
    {0x0450, 0x045F, 1, -80},
    {0x0461, 0x0481, 2, -1},
    {0x048B, 0x04BF, 2, -1},
    {0x04C2, 0x04C4, 2, -1},
    {0x04C8, 0x04C8, 1, -1},
    {0x04CC, 0x04CC, 1, -1},
    {0x04D1, 0x04F9, 2, -1},
    {0x0561, 0x0586, 1, -48},
    {0x1E01, 0x1E95, 2, -1},
    {0x1E9B, 0x1E9B, 1, -59},
    {0x1EA1, 0x1EF9, 2, -1},
    {0x1F00, 0x1F07, 1, 8},
    {0x1F10, 0x1F15, 1, 8},
    {0x1F20, 0x1F27, 1, 8},
    {0x1F30, 0x1F37, 1, 8},
    {0x1F40, 0x1F45, 1, 8},
    {0x1F51, 0x1F57, 2, 8},
    {0x1F60, 0x1F67, 1, 8},
    {0x1F70, 0x1F71, 1, 74},
    {0x1F72, 0x1F75, 1, 86},
    {0x1F76, 0x1F77, 1, 100},
    {0x1F78, 0x1F79, 1, 128},
    {0x1F7A, 0x1F7B, 1, 112},
    {0x1F7C, 0x1F7D, 1, 126},
    {0x1F80, 0x1F87, 1, 8},
    {0x1F90, 0x1F97, 1, 8},
    {0x1FA0, 0x1FA7, 1, 8},
    {0x1FB0, 0x1FB1, 1, 8},
    {0x1FB3, 0x1FB3, 1, 9},
    {0x1FBE, 0x1FBE, 1, -7205},
    {0x1FC3, 0x1FC3, 1, 9},
    {0x1FD0, 0x1FD1, 1, 8},
    {0x1FE0, 0x1FE1, 1, 8},
    {0x1FE5, 0x1FE5, 1, 7},
    {0x1FF3, 0x1FF3, 1, 9},
    {0x2170, 0x217F, 1, -16},
    {0x24D0, 0x24E9, 1, -26},
    {0xFF41, 0xFF5A, 1, -32},
};

// Counts the pairs the runs expand to. It is constexpr so that the result can serve as the array
// size for expand, and N is deduced from the array reference.
template <std::size_t N>
constexpr std::size_t pair_count(const Run (&runs)[N]) {
  std::size_t n = 0;
  // Both ends count, hence the + 1. For {0x0139, 0x0147, 2, 1} the distance is 14, and 14 / 2 + 1
  // gives 8 pairs. If the distance were no multiple of the step, the division would round down,
  // just as the loop in expand stops at the last unit not past the end.
  for (const Run& r : runs) n += (r.last - r.first) / r.step + 1;
  return n;
}

// Count has to be given explicitly and must equal pair_count of the same runs. If it were too
// small, the write past the array would stop constant evaluation; if too large, the zero pairs
// left at the end would fail strictly_sorted.
template <std::size_t Count, std::size_t N>
constexpr std::array<CasePair, Count> expand(const Run (&runs)[N]) {
  std::array<CasePair, Count> out{};
  std::size_t n = 0;
  for (const Run& r : runs) {
    // The counter is wider than a 16-bit unit, so stepping past the end of a run cannot wrap to
    // zero, even for a run that ends at 0xFFFF.
    for (unsigned u = r.first; u <= r.last; u += r.step)
      out[n++] = CasePair{static_cast<std::uint16_t>(u), static_cast<std::uint16_t>(static_cast<int>(u) + r.delta)};
  }
  return out;
}

// Compares only the from side, the search key; the to values may repeat and come in any order.
// Equal neighbours fail as well, so a unit listed in two runs is caught at compile time instead of
// one mapping silently hiding the other.
template <std::size_t Count>
constexpr bool strictly_sorted(const std::array<CasePair, Count>& pairs) {
  for (std::size_t i = 1; i < Count; ++i)
    if (pairs[i - 1].from >= pairs[i].from) return false;
  return true;
}

// Being constexpr, the table is built by the compiler and needs no initialisation at startup, so
// it can be used from other static initialisers.
constexpr auto LOWER = expand<pair_count(LOWER_RUNS)>(LOWER_RUNS);
constexpr auto UPPER = expand<pair_count(UPPER_RUNS)>(UPPER_RUNS);
// Pins the table sizes, so a mistyped bound or step that changes the number of pairs stops the
// build. An intended change to the runs must update these totals too.
static_assert(LOWER.size() == 739 && UPPER.size() == 709);
static_assert(strictly_sorted(LOWER) && strictly_sorted(UPPER), "bisection needs sorted tables");

// Maps one unit through a sorted table, and gives the unit back unchanged when it has no pair, so
// there is no failure result to handle.
template <std::size_t Count>
std::uint16_t lookup(const std::array<CasePair, Count>& table, std::uint16_t unit) {
  // Finds the first pair whose from is not below the unit, in about ten comparisons for tables of
  // this size.
  auto it = std::lower_bound(table.begin(), table.end(), unit,
                             [](const CasePair& p, std::uint16_t u) { return p.from < u; });
  // The end test must come first, since a unit above the last key, such as 0xFFFF, leaves nothing
  // to dereference. The equality test handles gaps: 0x0101 in LOWER lands on the pair for 0x0102
  // and is returned as it is.
  return (it != table.end() && it->from == unit) ? it->to : unit;
}

}  // namespace

// The span refers to an array with static storage, so it stays valid for the whole run of the
// program and callers need not copy it.
std::span<const CasePair> lower_case_table() { return LOWER; }
std::span<const CasePair> upper_case_table() { return UPPER; }

// Works on one 16-bit unit with no context. Surrogates are in neither table, so the halves of a
// pair pass through unchanged.
std::uint16_t to_lower_slow(std::uint16_t unit) { return lookup(LOWER, unit); }
std::uint16_t to_upper_slow(std::uint16_t unit) { return lookup(UPPER, unit); }

}  // namespace wstr::utils
