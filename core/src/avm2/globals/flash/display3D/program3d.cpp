// Natives of flash.display3D::Program3D: an upload translates both AGAL
// programs through the context; a refusal keeps the program there was and
// throws the AGAL error of the fault.
#include <array>

#include "core/avm2/globals/display3d.hpp"
#include "display3d_support.hpp"

namespace kestrune::avm2::globals::flash::display3d::program3d {

namespace {

using K = error_messages::AgalFailureKind;

struct KindName {
  std::string_view name;
  K kind;
};
// The reader's fault names; a field outside its encoding, which only the
// reader tells apart, reads as a program that cannot be read.
constexpr std::array kKinds{
    KindName{"EmptyProgram", K::EmptyProgram},
    KindName{"InvalidHeader", K::InvalidHeader},
    KindName{"ReadError", K::ReadError},
    KindName{"MalformedField", K::ReadError},
    KindName{"InvalidShaderType", K::InvalidShaderType},
    KindName{"InvalidVersion", K::InvalidVersion},
    KindName{"InvalidOpcode", K::InvalidOpcode},
    KindName{"FragmentRegisterAsSource", K::FragmentRegisterAsSource},
    KindName{"IndirectNotAllowed", K::IndirectNotAllowed},
    KindName{"IndirectOnlyIntoConstants", K::IndirectOnlyIntoConstants},
    KindName{"ReadOutputRegister", K::ReadOutputRegister},
    KindName{"SamplerRegisterAsSource", K::SamplerRegisterAsSource},
    KindName{"SamplerConfigMismatch", K::SamplerConfigMismatch},
    KindName{"WriteAttributeRegister", K::WriteAttributeRegister},
    KindName{"WriteConstantRegister", K::WriteConstantRegister},
    KindName{"WriteFragmentRegister", K::WriteFragmentRegister},
    KindName{"WriteSamplerRegister", K::WriteSamplerRegister},
};

Error agal_error(Context& cx, const render::Program3DError& failure) {
  K kind = K::ReadError;
  for (const KindName& row : kKinds)
    if (row.name == failure.kind) kind = row.kind;
  const error_messages::AgalFailure f{kind, failure.fragment ? "fragment" : "vertex", failure.operand, failure.token,
                                      failure.value};
  return error_messages::make_agal_validation_error(cx, f);
}

// The whole array, from its first byte to its length.
std::vector<std::uint8_t> all_bytes(ByteArrayObject array) { return array->storage().borrow()->bytes; }

}  // namespace

Result<Value> upload(Context& cx, Value receiver, std::span<const Value> args) {
  const auto program = Program3DObject::from(receiver);
  if (!program) return Value();
  const auto vertex = byte_array_arg(arg(args, 0));
  if (!vertex) return std::unexpected(error_messages::make_error_2007(cx, "source_vertex"));
  const std::vector<std::uint8_t> vertex_bytes = all_bytes(*vertex);
  const auto fragment = byte_array_arg(arg(args, 1));
  if (!fragment) return std::unexpected(error_messages::make_error_2007(cx, "source_fragment"));
  const std::vector<std::uint8_t> fragment_bytes = all_bytes(*fragment);
  std::optional<render::Program3DHandle> compiled = (*program)->program;
  const auto made = (*program)->context3d.with_render_context(
      cx.mc, [&](render::RenderContext3D& c) { return c.create_program(compiled, vertex_bytes, fragment_bytes); });
  if (!made) return std::unexpected(agal_error(cx, made.error()));
  program->write(cx.mc).program = std::move(compiled);
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display3d::program3d
