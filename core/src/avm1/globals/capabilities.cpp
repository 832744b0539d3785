/*
 * Answers the script's questions about the player and the system. Text and number getters take a
 * Snapshot, which is filled from the SystemHost or from defaults when there is none, while the
 * yes/no getters ask the host directly. The server string gathers the same facts into one encoded
 * list of key and value pairs, reusing the manufacturer and language helpers so that it agrees
 * with the single properties.
 */
#include "core/avm1/globals/capabilities.hpp"

#include "core/avm1/form_values.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "fmt/format.h"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::capabilities {

namespace {

// What a script sees when it runs without a player.
struct Snapshot {
  SystemInfo info;
  std::uint32_t version = 32;
  render::ViewportDimensions viewport;
};

// Taken anew on each call, so a changed viewport or setting shows at the next read. Without a host
// the version still comes from the running context, and the viewport keeps its default values.
Snapshot snapshot(Activation& a) {
  if (SystemHost* host = system_host(a)) return {host->system_info(), host->player_version(), host->viewport()};
  return {SystemInfo{}, a.context().avm1.player_version(), {}};
}

Value text(Activation& a, std::string_view s) { return Value(AvmString::new_utf8(a.mc(), s)); }

template <Capability C>
Result<Value> has(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  // Without a host the answer is false whatever a default SystemInfo might hold, because no
  // snapshot is involved.
  return Value(host && host->system_info().has(C));
}
// The three flags reported the other way round.
template <Capability C>
Result<Value> disabled(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  // The negation covers the host test too, so without a host these flags read true, meaning
  // disabled.
  return Value(!(host && host->system_info().has(C)));
}

// The result may point into info, so it must not outlive that object; manufacturer_text copies it
// at once.
std::string_view manufacturer_name(const SystemInfo& info) {
  switch (info.manufacturer) {
    case Manufacturer::Windows: return "Windows";
    case Manufacturer::Macintosh: return "Macintosh";
    case Manufacturer::Linux: return "Linux";
    // Leaves the switch so that the free-form name below is used.
    case Manufacturer::Other: break;
  }
  return info.other_manufacturer;
}

// Every byte but ASCII letters and digits as %XX.
std::string percent_encode(std::string_view s) {
  std::string out;
  for (const char c : s) {
    // Going through unsigned char matters: isalnum is undefined for negative values, which plain
    // char can hold for bytes above 0x7F.
    const auto b = static_cast<unsigned char>(c);
    // The range test keeps out high bytes that a locale may count as letters. A space, for
    // example, becomes %20.
    if (std::isalnum(b) && b < 0x80) out += c;
    else out += fmt::format("%{:02X}", b);
  }
  return out;
}

// With no precision given, fmt writes the shortest digits that read back as the same float, so
// 0.1f gives 0.1 and not the longer digits of its double value.
std::string float_text(float f) { return fmt::format("{}", f); }

Result<Value> pixel_aspect_ratio(Activation& a, Object, std::span<const Value>) {
  return Value(static_cast<double>(snapshot(a).info.pixel_aspect_ratio));
}
Result<Value> screen_color(Activation& a, Object, std::span<const Value>) {
  return text(a, snapshot(a).info.screen_color);
}
Result<Value> screen_dpi(Activation& a, Object, std::span<const Value>) {
  return Value(static_cast<double>(snapshot(a).info.screen_dpi));
}
Result<Value> resolution_x(Activation& a, Object, std::span<const Value>) {
  const auto v = snapshot(a).viewport;
  // The size passes through logical_pixels with the scale factor, unlike the R pair of
  // server_string, which prints width and height as stored.
  return Value(logical_pixels(v.width, v.scale_factor));
}
Result<Value> resolution_y(Activation& a, Object, std::span<const Value>) {
  const auto v = snapshot(a).viewport;
  return Value(logical_pixels(v.height, v.scale_factor));
}
Result<Value> server(Activation& a, Object, std::span<const Value>) {
  // The copy has to live in a local, since server_string takes the info by reference.
  const auto s = snapshot(a);
  return text(a, server_string(s.info, s.version, s.viewport));
}
Result<Value> version(Activation& a, Object, std::span<const Value>) {
  const auto s = snapshot(a);
  return text(a, version_string(os_code(s.info.manufacturer), s.version));
}
Result<Value> player_type(Activation& a, Object, std::span<const Value>) {
  return text(a, snapshot(a).info.player_type);
}
Result<Value> max_level_idc(Activation& a, Object, std::span<const Value>) {
  return text(a, snapshot(a).info.h264_level);
}
Result<Value> manufacturer(Activation& a, Object, std::span<const Value>) {
  const auto s = snapshot(a);
  return text(a, manufacturer_text(s.info, s.version));
}
Result<Value> os(Activation& a, Object, std::span<const Value>) { return text(a, os_name(snapshot(a).info, false)); }
Result<Value> cpu(Activation& a, Object, std::span<const Value>) { return text(a, snapshot(a).info.cpu_architecture); }
Result<Value> language(Activation& a, Object, std::span<const Value>) {
  const auto s = snapshot(a);
  // The player version takes part in choosing the code, as it does for the L pair in
  // server_string.
  return text(a, language_code(s.info.language, s.version));
}

}  // namespace

