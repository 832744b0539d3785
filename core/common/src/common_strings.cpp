/*
 * Supplies the constant text behind a fixed set of strings chosen by one index: the ASCII
 * characters first, then the empty string, then the names. The tables are built at compile time
 * from one name list, so a returned view stays valid for the whole run.
 */
#include "common/common_strings.hpp"

#include <array>

namespace kestrune {

namespace {

// The units of the one-character strings: the byte values 0 to 127.
constexpr std::array<char, CommonStrings::kAsciiCount> kAsciiUnits = [] {
  std::array<char, CommonStrings::kAsciiCount> units{};
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char>(i);
  return units;
}();

// Every name's text in one constant block, and where each one starts.
#define OSTREL_COMMON_NAME_TEXT(field, text) text
constexpr char kNameText[] = OSTREL_COMMON_NAMES(OSTREL_COMMON_NAME_TEXT);
#undef OSTREL_COMMON_NAME_TEXT

#define OSTREL_COMMON_NAME_LENGTH(field, text) sizeof(text) - 1,
constexpr std::size_t kNameLengths[] = {OSTREL_COMMON_NAMES(OSTREL_COMMON_NAME_LENGTH)};
#undef OSTREL_COMMON_NAME_LENGTH

// Running sums with one extra entry for the total: lengths 3 and 5 give starts 0, 3 and 8.
constexpr auto kNameStarts = [] {
  std::array<std::size_t, CommonStrings::kNameCount + 1> starts{};
  for (std::size_t i = 0; i < CommonStrings::kNameCount; ++i) starts[i + 1] = starts[i] + kNameLengths[i];
  return starts;
}();
static_assert(kNameStarts.back() == sizeof(kNameText) - 1);

}  // namespace

std::string_view CommonStrings::text_of(std::size_t index) {
  if (index < kAsciiCount) return std::string_view(&kAsciiUnits[index], 1);
  if (index == kAsciiCount) return std::string_view("", 0);
  // The empty string takes one index, so kAsciiCount + 1 is name 0.
  const std::size_t name = index - kAsciiCount - 1;
  if (name >= kNameCount) [[unlikely]]
    base::fatal("string indices out of bounds");
  return std::string_view(kNameText + kNameStarts[name], kNameLengths[name]);
}

}  // namespace kestrune
