// The card is drawn with cairo: black, the logo scaled with a cubic filter, then
// the lines through the SVG rasteriser, which shapes them with the system fonts.
#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "base/log.hpp"
#include "morvath/renderer/message/card_layout.hpp"
#include "morvath/renderer/message/card_painter.hpp"
#include "morvath/renderer/message/logo.hpp"
#include "morvath/svg/raster.hpp"
#include "morvath/svg/rsvg_library.hpp"

namespace morvath::renderer::message {
namespace {

constexpr std::string_view kCardPainterLog = "morvath_core::renderer::message";

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Takes ownership of the error and frees it, so the caller must not use the pointer again. A null
// error gives the fallback text.
std::string take_message(GError* error, std::string_view otherwise) {
  if (error == nullptr) return std::string(otherwise);
  std::string message = error->message;
  g_error_free(error);
  return message;
}

// A premultiplied RGBA image as a cairo surface (native-endian premultiplied ARGB words).
Surface surface_from_image(const morvath::svg::Image& image) {
  Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height)));
  // Cairo reports failure through the status of the surface it returns, not through a null
  // pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Cairo wants a flush before its pixels are touched directly and mark_dirty afterwards; without
  // the latter it may go on using what it had cached.
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // The stride counts bytes and may exceed 4 * width, so the row is found from the byte pointer
    // before the cast to words.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      // The bytes 10 20 30 ff (hex) become the word ff102030. Building it by shifts gives cairo's
      // native-endian layout on either byte order.
      row[x] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void draw_logo(cairo_t* cr, const CardLayout& layout) {
  RendererResult<morvath::svg::Image> logo = decode_logo();
  // Null stands for two failures, a logo that did not decode and a surface that was not made; the
  // warning tells them apart by whether the logo is there.
  Surface source = logo ? surface_from_image(*logo) : nullptr;
  if (!source) {
    base::log::warn(kCardPainterLog, "Could not decode the logo: {}",
                    logo ? std::string("no memory for the logo") : logo.error().message);
    return;
  }
  // One factor serves both axes because decode_logo returns only square pictures.
  double scale = layout.logo_side / static_cast<double>(logo->height);
  cairo_save(cr);
  // Translated before scaling, so that the left and top count in card pixels and not in logo
  // pixels.
  cairo_translate(cr, layout.logo_left, layout.logo_top);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  // The best filter is a Catmull-Rom cubic, with a widened support when shrinking.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
}

void draw_text(cairo_t* cr, const CardLayout& layout, std::string_view title, std::span<const std::string> details) {
  auto drawing = morvath::svg::raster::parse_svg(card_document(layout, title, details));
  if (!drawing) {
    base::log::warn(kCardPainterLog, "Could not lay out the message: {}", drawing.error());
    return;
  }
  // The viewport has the size written into the document, so one unit of the drawing is one pixel
  // of the card.
  RsvgRectangle viewport{0, 0, layout.width, layout.height};
  RsvgRectangle ink{};
  RsvgRectangle logical{};
  GError* error = nullptr;
  if (!svg::rsvg().get_geometry_for_layer(drawing->handle(), nullptr, &viewport, &ink, &logical, &error)) {
    base::log::warn(kCardPainterLog, "Could not lay out the message: {}", take_message(error, "no size for the text"));
    return;
  }
  // The block of lines never takes more than 90 % of the width and is never
  // enlarged; it shrinks about the title's centre, which stays in place.
  float scale = ink.width > 0 ? std::min(0.9f * layout.width / static_cast<float>(ink.width), 1.0f) : 1.0f;
  cairo_save(cr);
  cairo_translate(cr, layout.centre_x, layout.title_baseline);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -layout.centre_x, -layout.title_baseline);
  // The error is still null here, as a GError argument must be: the earlier call returns from this
  // function if it fails.
  bool drawn = svg::rsvg().render_document(drawing->handle(), cr, &viewport, &error);
  cairo_restore(cr);
  if (!drawn)
    base::log::warn(kCardPainterLog, "Could not lay out the message: {}",
                    take_message(error, "the text was not drawn"));
}

}  // namespace

// Returns width * height words of the form 0x00RRGGBB, row by row from the top. Only a bad size, a
// missing surface or a lack of memory is an error; a logo or text that cannot be drawn is logged
// and left out of the card.
RendererResult<std::vector<std::uint32_t>> paint_card(std::uint32_t width, std::uint32_t height, std::string_view title,
                                                      std::span<const std::string> details) {
  // Cairo takes signed sizes, so a larger value would turn negative in the casts below. Cairo's
  // own, lower limit shows up in the surface status.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
    return std::unexpected(RendererError::other(fmt::format("cannot make a card of {}x{} pixels", width, height)));
  }
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return std::unexpected(
        RendererError::other(fmt::format("cannot make a card of {}x{} pixels: {}", width, height,
                                         cairo_status_to_string(cairo_surface_status(surface.get())))));
  }
  Context cr(cairo_create(surface.get()));
  // A new surface is transparent. This opaque black is what allows the alpha to be dropped at the
  // end.
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  cairo_paint(cr.get());

  CardLayout layout = card_layout(width, height);
  draw_logo(cr.get(), layout);
  draw_text(cr.get(), layout, title, details);
  cr.reset();

  std::vector<std::uint32_t> pixels;
  try {
    pixels.resize(std::size_t{width} * height);
  } catch (const std::bad_alloc&) {
    return std::unexpected(RendererError::other(fmt::format("no memory for a card of {}x{} pixels", width, height)));
  }
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    // The result has no padding: at a width of 800 its row 2 starts at word 1600, whereas the
    // surface's row 2 starts at twice its stride.
    std::uint32_t* out = &pixels[std::size_t{y} * width];
    // The card is opaque, so dropping alpha from the premultiplied words leaves the colour.
    std::transform(row, row + width, out, [](std::uint32_t argb) { return argb & 0x00ffffffu; });
  }
  return pixels;
}

}  // namespace morvath::renderer::message
