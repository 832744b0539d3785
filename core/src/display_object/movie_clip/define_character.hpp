#pragma once
// The definition tags of preload: each read tag becomes a library character,
// or changes one already there (button colours and sounds, text render
// settings, scaling grids, video frames).
#include "core/display_object/movie_clip/preload.hpp"
#include "swf/tag.hpp"

namespace kestrune::movie_clip {

// Whether preload reads this code as a definition (or modifier) tag.
bool is_definition_tag(swf::TagCode code);

// Nothing is registered for a tag that fails.
tag_utils::Result<void> define_character(PreloadContext& ctx, MovieLibrary& library, const swf::Tag& tag);

}  // namespace kestrune::movie_clip
