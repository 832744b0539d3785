/*
 * Answers AVM1 display-property access from plain records instead of a rendered scene. Property
 * getters and setters in the base host go through two virtual hooks, one for reading and one for
 * writing a record, so a derived host only decides where records live. The headless display keeps
 * them in a collected clip reached through the handle, and answers tree queries as if that clip
 * were alone. The player half is separate: it gathers trace and warning text and hands out a null
 * renderer. The root and stage handles start empty, and the stage handle must be set before the
 * stage is asked for.
 */
#pragma once
// Hosts for running AVM1 code without a display list or a player: one root
// clip, traces collected in memory, every other player service ignored.
// swfrun, benchmarks and fuzz targets run scripts on them; the test kit's
// fake display list shares their property store.
#include <string>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/context.hpp"
#include "core/runtime/backend/storage.hpp"
#include "render/null_backend.hpp"
#include "core/avm1/display_host.hpp"

namespace kestrune::avm1 {

// What the display-property table reads and writes of one object of a host
// without a real display list.
struct PlainDisplayState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  double scale_x = 100.0;
  double scale_y = 100.0;
  double rotation = 0.0;
  std::int16_t alpha = 256;
  bool visible = true;
  double width = 0.0;
  double height = 0.0;
  std::uint16_t current_frame = 1;
  bool playing = true;
  // Empty until a name is set; set_name takes a plain string, so it can replace the name but not
  // clear it again.
  std::optional<AvmString> name;
  // Three states: empty means the object has no setting of its own, and set_focus_rect can put it
  // back to empty.
  std::optional<bool> focus_rect;
  // Held apart from x, y, the scales and the rotation: set_x(200) leaves this matrix as it was,
  // and storing a matrix leaves those fields as they were.
  render::Matrix matrix;
  swf::ColorTransform color_transform;
  // Raised by the matrix and colour setters and by mark_transformed_by_script. The plain setters
  // such as set_x do not raise it, so their caller has to mark the object itself, and no method
  // here lowers it.
  bool transformed_by_script = false;
  // The name is the one field handed to the collector. A new field that holds a collected value
  // must be traced here too.
  void trace(gc::Tracer& tracer) const { tracer.trace(name); }
};

