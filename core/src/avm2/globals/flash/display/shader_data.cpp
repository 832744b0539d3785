// The native of flash.display::ShaderData: the kernel parsed, described to
// scripts, and compiled by the render backend.
#include <string_view>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/shader.hpp"
#include "core/avm2/pixel_bender/values.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/shader_data_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "render/pixel_bender/parser.hpp"

namespace kestrune::avm2::globals::flash::display::shader_data {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::display::shader_data";

namespace parameter_slots = as3_builtins::slots::flash::display::shader_parameter;
namespace input_slots = as3_builtins::slots::flash::display::shader_input;

using render::PixelBenderNormalParam;
using render::PixelBenderTextureParam;

// A wrong receiver is treated as an engine error, not a script error: it goes to base::fatal
// instead of returning a Result.
ShaderDataObject self(Value receiver) {
  const auto data = ShaderDataObject::from(receiver);
  if (!data) base::fatal("A ShaderData native ran on an object that is no ShaderData");
  return *data;
}

AvmString text(Context& cx, std::string_view utf8) { return AvmString::new_utf8(cx.mc, utf8); }

// Runs the class's constructor without arguments; the callers then fill in the slots and
// properties themselves.
Result<Object> construct_bare(Context& cx, ClassObject cls) {
  const Value made = OSTREL_TRY(ClassObject::construct(cx, cls, {}));
  return made.as_object();
}

Result<Object> make_input(Context& cx, const PixelBenderTextureParam& input, std::int32_t index) {
  const Object object = OSTREL_TRY(construct_bare(cx, cx.avm2.classes().shader_input));
  // The channel count and index go into declared slots, while the name becomes a dynamic property.
  // The braces in std::int32_t{...} make the compiler refuse a channel type that would not fit.
  ScriptObject::set_slot(cx.mc, object, input_slots::_channels, Value(std::int32_t{input.channels}));
  ScriptObject::set_slot(cx.mc, object, input_slots::_index, Value(index));
  ScriptObject::set_dynamic_property(cx.mc, object, cx.intern("name"), Value(text(cx, input.name)));
  return object;
}

Result<Object> make_parameter(Context& cx, const PixelBenderNormalParam& param, std::int32_t index) {
  const Object object = OSTREL_TRY(construct_bare(cx, cx.avm2.classes().shader_parameter));
  ScriptObject::set_slot(cx.mc, object, parameter_slots::_index, Value(index));
  ScriptObject::set_slot(cx.mc, object, parameter_slots::_type,
                         Value(text(cx, render::display_name(param.param_type))));
  // Metadata keys become properties of the parameter object. The first one that fails to convert
  // or to be written ends the parameter, and with it the whole describe call.
  for (const render::PixelBenderMetadata& meta : param.metadata) {
    const Value value = OSTREL_TRY(pixel_bender::value_to_avm2(cx, meta.value, false));
    // An ordinary write: a key that names one of the class's own read-only
    // members fails as it would in a script.
    OSTREL_TRY(Value(object).set_property(cx.public_name(text(cx, meta.key)), value, cx));
    // The default is stored twice: under its own key for scripts to read, and in the _value slot
    // so that the parameter starts out with it.
    if (meta.key == "defaultValue") ScriptObject::set_slot(cx.mc, object, parameter_slots::_value, value);
  }
  // Written after the metadata, so the kernel's parameter name wins over a metadata entry with the
  // key "name".
  ScriptObject::set_dynamic_property(cx.mc, object, cx.intern("name"), Value(text(cx, param.name)));
  return object;
}

// Fills the ShaderData in a fixed order: metadata, then the name, then the parameters. These share
// one set of dynamic properties, so on equal keys the later write wins.
Result<void> describe(Context& cx, ShaderDataObject data, const render::PixelBenderShader& shader) {
  for (const render::PixelBenderMetadata& meta : shader.metadata) {
    const Value value = OSTREL_TRY(pixel_bender::value_to_avm2(cx, meta.value, true));
    ScriptObject::set_dynamic_property(cx.mc, data, text(cx, meta.key), value);
  }
  ScriptObject::set_dynamic_property(cx.mc, data, cx.intern("name"), Value(text(cx, shader.name)));
  // Inputs and value parameters are numbered separately, each from 0. For _OutCoord, a texture
  // src, a float amount, an output dst and a float radius, src gets input index 0, amount gets 0
  // and radius gets 1.
  std::int32_t value_index = 0;
  std::int32_t input_index = 0;
  for (const render::PixelBenderParam& param : shader.params) {
    if (const auto* input = std::get_if<PixelBenderTextureParam>(&param)) {
      const Object object = OSTREL_TRY(make_input(cx, *input, input_index++));
      ScriptObject::set_dynamic_property(cx.mc, data, text(cx, input->name), Value(object));
      continue;
    }
    // std::get throws if the variant holds another alternative, so a new kind of parameter would
    // need its own branch above this line.
    const auto& normal = std::get<PixelBenderNormalParam>(param);
    // Skipped before value_index is advanced, so the coordinate and the outputs leave no gaps in
    // the numbering and are not shown to scripts.
    if (normal.name == "_OutCoord" || normal.qualifier == render::PixelBenderParamQualifier::Output) continue;
    const Object object = OSTREL_TRY(make_parameter(cx, normal, value_index++));
    ScriptObject::set_dynamic_property(cx.mc, data, text(cx, normal.name), Value(object));
  }
  return {};
}

// The kernel as the backend compiled it; nothing where there is no backend
// or it refused. A kernel that cannot run is no reason to stop the movie:
// jobs and filters of it fail when they run.
std::optional<CompiledShader> compile(Context& cx, render::PixelBenderShader shader) {
  // Without a player or a backend the result is empty and nothing is logged; a kernel the backend
  // refuses is logged as a warning.
  render::RenderBackend* renderer = cx.player ? cx.player->render_backend() : nullptr;
  if (!renderer) return std::nullopt;
  auto handle = renderer->compile_pixelbender_shader(shader);
  if (!handle) {
    base::log::warn(kLogTarget, "Failed to compile a Pixel Bender shader: {}", handle.error().message());
    return std::nullopt;
  }
  // The shader is moved into shared ownership after the backend has read it, so this must stay
  // below the compile call. The parsed form is kept together with the handle.
  return CompiledShader{std::move(*handle), std::make_shared<const render::PixelBenderShader>(std::move(shader))};
}

}  // namespace

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ShaderDataObject::make(cx, class_object));
}

