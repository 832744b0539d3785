// Running a compiled Pixel Bender shader: the arguments checked, the values
// uploaded into their slots, the input textures bound (a copy of the target
// when an input reads it), and one quad drawn over the whole target.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/overloaded.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/pixel_bender.hpp"
#include "render/gpu/texture.hpp"
#include "render/gpu/utils.hpp"
#include "render/pixel_bender_gpu/translate.hpp"

namespace render::gpu::pixel_bender {
namespace {

namespace pb = render::pixel_bender;

// Value and mode uploads are counted in 16-byte slots of four 4-byte lanes. A slot index becomes a
// byte offset by multiplying by this size, so slot 2 starts at byte 32.
constexpr std::uint64_t kSlotSize = 16;
using Slot = std::array<std::byte, kSlotSize>;

Error refused(std::string why) { return Error::pixel_bender(std::move(why)); }
Error gpu_failed(const ::gpu::Error& e) { return Error::pixel_bender(fmt::format("GPU error: {}", e.message)); }

// Turns a GPU layer result into this module's Error type, so that OSTREL_TRY can pass the failure
// on from functions that return Error. On success the value is moved out, not copied.
template <class T>
base::Result<T, Error> on_gpu(base::Result<T, ::gpu::Error> result) {
  if (!result) return std::unexpected(gpu_failed(result.error()));
  return std::move(*result);
}
// The template cannot serve void, because there is no value to move out of the result. Overload
// resolution prefers this plain function for that case.
base::Result<void, Error> on_gpu(base::Result<void, ::gpu::Error> result) {
  if (!result) return std::unexpected(gpu_failed(result.error()));
  return {};
}

// The value's 16-byte slots: vectors and float2x2 in one, larger matrices one
// per column with the unused components 0. Missing elements read 0, so a
// value shorter than its type never reads past its list.
std::vector<Slot> value_slots(const PixelBenderType& value) {
  const PixelBenderTypeInfo& info = pixel_bender_type_info(value.kind);
  auto float_at = [&](std::size_t k) { return k < value.floats.size() ? value.floats[k] : 0.0f; };
  // Copies exactly four bytes, so v must be a 4-byte type and lane must be 0 to 3 to stay inside
  // the slot.
  auto put = [](Slot& slot, std::size_t lane, auto v) { std::memcpy(slot.data() + lane * 4, &v, 4); };
  if (info.element == PixelBenderElementKind::Int) {
    Slot slot{};
    for (std::size_t k = 0; k < info.count; ++k) {
      // The cast to a 32-bit integer gives put the four bytes it copies, whatever width the list's
      // elements have.
      put(slot, k, static_cast<std::int32_t>(k < value.ints.size() ? value.ints[k] : 0));
    }
    return {slot};
  }
  // A 3x3 matrix gives three slots of three lanes: element 4 is column 1, row 1, so it lands in
  // slot 1, lane 1, and lane 3 of each slot stays 0. A matrix size of 2 or less takes the
  // single-slot path, where the element count sets the number of lanes.
  const std::size_t columns = info.matrix_size > 2 ? info.matrix_size : 1;
  const std::size_t per_slot = info.matrix_size > 2 ? info.matrix_size : info.count;
  std::vector<Slot> slots(columns, Slot{});
  for (std::size_t c = 0; c < columns; ++c) {
    for (std::size_t k = 0; k < per_slot; ++k) put(slots[c], k, float_at(c * per_slot + k));
  }
  return slots;
}

// One value written at its first slot of the float or the int buffer.
struct ValueUpload {
  bool floats = true;
  // Counted in slots from the start of its own buffer, not in bytes.
  std::uint64_t first_slot = 0;
  std::vector<Slot> slots;
};

// The uploads of the value arguments in order, each taking the next slots of
// its buffer; a parameter named _OutCoord takes none (the shader computes it).
base::Result<std::vector<ValueUpload>, Error> value_uploads(const PixelBenderGpuShader& shader,
                                                            std::span<const PixelBenderShaderArgument> arguments) {
  const std::vector<PixelBenderParam>& params = shader.shader().params;
  std::vector<ValueUpload> uploads;
  // The float and int buffers fill independently, in argument order. A float, an int and a 4x4
  // matrix take float slot 0, int slot 0 and float slots 1 to 4. The argument's index only finds
  // its parameter and plays no part in the placing, so leaving a value out moves the later ones of
  // that buffer down.
  std::uint64_t next_float = 0;
  std::uint64_t next_int = 0;
  for (const PixelBenderShaderArgument& argument : arguments) {
    const auto* value = std::get_if<PixelBenderValueInput>(&argument);
    if (!value) continue;
    // Must come before the index is used on params just below.
    if (value->index >= params.size()) {
      return std::unexpected(refused(fmt::format("Value argument {} is past the shader's {} parameters", value->index,
                                                 params.size())));
    }
    const auto* param = std::get_if<PixelBenderNormalParam>(&params[value->index]);
    if (!param) return std::unexpected(refused(fmt::format("Value argument {} names a texture", value->index)));
    // Skipped before the type checks, so whatever value is passed for this parameter is ignored
    // and moves no counter.
    if (param->name == "_OutCoord") continue;
    // The kind has to be a known type code before it is used to look up type info, here and in
    // value_slots.
    if (!is_pixel_bender_type(static_cast<std::uint8_t>(value->value.kind))) {
      return std::unexpected(refused(fmt::format("Value argument {} has no valid type", value->index)));
    }
    if (value->value.kind == PixelBenderTypeOpcode::TString) {
      return std::unexpected(refused(fmt::format("String value for parameter {} is not supported", param->name)));
    }
    ValueUpload upload;
    upload.floats = pixel_bender_type_info(value->value.kind).element == PixelBenderElementKind::Float;
    upload.slots = value_slots(value->value);
    // A reference, so that the addition below advances the counter of the chosen buffer.
    std::uint64_t& next = upload.floats ? next_float : next_int;
    upload.first_slot = next;
    next += upload.slots.size();
    // Values of another type than their parameters' could run past the
    // buffers the translation sized.
    const std::uint64_t size = upload.floats ? shader.float_parameters_buffer_size : shader.int_parameters_buffer_size;
    // next already includes this value, so it marks the end of the used range. With a 32-byte
    // buffer, a float followed by a 3x3 matrix reaches slot 4, which is 64 bytes, and is refused.
    if (next * kSlotSize > size) {
      return std::unexpected(refused(fmt::format("Value of parameter {} does not fit the shader's parameters",
                                                 param->name)));
    }
    uploads.push_back(std::move(upload));
  }
  return uploads;
}

// Every image argument must feed a texture parameter and carry a texture, and
// every texture parameter must be fed.
base::Result<void, Error> check_images(const PixelBenderGpuShader& shader,
                                       std::span<const PixelBenderShaderArgument> arguments) {
  std::vector<std::uint8_t> declared;
  for (const PixelBenderParam& param : shader.shader().params) {
    if (const auto* t = std::get_if<PixelBenderTextureParam>(&param)) declared.push_back(t->index);
  }
  std::vector<std::uint8_t> fed;
  for (const PixelBenderShaderArgument& argument : arguments) {
    const auto* image = std::get_if<PixelBenderImageInput>(&argument);
    if (!image) continue;
    if (std::find(declared.begin(), declared.end(), image->index) == declared.end()) {
      return std::unexpected(refused(fmt::format("Image argument {} names no texture parameter", image->index)));
    }
    // The run dereferences the texture of each image argument without asking again, so it relies
    // on this refusal.
    if (!image->texture) {
      return std::unexpected(refused(fmt::format("Image argument {} ({}) has no texture", image->index, image->name)));
    }
    // The same index may be fed twice. That is accepted here, and the run keeps the view of the
    // last one.
    fed.push_back(image->index);
  }
  // An unfed texture parameter would get no view, and the bind group would have no entry for its
  // binding.
  for (std::uint8_t index : declared) {
    if (std::find(fed.begin(), fed.end(), index) == fed.end()) {
      return std::unexpected(refused(fmt::format("Texture parameter {} has no image argument", index)));
    }
  }
  return {};
}

// Float pixels must fill their declared size, which the device must allow.
base::Result<::gpu::TextureFormat, Error> check_float_image(const Descriptors& descriptors,
                                                            const PixelBenderFloatImage& image) {
  const ::gpu::TextureFormat format = OSTREL_TRY(texture_format_for_channels(image.channels));
  const std::uint64_t max = descriptors.limits.max_texture_dimension_2d;
  // Refusing a zero height here also protects float_texture, which divides by the height to get
  // its row pitch.
  if (image.width == 0 || image.height == 0 || image.width > max || image.height > max) {
    return std::unexpected(refused(fmt::format("Float image of {} x {} is outside the sizes a texture can take",
                                               image.width, image.height)));
  }
  // Widened first so that the product is computed in 64 bits. An image of 100 x 50 with 3 channels
  // needs 15000 floats; a longer list is accepted and its surplus ignored.
  const std::uint64_t needed = std::uint64_t{image.width} * image.height * image.channels;
  if (image.data.size() < needed) {
    return std::unexpected(refused(fmt::format("Float image of {} x {} x {} holds only {} floats", image.width,
                                               image.height, image.channels, image.data.size())));
  }
  return format;
}

// Checks the image itself, even though the run has already done so, because texture_for_input can
// also be called from outside the run. The check also supplies the format.
base::Result<::gpu::Texture, Error> float_texture(const Descriptors& descriptors, const PixelBenderFloatImage& image) {
  const ::gpu::TextureFormat format = OSTREL_TRY(check_float_image(descriptors, image));
  const std::size_t pixels = std::size_t{image.width} * image.height;
  // Lives at function scope because data may point into it until the write below is done.
  std::vector<float> texels;
  std::span<const float> data(image.data.data(), pixels * image.channels);
  if (image.channels == 3) {
    // No three-float format exists: each pixel is widened with a 0.0 fourth component.
    texels.reserve(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
      texels.insert(texels.end(), data.begin() + p * 3, data.begin() + p * 3 + 3);
      texels.push_back(0.0f);
    }
    data = texels;
  }
  ::gpu::Texture texture = OSTREL_TRY(on_gpu(descriptors.device.create_texture(
      {"Temporary PixelBender output texture",
       {image.width, image.height, 1},
       1,
       1,
       ::gpu::TextureDimension::D2,
       format,
       ::gpu::TextureUsage::CopyDst | ::gpu::TextureUsage::TextureBinding,
       {format}})));
  // Bytes per row, taken from the data after any widening. For 100 x 50 pixels of three channels,
  // data holds 20000 floats, giving 20000 * 4 / 50 = 1600 bytes, or 16 per pixel. The division is
  // exact because data holds whole rows.
  const auto pitch = static_cast<std::uint32_t>(data.size() * 4 / image.height);
  OSTREL_TRY(on_gpu(descriptors.queue.write_texture(utils::copy_at(texture), std::as_bytes(data),
                                                    {0, pitch, std::nullopt}, {image.width, image.height, 1})));
  return texture;
}

// The copy of the target that inputs naming it read: the target's pixels as
// they were before this run's pass.
base::Result<::gpu::Texture, Error> target_clone(const Descriptors& descriptors, const ::gpu::Texture& target,
                                                 ::gpu::CommandEncoder& encoder) {
  // The clone has one sample per pixel, and a texture copy needs the same sample count on both
  // sides.
  if (target.sample_count() != 1) return std::unexpected(refused("An input names a multisampled target"));
  ::gpu::Texture clone = OSTREL_TRY(on_gpu(descriptors.device.create_texture(
      {"PixelBenderShader target clone",
       {target.width(), target.height(), 1},
       1,
       1,
       ::gpu::TextureDimension::D2,
       target.format(),
       ::gpu::TextureUsage::CopyDst | ::gpu::TextureUsage::TextureBinding,
       {target.format()}})));
  // Recorded on the run's own encoder ahead of its render pass, which is why the clone holds the
  // pixels from before the draw.
  OSTREL_TRY(on_gpu(encoder.copy_texture_to_texture(utils::copy_at(target), utils::copy_at(clone),
                                                    {target.width(), target.height(), 1})));
  return clone;
}

}  // namespace

// A bitmap yields the texture it already holds, while a float image is uploaded into a new texture
// on each call.
base::Result<::gpu::Texture, Error> texture_for_input(const Descriptors& descriptors,
                                                      const PixelBenderImageTexture& input) {
  return std::visit(base::Overloaded{
                        [&](const BitmapHandle& handle) -> base::Result<::gpu::Texture, Error> {
                          // The type id is compared first because the static_cast below checks
                          // nothing itself.
                          if (!handle || handle->type_id() != type_id_of<Texture>()) {
                            return std::unexpected(refused("Image input is not a texture of this backend"));
                          }
                          return static_cast<const Texture&>(*handle).texture;
                        },
                        [&](const PixelBenderFloatImage& image) { return float_texture(descriptors, image); },
                    },
                    input);
}

// Records one shader run into the caller's encoder: checks, buffer uploads and target copy, bind
// group, then the render pass. The encoder is not submitted here, so the result appears only once
// the caller submits it.
base::Result<void, Error> run_pixelbender_shader_impl(Descriptors& d, const PixelBenderShaderHandle& handle,
                                                      ShaderMode mode,
                                                      std::span<const PixelBenderShaderArgument> arguments,
                                                      RunTarget target, ::gpu::CommandEncoder& encoder) {
  if (!handle || handle->type_id() != type_id_of<PixelBenderGpuShader>()) {
    return std::unexpected(refused("Shader handle of another backend"));
  }
  auto& shader = static_cast<PixelBenderGpuShader&>(*handle);
  // Everything the arguments can get wrong is found before anything is recorded.
  const std::vector<ValueUpload> uploads = OSTREL_TRY(value_uploads(shader, arguments));
  OSTREL_TRY(check_images(shader, arguments));
  // check_images has proved that each texture is present. This loop checks what the textures are,
  // repeating the tests of texture_for_input early so that a bad second image cannot fail after
  // the first has been uploaded.
  for (const PixelBenderShaderArgument& argument : arguments) {
    const auto* image = std::get_if<PixelBenderImageInput>(&argument);
    if (!image) continue;
    if (const auto* floats = std::get_if<PixelBenderFloatImage>(&*image->texture)) {
      OSTREL_TRY(check_float_image(d, *floats));
    } else if (const auto& bitmap = std::get<BitmapHandle>(*image->texture);
               !bitmap || bitmap->type_id() != type_id_of<Texture>()) {
      return std::unexpected(refused(fmt::format("Image argument {} is not a texture of this backend", image->index)));
    }
  }

  // Held to the end of the function, so the borrow covers each use of the belt below.
  PixelBenderGpuShader::BeltBorrow borrow(shader);
  ::gpu::StagingBelt& belt = borrow.belt();
  // Comes before the first write of the run, as finish comes after the last. An upload added later
  // has to stay between the two.
  belt.recall();
  // The belt hands back a range of exactly the requested size, which the memcpy fills. The copy
  // into the buffer goes through the encoder, so it is ordered with the run's other commands.
  auto upload = [&](const ::gpu::Buffer& buffer, std::uint64_t offset,
                    std::span<const Slot> slots) -> base::Result<void, Error> {
    std::span<std::byte> room = OSTREL_TRY(
        on_gpu(belt.write_buffer(encoder, buffer, offset, slots.size() * kSlotSize, d.device)));
    std::memcpy(room.data(), slots.data(), slots.size() * kSlotSize);
    return {};
  };

  // These entries are the same for each shader. The texture entries depend on the arguments and
  // are appended once their views exist.
  std::vector<::gpu::BindGroupEntry> entries = {
      {pb::kSamplerBinding + 0, d.bitmap_samplers.clamp_nearest()},
      {pb::kSamplerBinding + 1, d.bitmap_samplers.samplers[2]},
      {pb::kSamplerBinding + 2, d.bitmap_samplers.samplers[2]},
      {pb::kFloatParametersBinding, ::gpu::BufferBinding{shader.float_parameters_buffer, 0,
                                                          shader.float_parameters_buffer_size}},
      {pb::kIntParametersBinding, ::gpu::BufferBinding{shader.int_parameters_buffer, 0,
                                                        shader.int_parameters_buffer_size}},
      {pb::kZeroedOutOfRangeBinding, ::gpu::BufferBinding{shader.zeroed_out_of_range_mode, 0, kSlotSize}}};

  const float zeroing = mode == ShaderMode::Filter ? 1.0f : 0.0f;
  // Left uninitialised because the four 4-byte writes below cover all 16 bytes.
  Slot mode_slot;
  for (std::size_t lane = 0; lane < 4; ++lane) std::memcpy(mode_slot.data() + lane * 4, &zeroing, 4);
  OSTREL_TRY(upload(shader.zeroed_out_of_range_mode, 0, std::span(&mode_slot, 1)));

  // Views by texture index, in the order of first appearance; a later input
  // with the same index replaces the view. Inputs naming the target share one copy.
  std::vector<std::pair<std::uint8_t, ::gpu::TextureView>> views;
  std::optional<::gpu::Texture> clone;
  for (const PixelBenderShaderArgument& argument : arguments) {
    const auto* image = std::get_if<PixelBenderImageInput>(&argument);
    if (!image) continue;
    ::gpu::Texture texture = OSTREL_TRY(texture_for_input(d, *image->texture));
    // A texture cannot be sampled in a pass that also draws into it, so an input that is the
    // target itself reads the copy instead.
    if (texture == target.texture) {
      if (!clone) clone = OSTREL_TRY(target_clone(d, target.texture, encoder));
      texture = *clone;
    }
    ::gpu::TextureView view = OSTREL_TRY(on_gpu(texture.create_view()));
    auto same = std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.first == image->index; });
    if (same != views.end()) {
      same->second = std::move(view);
    } else {
      views.emplace_back(image->index, std::move(view));
    }
  }

  for (const ValueUpload& value : uploads) {
    const ::gpu::Buffer& buffer = value.floats ? shader.float_parameters_buffer : shader.int_parameters_buffer;
    OSTREL_TRY(upload(buffer, value.first_slot * kSlotSize, value.slots));
  }

  for (auto& [index, view] : views) entries.push_back({pb::kTextureBinding + index, std::move(view)});
  ::gpu::BindGroup group = OSTREL_TRY(
      on_gpu(d.device.create_bind_group({"PixelBender bind group", shader.bind_group_layout, std::move(entries)})));
  belt.finish();

  const std::array<FilterVertex, 4> vertices = input_vertices(target.source);
  ::gpu::Buffer vertex_buffer = OSTREL_TRY(on_gpu(d.device.create_buffer_init(
      {"PixelBender vertex buffer", std::as_bytes(std::span(vertices)), ::gpu::BufferUsage::Vertex})));
  // The pipeline has to agree with the attachment in sample count and format, so both are taken
  // from the target.
  const ::gpu::RenderPipeline* pipeline = OSTREL_TRY(
      on_gpu(shader.pipeline(d.device, target.sample_count, target.texture.format())));

  ::gpu::RenderPass pass = OSTREL_TRY(
      on_gpu(encoder.begin_render_pass({"PixelBender render pass", {target.attachment}, std::nullopt, target.area})));
  pass.set_bind_group(0, group);
  pass.set_pipeline(*pipeline);
  pass.set_vertex_buffer(0, vertex_buffer);
  pass.set_index_buffer(d.quad.indices, ::gpu::IndexFormat::Uint32);
  // Six indices make two triangles out of the four vertices.
  pass.draw_indexed(6);
  pass.end();
  return {};
}

}  // namespace render::gpu::pixel_bender
