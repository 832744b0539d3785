/*
 * Keeps a bitmap's pixels on the CPU, one premultiplied word each, next to an optional texture
 * held by the renderer, and tracks which side has changes the other lacks. The dirty state links
 * the two: a CPU write leaves a region to upload, GPU work leaves a sync handle and a region to
 * read back, and clean means nothing is waiting. Uploads are put off until a texture is asked for
 * or the store is rendered, while a read-back has to be resolved before CPU code can rely on the
 * words it covers. Construction passes through one budgeted allocation, after which the wrapper
 * places the store in a garbage-collected cell.
 */
#include "core/bitmap/bitmap_data.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/bitmap/pixel.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/render_context.hpp"
#include "gc/budget.hpp"

namespace kestrune {

namespace {
constexpr std::string_view LOG_TARGET = "kestrune_core::bitmap::bitmap_data";

// The one place a store's pixel words are allocated: the size is checked
// against the address space and asked of the arena's budget first, since
// scripts choose it (up to 2 GiB), and a failed allocation is an answer, not
// the end of the process.
base::Result<std::vector<std::uint32_t>, NewBitmapError> allocate_pixels(gc::Mutation& mc, std::uint32_t width,
                                                                         std::uint32_t height,
                                                                         BitmapData::SizedBy sized_by) {
  // One factor is widened before the multiplication, so the product is exact: 65536 x 65536 gives
  // 2^32 here, where 32-bit arithmetic would give 0.
  const std::uint64_t count = std::uint64_t{width} * height;
  // Dividing the limit by 4 keeps the test itself from overflowing, and count * 4 then fits a
  // size_t. The max_size test is needed too, because a vector asked for more throws
  // std::length_error, which the handler for std::bad_alloc below would not catch.
  if (count > std::numeric_limits<std::size_t>::max() / 4 ||
      count > std::vector<std::uint32_t>().max_size()) {
    return std::unexpected(NewBitmapError::TooLarge);
  }
  const std::size_t bytes = gc::allocator_size(static_cast<std::size_t>(count) * 4);
  // Only a script-sized store can be refused by the budget. A movie-sized one records its bytes as
  // debt and goes on to the allocation regardless.
  if (sized_by == BitmapData::SizedBy::Movie) {
    mc.add_external_debt(bytes);
  } else if (!mc.reserve(bytes)) {
    return std::unexpected(NewBitmapError::OverBudget);
  }
  try {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return std::unexpected(NewBitmapError::OutOfMemory);
  }
}

// The store's words are the backend's Rgba bytes as they lie in memory. The
// bitmap borrows them: each call uploads before it returns.
render::Bitmap whole_store_bitmap(const BitmapData& data) {
  // Red is the low byte of a word and alpha the high one, so on a little-endian machine the bytes
  // lie in R, G, B, A order with no conversion.
  const auto words = data.pixels();
  return render::Bitmap::borrowed(
      data.width(), data.height(), render::BitmapFormat::Rgba,
      std::span(reinterpret_cast<const std::uint8_t*>(words.data()), words.size_bytes()));
}

}  // namespace

// Checks nothing: both factories hand over exactly width * height words, and the row and pixel
// arithmetic elsewhere depends on that.
BitmapData::BitmapData(std::uint32_t width, std::uint32_t height, bool transparent,
                       std::vector<std::uint32_t> pixels)
    : pixels_(std::move(pixels)), width_(width), height_(height), transparent_(transparent) {}

base::Result<BitmapData, NewBitmapError> BitmapData::new_filled(gc::Mutation& mc, std::uint32_t width,
                                                                std::uint32_t height, bool transparent,
                                                                std::uint32_t fill) {
  auto pixels = allocate_pixels(mc, width, height, SizedBy::Script);
  if (!pixels) return std::unexpected(pixels.error());
  // The fill comes as straight ARGB and is converted to the stored form once, then repeated for
  // each pixel.
  std::ranges::fill(*pixels, bitmap::store_argb(fill, transparent));
  return BitmapData(width, height, transparent, std::move(*pixels));
}

base::Result<BitmapData, NewBitmapError> BitmapData::from_pixels(gc::Mutation& mc, std::uint32_t width,
                                                                 std::uint32_t height, bool transparent,
                                                                 std::span<const std::uint32_t> words,
                                                                 SizedBy sized_by) {
  auto pixels = allocate_pixels(mc, width, height, sized_by);
  if (!pixels) return std::unexpected(pixels.error());
  // A wrong word count is a caller's mistake and fatal, unlike a failed allocation, which is
  // returned. Without the test, a longer span would be copied past the end of the new vector.
  if (words.size() != pixels->size()) base::fatal("BitmapData pixels do not match its size");
  std::ranges::copy(words, pixels->begin());
  return BitmapData(width, height, transparent, std::move(*pixels));
}

void BitmapData::add_display_object(gc::Mutation& mc, DisplayObject bitmap) {
  display_objects_.push_back(DisplayObjectWeak::downgrade(mc, bitmap));
}

// Removes every entry for the object, so one call undoes repeated adds, and an object that was
// never added is no error.
void BitmapData::remove_display_object(gc::Mutation& mc, DisplayObject bitmap) {
  std::erase_if(display_objects_, [&](const DisplayObjectWeak& weak) { return weak.refers_to(mc, bitmap); });
}

void BitmapData::invalidate_displays(gc::Mutation& mc) const {
  for (const DisplayObjectWeak& weak : display_objects_) {
    // The references are weak, so an object that has been collected upgrades to nothing and is
    // passed over.
    if (const auto object = weak.upgrade(mc)) display_object::invalidate_cached_bitmap(mc, *object);
  }
}

void BitmapData::start_cpu_dirty(gc::Mutation& mc, render::PixelRegion region) {
  // A pending GPU result must be resolved or dropped first. Replacing the state here would discard
  // its sync handle, and with it the only way to fetch those pixels.
  if (gpu_pending()) {
    base::fatal("Attempted to modify CPU dirty state while GPU sync is in progress!");
  }
  dirty_state_ = dirty::CpuModified{region};
  invalidate_displays(mc);
}

// Replaces the state outright, so the region must also cover any earlier read-back still pending:
// draw_on_gpu unions the two regions, and apply_filter passes the whole store.
void BitmapData::set_gpu_dirty(gc::Mutation& mc, render::SyncHandle handle, render::PixelRegion region) {
  dirty_state_ = dirty::GpuModified{std::move(handle), region};
  invalidate_displays(mc);
}

// Gives up the read-back without fetching it, leaving the CPU words as they were before the GPU
// work. A CPU-modified state is kept, since its upload is still owed.
void BitmapData::drop_gpu_result() {
  if (std::holds_alternative<dirty::GpuModified>(dirty_state_)) dirty_state_ = dirty::Clean{};
}

base::Result<render::BitmapHandle, render::Error> BitmapData::bitmap_handle(render::RenderBackend& renderer) {
  // An existing handle is returned without an upload, so a caller that needs current pixels runs
  // update_dirty_texture first.
  if (bitmap_handle_) return *bitmap_handle_;
  if (disposed_) return std::unexpected(render::Error::empty_size("0 x 0"));
  auto registered = renderer.register_bitmap(whole_store_bitmap(*this));
  if (!registered) return std::unexpected(std::move(registered).error());
  bitmap_handle_ = *registered;
  dirty_state_ = dirty::Clean{};
  return std::move(*registered);
}

void BitmapData::update_dirty_texture(render::RenderBackend& renderer) {
  if (!bitmap_handle_) return;  // registering uploads the whole store
  const auto* cpu = std::get_if<dirty::CpuModified>(&dirty_state_);
  if (!cpu) return;
  // The region is copied out because `cpu` points into the variant, and the assignment below ends
  // the life of what it points to.
  const render::PixelRegion region = cpu->region;
  dirty_state_ = dirty::Clean{};
  if (auto updated = renderer.update_texture(*bitmap_handle_, whole_store_bitmap(*this), region); !updated) {
    base::log::error(LOG_TARGET, "Failed to update dirty bitmap {}: {}", (*bitmap_handle_)->debug(),
                     updated.error().message());
  }
}

// Leaves an empty but usable object: regions clamped to it are empty, render returns at once and
// bitmap_handle answers with an error. A pending read-back is forgotten along with the state.
void BitmapData::dispose() {
  width_ = 0;
  height_ = 0;
  pixels_ = {};
  bitmap_handle_.reset();
  dirty_state_ = dirty::Clean{};
  disposed_ = true;
}

void BitmapData::trace(gc::Tracer& tracer) const {
  tracer.trace(display_objects_);
  tracer.trace(avm2_object_);
  // The pixel words live outside the collector's heap, so they are reported by capacity, through
  // the same size function that allocate_pixels uses for its charge.
  tracer.count_external(gc::allocator_size(pixels_.capacity() * sizeof(std::uint32_t)));
}

BitmapDataWrapper BitmapDataWrapper::make(gc::Mutation& mc, BitmapData data) {
  return BitmapDataWrapper(gc::GcCell<BitmapData>::make(mc, std::move(data)));
}

void BitmapDataWrapper::resolve_gpu_result(render::RenderBackend& renderer) const {
  auto data = write_unbarriered();
  auto* gpu = std::get_if<dirty::GpuModified>(&data->dirty_state_);
  if (!gpu) return;
  // The handle and region are taken out before the state is reset, since `gpu` points into the
  // variant. If the read-back then fails, the store is clean and holds its earlier words.
  render::SyncHandle handle = std::move(gpu->handle);
  const render::PixelRegion region = gpu->region;
  data->dirty_state_ = dirty::Clean{};
  BitmapData& store = *data;
  // The read-back holds the region's rows `stride` bytes apart, premultiplied
  // already; an opaque store keeps alpha 255 whatever the GPU left there.
  auto written = renderer.resolve_sync_handle(
      std::move(handle), [&store, region](std::span<const std::uint8_t> rgba, std::uint32_t stride) {
        // Only the loop bounds are cut to the store. Offsets still count from the uncut region,
        // where the buffer begins: with region origin (10, 5) and stride 256, pixel (12, 7) is at
        // 2 * 256 + 2 * 4 = 520.
        render::PixelRegion cut = region;
        cut.clamp(store.width_, store.height_);
        const std::uint32_t opaque = store.transparent_ ? 0 : 0xFF000000u;
        for (std::uint32_t y = cut.y_min; y < cut.y_max; ++y) {
          const std::size_t row = std::size_t{y - region.y_min} * stride;
          for (std::uint32_t x = cut.x_min; x < cut.x_max; ++x) {
            const std::size_t at = row + std::size_t{x - region.x_min} * 4;
            // A buffer shorter than the region ends the copy here, and the pixels already written
            // stay.
            if (at + 4 > rgba.size()) return;
            store.set_pixel_word(x, y, bitmap::pack(rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]) | opaque);
          }
        }
      });
  if (!written) {
    base::log::error(LOG_TARGET, "Failed to sync BitmapData: {}", written.error().message());
  }
}

