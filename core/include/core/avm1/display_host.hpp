#pragma once
// What the script machine needs of the display list, as one narrow interface.
// The player backs it with its real display objects; tests back it with fakes.
// A display object travels as an opaque DisplayHandle (an arena object the host
// knows how to read); nothing in avm1/ looks inside it.
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "common/avm_string.hpp"
#include "common/swf_movie.hpp"
#include "core/display_object/kind.hpp"
#include "gc/arena.hpp"
#include "render/backend.hpp"
#include "render/matrix.hpp"
#include "swf/types.hpp"

namespace kestrune::avm1 {

class Activation;
class Object;
class Value;
class Error;

struct DisplayHandle {
  gc::Gc<gc::Object> object;
  friend bool operator==(DisplayHandle a, DisplayHandle b) { return a.object == b.object; }
  void trace(gc::Tracer& tracer) const { tracer.trace(object); }
};

class DisplayHost {
public:
  DisplayHost() = default;
  explicit DisplayHost(const std::uint64_t* removal_marks) : removal_marks_(removal_marks) {}
  virtual ~DisplayHost() = default;

  virtual DisplayObjectKind kind(DisplayHandle object) const = 0;
  // The script object of a button, clip, text field or video, when it has one.
  virtual std::optional<Object> avm1_object(DisplayHandle object) const = 0;
  // "_levelN.name.name".
  virtual AvmString path(gc::Mutation& mc, DisplayHandle object) const = 0;
  // Removed or pending removal (queued frame actions of such a clip are dropped).
  virtual bool is_removed(DisplayHandle object) const = 0;
  // A count the host raises whenever it marks any object removed or pending
  // removal: while it reads the same, an object found neither is still
  // neither. Null for hosts that keep none (ask is_removed each time).
  const std::uint64_t* removal_marks() const { return removal_marks_; }
  // The flag that makes method calls on the clip's object answer undefined.
  virtual bool is_avm1_removed(DisplayHandle object) const = 0;
  virtual std::optional<DisplayHandle> avm1_parent(DisplayHandle object) const = 0;
  virtual std::optional<DisplayHandle> avm1_root(DisplayHandle object) const = 0;
  virtual std::optional<DisplayHandle> child_by_name(DisplayHandle container, wstr::WStr name,
                                                     bool case_sensitive) const = 0;
  // Instance names of the children, topmost first, unnamed ones left out.
  virtual std::vector<AvmString> child_names_topmost_first(DisplayHandle container) const = 0;
  // The clip at a level, made empty when there is none.
  virtual DisplayHandle get_or_create_level(Activation& activation, std::int32_t level) = 0;
  virtual std::uint8_t swf_version(DisplayHandle object) const = 0;
  virtual bool is_action_script_3(DisplayHandle object) const = 0;
  virtual std::int32_t depth(DisplayHandle object) const = 0;
  virtual std::uint16_t frames_loaded(DisplayHandle clip) const = 0;
  virtual std::uint16_t total_frames(DisplayHandle clip) const = 0;

  // An existing level (a child of the stage at that depth).
  virtual std::optional<DisplayHandle> level(std::int32_t level) const = 0;
  // The parent as the display list has it, the stage included.
  virtual std::optional<DisplayHandle> parent(DisplayHandle object) const = 0;

  // The DoAction blocks of frame `frame` (from 1) of a clip in tag order;
  // none for frame 0 or past the last frame.
  virtual std::vector<SwfSlice> frame_actions(DisplayHandle clip, std::uint16_t frame) const = 0;
  // The frame of a label (compared without case), or none.
  virtual std::optional<std::uint16_t> frame_label_to_number(DisplayHandle clip, wstr::WStr label) const = 0;

  // ----- what the timeline and sprite actions change -----
  virtual void play(gc::Mutation& mc, DisplayHandle clip) = 0;
  // Stops the clip and its timeline stream sound.
  virtual void stop(gc::Mutation& mc, DisplayHandle clip) = 0;
  // The script goto: `frame` (held within 0..65535; below 1 is 1), then
  // stopped or playing.
  virtual void seek_frame(DisplayHandle clip, std::int32_t frame, bool stop) = 0;
  // Takes the object out of its parent, running its AVM1 unload.
  virtual void remove_from_parent(DisplayHandle object) = 0;

