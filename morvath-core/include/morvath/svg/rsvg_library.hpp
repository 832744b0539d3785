#pragma once
// The SVG library's functions this program calls, found when the first SVG is
// read rather than linked: the library and the text stack it brings (some
// forty shared objects) would otherwise be loaded and relocated before main on
// every start, while the built-in face, a movie, never draws an SVG.
//
// For the sources that draw with it; they are built with its headers.
#include <librsvg/rsvg.h>

#include "morvath/error.hpp"

namespace morvath::svg {

struct RsvgLibrary {
  decltype(&::rsvg_handle_new_from_data) new_from_data;
  decltype(&::rsvg_handle_set_dpi) set_dpi;
  decltype(&::rsvg_handle_get_intrinsic_dimensions) get_intrinsic_dimensions;
  decltype(&::rsvg_handle_has_sub) has_sub;
  decltype(&::rsvg_handle_get_geometry_for_layer) get_geometry_for_layer;
  decltype(&::rsvg_handle_render_document) render_document;
  decltype(&::rsvg_handle_render_layer) render_layer;
};

// The library, opened on the first call; later calls give the same answer.
[[nodiscard]] Result<const RsvgLibrary*> open_rsvg();

// The library for code that holds a handle, which open_rsvg() made possible;
// ends the process when the library cannot be opened.
const RsvgLibrary& rsvg();

}  // namespace morvath::svg
