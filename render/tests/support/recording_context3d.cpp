/*
 * Plays the part of a GPU context by checking each request against its limits and turning it into
 * text. The create calls make small handle objects that remember their number and the sizes later
 * checks need. process_command picks the branch for a command, finds the recorded object behind
 * its handle and builds one line, with a " refused: ..." ending when a check fails. Everything
 * goes through RecordingContext3D::write, which adds the context's prefix and passes the line to
 * the shared log. State carried between calls is small: the resource counter, the count of
 * accepted draws, whether a back buffer is configured and whether one has been presented. A back
 * buffer therefore has to be configured before draws are accepted or a present counts.
 */
#include "render/recording_context3d.hpp"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cstring>

#include "render/agal/parse.hpp"

namespace render::testing {
namespace {

namespace cmd = context3d_command;

// The script's names of the enumerations, indexed by value, for the log.
constexpr std::string_view kFormats[] = {"bgra",       "bgraPacked4444",  "bgrPacked565",
                                         "compressed", "compressedAlpha", "rgbaHalfFloat"};
// As in each of these tables, position is meaning: name_of looks an entry up by the enumerator's
// numeric value, so an entry out of order would log a wrong name without any error.
constexpr std::string_view kVertexFormats[] = {"float1", "float2", "float3", "float4", "bytes4"};
constexpr std::string_view kFaces[] = {"none", "back", "front", "frontAndBack"};
constexpr std::string_view kCompareModes[] = {"never",   "less",     "equal",        "lessEqual",
                                              "greater", "notEqual", "greaterEqual", "always"};
constexpr std::string_view kStencilActions[] = {
    "decrementSaturate", "decrementWrap", "incrementSaturate", "incrementWrap", "invert", "keep", "set", "zero"};
constexpr std::string_view kBlendFactors[] = {"destinationAlpha",
                                              "destinationColor",
                                              "one",
                                              "oneMinusDestinationAlpha",
                                              "oneMinusDestinationColor",
                                              "oneMinusSourceAlpha",
                                              "oneMinusSourceColor",
                                              "sourceAlpha",
                                              "sourceColor",
                                              "zero"};
constexpr std::string_view kWrapModes[] = {"clamp", "clamp_u_repeat_v", "repeat", "repeat_u_clamp_v"};
constexpr std::string_view kFilters[] = {"anisotropic16x", "anisotropic2x", "anisotropic4x",
                                         "anisotropic8x",  "linear",        "nearest"};
constexpr std::string_view kProgramTypes[] = {"vertex", "fragment"};

// N is deduced from the table passed in, so the bound follows the table's own length. With the
// four entries of kFaces, value 3 gives "frontAndBack" and value 4 gives "?" instead of a read
// past the end.
template <std::size_t N, class E>
std::string_view name_of(const std::string_view (&names)[N], E value) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : std::string_view("?");
}

// Long data is cut in the log: its first values and how many there were.
constexpr std::size_t kShownValues = 16;

// Shortest round-trip forms, written straight into the text: the log of a
// busy script is long, and the recording should cost little beside it.
template <class T>
std::string values_text(const std::vector<T>& values) {
  // Twenty values print as the first sixteen, then " ... 20 in all" and the closing bracket;
  // sixteen or fewer print in full, and an empty vector prints "[]".
  std::string out = "[";
  // Large enough for both element types used here: a 16-bit index needs at most five characters
  // and a shortest-form float about fifteen. That is why the error code of to_chars is not
  // consulted.
  char digits[32];
  for (std::size_t i = 0; i < values.size() && i < kShownValues; ++i) {
    if (i) out += ' ';
    const auto written = std::to_chars(digits, digits + sizeof digits, values[i]);
    out.append(digits, written.ptr);
  }
  if (values.size() > kShownValues) out += fmt::format(" ... {} in all", values.size());
  return out + "]";
}

// An index buffer is handed out even when it was refused, with `usable` false, because its create
// call has no way to return an error. Uploads and draws test the flag before anything else about
// the buffer.
class RecordedIndexBuffer final : public TypedHandle<RecordedIndexBuffer, IndexBuffer3DHandleImpl> {
public:
  RecordedIndexBuffer(std::uint32_t number, std::uint32_t num_indices, bool usable)
      : number(number), num_indices(num_indices), usable(usable) {}
  std::string debug() const override { return fmt::format("IndexBuffer#{}", number); }
  const std::uint32_t number;
  const std::uint32_t num_indices;
  const bool usable;
  // The initializer reads `usable` and `num_indices`, so both have to stay declared above it. A
  // refused buffer gets an empty vector, which keeps a request for billions of indices from
  // allocating that memory.
  std::vector<std::uint16_t> indices = std::vector<std::uint16_t>(usable ? num_indices : 0, 0);
};

// Holds the dimensions but not the contents: uploads are checked against `num_vertices` and
// `data32_per_vertex`, and their data goes into the log line alone.
class RecordedVertexBuffer final : public TypedHandle<RecordedVertexBuffer, VertexBuffer3DHandleImpl> {
public:
  RecordedVertexBuffer(std::uint32_t number, std::uint32_t num_vertices, std::uint8_t data32_per_vertex, bool usable)
      : number(number), num_vertices(num_vertices), data32_per_vertex(data32_per_vertex), usable(usable) {}
  std::string debug() const override { return fmt::format("VertexBuffer#{}", number); }
  const std::uint32_t number;
  const std::uint32_t num_vertices;
  const std::uint8_t data32_per_vertex;
  const bool usable;
};

// `layers` is 1 for a plain texture and 6 for a cube texture; it bounds the layer index that
// CopyBitmapToTexture accepts.
class RecordedTexture final : public TypedHandle<RecordedTexture, Texture3DHandleImpl> {
public:
  RecordedTexture(std::uint32_t number, std::uint32_t width, std::uint32_t height, std::uint32_t layers)
      : number(number), width_(width), height_(height), layers(layers) {}
  std::string debug() const override { return fmt::format("Texture#{}", number); }
  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }
  const std::uint32_t number;
  const std::uint32_t width_, height_;
  const std::uint32_t layers;
};

