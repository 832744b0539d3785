// The program reader: the header checks in their order, then token by token
// the opcode, the field ranges, the destination and the sources.
#include "render/agal/parse.hpp"

#include <fmt/format.h>

#include <cstring>

namespace render::agal {
namespace {

constexpr std::uint8_t kMagic = 0xA0;
constexpr std::uint8_t kShaderTypeId = 0xA1;

std::uint32_t read_u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint64_t read_u64(const std::uint8_t* p) {
  return std::uint64_t{read_u32(p)} | std::uint64_t{read_u32(p + 4)} << 32;
}

template <class T>
T bits(T value, unsigned first, unsigned count) {
  return (value >> first) & ((T{1} << count) - 1);
}

class TokenReader {
public:
  TokenReader(ShaderType shader, std::uint32_t token) : shader_(shader), token_(token) {}

  AgalError error(AgalErrorKind kind, std::uint8_t operand = 0) const {
    return AgalError{kind, token_, operand, 0, shader_, {}};
  }
  AgalError malformed(std::string detail) const {
    return AgalError{AgalErrorKind::MalformedField, token_, 0, 0, shader_, std::move(detail)};
  }

  base::Result<RegisterType, AgalError> register_type(std::uint64_t code, std::string_view field) const {
    if (code >= kRegisterTypeCount)
      return std::unexpected(malformed(fmt::format("register type {} in {}", code, field)));
    return static_cast<RegisterType>(code);
  }

  base::Result<DestField, AgalError> dest(std::uint32_t raw) const {
    DestField d;
    d.reg_num = static_cast<std::uint16_t>(bits(raw, 0, 16));
    d.write_mask = static_cast<std::uint8_t>(bits(raw, 16, 4));
    d.register_type = OSTREL_TRY(register_type(bits(raw, 24, 4), "the destination"));
    return d;
  }

  base::Result<SourceField, AgalError> source(std::uint64_t raw, std::string_view field) const {
    SourceField s;
    s.reg_num = static_cast<std::uint16_t>(bits(raw, 0, 16));
    s.indirect_offset = static_cast<std::uint8_t>(bits(raw, 16, 8));
    s.swizzle = static_cast<std::uint8_t>(bits(raw, 24, 8));
    s.register_type = OSTREL_TRY(register_type(bits(raw, 32, 4), field));
    s.index_register_type = OSTREL_TRY(register_type(bits(raw, 40, 4), field));
    s.index_component = static_cast<std::uint8_t>(bits(raw, 48, 2));
    s.addressing = bits(raw, 63, 1) ? Addressing::Indirect : Addressing::Direct;
    return s;
  }

  base::Result<SamplerField, AgalError> sampler(std::uint64_t raw) const {
    SamplerField s;
    s.reg_num = static_cast<std::uint16_t>(bits(raw, 0, 16));
    s.texture_lod_bias = static_cast<std::int8_t>(static_cast<std::uint8_t>(bits(raw, 16, 8)));
    s.reg_type = OSTREL_TRY(register_type(bits(raw, 32, 4), "the sampler"));
    const auto code = [&](unsigned first, std::uint8_t count,
                          std::string_view what) -> base::Result<std::uint8_t, AgalError> {
      const auto value = bits(raw, first, 4);
      if (value >= count) return std::unexpected(malformed(fmt::format("{} {} in the sampler", what, value)));
      return static_cast<std::uint8_t>(value);
    };
    s.dimension = static_cast<Dimension>(OSTREL_TRY(code(44, kDimensionCount, "dimension")));
    s.special.ignore_sampler = bits(raw, 50, 1) != 0;
    s.wrapping = static_cast<Wrapping>(OSTREL_TRY(code(52, kWrappingCount, "wrapping")));
    s.mipmap = static_cast<Mipmap>(OSTREL_TRY(code(56, kMipmapCount, "mipmap")));
    s.filter = static_cast<Filter>(OSTREL_TRY(code(60, kFilterCount, "filter")));
    if (s.reg_num >= kSamplerCount) return std::unexpected(malformed(fmt::format("sampler register {}", s.reg_num)));
    return s;
  }

