#pragma once
// The fonts that text in SVG drawings is shaped with.
#include <cstddef>

namespace morvath::svg::raster {

struct SystemFonts {
  std::size_t face_count = 0;
};

// The process's font database, loaded on first use (slow: every installed font
// is scanned) and shared read-only afterwards; generic families prefer "Times New
// Roman", "Arial", "Comic Sans MS", "Impact" and "Courier New" when installed.
const SystemFonts& system_fonts();

}  // namespace morvath::svg::raster
