#pragma once
// What the MovieClip natives share: the clip behind a receiver on the
// player's display list, the depth conversion scripts see, and the natives of
// each group of members, for the class's one declaration table.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/activation.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::avm1::globals::movie_clip {

// Scripts see every depth shifted by this bias; timeline objects sit below it.
inline constexpr std::int32_t kDepthBias = 16384;

// The receiver's clip with the display list it lives on. Code run over
// another display host has no clips to act on.
struct ClipAccess {
  DisplayListHost& host;
  DisplayContext& display;
  MovieClip clip;
  DisplayObject object() const { return clip.as_display_object(); }
  DisplayHandle handle() const { return handle_of(clip.as_display_object()); }
};
std::optional<ClipAccess> clip_access(Activation& activation, Object self);
DisplayListHost* display_list(Activation& activation);

// A script depth as an internal one: wrapped to 32 bits (NaN and the
// infinities 0), then the bias added with wrap-around.
std::int32_t internal_depth(double script_depth);
// The object's script object as a value, or undefined.
Value script_object_value(ClipAccess& access, DisplayObject object);

// ----- depths and instances -----
Result<Value> attach_movie(Activation& activation, Object self, std::span<const Value> args);
Result<Value> create_empty_movie_clip(Activation& activation, Object self, std::span<const Value> args);
Result<Value> create_text_field(Activation& activation, Object self, std::span<const Value> args);
Result<Value> duplicate_movie_clip(Activation& activation, Object self, std::span<const Value> args);
Result<Value> remove_movie_clip(Activation& activation, Object self, std::span<const Value> args);
Result<Value> swap_depths(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_next_highest_depth(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_instance_at_depth(Activation& activation, Object self, std::span<const Value> args);
Result<Value> attach_bitmap(Activation& activation, Object self, std::span<const Value> args);
Result<Value> set_mask(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_text_snapshot(Activation& activation, Object self, std::span<const Value> args);

// ----- timeline, loading and navigation -----
Result<Value> play(Activation& activation, Object self, std::span<const Value> args);
Result<Value> stop(Activation& activation, Object self, std::span<const Value> args);
Result<Value> next_frame(Activation& activation, Object self, std::span<const Value> args);
Result<Value> prev_frame(Activation& activation, Object self, std::span<const Value> args);
Result<Value> goto_and_play(Activation& activation, Object self, std::span<const Value> args);
Result<Value> goto_and_stop(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_bytes_loaded(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_bytes_total(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_swf_version(Activation& activation, Object self, std::span<const Value> args);
Result<Value> load_movie(Activation& activation, Object self, std::span<const Value> args);
Result<Value> load_variables(Activation& activation, Object self, std::span<const Value> args);
Result<Value> unload_movie(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_url(Activation& activation, Object self, std::span<const Value> args);
Result<Value> attach_audio(Activation& activation, Object self, std::span<const Value> args);

// ----- geometry, hit tests and dragging -----
Result<Value> get_bounds(Activation& activation, Object self, std::span<const Value> args);
Result<Value> local_to_global(Activation& activation, Object self, std::span<const Value> args);
Result<Value> global_to_local(Activation& activation, Object self, std::span<const Value> args);
Result<Value> hit_test(Activation& activation, Object self, std::span<const Value> args);
Result<Value> start_drag(Activation& activation, Object self, std::span<const Value> args);
Result<Value> stop_drag(Activation& activation, Object self, std::span<const Value> args);

// ----- drawing -----
Result<Value> begin_fill(Activation& activation, Object self, std::span<const Value> args);
Result<Value> begin_gradient_fill(Activation& activation, Object self, std::span<const Value> args);
Result<Value> begin_bitmap_fill(Activation& activation, Object self, std::span<const Value> args);
Result<Value> line_style(Activation& activation, Object self, std::span<const Value> args);
Result<Value> line_gradient_style(Activation& activation, Object self, std::span<const Value> args);
Result<Value> move_to(Activation& activation, Object self, std::span<const Value> args);
Result<Value> line_to(Activation& activation, Object self, std::span<const Value> args);
Result<Value> curve_to(Activation& activation, Object self, std::span<const Value> args);
Result<Value> end_fill(Activation& activation, Object self, std::span<const Value> args);
Result<Value> clear(Activation& activation, Object self, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::movie_clip