  // ----- what the display-property table reads and writes -----
  // Translation in twips.
  virtual std::int32_t x(DisplayHandle object) const = 0;
  virtual std::int32_t y(DisplayHandle object) const = 0;
  virtual void set_x(gc::Mutation& mc, DisplayHandle object, std::int32_t twips) = 0;
  virtual void set_y(gc::Mutation& mc, DisplayHandle object, std::int32_t twips) = 0;
  // Scale in percent and rotation in degrees, from the object's cached values.
  virtual double scale_x(gc::Mutation& mc, DisplayHandle object) = 0;
  virtual double scale_y(gc::Mutation& mc, DisplayHandle object) = 0;
  virtual double rotation(gc::Mutation& mc, DisplayHandle object) = 0;
  virtual void set_scale_x(gc::Mutation& mc, DisplayHandle object, double percent) = 0;
  virtual void set_scale_y(gc::Mutation& mc, DisplayHandle object, double percent) = 0;
  virtual void set_rotation(gc::Mutation& mc, DisplayHandle object, double degrees) = 0;
  // The colour transform's alpha multiplier, 8.8 fixed point. Setting it marks
  // the transform as set by script and, when it changed, invalidates the
  // ancestors' cached bitmaps.
  virtual std::int16_t alpha_multiplier(DisplayHandle object) const = 0;
  virtual void set_alpha_multiplier(gc::Mutation& mc, DisplayHandle object, std::int16_t multiplier) = 0;
  virtual bool visible(DisplayHandle object) const = 0;
  virtual void set_visible(gc::Mutation& mc, DisplayHandle object, bool visible) = 0;
  // Size in pixels.
  virtual double width(DisplayHandle object) const = 0;
  virtual double height(DisplayHandle object) const = 0;
  virtual void set_width(gc::Mutation& mc, DisplayHandle object, double pixels) = 0;
  virtual void set_height(gc::Mutation& mc, DisplayHandle object, double pixels) = 0;
  virtual std::uint16_t current_frame(DisplayHandle clip) const = 0;
  // "/a/b": the instance names below the root.
  virtual AvmString slash_path(gc::Mutation& mc, DisplayHandle object) const = 0;
  virtual std::optional<AvmString> name(gc::Mutation& mc, DisplayHandle object) const = 0;
  virtual void set_name(gc::Mutation& mc, DisplayHandle object, AvmString name) = 0;
  virtual std::optional<DisplayHandle> drop_target(DisplayHandle clip) const = 0;
  // The URL of the clip's movie.
  virtual AvmString url(gc::Mutation& mc, DisplayHandle clip) const = 0;
  // The mouse position in the object's local twips.
  virtual std::pair<std::int32_t, std::int32_t> mouse_to_local(DisplayHandle object) const = 0;
  // An interactive object's own focus-rectangle setting: unset, false or true.
  virtual std::optional<bool> focus_rect(DisplayHandle object) const = 0;
  virtual void set_focus_rect(gc::Mutation& mc, DisplayHandle object, std::optional<bool> setting) = 0;

  // An assignment to `name` on the object's script object: the text fields
  // bound to that variable of the object take the value's string as their
  // text (a failing conversion is the assignment's error). Hosts without
  // text fields have nothing to do.
  virtual std::expected<void, Error> update_bound_text_fields(Activation& activation, DisplayHandle object,
                                                              AvmString name, Value value);
  // ----- what Color and flash.geom.Transform read and write -----
  virtual render::Matrix matrix(DisplayHandle object) const = 0;
  virtual swf::ColorTransform color_transform(DisplayHandle object) const = 0;
  // Marks the transform as set by script (the timeline no longer overrides
  // it) and invalidates the cached bitmaps of the parent and its ancestors.
  virtual void mark_transformed_by_script(gc::Mutation& mc, DisplayHandle object) = 0;
  // Each also marks the object as mark_transformed_by_script does; a new
  // colour transform invalidates the object's own cached bitmap as well.
  virtual void set_matrix_by_script(gc::Mutation& mc, DisplayHandle object, const render::Matrix& matrix) = 0;
  virtual void set_color_transform_by_script(gc::Mutation& mc, DisplayHandle object,
                                             const swf::ColorTransform& transform) = 0;
  // From the object's space to the stage's: the ancestors' matrices and
  // scroll-rect offsets applied, the stage's own left out.
  virtual render::Matrix concatenated_matrix(DisplayHandle object) const = 0;
  // The object's bounds in stage space; the invalid rectangle when empty.
  virtual swf::Rectangle stage_bounds(DisplayHandle object) const = 0;

  // ----- stage and player state the table reads and writes -----
  virtual render::StageQuality quality() const = 0;
  // Stores the quality, sets the stage's second quality flag (above high) and
  // tells the renderer.
  virtual void set_quality(render::StageQuality quality) = 0;
  virtual bool stage_focus_rect() const = 0;
  virtual void set_stage_focus_rect(bool on) = 0;
  virtual std::int32_t sound_buffer_time() const = 0;
  virtual void set_sound_buffer_time(std::int32_t value) = 0;

  // ----- objects scripts make -----
  // The copy duplicateMovieClip and CloneSprite make of `source` at internal
  // `depth` of its AVM1 parent, named `name`; none when nothing was copied.
  // A host without a display list copies nothing.
  virtual std::optional<DisplayHandle> clone_display_object(DisplayHandle source, AvmString name, std::int32_t depth,
                                                            const std::optional<Object>& init_object) {
    return std::nullopt;
  }

private:
  const std::uint64_t* removal_marks_ = nullptr;
};

}  // namespace kestrune::avm1
