#pragma once
// RenderContext: what is handed down the display tree while one command list
// is built, and the rectangle outline the focus highlight and text borders
// are drawn with.
#include <functional>

#include "core/display_object/display_object.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/transform.hpp"

namespace kestrune {

class Library;

struct RenderContext {
  render::CommandList& commands;
  render::RenderBackend& backend;
  gc::Mutation& mc;
  Library& library;
  render::TransformStack& transforms;
  DisplayObject stage;
  bool offscreen = false;
  bool bitmap_caching = true;
  // Draws an object and everything below it (the common rendering routine
  // of every kind); unset, the display list draws nothing.
  std::function<void(RenderContext&, DisplayObject)> render_base;

  // Four bars along the edges of `rectangle` (twips, under the current
  // transform), `thickness` twips wide; nothing while masks nest.
  void draw_rect_outline(swf::Color color, const swf::Rectangle& rectangle, swf::Twips thickness);
};

}  // namespace kestrune
