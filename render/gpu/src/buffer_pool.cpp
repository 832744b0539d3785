/*
 * Keeps GPU textures, read-back buffers and per-size uniform data for reuse, so that frames need
 * not create them anew. TexturePool holds one inner pool for each combination of size, usage,
 * format and sample count, and hands out entries from it. Its globals are cached by target size
 * and shared between callers. The slot types at the end let other code use a pooled or an owned
 * resource in the same way.
 */
#include "render/gpu/buffer_pool.hpp"

#include "render/gpu/descriptors.hpp"
#include "render/gpu/transforms_record.hpp"

namespace render::gpu {

BufferDimensions BufferDimensions::create(std::uint32_t width, std::uint32_t height, ::gpu::TextureFormat format) {
  const std::uint64_t unpadded = std::uint64_t{width} * ::gpu::block_info(format).bytes;
  const std::uint64_t align = ::gpu::kCopyBytesPerRowAlignment;
  // Rounds the row up to the alignment that buffer copies demand. If that is 256, a row of 100
  // texels at 4 bytes goes from 400 to 512 bytes.
  const std::uint64_t padded = (unpadded + align - 1) / align * align;
  return {width, height, unpadded, static_cast<std::uint32_t>(padded)};
}

std::shared_ptr<ReadBackPool> make_read_back_pool() {
  return std::make_shared<ReadBackPool>(
      [](const Descriptors& descriptors, const BufferDimensions& dimensions) {
        // Filled by a GPU copy and then mapped for reading, hence these two usages. The buffer is
        // sized from the padded rows.
        return descriptors.device.create_buffer(
            {{}, dimensions.size(), ::gpu::BufferUsage::MapRead | ::gpu::BufferUsage::CopyDst, false});
      },
      kReadBackFreeByteLimit);
}

std::size_t TextureKeyHash::operator()(const TextureKey& key) const {
  // The fields are added one at a time with fixed widths, so padding inside the struct never
  // affects the hash. A field added to the key belongs here as well.
  Fnv1a h;
  h.add(key.size.width, 4);
  h.add(key.size.height, 4);
  h.add(key.size.depth_or_array_layers, 4);
  h.add(static_cast<std::uint32_t>(key.usage), 4);
  h.add(static_cast<std::uint8_t>(key.format), 1);
  h.add(key.sample_count, 4);
  return h.value();
}

std::size_t SizeHash::operator()(const std::pair<std::uint32_t, std::uint32_t>& size) const {
  // Width goes in before height, so 100 x 200 and 200 x 100 feed different byte sequences.
  Fnv1a h;
  h.add(size.first, 4);
  h.add(size.second, 4);
  return h.value();
}

base::Result<TextureEntry, ::gpu::Error> TexturePool::texture(const Descriptors& descriptors, ::gpu::Extent3d size,
                                                              ::gpu::TextureUsage usage, ::gpu::TextureFormat format,
                                                              std::uint32_t sample_count) {
  const TextureKey key{size, usage, format, sample_count};
  auto found = pools_.find(key);
  if (found == pools_.end()) {
    // The key is captured by value because the inner pool keeps this function after the call has
    // returned. It runs when the pool needs a new texture, and its view is made along with it.
    auto constructor = [key](const Descriptors& d, const AnyFit&) -> base::Result<TextureAndView, ::gpu::Error> {
      ::gpu::Texture texture = OSTREL_TRY(d.device.create_texture(
          {{}, key.size, 1, key.sample_count, ::gpu::TextureDimension::D2, key.format, key.usage, {key.format}}));
      ::gpu::TextureView view = OSTREL_TRY(texture.create_view());
      return TextureAndView{std::move(texture), std::move(view)};
    };
    found = pools_.emplace(key, BufferPool<TextureAndView, AnyFit>(constructor)).first;
  }
  // Any free entry will do, since the outer map has already sorted textures by key.
  return found->second.take(descriptors, AnyFit{});
}

base::Result<std::shared_ptr<const ViewportGlobals>, ::gpu::Error> TexturePool::globals(const Descriptors& descriptors,
                                                                                        std::uint32_t width,
                                                                                        std::uint32_t height) {
  // Both sides are divisors in the matrix below and so must not be zero. For 800 x 600 it sends x
  // from 0..800 to -1..1 and y from 0..600 to 1..-1.
  const auto key = std::pair{width, height};
  if (auto found = globals_.find(key); found != globals_.end()) return found->second;
  // Pixels (x right, y down, origin top left) to clip space.
  const std::array<float, 16> matrix = {
      2.0f / static_cast<float>(width), 0, 0, 0, 0, -2.0f / static_cast<float>(height), 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  ::gpu::Buffer buffer = OSTREL_TRY(descriptors.device.create_buffer_init(
      {"viewport globals", std::as_bytes(std::span<const float>(matrix)), ::gpu::BufferUsage::Uniform}));
  ::gpu::BindGroup group = OSTREL_TRY(descriptors.device.create_bind_group(
      {"viewport globals", descriptors.bind_layouts.globals, {{0, ::gpu::BufferBinding{buffer, 0, 64}}}}));
  // A second uniform buffer and bind group hold the transforms for drawing over the whole target.
  // They depend on the size alone, so they are cached with the matrix.
  const TransformsRecord whole = whole_target_record(width, height);
  ::gpu::Buffer whole_buffer = OSTREL_TRY(descriptors.device.create_buffer_init(
      {"whole target transforms", std::as_bytes(std::span<const TransformsRecord>(&whole, 1)),
       ::gpu::BufferUsage::Uniform}));
  ::gpu::BindGroup whole_group = OSTREL_TRY(
      descriptors.device.create_bind_group({"whole target transforms",
                                            descriptors.bind_layouts.transforms,
                                            {{0, ::gpu::BufferBinding{whole_buffer, 0, sizeof(TransformsRecord)}}}}));
  auto globals = std::make_shared<const ViewportGlobals>(
      ViewportGlobals{matrix, std::move(buffer), std::move(group), std::move(whole_buffer), std::move(whole_group)});
  // Stored only once everything has been made; an earlier failure returns without leaving a
  // partial entry behind.
  globals_.emplace(key, globals);
  return globals;
}

// The reference points into the slot, so it must not outlive the slot. The same holds for the
// view.
const ::gpu::Texture& TextureSlot::texture() const {
  if (const auto* pooled = std::get_if<TextureEntry>(&slot_)) return pooled->item().texture;
  return std::get<Owned>(slot_).texture;
}

const ::gpu::TextureView& TextureSlot::view() const {
  if (const auto* pooled = std::get_if<TextureEntry>(&slot_)) return pooled->item().view;
  return std::get<Owned>(slot_).view;
}

// Buffer and dimensions come from the same alternative, so the row padding a reader uses belongs
// to the buffer it maps.
std::pair<const ::gpu::Buffer&, const BufferDimensions&> BufferSlot::get() const {
  if (const auto* pooled = std::get_if<ReadBackPool::Entry>(&slot_)) {
    return {pooled->item(), pooled->description()};
  }
  const Owned& owned = std::get<Owned>(slot_);
  return {owned.buffer, owned.dimensions};
}

}  // namespace render::gpu