  // Only temporaries, outputs and varyings are written.
  base::Result<void, AgalError> check_dest(const DestField& d) const {
    switch (d.register_type) {
      case RegisterType::Attribute: return std::unexpected(error(AgalErrorKind::WriteAttributeRegister));
      case RegisterType::Constant: return std::unexpected(error(AgalErrorKind::WriteConstantRegister));
      case RegisterType::Sampler: return std::unexpected(error(AgalErrorKind::WriteSamplerRegister));
      case RegisterType::FragmentRegister: return std::unexpected(error(AgalErrorKind::WriteFragmentRegister));
      default: return {};
    }
  }

  base::Result<void, AgalError> check_source(const SourceField& s, std::uint8_t operand) const {
    switch (s.register_type) {
      case RegisterType::Output: return std::unexpected(error(AgalErrorKind::ReadOutputRegister, operand));
      case RegisterType::Sampler: return std::unexpected(error(AgalErrorKind::SamplerRegisterAsSource, operand));
      case RegisterType::FragmentRegister:
        return std::unexpected(error(AgalErrorKind::FragmentRegisterAsSource, operand));
      default: break;
    }
    if (s.addressing == Addressing::Indirect) {
      if (shader_ == ShaderType::Fragment) return std::unexpected(error(AgalErrorKind::IndirectNotAllowed, operand));
      if (s.register_type != RegisterType::Constant) {
        return std::unexpected(error(AgalErrorKind::IndirectOnlyIntoConstants, operand));
      }
    }
    return {};
  }

  base::Result<Operation, AgalError> read(const std::uint8_t* p) const {
    const std::uint32_t number = read_u32(p);
    const std::optional<OpcodeInfo> row = opcode_info(number);
    if (!row) return std::unexpected(AgalError{AgalErrorKind::InvalidOpcode, token_, 0, number, shader_, {}});
    Operation op;
    op.opcode = row->opcode;
    op.dest = OSTREL_TRY(dest(read_u32(p + 4)));
    op.source1 = OSTREL_TRY(source(read_u64(p + 8), "source 1"));
    if (row->second == SecondOperand::Sampler) {
      op.source2 = OSTREL_TRY(sampler(read_u64(p + 16)));
    } else {
      op.source2 = OSTREL_TRY(source(read_u64(p + 16), "source 2"));
    }
    if (row->destination) OSTREL_TRY(check_dest(op.dest));
    if (row->sources >= 1) OSTREL_TRY(check_source(op.source1, 1));
    if (row->second == SecondOperand::Source) OSTREL_TRY(check_source(std::get<SourceField>(op.source2), 2));
    return op;
  }

private:
  ShaderType shader_;
  std::uint32_t token_;
};

}  // namespace

base::Result<ParsedShader, AgalError> parse_agal(std::span<const std::uint8_t> bytes) {
  const auto fail = [](AgalErrorKind kind) {
    return std::unexpected(AgalError{kind, 0, 0, 0, ShaderType::Vertex, {}});
  };
  if (bytes.empty()) return fail(AgalErrorKind::EmptyProgram);
  if (bytes.size() < kHeaderSize) return fail(AgalErrorKind::ReadError);
  if (bytes[0] != kMagic) return fail(AgalErrorKind::InvalidHeader);
  ParsedShader shader;
  shader.version = read_u32(bytes.data() + 1);
  if (shader.version != 1 && shader.version != 2) return fail(AgalErrorKind::InvalidVersion);
  if (bytes[5] != kShaderTypeId) return fail(AgalErrorKind::InvalidHeader);
  if (bytes[6] > 1) return fail(AgalErrorKind::InvalidShaderType);
  shader.shader_type = bytes[6] == 0 ? ShaderType::Vertex : ShaderType::Fragment;

  std::span<const std::uint8_t> rest = bytes.subspan(kHeaderSize);
  shader.operations.reserve(std::min(rest.size() / kTokenSize, kMaxTokens));
  for (std::uint32_t token = 1; !rest.empty(); ++token) {
    const TokenReader reader(shader.shader_type, token);
    if (token > kMaxTokens) return std::unexpected(reader.malformed(fmt::format("more than {} tokens", kMaxTokens)));
    if (rest.size() < kTokenSize) return fail(AgalErrorKind::ReadError);
    shader.operations.push_back(OSTREL_TRY(reader.read(rest.data())));
    rest = rest.subspan(kTokenSize);
  }
  return shader;
}

}  // namespace render::agal
