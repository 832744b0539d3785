#pragma once
// The renderer's side of a Stage3D context as the render interface sees it:
// the handles it hands out, the commands the script side sends it, and the
// placement of a context's presented image in the frame.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "render/error.hpp"
#include "render/handles.hpp"
#include "render/transform.hpp"
#include "swf/types.hpp"

namespace render {

// In the script names' order.
enum class Context3DProfile : std::uint8_t {
  Baseline,
  BaselineConstrained,
  BaselineExtended,
  Standard,
  StandardConstrained,
  StandardExtended,
};

// Every enumeration below keeps the order in which the script side converts its
// strings; the context's conversion tables are indexed by it.
enum class Context3DTextureFormat : std::uint8_t {
  Bgra,
  BgraPacked4444,
  BgrPacked565,
  Compressed,
  CompressedAlpha,
  RgbaHalfFloat,
};
enum class Context3DVertexBufferFormat : std::uint8_t { Float1, Float2, Float3, Float4, Bytes4 };
enum class Context3DTriangleFace : std::uint8_t { None, Back, Front, FrontAndBack };
enum class Context3DCompareMode : std::uint8_t {
  Never,
  Less,
  Equal,
  LessEqual,
  Greater,
  NotEqual,
  GreaterEqual,
  Always,
};
enum class Context3DStencilAction : std::uint8_t {
  DecrementSaturate,
  DecrementWrap,
  IncrementSaturate,
  IncrementWrap,
  Invert,
  Keep,
  Set,
  Zero,
};
enum class Context3DBlendFactor : std::uint8_t {
  DestinationAlpha,
  DestinationColor,
  One,
  OneMinusDestinationAlpha,
  OneMinusDestinationColor,
  OneMinusSourceAlpha,
  OneMinusSourceColor,
  SourceAlpha,
  SourceColor,
  Zero,
};
enum class Context3DWrapMode : std::uint8_t { Clamp, ClampURepeatV, Repeat, RepeatUClampV };
enum class Context3DTextureFilter : std::uint8_t {
  Anisotropic16x,
  Anisotropic2x,
  Anisotropic4x,
  Anisotropic8x,
  Linear,
  Nearest,
};
enum class Context3DProgramType : std::uint8_t { Vertex, Fragment };

// Bits of a clear's mask.
enum Context3DClearMask : std::uint32_t { kClearColor = 1, kClearDepth = 2, kClearStencil = 4 };

// The opaque objects a context hands to the script side, one base per kind.
class IndexBuffer3DHandleImpl : public HandleObject {};
class VertexBuffer3DHandleImpl : public HandleObject {};
class Texture3DHandleImpl : public HandleObject {
public:
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
};
class Program3DHandleImpl : public HandleObject {};

using IndexBuffer3DHandle = std::shared_ptr<IndexBuffer3DHandleImpl>;
using VertexBuffer3DHandle = std::shared_ptr<VertexBuffer3DHandleImpl>;
using Texture3DHandle = std::shared_ptr<Texture3DHandleImpl>;
using Program3DHandle = std::shared_ptr<Program3DHandleImpl>;

// A program's bytecode that was refused: the fault's kind and its message,
// and where the fault lies, for the script's error text: the token (from 1),
// the source operand (1 or 2, 0 for none), the refused value (an opcode),
// and whether the fault is in the fragment program.
struct Program3DError {
  std::string kind;
  std::string message;
  std::uint32_t token = 0;
  std::uint8_t operand = 0;
  std::uint32_t value = 0;
  bool fragment = false;
};

struct TwipsRectangle {
  swf::Twips x_min, x_max, y_min, y_max;
};

// The commands, in this order (the variant's index is the command's number).
namespace context3d_command {
struct Clear {
  double red = 0, green = 0, blue = 0, alpha = 1;
  double depth = 1;
  std::uint32_t stencil = 0;
  std::uint32_t mask = kClearColor | kClearDepth | kClearStencil;
};
struct ConfigureBackBuffer {
  std::uint32_t width = 0, height = 0;
  std::uint32_t anti_alias = 0;
  bool depth_and_stencil = false;
  // What the script asked for; no context draws differently for them.
  bool wants_best_resolution = false;
  bool wants_best_resolution_on_browser_zoom = false;
};
struct SetRenderToTexture {
  Texture3DHandle texture;
  bool enable_depth_and_stencil = false;
  std::uint32_t anti_alias = 0;
  std::uint32_t surface_selector = 0;
};
struct SetRenderToBackBuffer {};
struct UploadToIndexBuffer {
  IndexBuffer3DHandle buffer;
  std::uint64_t start_offset = 0;  // in indices
  std::vector<std::uint8_t> data;  // 16-bit little-endian indices
};
struct UploadToVertexBuffer {
  VertexBuffer3DHandle buffer;
  std::uint64_t start_vertex = 0;
  std::uint8_t data32_per_vertex = 0;
  std::vector<std::uint8_t> data;
};
struct DrawTriangles {
  IndexBuffer3DHandle index_buffer;
  std::uint64_t first_index = 0;
  std::int64_t num_triangles = 0;
};
struct VertexBufferBinding {
  VertexBuffer3DHandle buffer;
  std::uint32_t buffer_offset = 0;  // in 32-bit words from the start of a vertex
  Context3DVertexBufferFormat format = Context3DVertexBufferFormat::Float4;
};
struct SetVertexBufferAt {
  std::uint32_t index = 0;
  std::optional<VertexBufferBinding> binding;
};
struct SetShaders {
  std::optional<Program3DHandle> program;
};
struct SetProgramConstantsFromVector {
  Context3DProgramType program_type = Context3DProgramType::Vertex;
  std::uint32_t first_register = 0;
  std::vector<float> data;
};
struct SetCulling {
  Context3DTriangleFace face = Context3DTriangleFace::None;
};
struct CopyBitmapToTexture {
  Texture3DHandle texture;
  std::vector<std::uint8_t> source;
  std::uint32_t width = 0, height = 0;
  std::uint32_t layer = 0;
};
struct SetTextureAt {
  std::uint32_t sampler = 0;
  std::optional<Texture3DHandle> texture;
  bool is_cube = false;
};
struct SetColorMask {
  bool red = true, green = true, blue = true, alpha = true;
};
struct SetDepthTest {
  bool depth_mask = true;
  Context3DCompareMode pass_compare_mode = Context3DCompareMode::LessEqual;
};
struct SetBlendFactors {
  Context3DBlendFactor source_factor = Context3DBlendFactor::One;
  Context3DBlendFactor destination_factor = Context3DBlendFactor::Zero;
};
struct SetSamplerStateAt {
  std::uint32_t sampler = 0;
  Context3DWrapMode wrap = Context3DWrapMode::Clamp;
  Context3DTextureFilter filter = Context3DTextureFilter::Nearest;
};
struct SetScissorRectangle {
  std::optional<TwipsRectangle> rectangle;
};
struct SetStencilActions {
  Context3DTriangleFace triangle_face = Context3DTriangleFace::FrontAndBack;
  Context3DCompareMode compare_mode = Context3DCompareMode::Always;
  Context3DStencilAction action_on_both_pass = Context3DStencilAction::Keep;
  Context3DStencilAction action_on_depth_fail = Context3DStencilAction::Keep;
  Context3DStencilAction action_on_depth_pass_stencil_fail = Context3DStencilAction::Keep;
};
struct SetStencilReferenceValue {
  std::uint32_t reference_value = 0;
  std::uint32_t read_mask = 0xFFFFFFFFu;
  std::uint32_t write_mask = 0xFFFFFFFFu;
};
}  // namespace context3d_command

using Context3DCommand =
    std::variant<context3d_command::Clear, context3d_command::ConfigureBackBuffer,
                 context3d_command::SetRenderToTexture, context3d_command::SetRenderToBackBuffer,
                 context3d_command::UploadToIndexBuffer, context3d_command::UploadToVertexBuffer,
                 context3d_command::DrawTriangles, context3d_command::SetVertexBufferAt, context3d_command::SetShaders,
                 context3d_command::SetProgramConstantsFromVector, context3d_command::SetCulling,
                 context3d_command::CopyBitmapToTexture, context3d_command::SetTextureAt,
                 context3d_command::SetColorMask, context3d_command::SetDepthTest, context3d_command::SetBlendFactors,
                 context3d_command::SetSamplerStateAt, context3d_command::SetScissorRectangle,
                 context3d_command::SetStencilActions, context3d_command::SetStencilReferenceValue>;
static_assert(std::variant_size_v<Context3DCommand> == 20);

// One Stage3D context. Used from the player thread only, one call at a time.
// Usage hints and optimize_for_render_to_texture are accepted and ignored.
class RenderContext3D {
public:
  virtual ~RenderContext3D() = default;
  virtual TypeId type_id() const = 0;
  virtual Context3DProfile profile() const = 0;
  // Whether the context has presented an image the frame should show.
  virtual bool should_render() const = 0;
  // The presented image.
  virtual BitmapHandle bitmap_handle() = 0;

