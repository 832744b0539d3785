#pragma once
// BitmapData: the pixel store behind the script BitmapData classes, Bitmap
// display objects, bitmap fills, filters and shader inputs. One store lives in
// two places: its pixel words in main memory (core/bitmap/pixel.hpp) and,
// once the GPU needs it, a texture of the render backend. The dirty state
// says which copy is newer: CPU writes are uploaded just before the texture is
// next used, GPU writes are read back just before the CPU next reads the
// pixels they touched.
//
// Every holder shares one store through BitmapDataWrapper, a cell of the
// arena; a store is never copied implicitly.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "core/display_object/handles.hpp"
#include "core/display_object/script_handle.hpp"
#include "gc/cell.hpp"
#include "gc/gc.hpp"
#include "render/backend.hpp"

namespace kestrune {

struct RenderContext;

// What every operation that may synchronise or register needs.
struct BitmapContext {
  gc::Mutation& mc;
  render::RenderBackend& renderer;
};

namespace dirty {
// The pixel words and the texture (if any) agree.
struct Clean {};
// The pixel words inside the region are newer than the texture.
struct CpuModified {
  render::PixelRegion region;
};
// The texture is newer inside the region; the handle is the pending copy back.
struct GpuModified {
  render::SyncHandle handle;
  render::PixelRegion region;
};
}  // namespace dirty
using DirtyState = std::variant<dirty::Clean, dirty::CpuModified, dirty::GpuModified>;

// Why a store could not be made: its bytes overflow the address space, the
// arena's budget refused them, or the system had no memory for them. The
// script natives answer each with their invalid-size error.
enum class NewBitmapError : std::uint8_t { TooLarge, OverBudget, OutOfMemory };

class BitmapData {
public:
  // A store of width x height pixels, all the stored form of the script colour
  // `fill`; Clean, no texture. The pixels are asked of the arena's budget first.
  static base::Result<BitmapData, NewBitmapError> new_filled(gc::Mutation& mc, std::uint32_t width,
                                                             std::uint32_t height, bool transparent,
                                                             std::uint32_t fill);
  // Who chose a store's size: a script's sizes are asked of the budget before
  // the pixels are taken; a movie's decoded images are counted as they are.
  enum class SizedBy : std::uint8_t { Script, Movie };
  // A store over pixel words already made (decoded image data, a copy).
  static base::Result<BitmapData, NewBitmapError> from_pixels(gc::Mutation& mc, std::uint32_t width,
                                                              std::uint32_t height, bool transparent,
                                                              std::span<const std::uint32_t> pixels, SizedBy sized_by);

  BitmapData(BitmapData&&) noexcept = default;
  BitmapData& operator=(BitmapData&&) noexcept = default;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  bool transparent() const { return transparent_; }
  bool disposed() const { return disposed_; }
  std::span<const std::uint32_t> pixels() const { return pixels_; }
  // Writers change the words through this and then record the region.
  std::span<std::uint32_t> pixels_mut() { return pixels_; }
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const { return pixels_[std::size_t{y} * width_ + x]; }
  void set_pixel_word(std::uint32_t x, std::uint32_t y, std::uint32_t word) {
    pixels_[std::size_t{y} * width_ + x] = word;
  }
  bool contains(std::uint32_t x, std::uint32_t y) const { return x < width_ && y < height_; }
  render::PixelRegion whole() const { return render::PixelRegion::for_whole_size(width_, height_); }

  const DirtyState& dirty_state() const { return dirty_state_; }
  // Whether a GPU result waits to be read back.
  bool gpu_pending() const { return std::holds_alternative<dirty::GpuModified>(dirty_state_); }
  bool has_texture() const { return bitmap_handle_.has_value(); }
  const std::vector<DisplayObjectWeak>& display_objects() const { return display_objects_; }
  const std::optional<Avm2ObjectHandle>& avm2_object() const { return avm2_object_; }
  void set_avm2_object(Avm2ObjectHandle object) { avm2_object_ = object; }

  void add_display_object(gc::Mutation& mc, DisplayObject bitmap);
  // Removes every entry of this Bitmap.
  void remove_display_object(gc::Mutation& mc, DisplayObject bitmap);

