#pragma once
// The capabilities the engine reports to scripts (System.capabilities and friends).
#include <cstdint>
#include <string>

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

}  // namespace kestrune
