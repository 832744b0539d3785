// Font files from movies: any bytes either fail to open or give a font whose
// glyph lookups, outlines, kerning and run measuring finish without harm.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/font/font.hpp"
#include "core/font/font_set.hpp"
#include "gc/arena.hpp"
#include "render/null_backend.hpp"

namespace {
struct Root {
  void trace(gc::Tracer&) const {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune::font;
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  render::NullRenderer backend(render::ViewportDimensions{550, 400, 1.0});
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root&) {
    const auto font = Font::from_font_file(mc, FontDescriptor{}, bytes, 0, FontType::Device);
    if (!font) return;
    (void)font->get_font_metrics();
    (void)font->has_kerning_info();
    // The characters of a typical text, and a few from the input itself.
    std::vector<std::uint16_t> units;
    for (std::uint16_t c = 0x20; c < 0x7F; ++c) units.push_back(c);
    for (std::size_t i = 0; i + 1 < size && units.size() < 200; i += 97)
      units.push_back(static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]));
    for (const std::uint16_t c : units) {
      if (const Glyph* glyph = font->get_glyph_for_char(c)) {
        (void)glyph->shape_handle(backend);
        (void)glyph->hit_test({swf::Twips(100), swf::Twips(-100)}, render::Matrix::identity());
      }
      (void)font->get_kerning_offset(c, 'A');
    }
    const auto run = wstr::WStr::from_wide(std::span<const std::uint16_t>(units));
    std::int32_t width = 0;
    FontSet::make({*font})->evaluate(run, render::Transform{}, {.height = 240, .letter_spacing = 0, .kerning = true},
                                     RunWidth{&width});
  });
  return 0;
}