std::string manufacturer_text(const SystemInfo& info, std::uint32_t player_version) {
  // The prefix depends on the version: 9 with Windows gives "Kestrune Windows", 8 gives "Kestrune
  // Classic Windows".
  return (player_version >= 9 ? "Kestrune " : "Kestrune Classic ") + std::string(manufacturer_name(info));
}

// Pairs are appended in the order they appear in the result, so moving a line or a table row
// changes the string that scripts see.
std::string server_string(const SystemInfo& info, std::uint32_t player_version, render::ViewportDimensions viewport) {
  // Flags are written as the single letters t and f.
  const auto tf = [](bool b) { return std::string(b ? "t" : "f"); };
  FormValues pairs;
  static constexpr std::pair<std::string_view, Capability> flags[] = {
      {"A", Capability::Audio},
      {"SA", Capability::StreamingAudio},
      {"SV", Capability::StreamingVideo},
      {"EV", Capability::EmbeddedVideo},
      {"MP3", Capability::Mp3},
      {"AE", Capability::AudioEncoder},
      {"VE", Capability::VideoEncoder},
      {"ACC", Capability::Accessibility},
      {"PR", Capability::Printing},
      {"SP", Capability::ScreenPlayback},
      {"SB", Capability::ScreenBroadcast},
      {"DEB", Capability::Debugger},
  };
  for (const auto& [key, flag] : flags) pairs.emplace_back(key, tf(info.has(flag)));
  // This value and OS are percent-encoded on their own before form_urlencode goes over the full
  // list; the other values get only that last pass.
  pairs.emplace_back("M", percent_encode(manufacturer_text(info, player_version)));
  pairs.emplace_back("R", fmt::format("{}x{}", viewport.width, viewport.height));
  pairs.emplace_back("COL", info.screen_color);
  pairs.emplace_back("AR", float_text(info.pixel_aspect_ratio));
  pairs.emplace_back("OS", percent_encode(info.os));
  pairs.emplace_back("L", language_code(info.language, player_version));
  pairs.emplace_back("IME", tf(info.has(Capability::Ime)));
  pairs.emplace_back("PT", info.player_type);
  // AVD and LFD state what is disabled, so the allowed capability is negated, in line with the
  // disabled getters.
  pairs.emplace_back("AVD", tf(!info.has(Capability::AvHardwareAllowed)));
  pairs.emplace_back("LFD", tf(!info.has(Capability::LocalFileReadAllowed)));
  pairs.emplace_back("DP", float_text(info.screen_dpi));
  return request::form_urlencode(pairs);
}

// No entry is given a setter. The has and disabled templates are instantiated once per capability,
// so a new flag needs just a row here and a new count below.
std::span<const Declaration> declarations() {
  static const Declaration t[] = {
      decl::property("hasAccessibility", has<Capability::Accessibility>),
      decl::property("pixelAspectRatio", pixel_aspect_ratio),
      decl::property("screenColor", screen_color),
      decl::property("screenDPI", screen_dpi),
      decl::property("screenResolutionY", resolution_y),
      decl::property("screenResolutionX", resolution_x),
      decl::property("hasTLS", has<Capability::Tls>),
      decl::property("hasVideoEncoder", has<Capability::VideoEncoder>),
      decl::property("hasAudioEncoder", has<Capability::AudioEncoder>),
      decl::property("hasMP3", has<Capability::Mp3>),
      decl::property("hasAudio", has<Capability::Audio>),
      decl::property("serverString", server),
      decl::property("version", version),
      decl::property("hasStreamingAudio", has<Capability::StreamingAudio>),
      decl::property("hasStreamingVideo", has<Capability::StreamingVideo>),
      decl::property("hasEmbeddedVideo", has<Capability::EmbeddedVideo>),
      decl::property("hasPrinting", has<Capability::Printing>),
      decl::property("hasScreenPlayback", has<Capability::ScreenPlayback>),
      decl::property("hasScreenBroadcast", has<Capability::ScreenBroadcast>),
      decl::property("isDebugger", has<Capability::Debugger>),
      decl::property("playerType", player_type),
      decl::property("avHardwareDisable", disabled<Capability::AvHardwareAllowed>),
      decl::property("localFileReadDisable", disabled<Capability::LocalFileReadAllowed>),
      decl::property("windowlessDisable", disabled<Capability::WindowlessAllowed>),
      decl::property("maxLevelIDC", max_level_idc),
      decl::property("isEmbeddedInAcrobat", has<Capability::AcrobatEmbedded>),
      decl::property("manufacturer", manufacturer),
      decl::property("os", os),
      decl::property("cpuArchitecture", cpu),
      decl::property("language", language),
      decl::property("hasIME", has<Capability::Ime>),
      decl::property("supports32BitProcesses", has<Capability::Process32Bit>),
      decl::property("supports64BitProcesses", has<Capability::Process64Bit>),
  };
  static_assert(std::size(t) == 33);
  return t;
}

}  // namespace kestrune::avm1::globals::capabilities
