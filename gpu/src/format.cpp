/*
 * Answers questions about texture formats from one constant table with a row per format. The
 * enumeration value is the index into it, which a compile-time check guards, so the queries and
 * the conversion to Vulkan formats are lookups without a search. The way back from a Vulkan format
 * is a scan that accepts only the rows marked for surfaces.
 */
#include "gpu/format.hpp"

#include <array>

#include "vulkan_shared.hpp"

namespace gpu {
namespace {

// The properties of one format. `block` gives the width, height and bytes of a block: {1, 1, 4} is
// four bytes per texel, {4, 4, 8} is 16 texels in 8 bytes. The two depth24plus rows give 0 bytes,
// as the Vulkan format that holds them depends on the device.
struct FormatRow {
  TextureFormat format;
  std::string_view name;
  BlockInfo block;
  bool depth;
  bool stencil;
  bool srgb;
  TextureFormat twin;  // the sRGB or linear twin; the format itself when none
  VkFormat vk;         // the Vulkan format that holds exactly this format
  // Vulkan formats tried, in order, when a device lacks `vk` (depth and
  // stencil formats fall back to the combined formats some devices offer).
  std::array<VkFormat, 2> fallbacks;
  bool surface;  // offered as a surface format
};

using F = TextureFormat;
// A new format needs its row at the position of its enumeration value. A pair of twins must name
// each other on both rows, because remove_srgb and add_srgb read only the row they are given.
constexpr std::array<FormatRow, kTextureFormatCount> kFormats{{
    {F::R8Unorm, "r8unorm", {1, 1, 1}, false, false, false, F::R8Unorm, VK_FORMAT_R8_UNORM, {}, false},
    {F::Rg8Unorm, "rg8unorm", {1, 1, 2}, false, false, false, F::Rg8Unorm, VK_FORMAT_R8G8_UNORM, {}, false},
    {F::Rgba8Unorm,
     "rgba8unorm",
     {1, 1, 4},
     false,
     false,
     false,
     F::Rgba8UnormSrgb,
     VK_FORMAT_R8G8B8A8_UNORM,
     {},
     true},
    {F::Rgba8UnormSrgb,
     "rgba8unorm-srgb",
     {1, 1, 4},
     false,
     false,
     true,
     F::Rgba8Unorm,
     VK_FORMAT_R8G8B8A8_SRGB,
     {},
     true},
    {F::Bgra8Unorm,
     "bgra8unorm",
     {1, 1, 4},
     false,
     false,
     false,
     F::Bgra8UnormSrgb,
     VK_FORMAT_B8G8R8A8_UNORM,
     {},
     true},
    {F::Bgra8UnormSrgb,
     "bgra8unorm-srgb",
     {1, 1, 4},
     false,
     false,
     true,
     F::Bgra8Unorm,
     VK_FORMAT_B8G8R8A8_SRGB,
     {},
     true},
    {F::R16Float, "r16float", {1, 1, 2}, false, false, false, F::R16Float, VK_FORMAT_R16_SFLOAT, {}, false},
    {F::Rgba16Float,
     "rgba16float",
     {1, 1, 8},
     false,
     false,
     false,
     F::Rgba16Float,
     VK_FORMAT_R16G16B16A16_SFLOAT,
     {},
     true},
    {F::R32Float, "r32float", {1, 1, 4}, false, false, false, F::R32Float, VK_FORMAT_R32_SFLOAT, {}, false},
    {F::Rg32Float, "rg32float", {1, 1, 8}, false, false, false, F::Rg32Float, VK_FORMAT_R32G32_SFLOAT, {}, false},
    {F::Rgba32Float,
     "rgba32float",
     {1, 1, 16},
     false,
     false,
     false,
     F::Rgba32Float,
     VK_FORMAT_R32G32B32A32_SFLOAT,
     {},
     false},
    {F::Bc1RgbaUnorm,
     "bc1-rgba-unorm",
     {4, 4, 8},
     false,
     false,
     false,
     F::Bc1RgbaUnormSrgb,
     VK_FORMAT_BC1_RGBA_UNORM_BLOCK,
     {},
     false},
    {F::Bc1RgbaUnormSrgb,
     "bc1-rgba-unorm-srgb",
     {4, 4, 8},
     false,
     false,
     true,
     F::Bc1RgbaUnorm,
     VK_FORMAT_BC1_RGBA_SRGB_BLOCK,
     {},
     false},
    {F::Bc2RgbaUnorm,
     "bc2-rgba-unorm",
     {4, 4, 16},
     false,
     false,
     false,
     F::Bc2RgbaUnormSrgb,
     VK_FORMAT_BC2_UNORM_BLOCK,
     {},
     false},
    {F::Bc2RgbaUnormSrgb,
     "bc2-rgba-unorm-srgb",
     {4, 4, 16},
     false,
     false,
     true,
     F::Bc2RgbaUnorm,
     VK_FORMAT_BC2_SRGB_BLOCK,
     {},
     false},
    {F::Bc3RgbaUnorm,
     "bc3-rgba-unorm",
     {4, 4, 16},
     false,
     false,
     false,
     F::Bc3RgbaUnormSrgb,
     VK_FORMAT_BC3_UNORM_BLOCK,
     {},
     false},
    {F::Bc3RgbaUnormSrgb,
     "bc3-rgba-unorm-srgb",
     {4, 4, 16},
     false,
     false,
     true,
     F::Bc3RgbaUnorm,
     VK_FORMAT_BC3_SRGB_BLOCK,
     {},
     false},
    {F::Bc7RgbaUnorm,
     "bc7-rgba-unorm",
     {4, 4, 16},
     false,
     false,
     false,
     F::Bc7RgbaUnormSrgb,
     VK_FORMAT_BC7_UNORM_BLOCK,
     {},
     false},
    {F::Bc7RgbaUnormSrgb,
     "bc7-rgba-unorm-srgb",
     {4, 4, 16},
     false,
     false,
     true,
     F::Bc7RgbaUnorm,
     VK_FORMAT_BC7_SRGB_BLOCK,
     {},
     false},
    {F::Stencil8,
     "stencil8",
     {1, 1, 1},
     false,
     true,
     false,
     F::Stencil8,
     VK_FORMAT_S8_UINT,
     {VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT},
     false},
    {F::Depth24Plus,
     "depth24plus",
     {1, 1, 0},
     true,
     false,
     false,
     F::Depth24Plus,
     VK_FORMAT_X8_D24_UNORM_PACK32,
     {VK_FORMAT_D32_SFLOAT},
     false},
    {F::Depth24PlusStencil8,
     "depth24plus-stencil8",
     {1, 1, 0},
     true,
     true,
     false,
     F::Depth24PlusStencil8,
     VK_FORMAT_D24_UNORM_S8_UINT,
     {VK_FORMAT_D32_SFLOAT_S8_UINT},
     false},
    {F::Depth32Float, "depth32float", {1, 1, 4}, true, false, false, F::Depth32Float, VK_FORMAT_D32_SFLOAT, {}, false},
}};

// Compares each row's format with its index while compiling. With the first two rows swapped,
// kFormats[0].format would be 1 and the build would stop; otherwise each of the two formats would
// silently get the other's data. A row missing at the end is zero-filled, so its format reads 0
// and fails too.
constexpr bool table_in_order() {
  for (int i = 0; i < kTextureFormatCount; ++i) {
    if (static_cast<int>(kFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(table_in_order(), "format rows follow the enumeration");

// There is no bounds check: `format` must be a real enumerator.
const FormatRow& row(TextureFormat format) { return kFormats[static_cast<int>(format)]; }

}  // namespace

std::string_view format_name(TextureFormat format) { return row(format).name; }
BlockInfo block_info(TextureFormat format) { return row(format).block; }
// The BC rows have 4x4 blocks and the others 1x1, so the width alone decides.
bool is_compressed(TextureFormat format) { return row(format).block.width > 1; }
bool has_depth(TextureFormat format) { return row(format).depth; }
bool has_stencil(TextureFormat format) { return row(format).stencil; }
bool is_srgb(TextureFormat format) { return row(format).srgb; }

// The `srgb` flag is tested because a linear row has a twin as well: Rgba8Unorm must come back
// unchanged, not as Rgba8UnormSrgb.
TextureFormat remove_srgb(TextureFormat format) {
  const FormatRow& r = row(format);
  return r.srgb ? r.twin : format;
}

// The order of the tests matters: the twin of an sRGB row is its linear form, which the second
// test would return. R8Unorm names itself as its twin and so gives nullopt.
std::optional<TextureFormat> add_srgb(TextureFormat format) {
  const FormatRow& r = row(format);
  if (r.srgb) return format;
  if (r.twin != format) return r.twin;
  return std::nullopt;
}

namespace detail {

VkFormat vk_format_of(TextureFormat format) { return row(format).vk; }

// Best choice first, and at least one entry: Depth24Plus gives X8_D24_UNORM_PACK32 and then
// D32_SFLOAT, R8Unorm gives R8_UNORM alone.
std::vector<VkFormat> vk_format_candidates(TextureFormat format) {
  const FormatRow& r = row(format);
  std::vector<VkFormat> out{r.vk};
  for (VkFormat fallback : r.fallbacks) {
    // Slots a row leaves out are zero, which is VK_FORMAT_UNDEFINED, and must not be offered as a
    // candidate.
    if (fallback != VK_FORMAT_UNDEFINED) out.push_back(fallback);
  }
  return out;
}

// Gives nullopt even for a format the table knows when its row is not a surface row, as with
// VK_FORMAT_R8_UNORM.
std::optional<TextureFormat> surface_format_from_vk(VkFormat format) {
  for (const FormatRow& r : kFormats) {
    if (r.surface && r.vk == format) return r.format;
  }
  return std::nullopt;
}

}  // namespace detail

}  // namespace gpu
