/*
 * Renders a drawing, or one group of it, into RGBA images through librsvg and Cairo. The element
 * functions share a path: find_group checks the id, isolate supplies a tree free of ancestor
 * effects, and draw or layer_box works on that tree. draw renders to a temporary Cairo surface and
 * copies the pixels into the Image. Once the group and its tree are found, a failure to size or
 * draw it is reported as having no visible area.
 */
#include "morvath/svg/raster.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "morvath/metadata/text_values.hpp"
#include "morvath/svg/rsvg_library.hpp"

namespace morvath::svg::raster {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

Error not_found(std::string_view id) { return Error{ErrorKind::Svg, fmt::format("Element '{}' not found in SVG", id)}; }
Error not_a_group(std::string_view id) {
  return Error{ErrorKind::Svg, fmt::format("Element '{}' must be a group <g>", id)};
}
Error no_visible_area(std::string_view id) {
  return Error{ErrorKind::Svg, fmt::format("Element '{}' has no visible area", id)};
}

// Cairo draws into native-endian 32-bit ARGB words; images are RGBA bytes. Both
// are premultiplied.
void copy_pixels(cairo_surface_t* surface, Image& image) {
  // Cairo may still hold back drawing operations, so the surface is flushed before its memory is
  // read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride is the row length in bytes and may exceed four times the width, so row starts are
  // computed from it.
  int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* out = &image.pixels[std::size_t{y} * image.width * 4];
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // The shifts work on the word's value and so do not depend on byte order: 0x80402010 is
      // written as the bytes 40, 20, 10, 80.
      std::uint32_t argb = row[x];
      out[4 * x + 0] = static_cast<std::uint8_t>(argb >> 16);
      out[4 * x + 1] = static_cast<std::uint8_t>(argb >> 8);
      out[4 * x + 2] = static_cast<std::uint8_t>(argb);
      out[4 * x + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
}

// Draws the whole drawing (id empty) or one element into `image`, the canvas
// scaled by `scale` and its point `origin` put on the image's top-left corner.
bool draw(const Drawing& drawing, RsvgHandle* tree, std::string_view id, Image& image, double scale, double origin_x,
          double origin_y) {
  Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height)));
  // Cairo returns an error surface instead of null, so failure shows up only in the status.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  Context cr(cairo_create(surface.get()));
  // Scaling comes before translating, which keeps the origin in canvas units: with scale 2 and
  // origin 10, canvas point 15 lands on pixel 10.
  cairo_scale(cr.get(), scale, scale);
  cairo_translate(cr.get(), -origin_x, -origin_y);
  // The viewport is the drawing's own size, so coordinates stay in canvas units whatever the size
  // of the image.
  RsvgRectangle viewport{0, 0, drawing.width(), drawing.height()};
  GError* error = nullptr;
  gboolean drawn = FALSE;
  if (id.empty()) {
    drawn = rsvg().render_document(tree, cr.get(), &viewport, &error);
  } else {
    std::string reference = fmt::format("#{}", id);
    drawn = rsvg().render_layer(tree, cr.get(), reference.c_str(), &viewport, &error);
  }
  if (error != nullptr) g_error_free(error);
  // Pixels are copied only after both librsvg and Cairo report success; otherwise the image is
  // left as it was.
  if (!drawn || cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
  copy_pixels(surface.get(), image);
  return true;
}

struct Fit {
  float scale;
  std::uint32_t width;
  std::uint32_t height;
};

Fit fit(const Drawing& drawing, std::uint32_t width, std::uint32_t height) {
  // The smaller ratio keeps the proportions and fits both sides: a 200 by 100 drawing in a 300 by
  // 300 area gets scale 1.5 and becomes 300 by 150.
  float scale = std::min(static_cast<float>(width) / drawing.width(), static_cast<float>(height) / drawing.height());
  return {scale, metadata::saturating_u32(drawing.width() * scale), metadata::saturating_u32(drawing.height() * scale)};
}

Result<const SourceNode*> find_group(const Drawing& drawing, std::string_view id) {
  const SourceNode* node = drawing.source().find_by_id(id);
  // Both are asked because an element inside the metadata is in the index but was cut from the
  // rasteriser's tree.
  if (node == nullptr || !drawing.has_node(id)) return std::unexpected(not_found(id));
  if (node->local_name != "g") return std::unexpected(not_a_group(id));
  return node;
}

// Rounds up so that a partly covered last pixel is kept.
std::uint32_t ceil_u32(float value) { return metadata::saturating_u32(std::ceil(value)); }

}  // namespace

// Calls system_fonts only for text with a text or tspan tag. parse_svg does this ahead of parsing;
// code that builds a Drawing directly has to call it itself.
void load_fonts_for(std::string_view text) {
  if (text.find("<text") != std::string_view::npos || text.find("<tspan") != std::string_view::npos) {
    system_fonts();
  }
}

Result<Drawing> parse_svg(std::string_view text) {
  load_fonts_for(text);
  return Drawing::parse(text);
}

