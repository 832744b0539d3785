/*
 * Reduces the sampler options spread over a fragment program to one setting per sampler register.
 * Operations are visited in program order: the first use of a register fills its slot, and a later
 * use must carry the same mipmap, wrapping and filter or the merge fails. Registers without a
 * counted use stay empty.
 */
#include "render/agal/parse.hpp"

namespace render::agal {

base::Result<SamplerSettings, AgalError> merge_sampler_configs(const ParsedShader& fragment) {
  SamplerSettings settings{};
  for (std::size_t i = 0; i < fragment.operations.size(); ++i) {
    const auto* sampler = std::get_if<SamplerField>(&fragment.operations[i].source2);
    if (!sampler || sampler->special.ignore_sampler) continue;
    // Tokens are numbered from 1 in errors, so a fault in operations[0] is reported as token 1.
    const auto token = static_cast<std::uint32_t>(i + 1);
    // The parser refuses other numbers; a hand-built program gets the same answer.
    if (sampler->reg_num >= kSamplerCount) {
      return std::unexpected(AgalError{AgalErrorKind::MalformedField, token, 0, 0, fragment.shader_type,
                                       "sampler register " + std::to_string(sampler->reg_num)});
    }
    const SamplerSetting setting{static_cast<std::uint8_t>(sampler->mipmap),
                                 static_cast<std::uint8_t>(sampler->wrapping),
                                 static_cast<std::uint8_t>(sampler->filter)};
    std::optional<SamplerSetting>& slot = settings[sampler->reg_num];
    if (!slot) {
      slot = setting;
    } else if (*slot != setting) {
      return std::unexpected(AgalError{AgalErrorKind::SamplerConfigMismatch, token, 0, 0, fragment.shader_type, {}});
    }
  }
  return settings;
}

}  // namespace render::agal