class RecordedProgram final : public TypedHandle<RecordedProgram, Program3DHandleImpl> {
public:
  explicit RecordedProgram(std::uint32_t number) : number(number) {}
  std::string debug() const override { return fmt::format("Program#{}", number); }
  const std::uint32_t number;
};

// Stands in for the context's rendered picture. It has no pixels, just a debug name that ties it
// to its context.
class RecordedStage3DImage final : public TypedHandle<RecordedStage3DImage, BitmapHandleImpl> {
public:
  explicit RecordedStage3DImage(std::uint32_t context) : context(context) {}
  std::string debug() const override { return fmt::format("Context3D#{} image", context); }
  const std::uint32_t context;
};

// Gives the concrete object behind a handle, or null when the handle is empty or holds another
// type. The type id has to be compared first, since static_cast checks nothing at run time. The
// pointer is borrowed and is valid while some handle keeps the object alive.
template <class T, class Handle>
T* recorded(const Handle& handle) {
  if (!handle || handle->type_id() != type_id_of<T>()) return nullptr;
  return static_cast<T*>(handle.get());
}

// An empty handle becomes "none", so a command that is about to be refused for it can still be
// logged in full.
std::string handle_text(const std::shared_ptr<HandleObject>& handle) { return handle ? handle->debug() : "none"; }

}  // namespace

void Context3DLog::write(std::string line) {
  // The sink has to run before the move below, which leaves `line` without its text. It receives a
  // view of this local string, so a sink that wants to keep the line must copy it.
  if (sink) sink(line);
  lines.push_back(std::move(line));
}

// The log is shared with other holders and must not be null, since every write dereferences it.
// The prefix is formatted once here because each line of this context starts with it.
RecordingContext3D::RecordingContext3D(std::uint32_t number, Context3DProfile profile,
                                       std::shared_ptr<Context3DLog> log, RecordingContext3DLimits limits)
    : number_(number),
      profile_(profile),
      log_(std::move(log)),
      limits_(limits),
      prefix_(fmt::format("Context3D#{} ", number)),
      image_(std::make_shared<RecordedStage3DImage>(number)) {}

void RecordingContext3D::write(std::string_view text) {
  std::string line = prefix_;
  line += text;
  log_->write(std::move(line));
}

