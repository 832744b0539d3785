/*
 * Converts whole lists of filters between the renderer's form and script values, element by
 * element, through filter_to_avm1 and avm1_to_filter.
 */
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

bool has_avm1_form(const render::Filter& filter) { return !std::holds_alternative<render::ShaderFilter>(filter); }

Value filters_to_array(Activation& activation, std::span<const render::Filter> filters) {
  std::vector<Value> objects;
  objects.reserve(filters.size());
  for (const render::Filter& filter : filters) {
    // A shader filter ends the list rather than being skipped: blur, shader, glow gives an array
    // with just the blur.
    if (!has_avm1_form(filter)) break;
    objects.emplace_back(filter_to_avm1(activation, filter));
  }
  return Value(array_object::from_values(activation.strings(), activation.prototypes().array, objects));
}

Result<std::vector<render::Filter>> filters_of_list(Activation& activation, Value list) {
  std::vector<render::Filter> filters;
  const auto object = list.as_object();
  if (!object) return filters;
  const auto keys = object->get_keys(activation, false);
  // Keys are taken from last to first. An element that is no filter is dropped, but a failing read
  // or coercion abandons the whole list.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    const Object item = OSTREL_TRY(OSTREL_TRY(object->get(activation, *it)).coerce_to_object(activation));
    if (auto filter = avm1_to_filter(activation, item)) filters.push_back(std::move(*filter));
  }
  return filters;
}

}  // namespace kestrune::avm1::globals::bitmap_filter