// The property half of DisplayHost over PlainDisplayState records, with the
// stage's quality, focus-rectangle flag and sound buffer time held here.
class PlainDisplayHost : public DisplayHost {
public:
  std::int32_t x(DisplayHandle o) const override { return read(o).x; }
  std::int32_t y(DisplayHandle o) const override { return read(o).y; }
  void set_x(gc::Mutation& mc, DisplayHandle o, std::int32_t t) override { write(mc, o).x = t; }
  void set_y(gc::Mutation& mc, DisplayHandle o, std::int32_t t) override { write(mc, o).y = t; }
  double scale_x(gc::Mutation&, DisplayHandle o) override { return read(o).scale_x; }
  double scale_y(gc::Mutation&, DisplayHandle o) override { return read(o).scale_y; }
  double rotation(gc::Mutation&, DisplayHandle o) override { return read(o).rotation; }
  void set_scale_x(gc::Mutation& mc, DisplayHandle o, double v) override { write(mc, o).scale_x = v; }
  void set_scale_y(gc::Mutation& mc, DisplayHandle o, double v) override { write(mc, o).scale_y = v; }
  void set_rotation(gc::Mutation& mc, DisplayHandle o, double v) override { write(mc, o).rotation = v; }
  std::int16_t alpha_multiplier(DisplayHandle o) const override { return read(o).alpha; }
  void set_alpha_multiplier(gc::Mutation& mc, DisplayHandle o, std::int16_t v) override { write(mc, o).alpha = v; }
  render::Matrix matrix(DisplayHandle o) const override { return read(o).matrix; }
  swf::ColorTransform color_transform(DisplayHandle o) const override { return read(o).color_transform; }
  void mark_transformed_by_script(gc::Mutation& mc, DisplayHandle o) override {
    write(mc, o).transformed_by_script = true;
  }
  // One write gives the reference for both changes, so the matrix and its script mark are updated
  // in the same record.
  void set_matrix_by_script(gc::Mutation& mc, DisplayHandle o, const render::Matrix& m) override {
    auto& state = write(mc, o);
    state.matrix = m;
    state.transformed_by_script = true;
  }
  void set_color_transform_by_script(gc::Mutation& mc, DisplayHandle o, const swf::ColorTransform& t) override {
    auto& state = write(mc, o);
    state.color_transform = t;
    state.transformed_by_script = true;
  }
  // Without a real display list: the product of the matrices up to the stage,
  // and no bounds.
  render::Matrix concatenated_matrix(DisplayHandle o) const override;
  swf::Rectangle stage_bounds(DisplayHandle) const override { return render::invalid_rectangle(); }
  bool visible(DisplayHandle o) const override { return read(o).visible; }
  void set_visible(gc::Mutation& mc, DisplayHandle o, bool v) override { write(mc, o).visible = v; }
  double width(DisplayHandle o) const override { return read(o).width; }
  double height(DisplayHandle o) const override { return read(o).height; }
  // Stores the number alone: scale_x does not follow, so a width of 50 reads back as 50 with the
  // scale still at 100.
  void set_width(gc::Mutation& mc, DisplayHandle o, double v) override { write(mc, o).width = v; }
  void set_height(gc::Mutation& mc, DisplayHandle o, double v) override { write(mc, o).height = v; }
  std::uint16_t current_frame(DisplayHandle o) const override { return read(o).current_frame; }
  std::optional<AvmString> name(gc::Mutation&, DisplayHandle o) const override { return read(o).name; }
  void set_name(gc::Mutation& mc, DisplayHandle o, AvmString n) override { write(mc, o).name = n; }
  std::optional<DisplayHandle> drop_target(DisplayHandle) const override { return std::nullopt; }
  // Builds the string from movie_url at each call, so a changed URL shows at the next read; the
  // handle plays no part.
  AvmString url(gc::Mutation& mc, DisplayHandle) const override { return AvmString::new_utf8(mc, movie_url); }
  // The URL of every clip's movie.
  std::string movie_url;
  // Treats the mouse as resting at the origin and undoes only the object's position, not its
  // scale, rotation or parents. An object at x 200, y -40 gives (-200, 40).
  std::pair<std::int32_t, std::int32_t> mouse_to_local(DisplayHandle o) const override {
    return {-read(o).x, -read(o).y};
  }
  std::optional<bool> focus_rect(DisplayHandle o) const override { return read(o).focus_rect; }
  void set_focus_rect(gc::Mutation& mc, DisplayHandle o, std::optional<bool> v) override {
    write(mc, o).focus_rect = v;
  }
  // Flips the flag only; current_frame does not advance, as no timeline runs.
  void play(gc::Mutation& mc, DisplayHandle o) override { write(mc, o).playing = true; }
  void stop(gc::Mutation& mc, DisplayHandle o) override { write(mc, o).playing = false; }
  // Without a timeline there is no frame to go to and nothing to remove.
  void seek_frame(DisplayHandle, std::int32_t, bool) override {}
  void remove_from_parent(DisplayHandle) override {}
  render::StageQuality quality() const override { return quality_; }
  void set_quality(render::StageQuality q) override { quality_ = q; }
  bool stage_focus_rect() const override { return stage_focus_rect_; }
  void set_stage_focus_rect(bool on) override { stage_focus_rect_ = on; }
  std::int32_t sound_buffer_time() const override { return sound_buffer_time_; }
  void set_sound_buffer_time(std::int32_t v) override { sound_buffer_time_ = v; }

protected:
  // The returned references point into the derived host's storage, so a record must outlive the
  // accessor call that uses it.
  virtual const PlainDisplayState& read(DisplayHandle object) const = 0;
  virtual PlainDisplayState& write(gc::Mutation& mc, DisplayHandle object) = 0;

private:
  render::StageQuality quality_ = render::StageQuality::High;
  bool stage_focus_rect_ = true;
  std::int32_t sound_buffer_time_ = 5;
};

// The one clip of a headless run, with the script object the host gives it.
class HeadlessClip final : public gc::Object {
public:
  // Both the script object and the state's name are reachable through the clip, so both must be
  // traced for as long as the clip lives.
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(object);
    tracer.trace(state);
  }
  std::optional<avm1::Object> object;
  PlainDisplayState state;
};

// Suits one clip only: the handle is ignored by most tree queries, and its record is used where
// state or the script object is needed.
class HeadlessDisplay final : public PlainDisplayHost {
public:
  // make_root takes its version separately, so pass the same number to both, or the clip's
  // environment and the version reported here will differ.
  explicit HeadlessDisplay(std::uint8_t swf_version) : swf_version_(swf_version) {}

