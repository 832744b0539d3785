#pragma once
// DisplayListHost: the script machine's display host over a player's real
// display list. Handles are the display objects' nodes; every answer is read
// from, and every write goes to, the objects themselves. Levels are the
// stage's children by depth.
//
// Clips, buttons and videos of AVM1 movies get their script object the first
// time the machine asks for it: an object whose payload names the display
// object and whose prototype is the class prototype of the environment for
// the movie's version. Text fields make theirs when they are constructed.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/avm1/display_host.hpp"
#include "common/string_interner.hpp"
#include "core/avm1/object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/render_seam.hpp"
#include "core/runtime/stage_state.hpp"
#include "gc/gc.hpp"

namespace kestrune::avm1 {

class Avm1;

// What the AVM1 side of a player keeps about its display list from one
// update to the next (in the player's arena root).
struct DisplayListState {
  // The prototypes the script objects of display objects get, in one
  // environment; none where that class is not built.
  struct Prototypes {
    std::optional<Object> movie_clip;
    std::optional<Object> button;
    std::optional<Object> video;
    // Object.prototype, for the classes that are not built.
    std::optional<Object> object;
    void trace(gc::Tracer& tracer) const {
      tracer.trace(movie_clip);
      tracer.trace(button);
      tracer.trace(video);
      tracer.trace(object);
    }
  };
  // Version 6 and older, version 7 and later. Taken from the built-in classes
  // when the player is made, so that scripts replacing the global names
  // change nothing.
  std::array<Prototypes, 2> prototypes;
  // The player-wide focus-rectangle flag and the stored sound buffer time.
  bool stage_focus_rect = true;
  std::int32_t sound_buffer_time = 5;
  // The focus-rectangle settings scripts gave single objects; entries of
  // objects that died are dropped at the next write.
  std::vector<std::pair<gc::GcWeak<DisplayObjectNode>, bool>> focus_rects;

  // Reads the class prototypes from the globals of both environments.
  static DisplayListState from_globals(Avm1& avm1);

  void trace(gc::Tracer& tracer) const {
    for (const auto& p : prototypes) p.trace(tracer);
  }
};

// The handle of a display object, and back.
inline DisplayHandle handle_of(DisplayObject object) { return DisplayHandle{gc::Gc<gc::Object>(object.node)}; }
DisplayObject display_object_of(DisplayHandle handle);

class DisplayListHost final : public DisplayHost {
public:
  DisplayListHost(DisplayContext& display, StringContext& strings, DisplayListState& state, StageState& stage,
                  RenderSeam& renderer)
      : DisplayHost(&display.state.removal_marks),
        display_(display),
        strings_(strings),
        state_(state),
        stage_(stage),
        renderer_(renderer) {}

  DisplayObjectKind kind(DisplayHandle object) const override;
  std::optional<Object> avm1_object(DisplayHandle object) const override;
  AvmString path(gc::Mutation& mc, DisplayHandle object) const override;
  bool is_removed(DisplayHandle object) const override;
  bool is_avm1_removed(DisplayHandle object) const override;
  std::optional<DisplayHandle> avm1_parent(DisplayHandle object) const override;
  std::optional<DisplayHandle> avm1_root(DisplayHandle object) const override;
  std::optional<DisplayHandle> child_by_name(DisplayHandle container, wstr::WStr name,
                                             bool case_sensitive) const override;
  std::vector<AvmString> child_names_topmost_first(DisplayHandle container) const override;
  DisplayHandle get_or_create_level(Activation& activation, std::int32_t level) override;
  std::uint8_t swf_version(DisplayHandle object) const override;
  bool is_action_script_3(DisplayHandle object) const override;
  std::int32_t depth(DisplayHandle object) const override;
  std::uint16_t frames_loaded(DisplayHandle clip) const override;
  std::uint16_t total_frames(DisplayHandle clip) const override;
  std::optional<DisplayHandle> level(std::int32_t level) const override;
  std::optional<DisplayHandle> parent(DisplayHandle object) const override;
  std::vector<SwfSlice> frame_actions(DisplayHandle clip, std::uint16_t frame) const override;
  std::optional<std::uint16_t> frame_label_to_number(DisplayHandle clip, wstr::WStr label) const override;

