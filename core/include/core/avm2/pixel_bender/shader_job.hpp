#pragma once
// What a kernel run takes from the script objects of its Shader: the
// compiled kernel and one argument per parameter that is not an output, read
// from the ShaderData's ShaderParameter and ShaderInput objects at the
// moment of the run. Shader jobs and shader filters build their runs here.
#include <cstdint>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/shader_data_object.hpp"
#include "render/pixel_bender/shader.hpp"

namespace kestrune::avm2::shader_job {

struct ShaderRun {
  CompiledShader shader;
  std::vector<render::PixelBenderShaderArgument> arguments;
};

// The compiled kernel of a flash.display::Shader and its arguments, in
// parameter order:
// - `_OutCoord` is (NaN, NaN) at its position among all parameters;
// - another value parameter takes its ShaderParameter's `value` (#2004 for
//   a non-numeric element), or its default when the ShaderData's property
//   holds anything else;
// - an image input takes its ShaderInput's `input`: no texture for a
//   non-object, a BitmapData's texture, or the first width x height x
//   channels floats of a Vector.<Number> or a little-endian ByteArray
//   (#2165 naming the input when it holds fewer).
// A Shader without compiled data, or a backend that cannot register a
// bitmap input, is ArgumentError #2004; an input or parameter that is not a
// property of the ShaderData, an input property that is no ShaderInput of
// the kernel's channel count, another kind of input object and a
// big-endian ByteArray are #2164 naming it.
Result<ShaderRun> compiled_shader_of(Context& cx, Object shader);

// The channel count of the kernel's last output parameter; 0 without one.
std::uint32_t output_channels(const render::PixelBenderShader& shader);

// The first "defaultValue" metadata of the parameter when it has the
// parameter's type, else the zero of that type.
render::PixelBenderType default_parameter_value(const render::PixelBenderNormalParam& param);

}  // namespace kestrune::avm2::shader_job
