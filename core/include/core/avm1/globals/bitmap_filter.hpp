#pragma once
// The flash.filters classes of scripts: each filter object carries a settings
// record (bitmap_filter_records.hpp) read and written through one indexed
// native per class, and converts to and from the engine's render::Filter for
// the filters lists of display objects.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm1/globals/declaration.hpp"
#include "render/filters.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

// The engine filter of a filter object; none for any other object (callers
// leave such entries out of their list). A displacement map's bitmap is
// registered with the renderer the activation's player draws with.
std::optional<render::Filter> avm1_to_filter(Activation& activation, Object object);
// A new filter object of the filter's class, with that class's prototype of
// the running version's environment and a fresh record.
Object filter_to_avm1(Activation& activation, const render::Filter& filter);
// Whether filter_to_avm1 can turn the filter into an object (a shader
// filter, which only the other machine makes, has no such object).
bool has_avm1_form(const render::Filter& filter);

// The filters list of a display object as scripts read it: a new array of
// new filter objects, up to the first filter that has no such object.
Value filters_to_array(Activation& activation, std::span<const render::Filter> filters);
// A list a script assigns: the enumerable names taken last first (an array's
// elements in index order), each value read and made an object (so its
// getters and valueOf run as scripts expect), those that are not filters
// left out. A value that is not an object is the empty list; the first
// error ends the reading.
Result<std::vector<render::Filter>> filters_of_list(Activation& activation, Value list);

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
extern const FilterClass displacement_map_filter;
// The two gradient classes share the native and the table; index 0 makes a
// gradient glow, index 1000 a gradient bevel.
extern const FilterClass gradient_glow_filter;
extern const FilterClass gradient_bevel_filter;

}  // namespace kestrune::avm1::globals::bitmap_filter
