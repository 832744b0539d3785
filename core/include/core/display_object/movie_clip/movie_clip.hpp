#pragma once
// MovieClip: the timeline display object (the root clip of every movie, each
// instance of a DefineSprite character, the empty clips of scripts and
// loaders). Its node carries a MovieClipData: the per-instance state, and the
// MovieClipShared definition that all instances of one character share.
//
// MovieClip itself is a handle to a node of the clip kind; converting a
// DisplayObject succeeds only for that kind.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/clip_events.hpp"
#include "core/display_object/movie_clip/movie_clip_shared.hpp"
#include "core/display_object/movie_clip/queued_tags.hpp"
#include "core/display_object/movie_clip/tag_utils.hpp"
#include "core/drawing/drawing.hpp"
#include "core/runtime/backend/audio.hpp"
#include "gc/gc.hpp"

namespace kestrune {

// The state bits of a clip.
namespace movie_clip_flags {
inline constexpr std::uint8_t INITIALIZED = 0x01;
inline constexpr std::uint8_t PLAYING = 0x02;
// Set by AS3 play and gotoAndPlay on clips of two frames or more; never cleared.
inline constexpr std::uint8_t PROGRAMMATICALLY_PLAYED = 0x04;
inline constexpr std::uint8_t EXECUTING_AVM2_FRAME_SCRIPT = 0x08;
inline constexpr std::uint8_t LOOP_QUEUED = 0x10;
inline constexpr std::uint8_t CONSTRUCTING_CHILDREN = 0x20;
inline constexpr std::uint8_t POST_INSTANTIATED = 0x40;
inline constexpr std::uint8_t AVM2_CONSTRUCTION_FAILED = 0x80;
}  // namespace movie_clip_flags

class MovieClipData final : public gc::Object {
public:
  explicit MovieClipData(gc::Gc<MovieClipShared> shared) : shared(shared) {}
  // The state of a new instance made from a library prototype: every field
  // copied, the definition shared.
  static gc::Gc<MovieClipData> copy_of(gc::Mutation& mc, const MovieClipData& source);

  gc::Gc<MovieClipShared> shared;
  std::uint64_t tag_stream_pos = 0;  // within shared->swf
  std::optional<SoundInstanceHandle> audio_stream;
  // The net stream whose sound plays through this clip (attachAudio); an
  // arena object that only the streams look into.
  std::optional<gc::Gc<gc::Object>> attached_net_stream;
  std::optional<DisplayObject> next_avm1_clip;
  std::vector<ClipEventHandler> clip_event_handlers;
  std::uint32_t clip_event_flags = 0;
  std::uint16_t current_frame = 0;  // 0 before the first frame ran
  std::uint8_t flags = 0;
  std::uint16_t queued_script_frame = 0;
  std::optional<std::uint16_t> last_queued_script_frame;
  std::optional<std::uint16_t> queued_goto_frame;
  // AVM2 only: the frame scripts by 1-based frame (entry 0 unused), and
  // whether the script of queued_script_frame is due.
  std::vector<std::optional<Avm2ObjectHandle>> frame_scripts;
  bool frame_script_pending = false;
  bool button_mode = false;
  bool avm2_enabled = true;
  bool avm2_use_hand_cursor = true;
  // AVM2 only: the sprite whose shape takes this clip's mouse input, and
  // the object a drag of this clip was last dropped on.
  std::optional<DisplayObject> hit_area;
  std::optional<DisplayObject> drop_target;
  // AVM2 only: the display tags of the frame just run that are still to be applied.
  QueuedTags queued_tags;
  // What scripts drew into the clip; made on first use, never copied from a
  // prototype (library clips never draw).
  std::optional<Drawing> drawing;

  void trace(gc::Tracer& tracer) const override;
};

class MovieClip {
public:
  static std::optional<MovieClip> from(DisplayObject object);
  // For callers that know the kind: anything else is a broken invariant.
  static MovieClip expect(DisplayObject object);