  void play(gc::Mutation& mc, DisplayHandle clip) override;
  void stop(gc::Mutation& mc, DisplayHandle clip) override;
  void seek_frame(DisplayHandle clip, std::int32_t frame, bool stop) override;
  void remove_from_parent(DisplayHandle object) override;

  std::int32_t x(DisplayHandle object) const override;
  std::int32_t y(DisplayHandle object) const override;
  void set_x(gc::Mutation& mc, DisplayHandle object, std::int32_t twips) override;
  void set_y(gc::Mutation& mc, DisplayHandle object, std::int32_t twips) override;
  double scale_x(gc::Mutation& mc, DisplayHandle object) override;
  double scale_y(gc::Mutation& mc, DisplayHandle object) override;
  double rotation(gc::Mutation& mc, DisplayHandle object) override;
  void set_scale_x(gc::Mutation& mc, DisplayHandle object, double percent) override;
  void set_scale_y(gc::Mutation& mc, DisplayHandle object, double percent) override;
  void set_rotation(gc::Mutation& mc, DisplayHandle object, double degrees) override;
  std::int16_t alpha_multiplier(DisplayHandle object) const override;
  void set_alpha_multiplier(gc::Mutation& mc, DisplayHandle object, std::int16_t multiplier) override;
  render::Matrix matrix(DisplayHandle object) const override;
  swf::ColorTransform color_transform(DisplayHandle object) const override;
  void mark_transformed_by_script(gc::Mutation& mc, DisplayHandle object) override;
  void set_matrix_by_script(gc::Mutation& mc, DisplayHandle object, const render::Matrix& matrix) override;
  void set_color_transform_by_script(gc::Mutation& mc, DisplayHandle object,
                                     const swf::ColorTransform& transform) override;
  render::Matrix concatenated_matrix(DisplayHandle object) const override;
  swf::Rectangle stage_bounds(DisplayHandle object) const override;
  bool visible(DisplayHandle object) const override;
  void set_visible(gc::Mutation& mc, DisplayHandle object, bool visible) override;
  double width(DisplayHandle object) const override;
  double height(DisplayHandle object) const override;
  void set_width(gc::Mutation& mc, DisplayHandle object, double pixels) override;
  void set_height(gc::Mutation& mc, DisplayHandle object, double pixels) override;
  std::uint16_t current_frame(DisplayHandle clip) const override;
  AvmString slash_path(gc::Mutation& mc, DisplayHandle object) const override;
  std::optional<AvmString> name(gc::Mutation& mc, DisplayHandle object) const override;
  void set_name(gc::Mutation& mc, DisplayHandle object, AvmString name) override;
  std::optional<DisplayHandle> drop_target(DisplayHandle clip) const override;
  AvmString url(gc::Mutation& mc, DisplayHandle clip) const override;
  std::pair<std::int32_t, std::int32_t> mouse_to_local(DisplayHandle object) const override;
  std::optional<bool> focus_rect(DisplayHandle object) const override;
  void set_focus_rect(gc::Mutation& mc, DisplayHandle object, std::optional<bool> setting) override;

  Result<void> update_bound_text_fields(Activation& activation, DisplayHandle object, AvmString name,
                                        Value value) override;

  render::StageQuality quality() const override;
  void set_quality(render::StageQuality quality) override;
  bool stage_focus_rect() const override { return state_.stage_focus_rect; }
  void set_stage_focus_rect(bool on) override { state_.stage_focus_rect = on; }
  std::int32_t sound_buffer_time() const override { return state_.sound_buffer_time; }
  void set_sound_buffer_time(std::int32_t value) override { state_.sound_buffer_time = value; }

  std::optional<DisplayHandle> clone_display_object(DisplayHandle source, AvmString name, std::int32_t depth,
                                                    const std::optional<Object>& init_object) override;

  DisplayContext& display() const { return display_; }

private:
  DisplayContext& display_;
  StringContext& strings_;
  DisplayListState& state_;
  StageState& stage_;
  RenderSeam& renderer_;
};

}  // namespace kestrune::avm1
