#pragma once
// The script gotos of AS3 clips (gotoAndPlay, gotoAndStop): a frame number
// within a scene, a numeric string, or a frame label.
#include <optional>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::avm2 {

// ArgumentError #2109 for a label that is not in the named scene, or (from
// SWF 11 on) one that does not exist; the playhead then stays.
Result<void> goto_frame_avm2(Context& cx, DisplayContext& ctx, MovieClip clip, const Value& frame,
                             std::optional<AvmString> scene, bool stop);

// The scene the playhead is in: the one with the largest start not after
// the current frame (the last listed among equal starts).
const Scene* current_scene(const MovieClip& clip);
// The scene nextScene goes to: the first that starts after the current
// frame, else the current scene.
std::optional<Scene> next_scene(const MovieClip& clip);
// The scene prevScene goes to: the last that starts before the current
// scene (before the current frame without one), else the current scene.
std::optional<Scene> previous_scene(const MovieClip& clip);
// The scene a clip without scenes is in: "", the whole timeline.
Scene default_scene(const MovieClip& clip);

}  // namespace kestrune::avm2
