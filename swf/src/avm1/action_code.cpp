/*
 * Maps AVM1 action bytes to kinds and names and back. The name and code tables are both expanded
 * from one macro list, so a kind's numeric value indexes either of them. KIND_BY_CODE inverts the
 * code table at compile time, which makes each lookup from a byte a single array access.
 */
#include "swf/avm1/action_code.hpp"

#include <array>

#include <fmt/format.h>

namespace swf::avm1 {
namespace {

constexpr std::array<std::string_view, KNOWN_ACTION_COUNT> KIND_NAMES = {
#define OSTREL_AVM1_ACTION_NAME(name, code) #name,
    OSTREL_AVM1_ACTIONS(OSTREL_AVM1_ACTION_NAME)
#undef OSTREL_AVM1_ACTION_NAME
};

constexpr std::array<std::uint8_t, KNOWN_ACTION_COUNT> KIND_CODES = {
#define OSTREL_AVM1_ACTION_BYTE(name, code) code,
    OSTREL_AVM1_ACTIONS(OSTREL_AVM1_ACTION_BYTE)
#undef OSTREL_AVM1_ACTION_BYTE
};

// Code byte to kind; every byte not in the table is Unknown.
constexpr std::array<ActionKind, 256> KIND_BY_CODE = [] {
  std::array<ActionKind, 256> table{};
  // Without this fill, unlisted bytes would keep the value 0, which is the kind of the first table
  // entry.
  table.fill(ActionKind::Unknown);
  for (std::size_t i = 0; i < KNOWN_ACTION_COUNT; ++i) table[KIND_CODES[i]] = static_cast<ActionKind>(i);
  return table;
}();

constexpr bool names_sorted() {
  for (std::size_t i = 1; i < KNOWN_ACTION_COUNT; ++i) {
    // The strict comparison also rejects duplicate names.
    if (!(KIND_NAMES[i - 1] < KIND_NAMES[i])) return false;
  }
  return true;
}
static_assert(names_sorted(), "action table must stay in alphabetical order");
static_assert(KNOWN_ACTION_COUNT == 100);

}  // namespace

std::optional<ActionCode> action_code_from_u8(std::uint8_t code) {
  if (KIND_BY_CODE[code] == ActionKind::Unknown) return std::nullopt;
  // The cast is reached only for listed bytes.
  return static_cast<ActionCode>(code);
}

ActionKind action_kind_of(std::uint8_t code) { return KIND_BY_CODE[code]; }

// A kind outside the table yields 0.
std::uint8_t action_kind_code(ActionKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < KNOWN_ACTION_COUNT ? KIND_CODES[i] : 0;
}

std::string_view action_kind_name(ActionKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < KNOWN_ACTION_COUNT ? KIND_NAMES[i] : std::string_view("Unknown");
}

// An unlisted byte keeps its value in decimal: 0xFE would print as "Unknown(254)".
std::string action_code_name(std::uint8_t code) {
  ActionKind kind = KIND_BY_CODE[code];
  if (kind == ActionKind::Unknown) return fmt::format("Unknown({})", code);
  return std::string(action_kind_name(kind));
}

}  // namespace swf::avm1