  // Records a CPU write of `region`. From Clean it invalidates the cached
  // bitmaps of the Bitmaps showing the store; while a GPU result is pending
  // it is a broken invariant (writers synchronise first). Growing a region
  // already CPU-modified is the per-pixel path of scripts, so it stays inline.
  void set_cpu_dirty(gc::Mutation& mc, render::PixelRegion region) {
    if (auto* cpu = std::get_if<dirty::CpuModified>(&dirty_state_)) [[likely]] {
      render::PixelRegion& dirty = cpu->region;
      // Most writes land inside the region already: then nothing is stored.
      if (region.x_min < dirty.x_min || region.y_min < dirty.y_min || region.x_max > dirty.x_max ||
          region.y_max > dirty.y_max) [[unlikely]] {
        dirty.union_with(region);
      }
      return;
    }
    start_cpu_dirty(mc, region);
  }
  // Records a GPU write of `region` with its pending read-back; any older
  // pending read-back is dropped. Invalidates the showing Bitmaps' caches.
  void set_gpu_dirty(gc::Mutation& mc, render::SyncHandle handle, render::PixelRegion region);
  // Forgets a pending GPU result, for a writer about to overwrite every pixel.
  void drop_gpu_result();

  // The texture, registered from the whole store on first use (which drops a
  // pending GPU result: the CPU words are taken as current). A refusal of the
  // backend is returned and changes nothing. A disposed store has no texture.
  base::Result<render::BitmapHandle, render::Error> bitmap_handle(render::RenderBackend& renderer);
  // Uploads the CPU-modified region into the texture, if there is one to
  // upload; Clean afterwards even when the upload fails.
  void update_dirty_texture(render::RenderBackend& renderer);

  // Empties the store for good: 0 x 0, no pixels, no texture, Clean.
  void dispose();

  void trace(gc::Tracer& tracer) const;

private:
  friend class BitmapDataWrapper;
  BitmapData(std::uint32_t width, std::uint32_t height, bool transparent, std::vector<std::uint32_t> pixels);
  void invalidate_displays(gc::Mutation& mc) const;
  // set_cpu_dirty from Clean or GpuModified.
  void start_cpu_dirty(gc::Mutation& mc, render::PixelRegion region);

  std::vector<std::uint32_t> pixels_;
  std::vector<DisplayObjectWeak> display_objects_;
  DirtyState dirty_state_;
  std::optional<render::BitmapHandle> bitmap_handle_;
  std::optional<Avm2ObjectHandle> avm2_object_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  bool transparent_ = false;
  bool disposed_ = false;
  // The backend refused to register the store; it is named once, not each frame.
  bool registration_failed_ = false;
};

class BitmapDataWrapper {
public:
  static BitmapDataWrapper make(gc::Mutation& mc, BitmapData data);

  // A shared read of the store.
  gc::Ref<BitmapData> read() const { return cell_.borrow(); }
  // Exclusive access, through the arena's write barrier.
  gc::RefMut<BitmapData> write(gc::Mutation& mc) const { return cell_.borrow_mut(mc); }

  // Resolves a pending GPU result into the pixel words (Clean afterwards);
  // a failed read-back is logged and the CPU words are kept. Every access
  // asks this, and a store rarely waits for the GPU, so the check is inline.
  BitmapDataWrapper sync(render::RenderBackend& renderer) const {
    if (read()->gpu_pending()) [[unlikely]]
      resolve_gpu_result(renderer);
    return *this;
  }
  // Whether the CPU words of `region` are current (no pending GPU result touches it).
  bool can_read(const render::PixelRegion& region) const {
    const auto data = read();
    const auto* gpu = std::get_if<dirty::GpuModified>(&data->dirty_state());
    return !gpu || !region.touches(gpu->region);
  }
  // The texture holding the latest CPU pixels, for every GPU consumer.
  base::Result<render::BitmapHandle, render::Error> bitmap_handle(render::RenderBackend& renderer) const;

  // A new Clean store holding the synchronised pixels of this one.
  base::Result<BitmapDataWrapper, NewBitmapError> clone(BitmapContext& context) const;

  // Draws the store under the context's current transform. A disposed store,
  // or one the backend refused, draws nothing.
  void render(bool smoothing, RenderContext& context, render::PixelSnapping pixel_snapping) const;

  gc::GcCell<BitmapData> cell() const { return cell_; }
  friend bool operator==(BitmapDataWrapper a, BitmapDataWrapper b) { return a.cell_ == b.cell_; }
  void trace(gc::Tracer& tracer) const { tracer.trace(cell_); }

private:
  explicit BitmapDataWrapper(gc::GcCell<BitmapData> cell) : cell_(cell) {}
  void resolve_gpu_result(render::RenderBackend& renderer) const;
  // The texture and the dirty state hold no arena handles, so the texture
  // side and the read-back change them without a mutation's write barrier.
  gc::RefMut<BitmapData> write_unbarriered() const { return cell_.as_gc()->borrow_mut(); }

  gc::GcCell<BitmapData> cell_;
};

}  // namespace kestrune
