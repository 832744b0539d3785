#pragma once
// Hand-built display trees drawn into a command list: clips and boxes placed
// at depths under the stage, drawn with the frame's walk into a recording
// backend, and the list's text compared with a golden file in golden/ (set
// OSTREL_UPDATE_GOLDENS=1 to write them afresh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/display_object/clip_drawing.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"
#include "core/library/movie_library.hpp"
#include "display_fixture.hpp"
#include "render/recording_backend.hpp"
#include "base/testing/paths.hpp"
#include "golden_text.hpp"

namespace kestrune::test {

inline swf::Point twips_point(std::int32_t x, std::int32_t y) { return {swf::Twips(x), swf::Twips(y)}; }

// A filled rectangle (twips) as a drawing.
inline void draw_box(Drawing& drawing, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     swf::Color color) {
  drawing.start_fill(swf::FillStyle(swf::ColorFill{color}));
  drawing.push_command(render::MoveTo{twips_point(x0, y0)});
  drawing.push_command(render::LineTo{twips_point(x1, y0)});
  drawing.push_command(render::LineTo{twips_point(x1, y1)});
  drawing.push_command(render::LineTo{twips_point(x0, y1)});
  drawing.push_command(render::LineTo{twips_point(x0, y0)});
  drawing.start_fill(std::nullopt);
}

struct TreeBuilder {
  DisplayContext& ctx;
  std::shared_ptr<const SwfMovie> movie;

  DisplayObject clip() { return MovieClip::new_empty(ctx.mc, movie).as_display_object(); }
  // A shape with a box drawn into it.
  DisplayObject box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                    swf::Color color = {255, 0, 0, 255}) {
    const DisplayObject shape = graphic::empty(ctx.mc, movie);
    draw_box(*graphic::as_drawing(ctx.mc, shape), x0, y0, x1, y1, color);
    return shape;
  }
  DisplayObject place(DisplayObject parent, DisplayObject child, std::int32_t depth, std::int32_t clip_depth = 0) {
    display_object::replace_at_depth(ctx, parent, child, depth);
    child.write(ctx.mc).base.clip_depth = clip_depth;
    return child;
  }
  void move(DisplayObject object, std::int32_t x, std::int32_t y) {
    object.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(x), swf::Twips(y));
  }
};

// A frame's walk from `root` with caching on, as the player draws it.
struct TreeRender {
  render::testing::RecordingRenderBackend backend;
  Library library;
  render::CommandList commands;
  render::TransformStack transforms;
  std::vector<render::BitmapCacheEntry> cache_entries;

  std::string draw(DisplayContext& ctx, DisplayObject root) {
    commands = render::CommandList();
    cache_entries.clear();
    RenderContext context{.commands = commands, .backend = backend, .transforms = transforms, .library = &library};
    context.view_bounds = {swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)};
    context.stage = ctx.stage;
    context.cache_entries = &cache_entries;
    context.mutation = &ctx.mc;
    display_object::render_base(root, context);
    return render::testing::dump_command_list(commands);
  }
};

}  // namespace kestrune::test
