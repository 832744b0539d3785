/*
 * Turns feature sets and device limits into text, and compares one set of limits with another. The
 * two limit functions apply a local macro to the list OSTREL_GPU_LIMITS, so a limit added there is
 * compared and printed without a change here.
 */
#include "gpu/limits.hpp"

#include <fmt/format.h>

#include <array>

namespace gpu {

std::string features_to_string(Features features) {
  // A flag without an entry here does not show in the text.
  static constexpr std::array<std::pair<Features, std::string_view>, 4> kNames{{
      {Features::TextureCompressionBc, "TEXTURE_COMPRESSION_BC"},
      {Features::Float32Filterable, "FLOAT32_FILTERABLE"},
      {Features::TextureAdapterSpecificFormatFeatures, "TEXTURE_ADAPTER_SPECIFIC_FORMAT_FEATURES"},
      {Features::Depth32FloatStencil8, "DEPTH32FLOAT_STENCIL8"},
  }};
  std::string out;
  for (const auto& [flag, name] : kNames) {
    if (contains(features, flag)) {
      if (!out.empty()) out += " | ";
      out += name;
    }
  }
  return out.empty() ? "(none)" : out;
}

// Gives a message for the first limit, in list order, that `required` exceeds. For the kind "max"
// a larger request fails; for other kinds a smaller one does, such as 64 against 256. Equal values
// pass.
std::optional<std::string> Limits::first_unsatisfied(const Limits& required) const {
#define OSTREL_GPU_LIMIT_CHECK(name, default_value, kind)                                            \
  if (constexpr bool is_max = std::string_view(#kind) == "max";                                      \
      is_max ? required.name > name : required.name < name) {                                        \
    return fmt::format("limit '{}' value {} is better than allowed {}", #name, required.name, name); \
  }
  OSTREL_GPU_LIMITS(OSTREL_GPU_LIMIT_CHECK)
#undef OSTREL_GPU_LIMIT_CHECK
  return std::nullopt;
}

std::string limits_to_string(const Limits& limits) {
  std::string out = "Limits { ";
  bool first = true;
#define OSTREL_GPU_LIMIT_PRINT(name, default_value, kind)                \
  out += fmt::format("{}{}: {}", first ? "" : ", ", #name, limits.name); \
  first = false;
  OSTREL_GPU_LIMITS(OSTREL_GPU_LIMIT_PRINT)
#undef OSTREL_GPU_LIMIT_PRINT
  out += " }";
  return out;
}

}  // namespace gpu
