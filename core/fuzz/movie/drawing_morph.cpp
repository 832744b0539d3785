// A DefineMorphShape body from any bytes (after a version byte and a 16-bit
// ratio), interpolated at that ratio and at both ends, and turned into paths.
#include <cstddef>
#include <cstdint>

#include "core/drawing/morph_shape_static.hpp"
#include "render/shape_paths.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t version = (data[0] & 1) + 1;
  const auto ratio = static_cast<std::uint16_t>(data[1] | data[2] << 8);
  auto tag = swf::read_define_morph_shape({data + 3, size - 3}, 10, version);
  if (!tag) return 0;
  kestrune::MorphShapeStatic morph = kestrune::MorphShapeStatic::from_swf_tag(*tag, nullptr);
  for (std::uint16_t r : {ratio, std::uint16_t{0}, std::uint16_t{65535}}) {
    (void)render::ShapePaths::from_swf_shape(morph.frame_at_ratio(r).shape);
  }
  (void)morph.built_frame(static_cast<std::uint16_t>(ratio + 1));
  return 0;
}