  // A root clip of level 0 whose script object is a MovieClip of the
  // version's environment.
  static DisplayHandle make_root(Context& context, std::uint8_t swf_version);

  DisplayObjectKind kind(DisplayHandle) const override { return DisplayObjectKind::MovieClip; }
  std::optional<Object> avm1_object(DisplayHandle o) const override { return clip(o)->object; }
  AvmString path(gc::Mutation& mc, DisplayHandle) const override { return AvmString::new_static(mc, "_level0"); }
  bool is_removed(DisplayHandle) const override { return false; }
  bool is_avm1_removed(DisplayHandle) const override { return false; }
  std::optional<DisplayHandle> avm1_parent(DisplayHandle) const override { return std::nullopt; }
  std::optional<DisplayHandle> avm1_root(DisplayHandle o) const override { return o; }
  std::optional<DisplayHandle> child_by_name(DisplayHandle, wstr::WStr, bool) const override { return std::nullopt; }
  std::vector<AvmString> child_names_topmost_first(DisplayHandle) const override { return {}; }
  // Every level number gives the running code's base clip and nothing is created, whereas level()
  // finds only level 0.
  DisplayHandle get_or_create_level(Activation& activation, std::int32_t) override { return activation.base_clip(); }
  std::optional<DisplayHandle> level(std::int32_t level) const override {
    if (level == 0 && root) return root;
    return std::nullopt;
  }
  std::optional<DisplayHandle> parent(DisplayHandle) const override { return std::nullopt; }
  std::uint8_t swf_version(DisplayHandle) const override { return swf_version_; }
  bool is_action_script_3(DisplayHandle) const override { return false; }
  std::int32_t depth(DisplayHandle) const override { return 0; }
  std::uint16_t frames_loaded(DisplayHandle) const override { return 1; }
  std::uint16_t total_frames(DisplayHandle) const override { return 1; }
  AvmString slash_path(gc::Mutation& mc, DisplayHandle) const override { return AvmString::new_static(mc, "/"); }
  std::vector<SwfSlice> frame_actions(DisplayHandle, std::uint16_t frame) const override {
    // Frames count from 1. Frame 0 must be turned away before the subtraction, which would index
    // outside the table. With three entries, frame 3 reads index 2 and frame 4 gives an empty
    // list. The limit is the table's size, not the single frame total_frames reports.
    if (frame == 0 || frame > root_frames.size()) return {};
    return root_frames[frame - 1];
  }
  std::optional<std::uint16_t> frame_label_to_number(DisplayHandle, wstr::WStr) const override { return std::nullopt; }

  // The level-0 clip, when the run made one.
  std::optional<DisplayHandle> root;
  // The DoAction blocks of each root frame, for Call.
  std::vector<std::vector<SwfSlice>> root_frames;

protected:
  const PlainDisplayState& read(DisplayHandle o) const override { return clip(o)->state; }
  PlainDisplayState& write(gc::Mutation& mc, DisplayHandle o) override {
    // The clip is reached through the collector's write with the mutation, which gives the mutable
    // access that read() does not.
    return gc::Gc<HeadlessClip>::write(mc, clip(o)).state;
  }

private:
  // The cast relies on the handle's object being a HeadlessClip, so handles from another display
  // host must not be passed in.
  static gc::Gc<HeadlessClip> clip(DisplayHandle o) { return o.object.cast<HeadlessClip>(); }
  std::uint8_t swf_version_;
};

class HeadlessPlayer final : public PlayerServices {
public:
  // Copies the text, because a string_view need not outlive the call.
  void avm_trace(std::string_view text) override { traces.emplace_back(text); }
  void avm_warning(std::string_view text) override { warnings.emplace_back(text); }
  void end_drag() override {}
  void stop_sounds() override {}
  void toggle_quality() override {}
  // Reads stage_clip without a check, so it must be filled before any code asks for the stage.
  DisplayHandle stage() override { return *stage_clip; }
  render::RenderBackend& render_backend() override { return renderer; }

  StorageBackend* storage() override { return storage_backend; }

  render::NullRenderer renderer{render::ViewportDimensions{550, 400, 1.0}};
  // Borrowed, not owned: whoever sets it keeps the backend alive while the player is in use. Left
  // null, storage() answers null.
  StorageBackend* storage_backend = nullptr;

  std::optional<DisplayHandle> stage_clip;
  std::vector<std::string> traces;
  std::vector<std::string> warnings;
};

}  // namespace kestrune::avm1
