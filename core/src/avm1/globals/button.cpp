/*
 * Builds the member table for the button prototype. Most accessors are display_properties
 * templates bound to button_of, so their logic is shared and only names, flags and binding are
 * decided here.
 */
#include "core/avm1/globals/button.hpp"

#include "core/avm1/display_natives.hpp"
#include "display_properties.hpp"

namespace kestrune::avm1::globals::button {

std::span<const Declaration> prototype_declarations() {
  namespace dp = display_properties;
  // Has to be constexpr because it serves as a template argument in the table below.
  constexpr auto button = dp::button_of;
  constexpr Attribute RO = Attribute::READ_ONLY;
  // Unlike MovieClip's, these are enumerable and deletable.
  static const Declaration t[] = {
      decl::value("useHandCursor", Value(true)),
      decl::value("enabled", Value(true)),
      decl::method("getDepth", display_natives::get_depth, VERSION_6),
      decl::property("scale9Grid", dp::get_scale9_grid<button>, dp::set_scale9_grid<button>, RO | VERSION_8),
      decl::property("filters", dp::get_filters<button>, dp::set_filters<button>, RO | VERSION_8),
      decl::property("cacheAsBitmap", dp::get_cache_as_bitmap<button>, dp::set_cache_as_bitmap<button>,
                     RO | VERSION_8),
      decl::property("blendMode", dp::get_blend_mode<button>, dp::set_blend_mode<button>, RO | VERSION_8),
      decl::property("tabIndex", dp::get_tab_index<button>, dp::set_tab_index<button>, VERSION_6),
  };
  // A member added or removed must be matched here, or the build stops.
  static_assert(std::size(t) == 8);
  // The returned span stays valid because the table is static.
  return t;
}

}  // namespace kestrune::avm1::globals::button
