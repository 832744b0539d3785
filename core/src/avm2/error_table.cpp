// The standard run-time error messages, by id, from the rows of
// error_table.hpp. The ids with a message are the ranges below; every id
// with a row has its standard text, and the others of the ranges read
// "Error #<id>" until their row is added.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/error_table.hpp"

namespace kestrune::avm2::error_messages {

namespace {

struct IdRange {
  std::uint16_t first, last;
};

// Every id that has a message, as inclusive ranges (705 ids).
constexpr IdRange kIdRanges[] = {
    {1000, 1035}, {1037, 1047}, {1049, 1054}, {1056, 1061}, {1063, 1098}, {1100, 1104}, {1107, 1129}, {1131, 1132},
    {1500, 1508}, {1510, 1521}, {2000, 2015}, {2017, 2039}, {2041, 2042}, {2044, 2044}, {2046, 2049}, {2051, 2063},
    {2065, 2071}, {2073, 2075}, {2077, 2079}, {2082, 2103}, {2105, 2116}, {2118, 2119}, {2121, 2127}, {2129, 2134},
    {2136, 2196}, {2200, 2205}, {2500, 2502}, {3000, 3016}, {3100, 3141}, {3143, 3143}, {3200, 3230}, {3300, 3370},
    {3400, 3402}, {3500, 3503}, {3600, 3732}, {3735, 3792}, {3800, 3807},
};

struct Row {
  std::uint16_t id;
  ErrorClassRole cls;
  std::string_view text;
};

constexpr Row kRows[] = {
#define OSTREL_AVM2_ERROR_ROW(id, name, cls, text) {id, ErrorClassRole::cls, text},
    OSTREL_AVM2_ERRORS(OSTREL_AVM2_ERROR_ROW)
#undef OSTREL_AVM2_ERROR_ROW
};

constexpr std::uint32_t kFirstId = 1000;
constexpr std::uint32_t kLastId = 3807;

constexpr bool id_in_ranges(std::uint32_t id) {
  for (const IdRange& r : kIdRanges)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

constexpr bool rows_in_order() {
  std::uint32_t previous = 0;
  for (const Row& row : kRows) {
    if (row.id <= previous || !id_in_ranges(row.id)) return false;
    previous = row.id;
  }
  return true;
}
static_assert(rows_in_order(), "error rows ascend by id, each id once, within the ranges");

struct Table {
  std::array<std::optional<std::string_view>, kLastId - kFirstId + 1> templates{};
  std::array<bool, kLastId - kFirstId + 1> standard{};
  std::vector<std::string> placeholders;  // storage of the "Error #N" texts
};

const Table& table() {
  static const Table t = [] {
    Table t;
    std::size_t in_ranges = 0;
    for (const IdRange& r : kIdRanges) in_ranges += r.last - r.first + 1u;
    t.placeholders.reserve(in_ranges);
    for (const Row& row : kRows) {
      t.templates[row.id - kFirstId] = row.text;
      t.standard[row.id - kFirstId] = true;
    }
    for (const IdRange& r : kIdRanges)
      for (std::uint32_t id = r.first; id <= r.last; ++id) {
        if (t.templates[id - kFirstId]) continue;
        t.placeholders.push_back("Error #" + std::to_string(id));
        t.templates[id - kFirstId] = t.placeholders.back();
      }
    return t;
  }();
  return t;
}

}  // namespace

std::optional<std::string_view> message_template(std::uint32_t id) {
  if (id < kFirstId || id > kLastId) return std::nullopt;
  return table().templates[id - kFirstId];
}

bool has_standard_text(std::uint32_t id) {
  if (id < kFirstId || id > kLastId) return false;
  return table().standard[id - kFirstId];
}

}  // namespace kestrune::avm2::error_messages

namespace kestrune::avm2 {

ErrorClassRole error_class(ErrorId id) {
  switch (id) {
#define OSTREL_AVM2_ERROR_CLASS(number, name, cls, text) \
  case ErrorId::name: return ErrorClassRole::cls;
    OSTREL_AVM2_ERRORS(OSTREL_AVM2_ERROR_CLASS)
#undef OSTREL_AVM2_ERROR_CLASS
  }
  base::fatal("an error id without a row");
}

}  // namespace kestrune::avm2
