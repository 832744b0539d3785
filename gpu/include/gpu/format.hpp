#pragma once
// Texture formats in the abstraction's vocabulary, with the facts about them that
// callers need (block sizes for copies, depth and stencil aspects, sRGB twins).
#include <cstdint>
#include <optional>
#include <string_view>

namespace gpu {

enum class TextureFormat : std::uint8_t {
  R8Unorm,
  Rg8Unorm,
  Rgba8Unorm,
  Rgba8UnormSrgb,
  Bgra8Unorm,
  Bgra8UnormSrgb,
  R16Float,
  Rgba16Float,
  R32Float,
  Rg32Float,
  Rgba32Float,
  Bc1RgbaUnorm,
  Bc1RgbaUnormSrgb,
  Bc2RgbaUnorm,
  Bc2RgbaUnormSrgb,
  Bc3RgbaUnorm,
  Bc3RgbaUnormSrgb,
  Bc7RgbaUnorm,
  Bc7RgbaUnormSrgb,
  Stencil8,
  Depth24Plus,
  Depth24PlusStencil8,
  Depth32Float,
};
inline constexpr int kTextureFormatCount = static_cast<int>(TextureFormat::Depth32Float) + 1;

std::string_view format_name(TextureFormat format);

struct BlockInfo {
  std::uint32_t width;  // texels per block, horizontally (1 for uncompressed formats)
  std::uint32_t height;
  std::uint32_t bytes;  // bytes per block; 0 for formats whose size is not defined (depth)
};
BlockInfo block_info(TextureFormat format);

bool is_compressed(TextureFormat format);
bool has_depth(TextureFormat format);
bool has_stencil(TextureFormat format);
inline bool is_depth_stencil(TextureFormat format) { return has_depth(format) || has_stencil(format); }
bool is_srgb(TextureFormat format);
// The linear twin of an sRGB format; other formats are returned unchanged.
TextureFormat remove_srgb(TextureFormat format);
// The sRGB twin of a linear format that has one.
std::optional<TextureFormat> add_srgb(TextureFormat format);

}  // namespace gpu