  // Allocates the definition from the prepared record and a clip around it
  // with the defaults of a new clip. Every clip constructor goes through it.
  static MovieClip init_data(gc::Mutation& mc, gc::Gc<MovieClipShared> shared);
  // An empty clip of the movie: no tags, one frame, already loaded.
  static MovieClip new_empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie);
  // The AVM1-versus-AVM2 test of the timeline: the movie's AS3 flag is set
  // and it is not marked as AVM1 content.
  static bool is_avm2_movie(const std::shared_ptr<const SwfMovie>& movie);
  // Whether the clip takes part in mouse interaction as a button: AVM2 clips
  // keep their own switch, AVM1 clips ask their script object.
  bool enabled(DisplayContext& ctx) const;
  // Whether Selection.setFocus may focus the clip: never a movie's root; a
  // button-like clip; else its AVM1 "focusEnabled".
  bool focus_enabled(DisplayContext& ctx) const;
  // The hand over the nearest button-like clip from this one up: its AS3
  // useHandCursor (AVM2) or AVM1 "useHandCursor", and its enabled state.
  bool use_hand_cursor(DisplayContext& ctx) const;
  // Button-like clips take part in tab order; other AVM1 clips when given a
  // tab index; other AVM2 clips not.
  bool tab_enabled_default(DisplayContext& ctx) const;

  DisplayObject as_display_object() const { return {DisplayObjectKind::MovieClip, node_}; }
  const std::shared_ptr<const SwfMovie>& movie() const { return node_->movie; }
  const MovieClipData& data() const;
  // Passes the write barrier of the clip's data first.
  MovieClipData& data_mut(gc::Mutation& mc) const;
  gc::Gc<MovieClipShared> shared() const { return data().shared; }
  MovieClipShared& shared_mut(gc::Mutation& mc) const;

  std::uint16_t total_frames() const { return shared()->total_frames; }
  std::uint16_t frames_loaded() const { return shared()->frames_loaded(); }
  std::uint16_t current_frame() const { return data().current_frame; }
  bool has_flag(std::uint8_t flag) const { return (data().flags & flag) != 0; }
  void set_flag(gc::Mutation& mc, std::uint8_t flag, bool on) const;

  // ----- running a frame -----
  // Advances the timeline one frame (or loops, or stops) and acts on the
  // frame's control tags. AVM1 clips advance before the tags and place at
  // once; AVM2 clips advance after them and queue their display tags.
  void run_frame_internal(DisplayContext& ctx, bool run_display_actions, bool run_sounds,
                          bool is_action_script_3) const;
  // The tags of one frame, through its ShowFrame.
  void run_frame_tags(DisplayContext& ctx, swf::read::Reader& reader, bool run_display_actions, bool run_sounds,
                      bool is_action_script_3) const;
  tag_utils::Result<void> place_object(DisplayContext& ctx, swf::read::Reader& reader, std::uint8_t version) const;
  tag_utils::Result<void> remove_object(DisplayContext& ctx, swf::read::Reader& reader, std::uint8_t version) const;
  tag_utils::Result<void> queue_place_object(DisplayContext& ctx, swf::read::Reader& reader,
                                             std::uint8_t version) const;
  tag_utils::Result<void> queue_remove_object(DisplayContext& ctx, swf::read::Reader& reader,
                                              std::uint8_t version) const;
  // Removes the timeline child at `depth`: a child a script placed there only
  // leaves the depth list. The removed child, if any.
  std::optional<DisplayObject> remove_timeline_child(DisplayContext& ctx, std::int32_t depth) const;
  void remove_from_timeline(DisplayContext& ctx, DisplayObject child) const;
  // A shape, morph shape or static text child takes the definition of
  // character `id` of the clip's library; other kinds keep theirs.
  void replace_character(DisplayContext& ctx, DisplayObject child, std::uint16_t id) const;
  // A new timeline child from the library at a free depth; none when the
  // depth is taken, the character cannot be made, or timelines nest too deep.
  std::optional<DisplayObject> instantiate_child(DisplayContext& ctx, std::uint16_t id, std::int32_t depth,
                                                 const swf::PlaceObject& place) const;
  void stop_audio_stream(DisplayContext& ctx) const;