  virtual IndexBuffer3DHandle create_index_buffer(std::uint32_t num_indices) = 0;
  virtual VertexBuffer3DHandle create_vertex_buffer(std::uint32_t num_vertices, std::uint8_t data32_per_vertex) = 0;
  virtual base::Result<Texture3DHandle, Error> create_texture(std::uint32_t width, std::uint32_t height,
                                                              Context3DTextureFormat format,
                                                              bool optimize_for_render_to_texture,
                                                              std::uint32_t streaming_levels) = 0;
  virtual base::Result<Texture3DHandle, Error> create_cube_texture(std::uint32_t size, Context3DTextureFormat format,
                                                                   bool optimize_for_render_to_texture,
                                                                   std::uint32_t streaming_levels) = 0;
  // On success the slot holds the new program (its old one released); on
  // failure it is left as it was.
  virtual base::Result<void, Program3DError> create_program(std::optional<Program3DHandle>& target,
                                                            std::span<const std::uint8_t> vertex_agal,
                                                            std::span<const std::uint8_t> fragment_agal) = 0;
  virtual void process_command(Context3DCommand command) = 0;
  virtual void present() = 0;
};

// The transform of a Stage3D's image: the current transform with the stage's
// (x, y) pixel position, in twips (truncated, saturating, NaN as 0), mapped
// through its matrix and added to its translation.
Transform stage3d_layer_transform(const Transform& current, double x, double y);

}  // namespace render
