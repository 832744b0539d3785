// The arguments of a kernel run, read from a Shader's script objects.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "as3_builtins/slots.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/pixel_bender/shader_job.hpp"
#include "core/avm2/pixel_bender/values.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/vector_object.hpp"

namespace kestrune::avm2::shader_job {

namespace {

namespace shader_slots = as3_builtins::slots::flash::display::shader;
namespace parameter_slots = as3_builtins::slots::flash::display::shader_parameter;
namespace input_slots = as3_builtins::slots::flash::display::shader_input;

using render::PixelBenderImageInput;
using render::PixelBenderNormalParam;
using render::PixelBenderTextureParam;
using render::PixelBenderType;
using render::PixelBenderValueInput;

Error invalid_parameter(Context& cx) { return error::make_error(cx, ErrorId::InvalidParameter); }

Error input_error(Context& cx, ErrorId id, std::string_view name) {
  const error_messages::ErrorArg args[] = {std::string(name)};
  return error::make_error_with(cx, id, args);
}

// The ShaderData's own property of that name (an index-like name as the index).
std::optional<Value> own_property(Context& cx, ShaderDataObject data, std::string_view name) {
  // The pointer found leads into the borrowed map, so the value is copied out before the borrow
  // ends.
  const auto map = data->dynamic_values().borrow();
  const Value* found = map->get(DynamicKey::from_name(AvmString::new_utf8(cx.mc, name)));
  if (!found) return std::nullopt;
  return *found;
}

// The object test comes first, so null and primitives answer false without a type lookup.
bool is_instance(const Value& value, ClassObject cls) {
  return value.is_object() && value.is_of_type(cls->inner_class());
}

// The floats a w x h image of `channels` floats a pixel takes, when the
// source holds at least that many; the count is checked against what is there
// before anything is allocated.
std::optional<std::size_t> float_count(std::uint32_t width, std::uint32_t height, std::uint8_t channels,
                                       std::uint64_t available) {
  // Widening before the multiplication keeps the product exact, since two 32-bit factors always
  // fit in 64 bits.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // Dividing the available count avoids an overflow in pixels * channels. A 4 x 2 image with 3
  // channels needs 24 floats: with 24 available, 8 > 8 fails and 24 is returned; with 23, 8 > 7
  // holds and the result is empty. The max guards against dividing by zero channels.
  if (pixels > available / std::max<std::uint64_t>(channels, 1)) return std::nullopt;
  return static_cast<std::size_t>(pixels * channels);
}

// Copies the vector's numbers into a float image, rounding each to the nearest single. The length
// is checked first, so a short vector gives ShaderInputTooShort with nothing allocated.
Result<render::PixelBenderFloatImage> floats_from_vector(Context& cx, VectorObject vector,
                                                         const PixelBenderTextureParam& input, std::uint32_t width,
                                                         std::uint32_t height) {
  const auto storage = vector.storage_ref();
  const auto count = float_count(width, height, input.channels, storage->length());
  if (!count) return std::unexpected(input_error(cx, ErrorId::ShaderInputTooShort, input.name));
  render::PixelBenderFloatImage image{width, height, input.channels, {}};
  image.data.reserve(*count);
  // Elements past the image's size are ignored. Integer elements are widened to double by the
  // conditional before they are rounded.
  for (const Value& element : storage->elements().first(*count))
    image.data.push_back(
        pixel_bender::nearest_single(element.is_integer() ? element.as_integer() : element.as_number()));
  return image;
}

// Does for a byte array what floats_from_vector does for a vector, except that the bits are taken
// over unchanged, with no rounding.
Result<render::PixelBenderFloatImage> floats_from_bytes(Context& cx, ByteArrayObject array,
                                                        const PixelBenderTextureParam& input, std::uint32_t width,
                                                        std::uint32_t height) {
  const auto storage = array->storage().borrow();
  // The bytes are meant as little-endian floats; an array set to the other
  // order holds something else.
  if (storage->endian != Endian::Little)
    return std::unexpected(input_error(cx, ErrorId::ShaderInputMissing, input.name));
  // Only whole floats count: 10 bytes hold 2, and the 2 bytes left over are ignored.
  const auto count = float_count(width, height, input.channels, storage->length() / 4);
  if (!count) return std::unexpected(input_error(cx, ErrorId::ShaderInputTooShort, input.name));
  render::PixelBenderFloatImage image{width, height, input.channels, {}};
  image.data.resize(*count);
  for (std::size_t i = 0; i < *count; ++i) {
    // Four bytes form one word, lowest byte first, whatever the host's byte order: 00 00 80 3F
    // loads as 0x3F800000, which is 1.0f.
    const std::uint32_t word = static_cast<std::uint32_t>(
        byte_array::load_uint(std::span(storage->bytes).subspan(i * 4, 4), Endian::Little));
    image.data[i] = std::bit_cast<float>(word);
  }
  return image;
}

// Has three outcomes: a texture, an empty optional when no source object is set, or an error when
// the source is of an unsupported kind, too short or unusable. The source's class picks the
// branch, tried in the order bitmap, vector, byte array.
Result<std::optional<render::PixelBenderImageTexture>> input_texture(Context& cx, Object shader_input,
                                                                     const PixelBenderTextureParam& input) {
  const Value source = shader_input->get_slot(input_slots::_input);
  // An unset source is not an error at this point; the image argument is still built, just without
  // a texture.
  if (!source.is_object()) return std::optional<render::PixelBenderImageTexture>();
  // Width and height are ints read as unsigned: -1 asks for more than any source holds.
  const auto width = static_cast<std::uint32_t>(shader_input->get_slot(input_slots::_width).expect_i32());
  const auto height = static_cast<std::uint32_t>(shader_input->get_slot(input_slots::_height).expect_i32());
  // A bitmap is passed on as a renderer handle, so the width and height read above play no part in
  // this branch. Without a player, a renderer, bitmap data or a handle the result is
  // InvalidParameter.
  if (const auto bitmap = BitmapDataObject::from(source)) {
    render::RenderBackend* renderer = cx.player ? cx.player->render_backend() : nullptr;
    const auto& store = (*bitmap)->bitmap_data();
    if (!renderer || !store) return std::unexpected(invalid_parameter(cx));
    auto handle = store->bitmap_handle(*renderer);
    if (!handle) return std::unexpected(invalid_parameter(cx));
    return std::optional<render::PixelBenderImageTexture>(std::move(*handle));
  }
  // Only a vector whose element type is Number is taken. Another vector falls through the byte
  // array test and ends in the ShaderInputMissing error below.
  if (const auto vector = VectorObject::from(source);
      vector && vector->storage_ref()->value_type() == std::optional(cx.avm2.class_defs().number))
    return std::optional<render::PixelBenderImageTexture>(
        OSTREL_TRY(floats_from_vector(cx, *vector, input, width, height)));
  if (const auto array = ByteArrayObject::from(source))
    return std::optional<render::PixelBenderImageTexture>(
        OSTREL_TRY(floats_from_bytes(cx, *array, input, width, height)));
  return std::unexpected(input_error(cx, ErrorId::ShaderInputMissing, input.name));
}

// A missing property, one that is not a ShaderInput and a channel count unlike the kernel's all
// give the same ShaderInputMissing error. The checks run before the texture is read, so the float
// copies can rely on input.channels.
Result<PixelBenderImageInput> image_argument(Context& cx, ShaderDataObject data, const PixelBenderTextureParam& input) {
  const std::optional<Value> property = own_property(cx, data, input.name);
  if (!property || !is_instance(*property, cx.avm2.classes().shader_input))
    return std::unexpected(input_error(cx, ErrorId::ShaderInputMissing, input.name));
  const Object shader_input = property->as_object();
  if (shader_input->get_slot(input_slots::_channels).expect_i32() != input.channels)
    return std::unexpected(input_error(cx, ErrorId::ShaderInputMissing, input.name));
  return PixelBenderImageInput{input.index, input.channels, input.name,
                               OSTREL_TRY(input_texture(cx, shader_input, input))};
}

// An absent property is an error, but a present one that is not a ShaderParameter falls back to
// the declared default.
Result<PixelBenderType> value_argument(Context& cx, ShaderDataObject data, const PixelBenderNormalParam& param) {
  const std::optional<Value> property = own_property(cx, data, param.name);
  if (!property) return std::unexpected(input_error(cx, ErrorId::ShaderInputMissing, param.name));
  if (!is_instance(*property, cx.avm2.classes().shader_parameter)) return default_parameter_value(param);
  // A null value here does not select the default: avm2_to_value reads it as zeros, or as empty
  // text for a string type. A value that is neither null nor an Array gives InvalidParameter.
  return pixel_bender::avm2_to_value(cx, property->as_object()->get_slot(parameter_slots::_value), param.param_type);
}

// Fills only the list that matches the element kind, with info.count entries; a string type keeps
// both lists empty.
PixelBenderType zero_of(render::PixelBenderTypeOpcode type) {
  const render::PixelBenderTypeInfo& info = render::pixel_bender_type_info(type);
  PixelBenderType zero;
  zero.kind = type;
  if (info.element == render::PixelBenderElementKind::Float) zero.floats.assign(info.count, 0.0f);
  if (info.element == render::PixelBenderElementKind::Int) zero.ints.assign(info.count, 0);
  return zero;
}

}  // namespace

// The first defaultValue entry decides. If its kind differs from the parameter's, the search stops
// and the zero value is used, as it is when there is no such entry.
PixelBenderType default_parameter_value(const PixelBenderNormalParam& param) {
  for (const render::PixelBenderMetadata& meta : param.metadata) {
    if (meta.key != "defaultValue") continue;
    // A default of another type than its parameter's would reach the kernel
    // with the wrong number of components.
    if (meta.value.kind == param.param_type) return meta.value;
    break;
  }
  return zero_of(param.param_type);
}

// Texture parameters are skipped. With several outputs the last one sets the count, and with none
// the result is 0.
std::uint32_t output_channels(const render::PixelBenderShader& shader) {
  std::uint32_t channels = 0;
  for (const render::PixelBenderParam& param : shader.params) {
    const auto* normal = std::get_if<PixelBenderNormalParam>(&param);
    if (normal && normal->qualifier == render::PixelBenderParamQualifier::Output)
      channels = static_cast<std::uint32_t>(normal->reg.channels.size());
  }
  return channels;
}

// Builds the run in declaration order, one argument for each parameter that is not an output. The
// first argument that fails ends the whole build with its error, so a caller never gets a partly
// filled run.
Result<ShaderRun> compiled_shader_of(Context& cx, Object shader) {
  const auto data = ShaderDataObject::from(shader->get_slot(shader_slots::_data));
  if (!data) return std::unexpected(invalid_parameter(cx));
  std::optional<CompiledShader> compiled = data->compiled_shader();
  if (!compiled) return std::unexpected(invalid_parameter(cx));
  ShaderRun run{std::move(*compiled), {}};
  // Read through run, because compiled has already been moved from.
  const auto& params = run.shader.parsed->params;
  run.arguments.reserve(params.size());
  for (std::size_t position = 0; position < params.size(); ++position) {
    if (const auto* input = std::get_if<PixelBenderTextureParam>(&params[position])) {
      // An image argument carries the index stored in its own parameter, so the 8-bit position
      // limit below does not apply to it.
      run.arguments.emplace_back(OSTREL_TRY(image_argument(cx, *data, *input)));
      continue;
    }
    const auto& param = std::get<PixelBenderNormalParam>(params[position]);
    // Skipped outputs still use up a position. For an input, an output and another input, the
    // arguments get indexes 0 and 2.
    if (param.qualifier == render::PixelBenderParamQualifier::Output) continue;
    // A value argument names its parameter by an 8-bit position.
    if (position > std::numeric_limits<std::uint8_t>::max()) return std::unexpected(invalid_parameter(cx));
    // The check above makes this cast lossless; 255 is the last position accepted.
    const auto index = static_cast<std::uint8_t>(position);
    // This name is matched before any lookup, so a script property called _OutCoord has no effect.
    // The argument is a pair of NaNs of kind TFloat2, whatever type the parameter declares.
    if (param.name == "_OutCoord") {
      const float nan = std::numeric_limits<float>::quiet_NaN();
      run.arguments.emplace_back(
          PixelBenderValueInput{index, PixelBenderType{render::PixelBenderTypeOpcode::TFloat2, {nan, nan}, {}, {}}});
      continue;
    }
    run.arguments.emplace_back(PixelBenderValueInput{index, OSTREL_TRY(value_argument(cx, *data, param))});
  }
  return run;
}

}  // namespace kestrune::avm2::shader_job