// A request over the limit still returns a handle, marked unusable, and the refusal shows in the
// log. With the default limit of 268435456 bytes the largest usable buffer has 134217728 indices.
IndexBuffer3DHandle RecordingContext3D::create_index_buffer(std::uint32_t num_indices) {
  // Widened before doubling: 2147483648 indices are 4294967296 bytes, which would wrap to 0 in 32
  // bits and pass the limit.
  const std::uint64_t bytes = 2 * std::uint64_t{num_indices};
  const bool usable = bytes <= limits_.max_buffer_bytes;
  // The number is taken whether or not the buffer is usable, so a refused buffer also moves the
  // numbering of later resources on by one.
  auto buffer = std::make_shared<RecordedIndexBuffer>(next_number(), num_indices, usable);
  write(usable ? fmt::format("CreateIndexBuffer {} {}", buffer->debug(), num_indices)
               : fmt::format("CreateIndexBuffer {} {} refused: {} bytes is more than buffers hold ({})",
                             buffer->debug(), num_indices, bytes, limits_.max_buffer_bytes));
  return buffer;
}

VertexBuffer3DHandle RecordingContext3D::create_vertex_buffer(std::uint32_t num_vertices,
                                                              std::uint8_t data32_per_vertex) {
  // `data32_per_vertex` counts 32-bit words, hence the factor 4: 100 vertices of 8 words are 3200
  // bytes. The first factor is 64 bits wide, so the product cannot overflow.
  const std::uint64_t bytes = std::uint64_t{num_vertices} * data32_per_vertex * 4;
  const bool usable = bytes <= limits_.max_buffer_bytes;
  auto buffer = std::make_shared<RecordedVertexBuffer>(next_number(), num_vertices, data32_per_vertex, usable);
  write(usable ? fmt::format("CreateVertexBuffer {} {} x {}", buffer->debug(), num_vertices, data32_per_vertex)
               : fmt::format("CreateVertexBuffer {} {} x {} refused: {} bytes is more than buffers hold ({})",
                             buffer->debug(), num_vertices, data32_per_vertex, bytes, limits_.max_buffer_bytes));
  return buffer;
}

// Shared by plain and cube textures. The checks run in a fixed order, streaming levels, then empty
// sides, then sides over the limit, and the first that fails decides both the logged reason and
// the returned error.
base::Result<Texture3DHandle, Error> RecordingContext3D::make_texture(std::string_view what, std::uint32_t width,
                                                                      std::uint32_t height, std::uint32_t layers,
                                                                      Context3DTextureFormat format,
                                                                      std::uint32_t streaming_levels) {
  const std::string request = fmt::format("{} {}x{} {}", what, width, height, name_of(kFormats, format));
  if (streaming_levels != 0) {
    write(fmt::format("{} refused: streamingLevels={}", request, streaming_levels));
    return std::unexpected(Error::unimplemented(fmt::format("streamingLevels={}", streaming_levels)));
  }
  if (width == 0 || height == 0) {
    write(request + " refused: empty");
    return std::unexpected(Error::empty_size(fmt::format("{} x {}", width, height)));
  }
  // The limit itself is allowed: with the default of 4096, a side of 4096 passes and 4097 is
  // refused.
  if (width > limits_.max_texture_side || height > limits_.max_texture_side) {
    write(fmt::format("{} refused: sides above {}", request, limits_.max_texture_side));
    return std::unexpected(Error::too_large());
  }
  // The number is drawn after the last check, so unlike a refused buffer, a refused texture leaves
  // no gap in the numbering.
  auto texture = std::make_shared<RecordedTexture>(next_number(), width, height, layers);
  write(fmt::format("{} {}", request, texture->debug()));
  return texture;
}

// The unnamed flag, the render-to-texture hint, affects neither the result nor the log line.
base::Result<Texture3DHandle, Error> RecordingContext3D::create_texture(std::uint32_t width, std::uint32_t height,
                                                                        Context3DTextureFormat format, bool,
                                                                        std::uint32_t streaming_levels) {
  return make_texture("CreateTexture", width, height, 1, format, streaming_levels);
}

// One size serves for both sides, and the six layers are the faces of the cube.
base::Result<Texture3DHandle, Error> RecordingContext3D::create_cube_texture(std::uint32_t size,
                                                                             Context3DTextureFormat format, bool,
                                                                             std::uint32_t) {
  // Streaming levels of cube textures are ignored, as on the GPU.
  return make_texture("CreateCubeTexture", size, size, 6, format, 0);
}

