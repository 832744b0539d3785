#pragma once
// Fills a movie library from the define tags of a movie's tag list (and of
// the sprites inside it): each definition becomes a Character, with a
// prototype display object for the display kinds.
#include <vector>

#include "core/library/movie_library.hpp"
#include "swf/tag.hpp"

namespace kestrune {

// Registers every definition of `tags`, sprites' own tags included. Fonts,
// sounds and binary data enter as data characters.
void register_define_tags(gc::Mutation& mc, MovieLibrary& library, const std::vector<swf::Tag>& tags);

}  // namespace kestrune
