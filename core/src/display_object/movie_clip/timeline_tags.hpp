#pragma once
// The tags of preload that describe the timeline itself and the movie's
// relation to other movies: labels, scenes, stream heads, AVM2 tags, init
// actions, script limits, exports and imports.
#include "core/display_object/movie_clip/preload.hpp"

namespace kestrune::movie_clip {

tag_utils::Result<void> frame_label(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body);
tag_utils::Result<void> scene_and_frame_label_data(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body);
tag_utils::Result<void> sound_stream_head(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body);
tag_utils::Result<void> do_abc(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body, swf::TagCode code);
tag_utils::Result<void> symbol_class(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body);
tag_utils::Result<void> do_init_action(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body);
tag_utils::Result<void> script_limits(PreloadContext& ctx, swf::read::Reader& body);
tag_utils::Result<void> export_assets(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body);
// Always ends the chunk when it succeeds.
tag_utils::Result<void> import_assets(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body,
                                      std::uint8_t version);

}  // namespace kestrune::movie_clip