// Both shaders must parse and the fragment shader's sampler settings must merge before a program
// is made. `target` is assigned on success alone, so after a failure it still holds whatever
// program it held before.
base::Result<void, Program3DError> RecordingContext3D::create_program(std::optional<Program3DHandle>& target,
                                                                      std::span<const std::uint8_t> vertex_agal,
                                                                      std::span<const std::uint8_t> fragment_agal) {
  // Each failing step leaves through here, so a refusal is always logged and returned with the
  // same message. The error's shader type becomes a flag that is true for the fragment shader.
  auto refused = [&](const agal::AgalError& error) -> base::Result<void, Program3DError> {
    Program3DError failure{
        std::string(agal::agal_error_kind_name(error.kind)), error.message(), error.token, error.operand, error.value,
        error.shader_type == agal::ShaderType::Fragment};
    // Logged before the return, which moves `failure` away together with its message.
    write(fmt::format("CreateProgram refused: {}", failure.message));
    return std::unexpected(std::move(failure));
  };
  auto vertex = agal::parse_agal(vertex_agal);
  if (!vertex) return refused(vertex.error());
  auto fragment = agal::parse_agal(fragment_agal);
  if (!fragment) return refused(fragment.error());
  // Runs after both parses, so a syntax error in either shader is reported ahead of a sampler
  // conflict.
  if (auto samplers = agal::merge_sampler_configs(*fragment); !samplers) return refused(samplers.error());
  auto program = std::make_shared<RecordedProgram>(next_number());
  write(fmt::format("CreateProgram {} vertex {} ops, fragment {} ops", program->debug(), vertex->operations.size(),
                    fragment->operations.size()));
  target = std::move(program);
  return {};
}

std::string RecordingContext3D::run(const cmd::UploadToIndexBuffer& c) {
  auto* buffer = recorded<RecordedIndexBuffer>(c.buffer);
  // Two bytes make an index; an odd byte at the end is left out of the count.
  const std::size_t count = c.data.size() / 2;
  std::vector<std::uint16_t> indices(count);
  // Indices arrive low byte first: the bytes 0x34 0x12 become 0x1234, whatever the byte order of
  // the host.
  for (std::size_t i = 0; i < count; ++i)
    indices[i] = static_cast<std::uint16_t>(c.data[2 * i] | (c.data[2 * i + 1] << 8));
  // Built before the checks, so a refused upload still shows its buffer, offset and values.
  const std::string head = fmt::format("UploadToIndexBuffer {} start={} {}", handle_text(c.buffer), c.start_offset,
                                       values_text(indices));
  if (!buffer || !buffer->usable) return head + " refused: the buffer cannot be used";
  // Ending exactly at the buffer's end is allowed. With 6 indices, an upload of 2 from offset 4
  // reaches 6 and passes, while 3 from there reaches 7 and is refused before anything is copied.
  if (c.start_offset + count > buffer->num_indices)
    return head + fmt::format(" refused: reaches past the {} indices", buffer->num_indices);
  std::copy(indices.begin(), indices.end(), buffer->indices.begin() + static_cast<std::ptrdiff_t>(c.start_offset));
  return head;
}

std::string RecordingContext3D::run(const cmd::UploadToVertexBuffer& c) {
  auto* buffer = recorded<RecordedVertexBuffer>(c.buffer);
  std::vector<float> words(c.data.size() / 4);
  // Puts the four bytes of each word together low byte first, then reads the bits as a float: 00
  // 00 80 3f is 0x3f800000, which logs as 1.
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= std::uint32_t{c.data[4 * i + b]} << (8 * b);
    words[i] = std::bit_cast<float>(bits);
  }
  const std::string head = fmt::format("UploadToVertexBuffer {} start={} data32={} {}", handle_text(c.buffer),
                                       c.start_vertex, c.data32_per_vertex, values_text(words));
  if (!buffer || !buffer->usable) return head + " refused: the buffer cannot be used";
  // The stride comes from the buffer as it was created; the command's own `data32_per_vertex` is
  // logged but takes no part in the check.
  const std::uint64_t stride = std::uint64_t{buffer->data32_per_vertex} * 4;
  // The log shows whole words only, so leftover bytes would be invisible there if they were not
  // refused here.
  if (c.data.size() % 4 != 0) return head + " refused: not whole 32-bit words";
  // Compared in bytes. For 4 vertices of 3 words the stride is 12 and the buffer holds 48 bytes:
  // 24 bytes from vertex 2 end at 48 and pass, 28 bytes end at 52 and are refused.
  if (c.start_vertex * stride + c.data.size() > buffer->num_vertices * stride)
    return head + fmt::format(" refused: reaches past the {} vertices", buffer->num_vertices);
  return head;
}

