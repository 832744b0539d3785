#pragma once
// Every DefineMorphShape of the real movies in the shared fixtures, sprites
// included, read once. Header-only so the morph benchmark can use it too; the
// benchmark sees only the engine's test folder, hence the path to the shared
// fixture walk.
#include <string>
#include <vector>

#include "real_tags.hpp"
#include "swf/definitions/morph_shape.hpp"

namespace kestrune::testing {

struct FixtureMorphShape {
  std::string movie;  // path below fixtures/real
  swf::DefineMorphShape morph;
};

namespace morph_fixtures_detail {

inline std::vector<FixtureMorphShape> load(const std::string& fixtures_dir) {
  std::vector<FixtureMorphShape> out;
  swf::testing::for_each_real_tag(fixtures_dir, [&](const swf::testing::RealTag& real) {
    if (const auto* morph = real.tag.get_if<swf::DefineMorphShape>()) out.push_back({real.fixture.name, *morph});
  });
  return out;
}

}  // namespace morph_fixtures_detail

// Reads the movies below `fixtures_dir`/real on the first call.
inline const std::vector<FixtureMorphShape>& fixture_morph_shapes(const std::string& fixtures_dir) {
  static const std::vector<FixtureMorphShape> shapes = morph_fixtures_detail::load(fixtures_dir);
  return shapes;
}

}  // namespace kestrune::testing
