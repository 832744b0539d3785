/*
 * Turns platform and player settings into the strings and sizes that describe the system. The
 * functions share no state and can be called in any order; most are plain mappings from an enum
 * value to fixed text.
 */
#include "core/runtime/system_info.hpp"

#include <array>
#include <cmath>

#include "fmt/format.h"

namespace kestrune {

std::string_view os_code(Manufacturer manufacturer) {
  switch (manufacturer) {
    case Manufacturer::Windows: return "WIN";
    case Manufacturer::Macintosh: return "MAC";
    case Manufacturer::Linux: return "LNX";
    case Manufacturer::Other: break;
  }
  return "";
}

std::string version_string(std::string_view os_code, std::uint32_t player_version) {
  // Code "LNX" with player version 32 gives "LNX 32,0,0,0".
  return fmt::format("{} {},0,0,0", os_code, player_version);
}

std::string_view os_name(const SystemInfo& info, bool desktop_runtime) {
  // Windows gets a fixed name chosen by runtime; other systems report info.os unchanged.
  if (info.manufacturer != Manufacturer::Windows) return info.os;
  return desktop_runtime ? "Windows 10" : "Windows 8";
}

std::string language_code(Language language, std::uint32_t player_version) {
  // Indexed by the numeric value of Language, so the order must follow that enum. English and
  // values past the end never read the table: they give "en-US" below version 7 and "en" from 7
  // on.
  static constexpr std::array<std::string_view, 21> codes = {"cs", "da", "nl",    "",   "fi", "fr",    "de",
                                                             "hu", "it", "ja",    "ko", "no", "xu",    "pl",
                                                             "pt", "ru", "zh-CN", "es", "sv", "zh-TW", "tr"};
  const auto index = static_cast<std::size_t>(language);
  if (language == Language::English || index >= codes.size()) return player_version < 7 ? "en-US" : "en";
  return std::string(codes[index]);
}

double logical_pixels(std::uint32_t physical, double scale_factor) {
  // A zero, negative or NaN scale counts as 1. 1001 pixels at scale 2 give 500.5, rounded to 501.
  return std::round(static_cast<double>(physical) / (scale_factor > 0 ? scale_factor : 1.0));
}

std::string_view script_sandbox_name(SandboxType type) {
  switch (type) {
    case SandboxType::Remote: return "remote";
    case SandboxType::LocalWithFile: return "localWithFile";
    case SandboxType::LocalWithNetwork: return "localWithNetwork";
    case SandboxType::LocalTrusted: return "localTrusted";
    case SandboxType::Application: return "application";
  }
  return "localTrusted";
}

}  // namespace kestrune