std::string RecordingContext3D::run(const cmd::DrawTriangles& c) {
  auto* buffer = recorded<RecordedIndexBuffer>(c.index_buffer);
  const std::string head = fmt::format("DrawTriangles {} first={} triangles={}", handle_text(c.index_buffer),
                                       c.first_index, c.num_triangles);
  if (!buffer || !buffer->usable) return head + " refused: the buffer cannot be used";
  // Has to come before the cast below. There, -1 triangles would become a huge unsigned count, and
  // with a first index of 3 the end would wrap round to 0 and pass the range check.
  if (c.num_triangles < 0) return head + " refused: negative triangle count";
  // One past the last index read. Two triangles from index 6 end at 12, which fits a buffer of
  // exactly 12 indices.
  const std::uint64_t end = c.first_index + 3 * static_cast<std::uint64_t>(c.num_triangles);
  if (end > buffer->num_indices)
    return head + fmt::format(" refused: reaches past the {} indices", buffer->num_indices);
  // The flag reflects the last ConfigureBackBuffer; SetRenderToTexture does not change it.
  if (!has_back_buffer_) return head + " refused: there is no render target";
  // Reached after every check, so draws() counts accepted draws and leaves out refused ones.
  ++draws_;
  return head;
}

std::string RecordingContext3D::run(const cmd::ConfigureBackBuffer& c) {
  const std::string head = fmt::format(
      "ConfigureBackBuffer {}x{} aa={} depth_and_stencil={} best_resolution={} on_browser_zoom={}", c.width, c.height,
      c.anti_alias, c.depth_and_stencil, c.wants_best_resolution, c.wants_best_resolution_on_browser_zoom);
  // Overwritten on every call, so a refused size also takes away a back buffer configured earlier.
  // With the default limit 550x400 is accepted; after 0x400 or 5000x400, draws are refused until a
  // valid size is set.
  has_back_buffer_ = c.width != 0 && c.height != 0 && c.width <= limits_.max_texture_side &&
                     c.height <= limits_.max_texture_side;
  return has_back_buffer_ ? head : head + " refused: not a size the context can render";
}