  // ----- gotos -----
  void run_goto(DisplayContext& ctx, std::uint16_t frame, bool is_implicit) const;
  // A script's frame number for seek_frame: held within 0..65535 rather than
  // wrapped, so that a frame past the end goes to the last frame.
  static std::uint16_t clamp_frame_number(std::int64_t frame);
  // The script-facing goto: stop or play, then go to `frame` (below 1 is 1).
  void seek_frame(DisplayContext& ctx, std::uint16_t frame, bool stop) const;

  // ----- labels and scenes -----
  // AVM1 labels compare without ASCII case, AVM2 labels exactly.
  std::optional<std::uint16_t> frame_label_to_number(wstr::WStr label) const;
  std::optional<std::uint16_t> scene_label_to_number(wstr::WStr scene) const;
  bool label_in_scene(wstr::WStr label, wstr::WStr scene) const;

  // ----- AVM1 set-up and clip events -----
  // Stores the handler list of a new timeline child and its record set's
  // event flags; a clip holds one list for life.
  void set_clip_event_handlers(gc::Mutation& mc, std::vector<ClipEventHandler> handlers,
                               std::uint32_t all_event_flags) const;
  // The one-time set-up of a new clip: its default name, then for AVM1
  // movies its place at the head of the execution list and its script side
  // (DisplayHooks::construct_avm1_clip), then its waiting text fields bind.
  void post_instantiation(DisplayContext& ctx, const std::optional<Avm1ObjectHandle>& init_object,
                          Instantiator instantiated_by, bool run_frame) const;
  // The AVM1 frame step: Load the first time, EnterFrame after, then one
  // frame while playing.
  void run_frame_avm1(DisplayContext& ctx) const;
  // Queues the handlers (SWF 5 on) and the AVM1 method (SWF 6 on) of one
  // clip event for a clip with an AVM1 object; a KeyPress runs the handlers
  // of `key_code` only, and the key methods need the keyboard focus. A
  // button-like clip with the event's frame label first goes there and
  // stops. Whether a KeyPress handler took the key.
  bool dispatch_clip_event(DisplayContext& ctx, const ClipEvent& event) const;
  // Whether the clip takes mouse input as a button-like AVM1 clip.
  bool has_avm1_mouse_handlers(DisplayContext& ctx) const;

  // ----- frame phases -----
  // Children from the topmost down, then (AVM2) the timeline's advance and
  // the placements it queued.
  void enter_frame(DisplayContext& ctx) const;
  // AVM2: the clip's AS3 object made and constructed the first time
  // (DisplayHooks::construct_avm2_clip), its children later; the current
  // frame's script armed.
  void construct_frame(DisplayContext& ctx) const;
  // The clip's share of on_construction_complete: marked initialized once
  // it has its AS3 object, then the script half
  // (DisplayHooks::finish_avm2_clip).
  void finish_avm2_construction(DisplayContext& ctx) const;
  // The clip's own frame script (and the goto it asked for), then its children's.
  void run_frame_scripts(DisplayContext& ctx) const;
  void run_frame_script(DisplayContext& ctx) const;
  // The labels of frames start <= f < end, by frame (one frame's labels in
  // table order). `end` is wide so that a scene ending at frame 65535 keeps
  // its last labels.
  std::vector<std::pair<wstr::WString, std::uint16_t>> labels_in_range(std::uint32_t start, std::uint32_t end) const;

  friend bool operator==(const MovieClip& a, const MovieClip& b) { return a.node_ == b.node_; }
  void trace(gc::Tracer& tracer) const { tracer.trace(node_); }

private:
  explicit MovieClip(gc::Gc<DisplayObjectNode> node) : node_(node) {}
  gc::Gc<DisplayObjectNode> node_;
};

}  // namespace kestrune
