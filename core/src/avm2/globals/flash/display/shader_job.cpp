// The native of flash.display::ShaderJob: one kernel run, done before start
// returns, into a BitmapData, a ByteArray or a Vector.<Number>.
#include <bit>
#include <cstring>
#include <string_view>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/shader.hpp"
#include "core/avm2/pixel_bender/shader_job.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::display::shader_job {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::display::shader_job";

namespace job_slots = as3_builtins::slots::flash::display::shader_job;

Error invalid_parameter(Context& cx) { return error::make_error(cx, ErrorId::InvalidParameter); }

// Where the kernel draws: a bitmap's own texture, or a new one read back as bytes.
struct Target {
  // Set for a bitmap target alone. start tests it to choose between marking the bitmap as changed
  // on the GPU and copying bytes out.
  std::optional<BitmapDataWrapper> store;
  render::PixelBenderTarget run_target;
};

Result<Target> target_of(Context& cx, render::RenderBackend& renderer, Object target, std::uint32_t width,
                         std::uint32_t height) {
  // A bitmap is drawn at its own size, so width and height are not consulted on this path.
  if (const auto bitmap = BitmapDataObject::from(Value(target))) {
    const auto& store = (*bitmap)->bitmap_data();
    if (!store) return std::unexpected(invalid_parameter(cx));
    // The order matters: outstanding render work is synced first, then changed pixels are
    // uploaded, and then the handle is taken, so the kernel works on a texture that is up to date.
    store->sync(renderer);
    store->write(cx.mc)->update_dirty_texture(renderer);
    auto handle = store->write(cx.mc)->bitmap_handle(renderer);
    if (!handle) return std::unexpected(invalid_parameter(cx));
    return Target{*store, render::PixelBenderTarget(std::move(*handle))};
  }
  // A texture of no pixels cannot be drawn into.
  if (width == 0 || height == 0) return std::unexpected(invalid_parameter(cx));
  return Target{std::nullopt, render::PixelBenderTarget(render::PixelBenderTargetBytes{width, height})};
}

Result<void> store_bytes(Context& cx, ByteArrayObject array, std::span<const std::uint8_t> bytes) {
  auto storage = array->storage().borrow_mut(cx.mc, array.ptr);
  // The array grows but does not shrink. Writing 64 bytes into an array of 100 replaces the first
  // 64 and leaves the other 36 and the length alone.
  if (storage->length() < bytes.size())
    OSTREL_TRY(byte_array::check(cx, storage->set_length(bytes.size(), byte_array::growth(cx))));
  std::memcpy(storage->bytes.data(), bytes.data(), bytes.size());
  return {};
}

Result<void> store_floats(Context& cx, VectorObject vector, std::span<const std::uint8_t> bytes) {
  // Each number takes four bytes. Checking this first keeps the subspan below within the output
  // and leaves the vector unchanged on failure.
  if (bytes.size() % 4 != 0) return std::unexpected(invalid_parameter(cx));
  std::vector<Value> numbers;
  numbers.reserve(bytes.size() / 4);
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    // The output is read as little-endian floats: the bytes 00 00 80 3F give the word 0x3F800000,
    // which is 1.0, and that is widened to a double.
    const auto word = static_cast<std::uint32_t>(byte_array::load_uint(bytes.subspan(at, 4), Endian::Little));
    numbers.push_back(Value(static_cast<double>(std::bit_cast<float>(word))));
  }
  // Replaces the whole contents, so the vector ends up with one element for each float, unlike
  // store_bytes, which keeps a longer tail.
  vector.storage_mut(cx)->replace(std::move(numbers));
  return {};
}

}  // namespace

Result<Value> start(Context& cx, Value receiver, std::span<const Value> args) {
  const auto job = receiver.object();
  if (!job) return Value();
  // A false or missing argument is recorded as a stub and nothing more: the job carries on and
  // still finishes before start returns.
  if (!arg(args, 0).coerce_to_boolean() && cx.player)
    cx.player->stub_tracker().encounter(
        Stub::avm2_method("flash.display.ShaderJob", "start", StubText("with waitForCompletion=false")));

  const Value shader = (*job)->get_slot(job_slots::_shader);
  if (!shader.is_object()) return std::unexpected(invalid_parameter(cx));
  // Gathers the compiled kernel and the arguments for it, and ends the job here if either cannot
  // be provided.
  avm2::shader_job::ShaderRun run = OSTREL_TRY(avm2::shader_job::compiled_shader_of(cx, shader.as_object()));

  const Value target = (*job)->get_slot(job_slots::_target);
  if (!target.is_object()) return std::unexpected(invalid_parameter(cx));
  const auto width = static_cast<std::uint32_t>((*job)->get_slot(job_slots::_width).expect_i32());
  const auto height = static_cast<std::uint32_t>((*job)->get_slot(job_slots::_height).expect_i32());
  render::RenderBackend* renderer = cx.player ? cx.player->render_backend() : nullptr;
  if (!renderer) return std::unexpected(invalid_parameter(cx));
  // Comes before the channel check, so a target that cannot be used is reported ahead of an
  // unsupported output format.
  Target where = OSTREL_TRY(target_of(cx, *renderer, target.as_object(), width, height));

  const std::uint32_t channels = avm2::shader_job::output_channels(*run.shader.parsed);
  // Checked before the kernel runs, so an output of one or two channels is refused without
  // anything having been drawn.
  if (channels != 3 && channels != 4) {
    base::log::warn(kLogTarget, "Unsupported number of shader output channels: {}, expected 3 or 4", channels);
    return std::unexpected(error::make_error(cx, ErrorId::ShaderOutputIncompatible));
  }

  auto output = renderer->run_pixelbender_shader(run.shader.handle, run.arguments, where.run_target);
  if (!output) {
    base::log::warn(kLogTarget, "Failed to run a Pixel Bender shader: {}", output.error().message());
    return std::unexpected(invalid_parameter(cx));
  }

  if (where.store) {
    // The kind of output must match the target: a bitmap run yields a sync handle and the other
    // targets yield bytes. A mismatch is reported as an invalid parameter.
    auto* sync = std::get_if<render::SyncHandle>(&*output);
    if (!sync) return std::unexpected(invalid_parameter(cx));
    where.store->sync(*renderer);
    auto data = where.store->write(cx.mc);
    // No pixels are copied here. The whole bitmap is marked as newer on the GPU, and the handle is
    // kept with it so that the pixels can be fetched later. The sync above settles earlier work
    // before this handle is stored.
    data->set_gpu_dirty(cx.mc, std::move(*sync), data->whole());
    return Value();
  }
  const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&*output);
  if (!bytes) return std::unexpected(invalid_parameter(cx));
  // The script type of a target that is no bitmap is examined after the run, so an unsupported
  // object fails here and not before the kernel has run.
  if (const auto array = ByteArrayObject::from(target)) {
    OSTREL_TRY(store_bytes(cx, *array, *bytes));
    return Value();
  }
  // A vector must have Number as its element type; vectors of other types fall through to the
  // error at the end.
  if (const auto vector = VectorObject::from(target);
      vector && vector->storage_ref()->value_type() == std::optional(cx.avm2.class_defs().number)) {
    OSTREL_TRY(store_floats(cx, *vector, *bytes));
    return Value();
  }
  return std::unexpected(invalid_parameter(cx));
}

}  // namespace kestrune::avm2::globals::flash::display::shader_job
