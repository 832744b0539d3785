/*
 * Turns the ten digit groups of one prefix into textures, with a bind group for each ordered pair
 * of digits, and works out where a glyph lands in the window. The set holds nothing that depends
 * on a renderer's position, which is what lets several renderers share it; glyph_rect adds the
 * position afterwards, using the scale and offset stored in the set. union_rect gives the area
 * that covers two such places during a fade.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "morvath/metadata/text_values.hpp"
#include "morvath/renderer/svg/element/glyph_set.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::element {

RendererResult<std::shared_ptr<const GlyphSet>> build_glyph_set(const std::string& prefix,
                                                                const ElementPrepareContext& context) {
  const morvath::svg::Drawing& drawing = *context.drawing;
  const CanvasPlacement canvas = canvas_placement(context);
  const float scale = canvas.scale;
  auto set = std::make_shared<GlyphSet>();
  set->scale = scale;
  set->offset = canvas.offset;

  // The ten digits are rasterised before the first texture is made, so a digit that fails ends the
  // build before it takes budget or GPU memory.
  std::vector<morvath::svg::ElementRaster> rasters;
  rasters.reserve(10);
  for (int digit = 0; digit < 10; ++digit) {
    rasters.push_back(OSTREL_TRY(
        morvath::svg::raster::rasterize_element_cropped(drawing, fmt::format("{}_{}", prefix, digit), scale)));
  }
  // Start values that the first glyph replaces whatever its extent.
  float top = INFINITY;
  float bottom = -INFINITY;
  for (std::size_t digit = 0; digit < rasters.size(); ++digit) {
    morvath::svg::ElementRaster& raster = rasters[digit];
    const std::string label = fmt::format("Glyph {} {} Texture", prefix, digit);
    // Charged before the texture is created, so a refusal costs no GPU memory.
    OSTREL_TRY(context.budget->take(raster.image.width, raster.image.height, label));
    auto texture = gpu_context::create_texture_bind_group(context.device, context.queue, raster.image, label);
    if (!texture) return std::unexpected(std::move(texture.error()));
    top = std::min(top, raster.content_min.second);
    bottom = std::max(bottom, raster.content_max.second);
    set->glyphs.push_back(Glyph{raster.content_min, raster.content_max, raster.origin, raster.image.width,
                                raster.image.height, std::move(*texture)});
  }
  // One vertical centre for the ten digits: a highest top of 10 and a lowest bottom of 52 give 31.
  // Centring each glyph on its own height would make digits of different heights jump up and down
  // as the value changes.
  set->centre_y = (top + bottom) / 2.0f;

  // Every pair, whether or not a renderer of this prefix fades: the set is shared.
  set->fade_groups.reserve(set->glyphs.size() * set->glyphs.size());
  // from is the outer loop, so the group for a pair sits at from * 10 + to, which the renderer
  // counts on. Pairs of equal digits are made too, as leaving them out would shift the later
  // indices.
  for (std::size_t from = 0; from < set->glyphs.size(); ++from) {
    for (std::size_t to = 0; to < set->glyphs.size(); ++to) {
      auto group = context.device.create_bind_group({fmt::format("{} Fade {} to {}", prefix, from, to),
                                                     context.pipelines->fade->digits_layout,
                                                     {{0, set->glyphs[from].texture.view},
                                                      {1, set->glyphs[to].texture.view},
                                                      {2, context.pipelines->fade->sampler}}});
      if (!group) return std::unexpected(std::move(group.error()));
      set->fade_groups.push_back(std::move(*group));
    }
  }
  return std::shared_ptr<const GlyphSet>(std::move(set));
}

// Centres the glyph's visible content on the position across, and the set's common centre on it
// down, then goes from canvas units to window pixels. With position 100, content from 20 to 40,
// origin 19, scale 2 and offset 5, x is (100 - 30 + 19) * 2 + 5 = 183.
GlyphRect glyph_rect(const GlyphSet& set, const Glyph& glyph, metadata::Point position) {
  // Whole pixels, so that the texture, drawn at its own size, is not smeared between neighbouring
  // pixels.
  auto nearest = [](float value) { return metadata::saturating_i32(std::round(value)); };
  const float x = (position.first - (glyph.content_min.first + glyph.content_max.first) / 2.0f + glyph.origin.first) *
                      set.scale +
                  set.offset.first;
  const float y = (position.second - set.centre_y + glyph.origin.second) * set.scale + set.offset.second;
  return GlyphRect{nearest(x), nearest(y), glyph.width, glyph.height};
}

// Smallest rectangle holding both: x 10 with width 20 and x 25 with width 10 give x 10 and width
// 25. The far edges are added in 64 bits, where a 32-bit sum could overflow.
GlyphRect union_rect(const GlyphRect& a, const GlyphRect& b) {
  const std::int64_t left = std::min(a.x, b.x);
  const std::int64_t top = std::min(a.y, b.y);
  const std::int64_t right = std::max<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  const std::int64_t bottom = std::max<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  return GlyphRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace morvath::renderer::svg::element
