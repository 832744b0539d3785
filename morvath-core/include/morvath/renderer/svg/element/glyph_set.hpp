#pragma once
// The ten glyphs "{prefix}_0" to "{prefix}_9" of a glyph element, each cut out
// tightly at the window's scale, and where one goes for a marker.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/bind_group.hpp"
#include "morvath/metadata/clock_element.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/element/element_renderer.hpp"

namespace morvath::renderer::svg::element {

struct Glyph {
  metadata::Point content_min;  // visible pixels, canvas units
  metadata::Point content_max;
  metadata::Point origin;   // top-left corner of the layer box, canvas units
  std::uint32_t width = 0;  // the glyph image, pixels
  std::uint32_t height = 0;
  gpu_context::TextureBinding texture;
};

// The ten glyphs of one prefix at one scale, shared by every renderer of that
// prefix in one preparation; never changed once made.
struct GlyphSet {
  std::vector<Glyph> glyphs;
  std::vector<gpu::BindGroup> fade_groups;  // "{prefix} Fade {from} to {to}", index from * 10 + to
  float centre_y = 0;                       // the middle of all glyphs' visible pixels, canvas units
  metadata::Point offset;                   // the fitted drawing's top-left corner in the window, pixels
  float scale = 1;                          // window pixels per canvas unit
};

[[nodiscard]] RendererResult<std::shared_ptr<const GlyphSet>> build_glyph_set(const std::string& prefix,
                                                                              const ElementPrepareContext& context);

// Window-pixel rectangle, y downwards.
struct GlyphRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const GlyphRect&) const = default;
};

// Where glyph `glyph` of `set` goes for a marker at `position`: its visible
// pixels centred on the marker's x, and the middle of all glyphs' joint height on
// the marker's y.
GlyphRect glyph_rect(const GlyphSet& set, const Glyph& glyph, metadata::Point position);
// The smallest rectangle holding both.
GlyphRect union_rect(const GlyphRect& a, const GlyphRect& b);

}  // namespace morvath::renderer::svg::element