// Gives the size rasterize would use for the same arguments, without drawing anything.
std::pair<std::uint32_t, std::uint32_t> fitted_size(const Drawing& drawing, std::uint32_t width, std::uint32_t height) {
  Fit fitted = fit(drawing, width, height);
  return {fitted.width, fitted.height};
}

Result<Image> rasterize(std::string_view text, std::uint32_t width, std::uint32_t height) {
  Drawing drawing = OSTREL_TRY(parse_svg(text));
  return rasterize(drawing, width, height);
}

Result<Image> rasterize(const Drawing& drawing, std::uint32_t width, std::uint32_t height) {
  Fit fitted = fit(drawing, width, height);
  Image image = OSTREL_TRY(Image::create(fitted.width, fitted.height));
  if (!draw(drawing, drawing.handle(), {}, image, fitted.scale, 0, 0))
    return std::unexpected(Error{ErrorKind::Svg, "the drawing could not be drawn"});
  return image;
}

// The image has the size of the whole fitted drawing and the group keeps its place in it, so
// images of several groups made with the same size line up.
Result<Image> rasterize_element(const Drawing& drawing, std::string_view id, std::uint32_t width,
                                std::uint32_t height) {
  const SourceNode* node = OSTREL_TRY(find_group(drawing, id));
  RsvgHandle* tree = OSTREL_TRY(drawing.isolate(*node));
  Fit fitted = fit(drawing, width, height);
  Result<Image> image = Image::create(fitted.width, fitted.height);
  if (!image || !draw(drawing, tree, id, *image, fitted.scale, 0, 0)) return std::unexpected(no_visible_area(id));
  return image;
}

Result<Box> element_box(const Drawing& drawing, std::string_view id) {
  const SourceNode* node = OSTREL_TRY(find_group(drawing, id));
  RsvgHandle* tree = OSTREL_TRY(drawing.isolate(*node));
  std::optional<Box> box = drawing.layer_box(id, tree);
  // The negated comparisons also refuse a box whose size is NaN.
  if (!box || !(box->width() > 0) || !(box->height() > 0)) return std::unexpected(no_visible_area(id));
  return *box;
}

// The caller fixes the scale and the pixel size; the canvas point origin lands on the top-left
// corner, and whatever falls outside the image is cut off.
Result<Image> rasterize_element_region(const Drawing& drawing, std::string_view id, metadata::Point origin, float scale,
                                       std::uint32_t width, std::uint32_t height) {
  const SourceNode* node = OSTREL_TRY(find_group(drawing, id));
  RsvgHandle* tree = OSTREL_TRY(drawing.isolate(*node));
  Result<Image> image = Image::create(width, height);
  // The order matters: the image must exist before it is dereferenced, and the scale is checked
  // before Cairo receives it.
  if (!image || !(scale > 0) || !std::isfinite(scale) ||
      !draw(drawing, tree, id, *image, scale, origin.first, origin.second)) {
    return std::unexpected(no_visible_area(id));
  }
  return image;
}

// Draws the group into an image just large enough for its ink box, then scans the pixels for the
// tighter bounds of what is really visible. Those bounds are returned in canvas units.
Result<ElementRaster> rasterize_element_cropped(const Drawing& drawing, std::string_view id, float scale) {
  const SourceNode* node = OSTREL_TRY(find_group(drawing, id));
  RsvgHandle* tree = OSTREL_TRY(drawing.isolate(*node));
  std::optional<Box> box = drawing.layer_box(id, tree);
  if (!box || !(scale > 0) || !std::isfinite(scale)) return std::unexpected(no_visible_area(id));
  // A box 10.2 units wide at scale 2 needs 20.4 pixels and gets 21.
  Result<Image> image = Image::create(ceil_u32(box->width() * scale), ceil_u32(box->height() * scale));
  if (!image || !draw(drawing, tree, id, *image, scale, box->left, box->top))
    return std::unexpected(no_visible_area(id));

  // The minimums start at the largest value and the maximums at zero, so the first visible pixel
  // sets all four.
  std::uint32_t min_x = std::numeric_limits<std::uint32_t>::max(), min_y = min_x, max_x = 0, max_y = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < image->height; ++y) {
    for (std::uint32_t x = 0; x < image->width; ++x) {
      // Alpha below 16 of 255 counts as empty, which keeps faint edge pixels from widening the
      // bounds.
      if (image->pixel(x, y)[3] < 16) continue;
      any = true;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  if (!any) return std::unexpected(no_visible_area(id));
  // The image is not trimmed to the content; its top-left corner stays at the corner of the box.
  ElementRaster raster{std::move(*image), {box->left, box->top}, {}, {}};
  raster.content_min = {static_cast<float>(min_x) / scale + box->left, static_cast<float>(min_y) / scale + box->top};
  // One is added because max_x is the index of the last visible pixel and the bound is its far
  // edge: with scale 2, left 10 and max_x 19, the result is 20 / 2 + 10 = 20.
  raster.content_max = {static_cast<float>(max_x + 1) / scale + box->left,
                        static_cast<float>(max_y + 1) / scale + box->top};
  return raster;
}

}  // namespace morvath::svg::raster
