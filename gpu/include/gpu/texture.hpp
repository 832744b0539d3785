#pragma once
// Textures (one mip level: the renderer never uses more) and views of them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/error.hpp"
#include "gpu/format.hpp"
#include "gpu/types.hpp"

namespace gpu {

namespace detail {
struct TextureImpl;
struct TextureViewImpl;
}  // namespace detail

struct TextureDescriptor {
  std::string label;
  Extent3d size;
  std::uint32_t mip_level_count = 1;
  std::uint32_t sample_count = 1;
  TextureDimension dimension = TextureDimension::D2;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureUsage usage = TextureUsage::None;
  // Other formats views may take (only the format's sRGB or linear twin).
  std::vector<TextureFormat> view_formats;
};

struct TextureViewDescriptor {
  std::string label;
  std::optional<TextureFormat> format;            // default: the texture's
  std::optional<TextureViewDimension> dimension;  // default: from the texture
  TextureAspect aspect = TextureAspect::All;
  std::uint32_t base_array_layer = 0;
  std::optional<std::uint32_t> array_layer_count;  // default: the remaining layers
};

class TextureView;

class Texture {
public:
  explicit Texture(std::shared_ptr<detail::TextureImpl> impl) : impl_(std::move(impl)) {}

  Extent3d size() const;
  std::uint32_t width() const { return size().width; }
  std::uint32_t height() const { return size().height; }
  TextureFormat format() const;
  TextureUsage usage() const;
  std::uint32_t sample_count() const;
  TextureDimension dimension() const;

  // Fails only for descriptions the texture cannot satisfy (see Device::create_texture).
  base::Result<TextureView, Error> create_view(const TextureViewDescriptor& descriptor = {}) const;

  bool operator==(const Texture& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::TextureImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::TextureImpl> impl_;
};

class TextureView {
public:
  explicit TextureView(std::shared_ptr<detail::TextureViewImpl> impl) : impl_(std::move(impl)) {}

  Texture texture() const;
  TextureFormat format() const;
  TextureViewDimension dimension() const;

  bool operator==(const TextureView& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::TextureViewImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::TextureViewImpl> impl_;
};

// Where a copy reads or writes a texture.
struct ImageCopyTexture {
  Texture texture;
  std::uint32_t mip_level = 0;
  Origin3d origin{};
  TextureAspect aspect = TextureAspect::All;
};

// How texel data is laid out in a buffer or in memory.
struct ImageDataLayout {
  std::uint64_t offset = 0;
  std::optional<std::uint32_t> bytes_per_row;
  std::optional<std::uint32_t> rows_per_image;
};

// Rows of buffer-texture copies start on multiples of this many bytes.
inline constexpr std::uint32_t kCopyBytesPerRowAlignment = 256;
// Buffer copies and queue buffer writes move multiples of this many bytes.
inline constexpr std::uint64_t kCopyBufferAlignment = 4;

}  // namespace gpu
