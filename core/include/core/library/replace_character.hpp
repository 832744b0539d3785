#pragma once
// A timeline PlaceObject that replaces the character of a shape, morph shape
// or static text: the object takes the new definition and keeps the rest.
#include <cstdint>

#include "core/display_object/display_object.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune {

// Kinds other than Graphic, MorphShape and Text are left alone. A character
// of another kind is logged and the definition stays.
void replace_with(gc::Mutation& mc, DisplayObject object, const MovieLibrary& library, std::uint16_t id);

}  // namespace kestrune
