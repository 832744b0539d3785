#pragma once
// The capabilities the engine reports to scripts (System.capabilities and friends).
#include <cstdint>
#include <string>
#include <string_view>

#include "common/swf_movie.hpp"
#include "core/runtime/i18n.hpp"

namespace kestrune {

enum class Manufacturer : std::uint8_t { Windows, Macintosh, Linux, Other };

// Bit numbers of SystemInfo::capabilities.
enum class Capability : std::uint8_t {
  AvHardwareAllowed = 0,
  Accessibility,
  Audio,
  AudioEncoder,
  EmbeddedVideo,
  Ime,
  Mp3,
  Printing,
  ScreenBroadcast,
  ScreenPlayback,
  StreamingAudio,
  StreamingVideo,
  VideoEncoder,
  Debugger,
  LocalFileReadAllowed,
  Process64Bit,
  Process32Bit,
  AcrobatEmbedded,
  Tls,
  WindowlessAllowed,
};

struct SystemInfo {
  std::string h264_level = "5.1";
  Manufacturer manufacturer = Manufacturer::Linux;
  std::string other_manufacturer;  // used with Manufacturer::Other
  std::uint32_t capabilities = 0;
  float pixel_aspect_ratio = 1.0f;
  float screen_dpi = 72.0f;
  bool exact_settings = true;
  bool use_codepage = false;
  std::string screen_color = "color";
  std::string player_type = "StandAlone";
  std::string cpu_architecture = "x86";
  std::string os = "Linux";
  Language language = Language::English;

  bool has(Capability c) const { return (capabilities >> static_cast<unsigned>(c)) & 1u; }
};

// The answers both script machines give from these properties, so that a
// movie of either kind sees the same player.

// The operating system's code: "WIN", "MAC", "LNX" or "".
std::string_view os_code(Manufacturer manufacturer);
// The code and the player version: "LNX 32,0,0,0".
std::string version_string(std::string_view os_code, std::uint32_t player_version);
// The operating system's name: the Windows release of the runtime kind on
// Windows (the desktop-application runtime is "Windows 10"), else `os`.
std::string_view os_name(const SystemInfo& info, bool desktop_runtime);
// The language's code; English is "en-US" before player 7 and "en" after.
std::string language_code(Language language, std::uint32_t player_version);
// A viewport extent in physical pixels as logical pixels, halves rounded
// away from zero (a scale of 0 or less counts as 1).
double logical_pixels(std::uint32_t physical, double scale_factor);
// "remote", "localWithFile", "localWithNetwork", "localTrusted" or "application".
std::string_view script_sandbox_name(SandboxType type);

}  // namespace kestrune
