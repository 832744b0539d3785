#include "gpu/format.hpp"

#include <array>

namespace gpu {
namespace {

struct FormatRow {
  TextureFormat format;
  std::string_view name;
  BlockInfo block;
  bool depth;
  bool stencil;
  bool srgb;
  TextureFormat twin;  // the sRGB or linear twin; the format itself when none
};

using F = TextureFormat;
constexpr std::array<FormatRow, kTextureFormatCount> kFormats{{
    {F::R8Unorm, "r8unorm", {1, 1, 1}, false, false, false, F::R8Unorm},
    {F::Rg8Unorm, "rg8unorm", {1, 1, 2}, false, false, false, F::Rg8Unorm},
    {F::Rgba8Unorm, "rgba8unorm", {1, 1, 4}, false, false, false, F::Rgba8UnormSrgb},
    {F::Rgba8UnormSrgb, "rgba8unorm-srgb", {1, 1, 4}, false, false, true, F::Rgba8Unorm},
    {F::Bgra8Unorm, "bgra8unorm", {1, 1, 4}, false, false, false, F::Bgra8UnormSrgb},
    {F::Bgra8UnormSrgb, "bgra8unorm-srgb", {1, 1, 4}, false, false, true, F::Bgra8Unorm},
    {F::R16Float, "r16float", {1, 1, 2}, false, false, false, F::R16Float},
    {F::Rgba16Float, "rgba16float", {1, 1, 8}, false, false, false, F::Rgba16Float},
    {F::R32Float, "r32float", {1, 1, 4}, false, false, false, F::R32Float},
    {F::Rg32Float, "rg32float", {1, 1, 8}, false, false, false, F::Rg32Float},
    {F::Rgba32Float, "rgba32float", {1, 1, 16}, false, false, false, F::Rgba32Float},
    {F::Bc1RgbaUnorm, "bc1-rgba-unorm", {4, 4, 8}, false, false, false, F::Bc1RgbaUnormSrgb},
    {F::Bc1RgbaUnormSrgb, "bc1-rgba-unorm-srgb", {4, 4, 8}, false, false, true, F::Bc1RgbaUnorm},
    {F::Bc2RgbaUnorm, "bc2-rgba-unorm", {4, 4, 16}, false, false, false, F::Bc2RgbaUnormSrgb},
    {F::Bc2RgbaUnormSrgb, "bc2-rgba-unorm-srgb", {4, 4, 16}, false, false, true, F::Bc2RgbaUnorm},
    {F::Bc3RgbaUnorm, "bc3-rgba-unorm", {4, 4, 16}, false, false, false, F::Bc3RgbaUnormSrgb},
    {F::Bc3RgbaUnormSrgb, "bc3-rgba-unorm-srgb", {4, 4, 16}, false, false, true, F::Bc3RgbaUnorm},
    {F::Bc7RgbaUnorm, "bc7-rgba-unorm", {4, 4, 16}, false, false, false, F::Bc7RgbaUnormSrgb},
    {F::Bc7RgbaUnormSrgb, "bc7-rgba-unorm-srgb", {4, 4, 16}, false, false, true, F::Bc7RgbaUnorm},
    {F::Stencil8, "stencil8", {1, 1, 1}, false, true, false, F::Stencil8},
    {F::Depth24Plus, "depth24plus", {1, 1, 0}, true, false, false, F::Depth24Plus},
    {F::Depth24PlusStencil8, "depth24plus-stencil8", {1, 1, 0}, true, true, false, F::Depth24PlusStencil8},
    {F::Depth32Float, "depth32float", {1, 1, 4}, true, false, false, F::Depth32Float},
}};

constexpr bool table_in_order() {
  for (int i = 0; i < kTextureFormatCount; ++i) {
    if (static_cast<int>(kFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(table_in_order(), "format rows follow the enumeration");

const FormatRow& row(TextureFormat format) { return kFormats[static_cast<int>(format)]; }

}  // namespace

std::string_view format_name(TextureFormat format) { return row(format).name; }
BlockInfo block_info(TextureFormat format) { return row(format).block; }
bool is_compressed(TextureFormat format) { return row(format).block.width > 1; }
bool has_depth(TextureFormat format) { return row(format).depth; }
bool has_stencil(TextureFormat format) { return row(format).stencil; }
bool is_srgb(TextureFormat format) { return row(format).srgb; }

TextureFormat remove_srgb(TextureFormat format) {
  const FormatRow& r = row(format);
  return r.srgb ? r.twin : format;
}

std::optional<TextureFormat> add_srgb(TextureFormat format) {
  const FormatRow& r = row(format);
  if (r.srgb) return format;
  if (r.twin != format) return r.twin;
  return std::nullopt;
}

}  // namespace gpu
