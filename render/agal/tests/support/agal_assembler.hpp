#pragma once
// A small AGAL assembler for tests: assembly text in, program bytes out.
//
//   assemble(ShaderType::Vertex, "m44 op, va0, vc0\n mov v0, va1");
//   assemble(ShaderType::Fragment, "tex ft0, v0, fs1 <cube,linear,repeat,mipnone>; mov oc, ft0");
//
// Lines are split at newlines and ';', "//" starts a comment. Registers use
// the usual prefixes of either program kind (va vc vt op v vs vd fc ft oc fs
// fd) so that a test can write the wrong kind on purpose. A destination mask
// is ".xyz"; a source swizzle of fewer than four letters repeats its last
// (".x" is xxxx); indirect sources are "vc[vt0.x+4]". Sampler flags: 2d cube,
// nearest linear anisotropic2x/4x/8x/16x, mipnone nomip mipnearest miplinear,
// clamp repeat clamp_u_repeat_v repeat_u_clamp_v, ignoresampler, lod=N.
// Malformed tests write tokens directly (Token, encode_*).
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "render/agal/types.hpp"

namespace render::agal::testing {

struct Token {
  std::uint32_t opcode = 0;
  std::uint32_t dest = 0;
  std::uint64_t source1 = 0;
  std::uint64_t source2 = 0;
};

std::uint32_t encode_dest(const DestField& dest);
std::uint64_t encode_source(const SourceField& source);
std::uint64_t encode_sampler(const SamplerField& sampler);

// The 7-byte header.
std::vector<std::uint8_t> header(ShaderType type, std::uint32_t version = 1);
void append(std::vector<std::uint8_t>& program, const Token& token);

// One line as a token; std::invalid_argument on text it cannot read.
Token assemble_line(std::string_view line);
// A whole program: header and one token per line.
std::vector<std::uint8_t> assemble(ShaderType type, std::string_view text, std::uint32_t version = 1);

}  // namespace render::agal::testing
