#pragma once
// The operations on one BitmapData store that read or write its pixels
// directly: single pixels, rectangles, byte arrays and vectors of colours,
// fills, flood fill, the colour-bounds search, the hit tests, scrolling and
// colour transforms. The natives of both script machines convert their
// arguments, check disposal and raise the script errors; these fix what
// happens to the store. Colours are script colours 0xAARRGGBB unless said;
// rectangles (x, y, width, height) are signed and clipped to the store, so no
// operation fails on geometry.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/turbulence.hpp"
#include "render/filters.hpp"
#include "render/transform.hpp"
#include "swf/filter.hpp"
#include "swf/types.hpp"
#include "wstr/common.hpp"

namespace kestrune {
class Library;
}  // namespace kestrune

namespace kestrune::bitmap::operations {

// The script errors an operation reports to its native: RangeError #2006
// "The supplied index is out of bounds.", EOFError #2030 "End of file was
// encountered." and Error #1000 "The system is out of memory." (a byte array
// that would grow past the arena's budget).
enum class Error : std::uint8_t { IndexOutOfBounds, EndOfFile, OutOfMemory };

struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const Rect&) const = default;
};

// A byte array's storage as the operations see it: the bytes, the position
// (which may lie beyond the end) and the byte order.
struct ByteStream {
  std::vector<std::uint8_t>& bytes;
  std::size_t& position;
  bool big_endian = true;
};

// The script's unsigned 32-bit value of a Number: truncated toward zero and
// wrapped modulo 2^32; a non-finite one is 0 (colours, palette entries).
std::uint32_t uint32_of_number(double value);

// The pixel as 0x00RRGGBB (always unpremultiplied) or 0xAARRGGBB; 0 outside.
std::uint32_t get_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y);
std::uint32_t get_pixel32(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y);
// `colour` in store order (red in the low byte); a transparent store keeps
// the pixel's alpha. Nothing happens outside the store.
void set_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
               std::uint32_t colour);
void set_pixel32(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                 std::uint32_t colour);

void fill_rect(BitmapContext& context, BitmapDataWrapper target, Rect rect, std::uint32_t colour);
// Replaces the 4-connected pixels holding exactly the start pixel's word.
void flood_fill(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                std::uint32_t colour);

// Four bytes per pixel (alpha, red, green, blue when big-endian) at the
// stream's position, row by row; #2006 once the position reaches 2^32 - 4.
// The growth of the array is asked of the budget before any byte is written.
base::Result<void, Error> get_pixels_as_byte_array(BitmapContext& context, BitmapDataWrapper target, Rect rect,
                                                   ByteStream storage);
// Reads four bytes per pixel from the stream's position; #2030 when they run
// out, after storing (and recording) the pixels that were complete.
base::Result<void, Error> set_pixels_from_byte_array(BitmapContext& context, BitmapDataWrapper target, Rect rect,
                                                     ByteStream storage);
std::vector<std::uint32_t> get_vector(BitmapContext& context, BitmapDataWrapper target, Rect rect);
// `region` is already cut to the store; `colours` are script numbers (a
// Number is truncated and wrapped to 32 bits, a non-finite one is 0). Too few
// colours is #2006 and changes nothing.
base::Result<void, Error> set_vector(BitmapContext& context, BitmapDataWrapper target, render::PixelRegion region,
                                     std::span<const double> colours);

// The bounds of the pixels whose premultiplied 0xAARRGGBB value masked equals
// (or, with find_colour false, differs from) the colour's stored form.
Rect color_bounds_rect(BitmapContext& context, BitmapDataWrapper target, bool find_colour, std::uint32_t mask,
                       std::uint32_t colour);
// Whether the pixel's alpha reaches the threshold's low byte (0 counts as 1).
bool hit_test_point(BitmapContext& context, BitmapDataWrapper target, std::uint32_t alpha_threshold, std::int32_t x,
                    std::int32_t y);
// Whether any pixel of the rectangle reaches the threshold (0 is not raised).
bool hit_test_rectangle(BitmapContext& context, BitmapDataWrapper target, std::uint32_t alpha_threshold, Rect rect);
// Whether the two stores, placed at their points, overlap in a pixel that
// reaches both thresholds.
bool hit_test_bitmapdata(BitmapContext& context, BitmapDataWrapper target, std::int32_t x, std::int32_t y,
                         std::uint32_t threshold, BitmapDataWrapper other, std::int32_t other_x,
                         std::int32_t other_y, std::uint32_t other_threshold);

// Moves the pixels by (dx, dy); pixels with no source keep their values.
void scroll(BitmapContext& context, BitmapDataWrapper target, std::int32_t dx, std::int32_t dy);
void color_transform(BitmapContext& context, BitmapDataWrapper target, render::PixelRegion region,
                     const swf::ColorTransform& transform);

// Copies and channel operations read a rectangle of a source store and write
// it at a point of the destination, which may be the same store: its words
// are then read as they are being written, rows from the top, left to right,
// so a later read sees an earlier write. The rectangle and the point are
// clipped together against both stores (PixelRegion::clamp_with_intersection);
// when nothing is left the call changes nothing, not even the dirty state.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Copies the source region onto the destination region (of equal size, both
// already clipped), source-over when `blend` is set and the source is
// transparent. An opaque destination keeps alpha 255.
void copy_pixels_core(BitmapContext& context, BitmapDataWrapper source, BitmapDataWrapper destination,
                      render::PixelRegion source_region, render::PixelRegion destination_region, bool blend);
// copyPixels without an alpha store: blends with merge_alpha, and always for
// a transparent source onto an opaque destination.
void copy_pixels(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                 Point point, bool merge_alpha);
// copyPixels whose alpha comes from a third store at `alpha_point`.
void copy_pixels_with_alpha_source(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source,
                                   Rect rect, Point point, BitmapDataWrapper alpha, Point alpha_point,
                                   bool merge_alpha);

