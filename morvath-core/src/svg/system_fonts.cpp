#include <fontconfig/fontconfig.h>

#include <mutex>

#include "base/log.hpp"
#include "morvath/svg/system_fonts.hpp"

namespace morvath::svg::raster {

namespace {

constexpr std::string_view kSystemFontsLog = "morvath_core::svg::raster";

// Faces written for other systems name these families through the generic
// names; where they are not installed fontconfig's own choices remain.
constexpr const char* kGenericFamilies = R"(<?xml version="1.0"?>
<fontconfig>
  <alias><family>serif</family><prefer><family>Times New Roman</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>Arial</family></prefer></alias>
  <alias><family>cursive</family><prefer><family>Comic Sans MS</family></prefer></alias>
  <alias><family>fantasy</family><prefer><family>Impact</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>Courier New</family></prefer></alias>
</fontconfig>
)";

SystemFonts load() {
  SystemFonts fonts;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) {
    base::log::warn(kSystemFontsLog, "Cannot load the font configuration: text will not be drawn");
    return fonts;
  }
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kGenericFamilies), FcFalse);
  // The text shaper reads the current configuration when it first needs fonts.
  FcConfigSetCurrent(config);
  if (FcFontSet* set = FcConfigGetFonts(config, FcSetSystem)) fonts.face_count = static_cast<std::size_t>(set->nfont);
  FcConfigDestroy(config);  // the current configuration keeps its own reference
  base::log::debug(kSystemFontsLog, "Loaded system fonts: {} faces", fonts.face_count);
  return fonts;
}

}  // namespace

const SystemFonts& system_fonts() {
  static std::once_flag once;
  static SystemFonts fonts;
  std::call_once(once, [] { fonts = load(); });
  return fonts;
}

}  // namespace morvath::svg::raster
