/*
 * Gives descriptors and handles a common vocabulary of enums, bit sets and small structs that are
 * passed by value. Backends is a class that builds its bits by shifting 1 by a Backend's number,
 * while the usage, stage and colour-write sets are strong enums whose operators come from
 * OSTREL_GPU_FLAGS. That macro has to follow each enum it serves.
 */
#pragma once
// The small value types every area of the GPU layer shares: back-end sets, usage
// flags, extents, colours and the fixed-function enumerations.
#include <cstdint>
#include <string>
#include <string_view>

namespace gpu {

// The six back-ends the system knows, with their bit numbers in a back-end set.
// Only Vulkan is implemented; the others never give an adapter.
enum class Backend : std::uint8_t { Noop = 0, Vulkan = 1, Metal = 2, Dx12 = 3, Gl = 4, BrowserWebGpu = 5 };
std::string_view backend_name(Backend backend);

class Backends {
public:
  constexpr Backends() = default;
  // The mask keeps the six known bits, so stray higher ones cannot make two sets unequal:
  // Backends(64) equals none(). Being explicit, it keeps a plain integer from turning into a set
  // unnoticed.
  constexpr explicit Backends(std::uint32_t bits) : bits_(bits & 63u) {}
  // Left implicit so that a single Backend can be passed where a set is expected; Vulkan, number
  // 1, becomes the bits 2.
  constexpr Backends(Backend backend) : bits_(1u << static_cast<unsigned>(backend)) {}

  static constexpr Backends none() { return Backends(0); }
  // Vulkan, Metal, Direct3D 12 and browser WebGPU (46).
  static constexpr Backends primary() { return Backends(46); }
  // All six bits, 1 + 2 + 4 + 8 + 16 + 32. A seventh back-end would need both this value and the
  // constructor's mask widened.
  static constexpr Backends all() { return Backends(63); }

  constexpr std::uint32_t bits() const { return bits_; }
  // Moves the back-end's bit to the lowest place and tests it: for primary(), 46 >> 4 is 2, whose
  // lowest bit is 0, so Gl is not in the set.
  constexpr bool contains(Backend backend) const { return (bits_ >> static_cast<unsigned>(backend)) & 1u; }
  // As a member it needs a Backends on the left; the right side may be a bare Backend, which
  // converts.
  constexpr Backends operator|(Backends other) const { return Backends(bits_ | other.bits_); }
  constexpr bool operator==(const Backends&) const = default;

private:
  std::uint32_t bits_ = 0;
};

// Flag sets as strong enums with the bit operators they need.
#define OSTREL_GPU_FLAGS(Type)                                                               \
  constexpr Type operator|(Type a, Type b) {                                                 \
    return static_cast<Type>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b)); \
  }                                                                                          \
  constexpr Type operator&(Type a, Type b) {                                                 \
    return static_cast<Type>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b)); \
  }                                                                                          \
  constexpr bool any(Type a) { return static_cast<std::uint32_t>(a) != 0; }                  \
  constexpr bool contains(Type set, Type flag) { return (set & flag) == flag; }

enum class BufferUsage : std::uint32_t {
  None = 0,
  MapRead = 1 << 0,
  MapWrite = 1 << 1,
  CopySrc = 1 << 2,
  CopyDst = 1 << 3,
  Index = 1 << 4,
  Vertex = 1 << 5,
  Uniform = 1 << 6,
  Storage = 1 << 7,
};
// The generated contains() wants every bit of the flag: CopySrc alone (4) does not contain CopySrc
// | CopyDst (12). To ask whether two sets overlap, use any(a & b). A flag of None is contained in
// every set.
OSTREL_GPU_FLAGS(BufferUsage)

enum class TextureUsage : std::uint32_t {
  None = 0,
  CopySrc = 1 << 0,
  CopyDst = 1 << 1,
  TextureBinding = 1 << 2,
  StorageBinding = 1 << 3,
  RenderAttachment = 1 << 4,
};
OSTREL_GPU_FLAGS(TextureUsage)

