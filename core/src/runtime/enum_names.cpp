/*
 * Translates render enumerators into names: profiles into the shared common strings, texture
 * formats into static text.
 */
#include "core/runtime/enum_names.hpp"

namespace kestrune::enum_names {

AvmString Context3DProfile::name(const CommonStrings& strings, render::Context3DProfile profile) {
  using P = render::Context3DProfile;
  switch (profile) {
    case P::Baseline: return strings.str_baseline();
    case P::BaselineConstrained: return strings.str_baselineConstrained();
    case P::BaselineExtended: return strings.str_baselineExtended();
    case P::Standard: return strings.str_standard();
    case P::StandardConstrained: return strings.str_standardConstrained();
    case P::StandardExtended: return strings.str_standardExtended();
  }
  // Reached only by a value outside the cases above, which is then named as baseline.
  return strings.str_baseline();
}

std::string_view texture_format_engine_name(render::Context3DTextureFormat format) {
  static constexpr std::string_view kNames[] = {"Bgra",       "BgraPacked",      "BgrPacked",
                                                "Compressed", "CompressedAlpha", "RgbaHalfFloat"};
  // This catches a format added to one table only, but not a changed order. The names must follow
  // the enumerator values, because the index below is not checked.
  static_assert(std::size(kNames) == tables::kContext3DTextureFormat.size());
  return kNames[static_cast<std::size_t>(format)];
}

}  // namespace kestrune::enum_names
