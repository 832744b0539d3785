#pragma once
// Short builders for test strings over literals (static storage, so the views
// stay valid).
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "wstr/wstr.hpp"

namespace wstr {
// Failure messages show strings in their debug form.
inline void PrintTo(WStr s, std::ostream* os) { *os << s.debug() << (s.is_wide() ? " (wide)" : ""); }
inline void PrintTo(const WString& s, std::ostream* os) { PrintTo(s.as_wstr(), os); }
}  // namespace wstr

namespace wstr::testing {

inline WStr N(std::string_view latin1) { return WStr::from_latin1(latin1); }
inline WStr W(std::u16string_view units) { return WStr::from_wide(units); }

// The units of a string, for comparing with expected unit lists.
inline std::vector<std::uint16_t> units(WStr s) { return {s.begin(), s.end()}; }

// A hasher that records the bytes it is fed.
struct RecordingHasher {
  std::vector<std::uint8_t> bytes;
  void write(const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
};

}  // namespace wstr::testing