enum class ShaderStages : std::uint32_t { None = 0, Vertex = 1, Fragment = 2, VertexFragment = 3 };
OSTREL_GPU_FLAGS(ShaderStages)

enum class ColorWrites : std::uint32_t { None = 0, Red = 1, Green = 2, Blue = 4, Alpha = 8, Color = 7, All = 15 };
// Color is Red, Green and Blue together (1 + 2 + 4), and All adds Alpha's 8.
OSTREL_GPU_FLAGS(ColorWrites)

enum class MapMode : std::uint8_t { Read, Write };

// Sizes start at 1, not 0, so an extent given just a width of 256 is 256 x 1 x 1 and still holds
// texels.
struct Extent3d {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t depth_or_array_layers = 1;
  constexpr bool operator==(const Extent3d&) const = default;
};

struct Origin3d {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
};

struct Color {
  // A default Color equals transparent(), not black(), which has an alpha of 1.
  double r = 0, g = 0, b = 0, a = 0;
  static constexpr Color transparent() { return {0, 0, 0, 0}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
};

enum class TextureDimension : std::uint8_t { D1, D2, D3 };
enum class TextureViewDimension : std::uint8_t { D1, D2, D2Array, Cube, CubeArray, D3 };
enum class TextureAspect : std::uint8_t { All, StencilOnly, DepthOnly };

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat, ClampToBorder };
enum class FilterMode : std::uint8_t { Nearest, Linear };
// The incoming value stands on the left: Less passes when it is smaller than the stored one.
enum class CompareFunction : std::uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class SamplerBorderColor : std::uint8_t { TransparentBlack, OpaqueBlack, OpaqueWhite };

enum class VertexFormat : std::uint8_t {
  Float32,
  Float32x2,
  Float32x3,
  Float32x4,
  // Four 8-bit channels in 4 bytes, as much as one Float32; a byte of 255 reads as 1.0.
  Unorm8x4,
  Uint32,
};
std::uint32_t vertex_format_size(VertexFormat format);
enum class VertexStepMode : std::uint8_t { Vertex, Instance };
enum class IndexFormat : std::uint8_t { Uint16, Uint32 };

enum class PrimitiveTopology : std::uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip };
enum class FrontFace : std::uint8_t { Ccw, Cw };
enum class CullMode : std::uint8_t { None, Front, Back };

enum class BlendFactor : std::uint8_t {
  Zero,
  One,
  Src,
  OneMinusSrc,
  SrcAlpha,
  OneMinusSrcAlpha,
  Dst,
  OneMinusDst,
  DstAlpha,
  OneMinusDstAlpha,
  // For colour this is the smaller of source alpha and 1 - destination alpha: 0.75 onto 0.5 gives
  // 0.5. For alpha the factor is 1.
  SrcAlphaSaturated,
  Constant,
  OneMinusConstant,
};
// Subtract is source minus destination and ReverseSubtract the opposite; Min and Max ignore the
// blend factors.
enum class BlendOperation : std::uint8_t { Add, Subtract, ReverseSubtract, Min, Max };

enum class StencilOperation : std::uint8_t {
  Keep,
  Zero,
  Replace,
  Invert,
  // On 8-bit stencil values the clamping pair stops at 255 and 0, while the wrapping pair goes
  // from 255 to 0 and back.
  IncrementClamp,
  DecrementClamp,
  IncrementWrap,
  DecrementWrap,
};

enum class LoadOp : std::uint8_t { Clear, Load };
enum class StoreOp : std::uint8_t { Store, Discard };

enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync, Fifo, FifoRelaxed, Immediate, Mailbox };
enum class CompositeAlphaMode : std::uint8_t { Auto, Opaque, PreMultiplied, PostMultiplied, Inherit };

enum class PowerPreference : std::uint8_t { None, LowPower, HighPerformance };
enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
std::string_view device_type_name(DeviceType type);

// The index of one queue submission; work up to an index can be waited for.
struct SubmissionIndex {
  std::uint64_t value = 0;
  // Orders by value, so a default index of 0 never comes after another one.
  constexpr auto operator<=>(const SubmissionIndex&) const = default;
};

}  // namespace gpu
