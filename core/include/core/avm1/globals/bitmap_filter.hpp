#pragma once
// The flash.filters classes of scripts: each filter object carries a settings
// record (bitmap_filter_records.hpp) read and written through one indexed
// native per class, and converts to and from the engine's render::Filter for
// the filters lists of display objects.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/globals/declaration.hpp"
#include "render/filters.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

// The engine filter of a filter object; none for any other object (callers
// leave such entries out of their list).
std::optional<render::Filter> avm1_to_filter(Object object);
// A new filter object of the filter's class, with that class's prototype of
// the running version's environment and a fresh record.
Object filter_to_avm1(Activation& activation, const render::Filter& filter);

// flash.filters.BitmapFilter.prototype: clone.
std::span<const Declaration> prototype_declarations();

// One class: its indexed native (also reached through ASnative), the
// constructor `new` runs (index 0 of the native) and its prototype table.
struct FilterClass {
  NativeMethod native;
  NativeFunction construct;
  std::span<const Declaration> (*prototype_declarations)();
};

extern const FilterClass blur_filter;
extern const FilterClass glow_filter;
extern const FilterClass drop_shadow_filter;
extern const FilterClass bevel_filter;
extern const FilterClass convolution_filter;
extern const FilterClass color_matrix_filter;
// The two gradient classes share the native and the table; index 0 makes a
// gradient glow, index 1000 a gradient bevel.
extern const FilterClass gradient_glow_filter;
extern const FilterClass gradient_bevel_filter;

}  // namespace kestrune::avm1::globals::bitmap_filter