// The scripts' channel flags. A channel argument names a channel only when it
// is exactly one of these.
enum class Channel : std::uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 };
// The destination channel takes the source channel's unpremultiplied value (0
// for a source argument naming no channel; no channel changes for such a
// destination argument). Every pixel of the region is unpremultiplied and
// premultiplied again either way.
void copy_channel(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                  Point point, std::uint32_t source_channel, std::uint32_t destination_channel);

// One table of 256 entries per channel; a missing table maps its channel to
// itself (entry i is i << 16 for red, i << 8 for green, i for blue, i << 24
// for alpha).
using PaletteTable = std::array<std::uint32_t, 256>;
struct PaletteTables {
  std::optional<PaletteTable> red{};
  std::optional<PaletteTable> green{};
  std::optional<PaletteTable> blue{};
  std::optional<PaletteTable> alpha{};
};
// Each pixel becomes red[r] + green[g] + blue[b] + alpha[a] of its
// unpremultiplied channels (wrapping at 32 bits), read as 0xAARRGGBB.
void palette_map(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                 Point point, const PaletteTables& tables);

// Per channel (s * m + d * (256 - m)) >> 8 of the unpremultiplied source and
// destination, each multiplier clamped to 0..256.
struct MergeMultipliers {
  std::int32_t red = 0;
  std::int32_t green = 0;
  std::int32_t blue = 0;
  std::int32_t alpha = 0;
};
void merge(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect, Point point,
           MergeMultipliers multipliers);

enum class ThresholdOperation : std::uint8_t { Equal, NotEqual, LessThan, LessThanOrEqual, GreaterThan, GreaterThanOrEqual };
// "==", "!=", "<", "<=", ">", ">="; anything else is none.
std::optional<ThresholdOperation> threshold_operation_from_wstr(wstr::WStr text);
struct ThresholdTest {
  ThresholdOperation operation = ThresholdOperation::Equal;
  std::uint32_t threshold = 0;
  std::uint32_t colour = 0;
  std::uint32_t mask = 0;
  bool copy_source = false;
};
// Replaces each pixel whose premultiplied 0xAARRGGBB value, masked, compares
// to threshold & mask (unsigned) with the colour; a failing pixel takes the
// source word when copy_source is set. Returns the number replaced.
std::uint32_t threshold(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                        Point point, const ThresholdTest& test);

// The difference of two stores of one size, pixel by pixel, as a new
// transparent store; none when every pixel is equal.
base::Result<std::optional<BitmapDataWrapper>, NewBitmapError> compare(BitmapContext& context, BitmapDataWrapper first,
                                                                       BitmapDataWrapper second);

// Pixels from seeded pseudo-random sequences: the same seed and arguments
// always give the same store. perlinNoise and noise overwrite every pixel
// (a pending GPU result is dropped unread). `channels` are Channel flags.
struct PerlinNoise {
  double base_x = 0;
  double base_y = 0;
  // Cut to Turbulence::MAX_OCTAVES.
  std::uint32_t octaves = 0;
  std::int32_t seed = 0;
  bool stitch = false;
  bool fractal_noise = false;
  std::uint32_t channels = 0;
  bool grayscale = false;
  // One per octave, in pixels; a missing one is (0, 0).
  std::span<const Turbulence::Offset> offsets{};
};
void perlin_noise(BitmapContext& context, BitmapDataWrapper target, const PerlinNoise& noise);
// Each requested channel of each pixel from (low + s mod r) mod 256, with r =
// ((high - low) mod 256) + 1 and s the next step of 16807 * s mod 2^31 - 1.
void noise(BitmapContext& context, BitmapDataWrapper target, std::int32_t seed, std::uint32_t low,
           std::uint32_t high, std::uint32_t channels, bool grayscale);
// Dissolves `pixels` pixels of the clipped rectangle (the one at offset
// (0, 0) first, always) in the order a seeded permutation gives: each takes
// the source's pixel, or `fill_colour` when the source is the destination.
// Returns the seed that continues the order on the next call.
std::int32_t pixel_dissolve(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source,
                            Rect rect, Point point, std::int32_t seed, std::int32_t pixels, std::uint32_t fill_colour);

// Paints a store or a display object into the destination under a
// transform (tx, ty in twips), a blend mode and an optional clip rectangle in
// twips. A store drawn untransformed (Normal or Layer blend) while neither
// store waits for the GPU is copied on the CPU; everything else is rendered
// offscreen into the destination's texture, which becomes GPU-dirty.
using DrawSource = std::variant<BitmapDataWrapper, DisplayObject>;
struct DrawOptions {
  render::Transform transform;
  bool smoothing = false;
  swf::BlendMode blend_mode = swf::BlendMode::Normal;
  std::optional<swf::Rectangle> clip;
  render::StageQuality quality = render::StageQuality::High;
};
// What a display object is drawn with: the player's libraries and stage.
struct DrawScene {
  Library* library = nullptr;
  std::optional<DisplayObject> stage;
};
// False when drawn, or when there was nothing to draw; true when the backend
// gave no result (the natives' "Render backend does not support
// BitmapData.draw"). A pending GPU result of the destination survives a
// render that gives none.
bool draw(BitmapContext& context, BitmapDataWrapper destination, const DrawSource& source,
          const DrawOptions& options, const DrawScene& scene = {});

// Runs the filter from the source rectangle to the destination point on the
// GPU, leaving the whole destination GPU-dirty; a filter the backend cannot
// run copies the rectangle unchanged instead. A rectangle of no width or
// height, or an empty store, does nothing.
void apply_filter(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                  Point point, render::Filter filter);

}  // namespace kestrune::bitmap::operations