base::Result<render::BitmapHandle, render::Error> BitmapDataWrapper::bitmap_handle(
    render::RenderBackend& renderer) const {
  auto data = write_unbarriered();
  // With a texture present this uploads the changed region. Without one it does nothing, and the
  // next call registers the whole store, so both cases end with current pixels.
  data->update_dirty_texture(renderer);
  return data->bitmap_handle(renderer);
}

base::Result<BitmapDataWrapper, NewBitmapError> BitmapDataWrapper::clone(BitmapContext& context) const {
  sync(context.renderer);
  // The lambda ends the read borrow before the new cell is made. The copy takes over pixels, size,
  // transparency and the disposed flag, but not the texture or the list of displays.
  auto copy = [&]() -> base::Result<BitmapData, NewBitmapError> {
    const auto source = read();
    auto made = BitmapData::from_pixels(context.mc, source->width(), source->height(), source->transparent(),
                                        source->pixels(), BitmapData::SizedBy::Script);
    if (made) made->disposed_ = source->disposed();
    return made;
  }();
  if (!copy) return std::unexpected(copy.error());
  return make(context.mc, std::move(*copy));
}

void BitmapDataWrapper::render(bool smoothing, RenderContext& context, render::PixelSnapping pixel_snapping) const {
  auto data = write_unbarriered();
  // A failed registration is remembered, so that later renders neither try again nor repeat the
  // warning.
  if (data->disposed_ || data->width_ == 0 || data->height_ == 0 || data->registration_failed_) return;
  // A pending GPU result needs no read-back here, because the texture that gets drawn already
  // holds it.
  data->update_dirty_texture(context.backend);
  auto handle = data->bitmap_handle(context.backend);
  if (!handle) {
    base::log::warn(LOG_TARGET, "Failed to register bitmap of {} x {}: {}", data->width_, data->height_,
                    handle.error().message());
    data->registration_failed_ = true;
    return;
  }
  context.commands.render_bitmap(std::move(*handle), context.transforms.transform(), smoothing, pixel_snapping);
}

}  // namespace kestrune
