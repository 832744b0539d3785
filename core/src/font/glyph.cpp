/*
 * Draws glyphs and tests points against them, whether they come from SWF outlines, drawings or
 * bitmaps. Backend resources are created on first use: rendering asks for a handle, which converts
 * or registers the glyph if needed and then picks the matching draw command. SWF shapes and
 * bitmaps keep their state in shared cells, so glyphs sharing a cell also share the conversion and
 * the registration. A glyph with nothing to draw yields an empty handle and is skipped.
 */
#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/font/font.hpp"
#include "render/shape_paths.hpp"
#include "render/shape_utils.hpp"

namespace kestrune::font {

namespace {

// Both edges count as inside, so a point exactly on x_max or y_max passes.
bool inside(const swf::Rectangle& r, swf::Point p) {
  return p.x.value >= r.x_min.value && p.x.value <= r.x_max.value && p.y.value >= r.y_min.value &&
         p.y.value <= r.y_max.value;
}

// A glyph drawing's fills decide; glyph drawings have no strokes.
bool drawing_hit_test(const Drawing& drawing, swf::Point point) {
  if (drawing.is_empty() || !inside(drawing.shape_bounds(), point)) return false;
  for (const auto& path : drawing.paths()) {
    if (const auto* fill = std::get_if<DrawingFill>(&path)) {
      if (render::shape_utils::draw_command_fill_hit_test(fill->commands, fill->rule, point)) return true;
    }
  }
  // The current fill is tested separately from the stored paths, so an outline that was never
  // closed off into a path can still be hit.
  if (const auto& fill = drawing.current_fill())
    return render::shape_utils::draw_command_fill_hit_test(fill->commands, fill->rule, point);
  return false;
}

}  // namespace

const swf::DefineShape& SwfGlyphShape::built() const {
  // The first call replaces the raw glyph with its converted shape in place. The conversion
  // finishes before the assignment destroys the glyph it reads from, and later calls go straight
  // to the return.
  if (const auto* glyph = std::get_if<swf::Glyph>(&shape)) shape = render::shape_utils::glyph_to_shape(*glyph);
  return std::get<swf::DefineShape>(shape);
}

GlyphHandle Glyph::shape_handle(render::RenderBackend& backend) const {
  if (const auto* swf_shape = std::get_if<std::shared_ptr<SwfGlyphShape>>(&shape)) {
    const SwfGlyphShape& cell = **swf_shape;
    const swf::DefineShape& built = cell.built();
    // The handle is kept without a note of its backend, so later calls have to pass the same one.
    if (!cell.handle) {
      render::EmptyBitmapSource no_bitmaps;
      cell.handle = backend.register_shape(render::ShapePaths::from_swf_shape(built), no_bitmaps);
    }
    return *cell.handle;
  }
  if (const auto* drawing = std::get_if<Drawing>(&shape)) {
    if (drawing->is_empty()) return std::monostate{};
    return drawing->render_handle(backend);
  }
  if (const auto* bitmap_box = std::get_if<std::shared_ptr<GlyphBitmap>>(&shape)) {
    const GlyphBitmap& bitmap = **bitmap_box;
    if (!bitmap.registered) {
      // The pixels are moved out on the first registration, so they exist only until then. The
      // result is kept even when it is an error, which means a failed bitmap is not tried again.
      if (!bitmap.pending) base::fatal("Bitmap should be available before registering");
      bitmap.registered = backend.register_bitmap(std::move(*bitmap.pending));
      bitmap.pending.reset();
    }
    if (!*bitmap.registered) {
      // Logged once per glyph: a missing glyph would otherwise log on every frame.
      if (!bitmap.failure_logged) {
        base::log::error(LOG_TARGET_FONT, "Failed to register glyph as a bitmap: {}, glyphs will be missing",
                         bitmap.registered->error().message());
        bitmap.failure_logged = true;
      }
      return std::monostate{};
    }
    return GlyphBitmapHandle{**bitmap.registered, bitmap.x_offset};
  }
  return std::monostate{};
}

void Glyph::render(GlyphRenderContext& context) const {
  const GlyphHandle handle = shape_handle(context.backend);
  if (const auto* shape_handle = std::get_if<render::ShapeHandle>(&handle)) {
    context.commands.render_shape(*shape_handle, context.transforms.transform());
  } else if (const auto* bitmap = std::get_if<GlyphBitmapHandle>(&handle)) {
    render::Transform offset;
    offset.matrix = render::Matrix::translate(bitmap->x_offset, swf::Twips(0));
    // Pushed for this bitmap alone; without the matching pop the glyphs drawn afterwards would
    // inherit the shift.
    context.transforms.push(offset);
    context.commands.render_bitmap(bitmap->handle, context.transforms.transform(), true, render::PixelSnapping::Auto);
    context.transforms.pop();
  }
}

bool Glyph::hit_test(swf::Point point, const render::Matrix& matrix) const {
  if (const auto* swf_shape = std::get_if<std::shared_ptr<SwfGlyphShape>>(&shape)) {
    const swf::DefineShape& built = (*swf_shape)->built();
    // The cheap bounds test spares the outline test for points that cannot hit.
    if (!inside(built.shape_bounds, point)) return false;
    return render::shape_utils::shape_hit_test(built, point, matrix);
  }
  if (const auto* drawing = std::get_if<Drawing>(&shape)) return drawing_hit_test(*drawing, point);
  // A bitmap glyph counts as hit at any point, with no look at its pixels or bounds, and a glyph
  // without a shape is never hit.
  return is_bitmap();
}

}  // namespace kestrune::font