// Each command yields one line, refused or not. Refusals are reported in that text alone, as there
// is no return value.
void RecordingContext3D::process_command(Context3DCommand command) {
  // The generic lambda is compiled once for each command type, and `if constexpr` drops the
  // branches for other types, so each branch may use fields that only its own command has. The
  // explicit return type lets branches return literals as well as strings.
  std::string text = std::visit(
      [&](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, cmd::Clear>) {
          return fmt::format("Clear {} {} {} {} {} {} {}", c.red, c.green, c.blue, c.alpha, c.depth, c.stencil, c.mask);
        } else if constexpr (std::is_same_v<T, cmd::ConfigureBackBuffer> || std::is_same_v<T, cmd::DrawTriangles> ||
                             std::is_same_v<T, cmd::UploadToIndexBuffer> ||
                             std::is_same_v<T, cmd::UploadToVertexBuffer>) {
          // Overload resolution picks the `run` for this type. These four commands are kept out of
          // the lambda because they check or change the context's state or its buffers.
          return run(c);
        } else if constexpr (std::is_same_v<T, cmd::SetRenderToTexture>) {
          return fmt::format("SetRenderToTexture {} depth_and_stencil={} aa={} surface={}", handle_text(c.texture),
                             c.enable_depth_and_stencil, c.anti_alias, c.surface_selector);
        } else if constexpr (std::is_same_v<T, cmd::SetRenderToBackBuffer>) {
          return "SetRenderToBackBuffer";
        } else if constexpr (std::is_same_v<T, cmd::SetVertexBufferAt>) {
          // No binding means the slot is being cleared, and it has to be tested before the
          // binding's fields are read.
          if (!c.binding) return fmt::format("SetVertexBufferAt {} none", c.index);
          return fmt::format("SetVertexBufferAt {} {} offset={} {}", c.index, handle_text(c.binding->buffer),
                             c.binding->buffer_offset, name_of(kVertexFormats, c.binding->format));
        } else if constexpr (std::is_same_v<T, cmd::SetShaders>) {
          // Both an unset program and a set but empty handle print as "none".
          return fmt::format("SetShaders {}", c.program ? handle_text(*c.program) : "none");
        } else if constexpr (std::is_same_v<T, cmd::SetProgramConstantsFromVector>) {
          return fmt::format("SetProgramConstantsFromVector {} {} {}", name_of(kProgramTypes, c.program_type),
                             c.first_register, values_text(c.data));
        } else if constexpr (std::is_same_v<T, cmd::SetCulling>) {
          return fmt::format("SetCulling {}", name_of(kFaces, c.face));
        } else if constexpr (std::is_same_v<T, cmd::CopyBitmapToTexture>) {
          std::string line = fmt::format("CopyBitmapToTexture {} {}x{} layer={} bytes={}", handle_text(c.texture),
                                         c.width, c.height, c.layer, c.source.size());
          // Null for an empty handle or another kind of handle, so the layer and size checks below
          // have to follow this test.
          const auto* texture = recorded<RecordedTexture>(c.texture);
          if (!texture) return line + " refused: not a texture of this context";
          // Layers count from 0: a plain texture accepts only layer 0, a cube texture layers 0 to
          // 5.
          if (c.layer >= texture->layers) return line + fmt::format(" refused: {} layers", texture->layers);
          if (c.width > texture->width() || c.height > texture->height())
            return line + fmt::format(" refused: larger than the texture's {}x{}", texture->width(), texture->height());
          // Expects four bytes for each pixel, so 64x64 needs at least 16384; extra bytes are
          // accepted. The multiplication is done in 64 bits, so large sides do not wrap.
          if (c.source.size() < std::uint64_t{c.width} * c.height * 4) return line + " refused: too few bytes";
          return line;
        } else if constexpr (std::is_same_v<T, cmd::SetTextureAt>) {
          return fmt::format("SetTextureAt {} {} cube={}", c.sampler, c.texture ? handle_text(*c.texture) : "none",
                             c.is_cube);
        } else if constexpr (std::is_same_v<T, cmd::SetColorMask>) {
          return fmt::format("SetColorMask {} {} {} {}", c.red, c.green, c.blue, c.alpha);
        } else if constexpr (std::is_same_v<T, cmd::SetDepthTest>) {
          return fmt::format("SetDepthTest {} {}", c.depth_mask, name_of(kCompareModes, c.pass_compare_mode));
        } else if constexpr (std::is_same_v<T, cmd::SetBlendFactors>) {
          return fmt::format("SetBlendFactors {} {}", name_of(kBlendFactors, c.source_factor),
                             name_of(kBlendFactors, c.destination_factor));
        } else if constexpr (std::is_same_v<T, cmd::SetSamplerStateAt>) {
          return fmt::format("SetSamplerStateAt {} {} {}", c.sampler, name_of(kWrapModes, c.wrap),
                             name_of(kFilters, c.filter));
        } else if constexpr (std::is_same_v<T, cmd::SetScissorRectangle>) {
          // An absent rectangle is logged as "none", which keeps it apart from an empty rectangle,
          // whose bounds are printed.
          if (!c.rectangle) return "SetScissorRectangle none";
          return fmt::format("SetScissorRectangle x {} to {} y {} to {}", c.rectangle->x_min.value,
                             c.rectangle->x_max.value, c.rectangle->y_min.value, c.rectangle->y_max.value);
        } else if constexpr (std::is_same_v<T, cmd::SetStencilActions>) {
          return fmt::format("SetStencilActions {} {} {} {} {}", name_of(kFaces, c.triangle_face),
                             name_of(kCompareModes, c.compare_mode), name_of(kStencilActions, c.action_on_both_pass),
                             name_of(kStencilActions, c.action_on_depth_fail),
                             name_of(kStencilActions, c.action_on_depth_pass_stencil_fail));
        } else {
          // Guards the final else: a command type added to the variant without a branch of its own
          // lands here and stops the build, instead of being logged as a stencil reference.
          static_assert(std::is_same_v<T, cmd::SetStencilReferenceValue>);
          return fmt::format("SetStencilReferenceValue {} {} {}", c.reference_value, c.read_mask, c.write_mask);
        }
      },
      command);
  write(text);
}

void RecordingContext3D::present() {
  // Once true it stays true, and should_render() reports it. A present without a configured back
  // buffer is logged but does not set it, and a back buffer lost later does not clear it.
  presented_ = presented_ || has_back_buffer_;
  write("Present");
}

}  // namespace render::testing
