#pragma once
// Reading one AGAL program (header, then 24-byte tokens) into a ParsedShader,
// checking each token's registers as it goes; and the merge of the sampler
// settings that a fragment program's texture instructions declare. Programs
// come from movies: every fault is an AgalError, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "render/agal/error.hpp"
#include "render/agal/types.hpp"

namespace render::agal {

inline constexpr std::size_t kHeaderSize = 7;
inline constexpr std::size_t kTokenSize = 24;
// Programs longer than this are refused (MalformedField at token 4097): no
// profile accepts more, and it bounds the work of every later pass.
inline constexpr std::size_t kMaxTokens = 4096;

// The first fault stops parsing; there is no partial result.
base::Result<ParsedShader, AgalError> parse_agal(std::span<const std::uint8_t> bytes);

// For each texture instruction without the ignore-sampler flag, in program
// order, its (mipmap, wrap, filter) for its sampler; two that disagree on one
// sampler are SamplerConfigMismatch at the second one's token.
base::Result<SamplerSettings, AgalError> merge_sampler_configs(const ParsedShader& fragment);

}  // namespace render::agal
