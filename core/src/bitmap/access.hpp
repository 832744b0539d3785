#pragma once
// The three ways an operation may touch a store, so that none can forget to
// synchronise with the GPU or to record what it wrote:
// - read_region: a reader of one region waits for the GPU only when a pending
//   GPU result touches that region;
// - read_whole: a reader of the whole store always waits;
// - write: a writer waits first (or drops a pending result it is about to
//   overwrite entirely), changes the words under the write barrier and
//   records the region it reports as written;
// - read_pixel, write_pixel: the same rules for one pixel, which scripts use
//   millions of times a frame, in one borrow of the store.
#include <concepts>
#include <optional>
#include <utility>

#include "core/bitmap/bitmap_data.hpp"

namespace kestrune::bitmap::access {

// Makes the CPU words of `region` current. Readers of two stores (which may
// be one) bring both up to date before they borrow either.
inline void sync_region(BitmapContext& context, BitmapDataWrapper target, const render::PixelRegion& region) {
  if (!target.can_read(region)) target.sync(context.renderer);
}

inline gc::Ref<BitmapData> read_region(BitmapContext& context, BitmapDataWrapper target,
                                       const render::PixelRegion& region) {
  sync_region(context, target, region);
  return target.read();
}

// One pixel read as read_region would, in one borrow when no GPU result is
// pending: `read(word, transparent)` gives the result from the stored word;
// outside the store it is 0. A template, so that each reader inlines it.
template <class Read>
std::uint32_t read_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                         Read&& read) {
  {
    const auto data = target.read();
    if (!data->contains(x, y)) return 0;
    const auto* gpu = std::get_if<dirty::GpuModified>(&data->dirty_state());
    if (!gpu || !render::PixelRegion::for_pixel(x, y).touches(gpu->region)) [[likely]]
      return read(data->pixel(x, y), data->transparent());
  }
  target.sync(context.renderer);
  const auto data = target.read();
  return read(data->pixel(x, y), data->transparent());
}

// One pixel's write, as write would do it, in one borrow when no GPU result
// is pending: `new_word(const BitmapData&)` gives the word for (x, y). Nothing
// happens outside the store.
template <class NewWord>
void write_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                 NewWord&& new_word) {
  const auto store = [&](BitmapData& data) {
    data.set_pixel_word(x, y, new_word(std::as_const(data)));
    data.set_cpu_dirty(context.mc, render::PixelRegion::for_pixel(x, y));
  };
  {
    auto data = target.write(context.mc);
    if (!data->contains(x, y)) return;
    if (!data->gpu_pending()) [[likely]] {
      store(*data);
      return;
    }
  }
  target.sync(context.renderer);
  store(*target.write(context.mc));
}

inline gc::Ref<BitmapData> read_whole(BitmapContext& context, BitmapDataWrapper target) {
  return target.sync(context.renderer).read();
}

// What a writer does with a pending GPU result: read it back first, or drop
// it because every pixel it holds is about to be overwritten.
enum class Pending : bool { Resolve, Drop };

// `write_pixels(BitmapData&)` changes the words and returns the region it
// wrote, or none when it wrote nothing.
template <class WritePixels>
void write(BitmapContext& context, BitmapDataWrapper target, WritePixels&& write_pixels,
           Pending pending = Pending::Resolve) {
  if (pending == Pending::Resolve) target.sync(context.renderer);
  auto data = target.write(context.mc);
  if (pending == Pending::Drop) data->drop_gpu_result();
  const std::optional<render::PixelRegion> written = std::forward<WritePixels>(write_pixels)(*data);
  if (written) data->set_cpu_dirty(context.mc, *written);
}

// A store an operation reads while it writes another (or the same) one, and
// the region it reads.
struct Source {
  BitmapDataWrapper store;
  render::PixelRegion region;
};

namespace detail {
// A source's words for the length of a write: the target's own words when the
// source is the target (a store is never borrowed twice), else a shared borrow.
class SourceWords {
public:
  SourceWords(const Source& source, BitmapDataWrapper target, const BitmapData& target_words)
      : borrow_(source.store == target ? std::nullopt : std::optional<gc::Ref<BitmapData>>(source.store.read())),
        words_(borrow_ ? &**borrow_ : &target_words) {}
  const BitmapData& operator*() const { return *words_; }

private:
  std::optional<gc::Ref<BitmapData>> borrow_;
  const BitmapData* words_;
};
}  // namespace detail

// write, for an operation that reads sources: the target waits for the GPU
// first, then each other source whose region touches its pending GPU result.
// `write_pixels(BitmapData& target, const BitmapData&... sources)` returns the
// region it wrote, or none.
template <class WritePixels, std::same_as<Source>... Sources>
void write_from(BitmapContext& context, BitmapDataWrapper target, WritePixels&& write_pixels,
                const Sources&... sources) {
  target.sync(context.renderer);
  (..., (sources.store == target ? void() : sync_region(context, sources.store, sources.region)));
  auto data = target.write(context.mc);
  const auto call = [&](const auto&... words) { return std::forward<WritePixels>(write_pixels)(*data, *words...); };
  const std::optional<render::PixelRegion> written = call(detail::SourceWords(sources, target, *data)...);
  if (written) data->set_cpu_dirty(context.mc, *written);
}

}  // namespace kestrune::bitmap::access