Result<Value> _set_byte_code(Context& cx, Value receiver, std::span<const Value> args) {
  const ShaderDataObject data = self(receiver);
  const auto bytes = ByteArrayObject::from(arg(args, 0));
  // Anything that is no ByteArray, null included, is refused before the ShaderData is changed.
  if (!bytes) return std::unexpected(error_messages::make_error_2007(cx, "bytecode"));
  // The lambda limits the borrow of the byte storage to the parse. describe constructs script
  // objects afterwards, and their code could touch the same ByteArray while it was still borrowed.
  auto parsed = [&] {
    const auto storage = (*bytes)->storage().borrow();
    return render::pixel_bender::parse_shader(storage->bytes, true);
  }();
  if (!parsed) {
    base::log::warn(kLogTarget, "Failed to parse a Pixel Bender shader: {}", parsed.error().message());
    // An Io error means the data ended too early and gets the end-of-file error; other parse
    // failures are reported as an invalid parameter.
    const bool ended = parsed.error().kind == render::pixel_bender::PixelBenderParserErrorKind::Io;
    return std::unexpected(error::make_error(cx, ended ? ErrorId::EndOfFileEncountered : ErrorId::InvalidParameter));
  }
  // Must run before the next line, which moves the parsed kernel away. If it fails, no compiled
  // shader is set, but properties already written remain.
  OSTREL_TRY(describe(cx, data, *parsed));
  // A failed compile stores an empty result and the native still returns normally.
  data.set_compiled_shader(cx.mc, compile(cx, std::move(*parsed)));
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::shader_data
