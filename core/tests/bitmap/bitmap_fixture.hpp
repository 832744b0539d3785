#pragma once
// An arena for pixel-store tests: a stage for Bitmaps, stores and script
// stand-ins kept alive across mutations, and a recording backend whose
// textures keep their pixels.
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "core/display_object/bitmap.hpp"
#include "core/display_object/display_object.hpp"
#include "gc/arena.hpp"
#include "header_movie.hpp"
#include "render/recording_backend.hpp"

namespace kestrune::test {

// A script object holding a store, as the script machines' objects do.
struct ScriptStandIn final : gc::Object {
  explicit ScriptStandIn(BitmapDataWrapper data) : data(data) {}
  BitmapDataWrapper data;
  void trace(gc::Tracer& tracer) const override { tracer.trace(data); }
};

struct BitmapRoot {
  std::optional<DisplayObject> stage;
  std::vector<DisplayObject> bitmaps;
  std::vector<BitmapDataWrapper> stores;
  std::vector<gc::Gc<ScriptStandIn>> scripts;
  void trace(gc::Tracer& tracer) const {
    if (stage) stage->trace(tracer);
    tracer.trace(bitmaps);
    tracer.trace(stores);
    tracer.trace(scripts);
  }
};

struct BitmapFixture {
  BitmapFixture()
      : arena([](gc::Mutation& mc) {
          BitmapRoot root;
          root.stage = display_object::make(mc, DisplayObjectKind::Stage, header_movie(10, true));
          return root;
        }) {}

  gc::Arena<BitmapRoot> arena;
  render::testing::RecordingRenderBackend backend;
  std::shared_ptr<const SwfMovie> movie = header_movie(10, true);

  // Runs `f(BitmapContext&, BitmapRoot&)` in one mutation, on the
  // recording backend or another.
  template <class F>
  void run(F&& f) {
    run_on(backend, std::forward<F>(f));
  }
  template <class F>
  void run_on(render::RenderBackend& renderer, F&& f) {
    arena.mutate([&](gc::Mutation& mc, BitmapRoot& root) {
      BitmapContext context{mc, renderer};
      f(context, root);
    });
  }

  static BitmapDataWrapper store(gc::Mutation& mc, std::uint32_t width, std::uint32_t height, bool transparent,
                                 std::uint32_t fill) {
    auto data = BitmapData::new_filled(mc, width, height, transparent, fill);
    if (!data) std::abort();
    return BitmapDataWrapper::make(mc, std::move(*data));
  }
  // A Bitmap showing the store.
  DisplayObject show(gc::Mutation& mc, BitmapDataWrapper data) const {
    return bitmap::make_with_bitmap_data(mc, 1, data, true, movie);
  }
};

// A test of operations, each run in one mutation of its own fixture.
struct OperationsFixture : ::testing::Test {
  BitmapFixture fx;
  template <class F>
  void run(F&& f) {
    fx.run([&](BitmapContext& cx, BitmapRoot&) { f(cx); });
  }
};

// Every pixel as a script colour, row by row.
inline std::vector<std::uint32_t> colours(BitmapContext& cx, BitmapDataWrapper data) {
  const render::PixelRegion whole = data.read()->whole();  // no borrow held while the read synchronises
  return bitmap::operations::get_vector(
      cx, data, {0, 0, static_cast<std::int32_t>(whole.width()), static_cast<std::int32_t>(whole.height())});
}
// Every stored word, row by row.
inline std::vector<std::uint32_t> words(BitmapDataWrapper data) {
  const auto store = data.read();
  return {store->pixels().begin(), store->pixels().end()};
}
// A Clean store of one row holding these script colours.
inline BitmapDataWrapper row(BitmapContext& cx, std::initializer_list<std::uint32_t> colours, bool transparent) {
  const BitmapDataWrapper data =
      BitmapFixture::store(cx.mc, static_cast<std::uint32_t>(colours.size()), 1, transparent, 0);
  auto store = data.write(cx.mc);
  std::uint32_t x = 0;
  for (const std::uint32_t colour : colours) store->set_pixel_word(x++, 0, bitmap::store_argb(colour, transparent));
  return data;
}

inline std::optional<render::PixelRegion> cpu_region(BitmapDataWrapper data) {
  const auto* cpu = std::get_if<dirty::CpuModified>(&data.read()->dirty_state());
  return cpu ? std::optional(cpu->region) : std::nullopt;
}
inline bool is_clean(BitmapDataWrapper data) {
  return std::holds_alternative<dirty::Clean>(data.read()->dirty_state());
}

// A pending GPU result over `region` of the store's texture, which the
// backend paints with `rgba` (red in the low byte) first, as a GPU draw would.
inline void gpu_write(BitmapContext& cx, BitmapDataWrapper data, render::PixelRegion region, std::uint32_t rgba,
                      render::testing::RecordingRenderBackend& backend) {
  auto handle = data.bitmap_handle(cx.renderer);
  ASSERT_TRUE(handle);
  backend.offscreen_supported = true;
  backend.paint_color = rgba;
  auto sync = backend.render_offscreen(*handle, render::CommandList(), render::StageQuality::High, region);
  ASSERT_TRUE(sync);
  data.write(cx.mc)->set_gpu_dirty(cx.mc, std::move(*sync), region);
}

}  // namespace kestrune::test
