#pragma once
// What a display object's own drawing needs in a test: a recording backend,
// a command list, a transform stack and the libraries, bundled in a
// RenderContext whose view is the 550 x 400 pixel stage.
#include <string>
#include <variant>
#include <vector>

#include "core/display_object/display_object.hpp"
#include "core/library/movie_library.hpp"
#include "render/recording_backend.hpp"

namespace kestrune::test {

inline swf::Rectangle rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
  return {swf::Twips(x0), swf::Twips(x1), swf::Twips(y0), swf::Twips(y1)};
}
inline swf::Point pt(std::int32_t x, std::int32_t y) { return {swf::Twips(x), swf::Twips(y)}; }

struct RenderFixture {
  render::testing::RecordingRenderBackend backend;
  render::CommandList commands;
  render::TransformStack transforms;
  Library library;
  RenderContext context{commands,
                        backend,
                        transforms,
                        &library,
                        swf::Rectangle{swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)},
                        false};

  // Draws the object under its own matrix, as the display tree does.
  void draw(DisplayObject object) {
    transforms.push(render::Transform{object.get().base.matrix, {}, std::nullopt});
    display_object::render_self(object, context);
    transforms.pop();
  }
  std::string dump() const { return render::testing::dump_command_list(commands); }
  // The scales the backend was asked to tessellate at, in order.
  std::vector<float> registered_scales() const {
    std::vector<float> scales;
    for (const auto& shape : backend.shapes()) scales.push_back(shape.scale);
    return scales;
  }
  // The bitmap draws recorded at the list's top level, in order.
  std::vector<render::RenderBitmap> bitmap_draws() const {
    std::vector<render::RenderBitmap> out;
    for (const auto& command : commands.commands())
      if (const auto* bitmap = std::get_if<render::RenderBitmap>(&command)) out.push_back(*bitmap);
    return out;
  }
};

}  // namespace kestrune::test
