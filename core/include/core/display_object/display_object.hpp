#pragma once
// The display-object family: one arena record per object (the base data, the
// kind's own fields, a child container for the container kinds) and the
// operations of the family, each a switch on the kind tag.
//
// Script objects, text fields, sounds and focus belong to other subsystems;
// the display list reaches them through DisplayHooks (each unset hook is a
// step with nothing to do) and through the presence flags below, which those
// subsystems set when they attach their objects.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "common/swf_movie.hpp"
#include "core/display_object/base.hpp"
#include "core/display_object/bitmap.hpp"
#include "core/display_object/child_container.hpp"
#include "core/display_object/handles.hpp"
#include "core/display_object/interactive_data.hpp"
#include "core/display_object/mouse_data.hpp"
#include "core/display_object/clip_event.hpp"
#include "core/display_object/graphic.hpp"
#include "core/display_object/morph_shape.hpp"
#include "core/display_object/video.hpp"
#include "core/display_object/render_context.hpp"
#include "core/display_object/script_handle.hpp"
#include "core/display_object/stage_layout.hpp"
#include "core/display_object/text.hpp"
#include "core/display_object/text_line_data.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/borrow_cell.hpp"
#include "core/runtime/lifecycle.hpp"
#include "gc/gc.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/display_list.hpp"
#include "wstr/buf.hpp"

namespace kestrune {

// A text field showing a variable of an AVM1 object, and the variable's name.
struct TextFieldBinding {
  DisplayObject text_field;
  wstr::WString variable_name;
  void trace(gc::Tracer& tracer) const { text_field.trace(tracer); }
};
using TextFieldBindings = std::vector<TextFieldBinding>;
class MovieClipData;  // core/display_object/movie_clip/movie_clip.hpp
namespace avm1 {
struct Context;  // core/avm1/context.hpp
}
namespace avm2 {
class PlayerServices;  // core/avm2/player_services.hpp
}
class EditTextData;  // core/display_object/edit_text.hpp

// What a button of either machine shows and is hit through. The AVM1 button
// is hit through its hit-area objects (ascending depth); the AVM2 button
// through its hit-test state object, which need not be on the display list.
class Avm1ButtonStatic;  // core/display_object/avm1_button.hpp
class Avm2ButtonStatic;  // core/display_object/avm2_button.hpp
// The AS3 button's state slots, in the order of the record state bits.
enum class Avm2ButtonSlot : std::uint8_t { Up = 0, Over = 1, Down = 2, HitTest = 3 };
struct ButtonData {
  ButtonState state = ButtonState::Up;
  bool enabled = true;
  bool use_hand_cursor = true;
  // Ascending depth, one object a depth.
  std::vector<DisplayObject> hit_area;
  // The AVM1 button's shared definition, the union of its hit area's bounds
  // and whether its first state and hit area were set up.
  std::optional<gc::Gc<Avm1ButtonStatic>> avm1_static;
  swf::Rectangle hit_bounds = render::invalid_rectangle();
  bool initialized = false;

  // The AS3 button: its shared definition, its four state objects (only the
  // shown one has the button as its parent), the AS3 trackAsMenu flag, and
  // where its first construct step stands. `own_frame_ran`: that step ran a
  // frame pass of its own, which the next frame-script step follows.
  std::optional<gc::Gc<Avm2ButtonStatic>> avm2_static;
  std::array<std::optional<DisplayObject>, 4> states;
  bool track_as_menu = false;
  bool needs_frame_construction = false;
  bool states_built = false;
  bool own_frame_ran = false;

  const std::optional<DisplayObject>& slot(Avm2ButtonSlot s) const { return states[static_cast<std::size_t>(s)]; }
  // The state object shown (of `state`'s slot); none for an AVM1 button.
  const std::optional<DisplayObject>& current_state() const { return states[static_cast<std::size_t>(state)]; }
  const std::optional<DisplayObject>& hit_test_state() const { return slot(Avm2ButtonSlot::HitTest); }
  void trace(gc::Tracer& tracer) const;
};
struct PlayerText;   // core/display_object/edit_text.hpp

class DisplayObjectNode final : public gc::Object {
public:
  DisplayObjectNode(DisplayObjectKind kind, std::shared_ptr<const SwfMovie> movie);

  DisplayObjectKind kind;
  DisplayObjectBase base;
  std::shared_ptr<const SwfMovie> movie;
  std::optional<ChildContainer> children;         // the container kinds only
  std::optional<StageRecord> stage;               // the stage only
  std::optional<GraphicData> graphic;             // Graphic only
  std::optional<MorphShapeData> morph_shape;      // MorphShape only
  std::optional<BitmapDisplayData> bitmap;        // Bitmap only
  std::optional<VideoDisplayData> video;          // Video only
  std::optional<gc::Gc<MovieClipData>> clip;      // the movie clip only: its timeline state
  std::optional<TextPayload> text;                // static text only
  std::optional<gc::Gc<EditTextData>> edit_text;  // EditText only: the field's own record
  std::optional<ButtonData> button;               // the buttons of both machines
  std::optional<TextLineData> text_line;          // TextLine only
  InteractiveData interactive;                    // read for the interactive kinds only

  // What the object draws in its own space, strokes included and excluded
  // (shape, text, drawing of a clip); the invalid rectangle when nothing.
  swf::Rectangle own_bounds = render::invalid_rectangle();
  swf::Rectangle own_edge_bounds = render::invalid_rectangle();
  // Pixel size of a bitmap or declared size of a video.
  std::uint32_t pixel_width = 0;
  std::uint32_t pixel_height = 0;
  std::uint16_t character_id = 0;

  // Presence of the objects other subsystems attach.
  bool has_avm2_object = false;
  bool has_avm1_object = false;
  bool avm1_object_has_on_unload = false;  // "onUnload" found on the AVM1 object
  bool has_unload_clip_action = false;     // a PlaceObject clip action for Unload

  // The script objects, as handles only their own machine looks into. Text
  // fields and videos hold one of the two at a time; a clip may hold both.
  // The presence flags above follow them.
  std::optional<Avm1ObjectHandle> avm1_object;
  std::optional<Avm2ObjectHandle> avm2_object;
  // Text fields bound to variables of this object's AVM1 object.
  BorrowCell<TextFieldBindings> text_field_bindings;
  // A text field's own binding: the object whose variable it shows, and the
  // variable path it was given.
  std::optional<DisplayObject> bound_to;
  std::optional<wstr::WString> variable_name;
  // A text field's new text bounds, taken over when next read.
  std::optional<swf::Rectangle> pending_bounds;

  void trace(gc::Tracer& tracer) const override;
};

enum class BoundsMode : std::uint8_t { Engine = 0, Script = 1, ScriptEdges = 2 };

namespace hit_test_options {
inline constexpr std::uint8_t skip_mask = 1;
inline constexpr std::uint8_t skip_invisible = 2;
}  // namespace hit_test_options

struct DisplayContext;
struct UpdateContext;  // core/player/update_context.hpp
struct StageState;     // core/runtime/stage_state.hpp
class Library;         // core/library/movie_library.hpp
class LogBackend;      // core/runtime/backend/log.hpp

// Who made a display object: the timeline or a loader, an AVM1 script
// (createEmptyMovieClip, attachMovie, duplicateMovieClip), an AVM2 script.
enum class Instantiator : std::uint8_t { Movie, Avm1, Avm2 };

struct DisplayHooks {
  // An AS3 event ("added", "removed", "addedToStage", "removedFromStage") on
  // the object's AS3 object; called only for objects that have one.
  std::function<void(DisplayContext&, DisplayObject, std::string_view type)> dispatch_event;
  // An AS3 TextEvent (bubbling, cancelable) through the display list to the
  // object's AS3 object; whether a listener prevented its default.
  std::function<bool(DisplayContext&, DisplayObject, std::string_view type, wstr::WStr text)> dispatch_text_event;
  // An AS3 TextEvent of type "link" (bubbling, not cancelable) on a text
  // field's AS3 object, with the text after its link's "event:".
  std::function<void(DisplayContext&, DisplayObject text_field, wstr::WStr text)> dispatch_link_event;
  // The Unload clip event of an AVM1 clip (its actions go on the action queue).
  std::function<void(DisplayContext&, DisplayObject)> dispatch_unload;
  // Stops the clip's stream sound; for a root, every sound its subtree started.
  std::function<void(DisplayContext&, DisplayObject clip, bool as_root)> stop_sounds;
  // A method broadcast to the AVM1 listeners of the global "Stage" object,
  // with the stage's depth-0 child as base clip.
  std::function<void(DisplayContext&, std::string_view method, DisplayObject base_clip, std::optional<bool> argument)>
      broadcast_stage;
  // A string property defined on the root clip's AVM1 object (parameters, "$version").
  std::function<void(DisplayContext&, DisplayObject root, std::string_view name, std::string_view value)>
      define_root_value;
  // The AVM1 frame of one clip of the execution list.
  std::function<void(DisplayContext&, DisplayObject clip)> run_avm1_frame;
  // A frame's DoAction code, queued at the lowest priority for the end of the
  // frame with the clip as its target.
  std::function<void(DisplayContext&, DisplayObject clip, const SwfSlice& code)> queue_avm1_action;
  // Whether an AVM1 clip is enabled, read from its script object's
  // "enabled" property; a clip without a script object is not.
  std::function<bool(DisplayContext&, DisplayObject clip)> avm1_clip_enabled;
  // The ABC and SymbolClass tags of a frame (0-based index) of an AVM2 clip;
  // the error's text on failure.
  std::function<base::Result<void, std::string>(DisplayContext&, DisplayObject clip, std::uint16_t frame_index)>
      run_abc_and_symbol_class;
  // The frame phases that follow a goto in an AVM2 movie (construct, frame
  // scripts, exit), given the children the goto removed.
  std::function<void(DisplayContext&, std::span<const DisplayObject> removed, DisplayObject clip)>
      run_goto_frame_phases;
  // A timeline's StartSound, or a button's transition sound: the sound
  // character started (or stopped) by its sound info's event for the object.
  std::function<void(DisplayContext&, DisplayObject clip, const swf::StartSound& start)> start_sound;
  // A timeline's stream sound, its blocks found in `data` from the frame on;
  // none when it does not start.
  std::function<std::optional<SoundInstanceHandle>(DisplayContext&, DisplayObject clip, std::uint16_t frame,
                                                   SwfSlice data, const swf::SoundStreamHead& head)>
      start_stream;
  // A text field's box changed size: its text is laid out again.
  std::function<void(DisplayContext&, DisplayObject text_field)> relayout_text;
  // The script side of a new root movie: the AVM2 API version of an AVM2
  // movie, the stage domain of the movie's library, the stage's LoaderInfo.
  std::function<void(DisplayContext&, DisplayObject root_clip, const std::shared_ptr<const SwfMovie>& movie)>
      install_root_movie;
  // The LoaderInfo of a new AS3 root clip (the root movie's, or a loaded
  // movie's), as an arena object; none when its construction failed.
  std::function<std::optional<gc::Gc<gc::Object>>(DisplayContext&, DisplayObject root_clip)> make_root_loader_info;
  // The AS3 parent's property named after a timeline child: set to the
  // child's AS3 object once that is constructed, cleared to null when the
  // child leaves (errors are the script side's to report).
  std::function<void(DisplayContext&, DisplayObject parent, DisplayObject child)> set_parent_field;
  std::function<void(DisplayContext&, DisplayObject parent, DisplayObject child)> clear_parent_field;
  // An AVM1 clip's "tabChildren" property, converted to a boolean; and its write.
  std::function<bool(DisplayContext&, DisplayObject clip)> avm1_tab_children;
  std::function<void(DisplayContext&, DisplayObject clip, bool value)> set_avm1_tab_children;
  // Binds a waiting text field's variable through the clip's AVM1 object (its
  // text is not assigned to the variable); whether it bound.
  std::function<bool(DisplayContext&, DisplayObject text_field, DisplayObject clip)> try_bind_text_field;
  // The script half of a text field just placed in an AVM1 movie: its AVM1
  // object, its variable bound, the fields still waiting retried.
  std::function<void(DisplayContext&, DisplayObject text_field)> construct_avm1_text_field;
  // What text takes from the player behind the display list (its update's
  // layout context and its library); none outside a player.
  std::function<std::optional<PlayerText>(DisplayContext&)> player_text;
  // A video placed at a new ratio shows that frame.
  std::function<void(DisplayContext&, DisplayObject video, std::uint16_t frame)> seek_video;
  // A new video registers its stream with the video back end and shows its frame.
  std::function<void(DisplayContext&, DisplayObject video)> post_instantiate_video;

  // ----- AVM1 clip set-up and clip events -----
  // The script half of a new AVM1 clip's set-up: its AVM1 object (of a
  // registered class, or of MovieClip), the init object's properties, the
  // constructor or the initialize and construct actions. It runs
  // MovieClip::run_frame_avm1 itself, at its place, when `run_frame`.
  std::function<void(DisplayContext&, DisplayObject clip, const std::optional<Avm1ObjectHandle>& init_object,
                     Instantiator instantiated_by, bool run_frame)>
      construct_avm1_clip;
  // A clip-event handler's code, queued at normal priority for the clip.
  std::function<void(DisplayContext&, DisplayObject clip, const SwfSlice& code, bool is_unload)> queue_avm1_clip_action;
  // A method of the clip's AVM1 object ("onLoad"), queued at normal priority;
  // nothing when the clip has no AVM1 object.
  std::function<void(DisplayContext&, DisplayObject clip, std::string_view method, bool is_unload)> queue_avm1_method;
  // The script object of an AVM1 button being set up, made when it has none:
  // an object of Button.prototype for the movie's version.
  std::function<void(DisplayContext&, DisplayObject button)> make_avm1_button_object;
  // Whether the clip's AVM1 object has one of the button methods.
  std::function<bool(DisplayContext&, DisplayObject clip)> avm1_has_mouse_methods;
  // The AVM1 boolean of a property of the object's AVM1 object, read with
  // the string rule of its root's SWF version; none when the read fails,
  // gives undefined or the object has no AVM1 object.
  std::function<std::optional<bool>(DisplayContext&, DisplayObject object, std::string_view name)>
      read_avm1_boolean;
  // Sets a property of the object's AVM1 object to a boolean; nothing without one.
  std::function<void(DisplayContext&, DisplayObject object, std::string_view name, bool value)> write_avm1_boolean;

  // ----- input -----
  // A button's own handling of a clip event (its state change, its actions
  // and methods); unset, buttons handle nothing.
  std::function<bool(DisplayContext&, InteractiveObject button, const ClipEvent& event)> handle_button_clip_event;
  // A text field's handling of the clip events it takes (a press, a move, the wheel).
  std::function<bool(DisplayContext&, DisplayObject text_field, const ClipEvent& event)> handle_text_field_event;
  // Moves the keyboard focus through the player's focus tracker (both
  // script sides told, the hover state and highlight kept), queued actions
  // not run; how a focused object that is unloaded, hidden or taken from its
  // parent loses the focus.
  std::function<void(DisplayContext&, std::optional<DisplayObject> focus)> set_focus;

  // ----- AVM2 construction and frame scripts -----
  // The frame phase the AVM2 machine is in.
  std::function<LifecyclePhase(DisplayContext&)> avm2_phase;
  // The construct step of a shape, static text or morph shape of an AVM2
  // movie: its AS3 object, then its construction completed.
  std::function<void(DisplayContext&, DisplayObject object)> construct_avm2_object;
  // A clip of an AVM2 movie without an AS3 object: one made of its symbol's
  // class (else MovieClip), then its constructor run.
  std::function<void(DisplayContext&, DisplayObject clip)> construct_avm2_clip;
  // The script half of a clip's construction completing: a class that is no
  // MovieClip stops a clip that is not a movie's root.
  std::function<void(DisplayContext&, DisplayObject clip)> finish_avm2_clip;
  // Calls the clip's frame script of its queued frame when it is due (and
  // none of its frame scripts runs).
  std::function<void(DisplayContext&, DisplayObject clip)> call_frame_script;
  // The goto a frame script asked for, counted as a call: to another frame,
  // or the goto phases again for the current one.
  std::function<void(DisplayContext&, DisplayObject clip, std::uint16_t frame)> run_script_goto;
  // The AS3 button's script half: its AS3 object, of the class bound to
  // its symbol (else SimpleButton), made without running a constructor;
  // later the constructor run (a throw is reported, the button kept).
  std::function<void(DisplayContext&, DisplayObject button)> allocate_avm2_button;
  std::function<void(DisplayContext&, DisplayObject button)> construct_avm2_button;
  // A frame event ("frameConstructed", "exitFrame") to its AS3 listeners,
  // and the load events that wait: the steps of a frame pass an AS3 button
  // runs of its own.
  std::function<void(DisplayContext&, std::string_view event)> broadcast_frame_event;
  std::function<void(DisplayContext&)> dispatch_pending_load_events;
};

// Whether the focused object's outline is drawn.
enum class FocusHighlight : std::uint8_t { Shown = 0, Hidden = 1, NoFocus = 2 };

// The display list's share of the player's state, kept from one context to
// the next (the player keeps it in its arena root).
struct DisplayState {
  // Objects of AVM2 movies that live outside the display list, held weakly.
  std::shared_ptr<std::vector<DisplayObjectWeak>> unparented = std::make_shared<std::vector<DisplayObjectWeak>>();
  std::optional<DisplayObject> focus;
  FocusHighlight highlight = FocusHighlight::NoFocus;
  MouseData mouse;
  // The AVM1 clip execution list, in order.
  std::vector<DisplayObject> avm1_execution_list;
  // Text fields whose variable path does not resolve yet.
  std::vector<DisplayObject> unbound_text_fields;
  // Text fields whose text changed without a new layout; laid out when next
  // measured or queried, else when the update ends.
  std::vector<DisplayObject> stale_text_layouts;
  // A timeline child's first frame places its own children at once: how
  // deep such placements now nest, and how many the outermost one has made.
  std::uint32_t placement_nesting = 0;
  std::uint32_t nested_placements = 0;
  // How deep focus changes now nest (a focus handler moving focus again).
  std::uint32_t focus_nesting = 0;
  // How many frame passes AS3 buttons' construct steps have run since the
  // frame began, and whether one skipped since has been warned of.
  std::uint32_t button_frame_passes = 0;
  bool button_pass_skip_warned = false;
  // Grows each time an object is marked removed or pending removal, so that
  // a script frame that found its clip in place may skip asking again while
  // it stays the same (nothing else sets those marks).
  std::uint64_t removal_marks = 0;

  void trace(gc::Tracer& tracer) const;
};

// What a player lends its display list besides the display state: the movie
// libraries and the backends a timeline reaches.
struct DisplayServices {
  Library& library;
  StageState& stage;
  AudioBackend& audio;
  LogBackend& log;
};

// What display-list operations need of the update context.
struct DisplayContext {
  // With a state and hooks of its own, which last as long as the context;
  // its owner fills the hooks through own_hooks.
  DisplayContext(gc::Mutation& mc, DisplayObject stage);
  // Over the player's state, instance counter and hooks, which outlive it.
  DisplayContext(gc::Mutation& mc, DisplayObject stage, DisplayState& state, std::int32_t& instance_counter,
                 const DisplayHooks& hooks, swf::Twips mouse_x = {}, swf::Twips mouse_y = {},
                 UpdateContext* update = nullptr, std::optional<DisplayServices> services = std::nullopt,
                 avm2::PlayerServices* avm2 = nullptr);
  // The hooks must outlive the context: a temporary set would not.
  DisplayContext(gc::Mutation& mc, DisplayObject stage, DisplayState& state, std::int32_t& instance_counter,
                 DisplayHooks&& hooks, swf::Twips mouse_x = {}, swf::Twips mouse_y = {},
                 UpdateContext* update = nullptr, std::optional<DisplayServices> services = std::nullopt,
                 avm2::PlayerServices* avm2 = nullptr) = delete;
  DisplayContext(const DisplayContext&) = delete;
  DisplayContext& operator=(const DisplayContext&) = delete;

  // The hooks of a context with a state of its own, to be set; fatal for a
  // context over a player's hooks, which are the player's to set.
  DisplayHooks& own_hooks();

  gc::Mutation& mc;
  DisplayObject stage;

private:
  std::unique_ptr<DisplayState> own_state_;
  std::unique_ptr<DisplayHooks> own_hooks_;
  std::int32_t own_counter_ = 0;

public:
  // Held, not copied: a context is made for every display-list step, often
  // nested deep in script calls, and a copy of every hook cost both time
  // and stack.
  const DisplayHooks& hooks;
  DisplayState& state;
  // The number of the next "instance{}" name.
  std::int32_t& instance_counter;
  std::shared_ptr<std::vector<DisplayObjectWeak>>& unparented;
  std::optional<DisplayObject>& focus;
  std::vector<DisplayObject>& avm1_execution_list;
  std::vector<DisplayObject>& unbound_text_fields;
  // The mouse position in stage twips.
  swf::Twips mouse_x;
  swf::Twips mouse_y;
  // The update context this one was lent from (library, backends, stage
  // settings); none for a display list that runs outside a player.
  UpdateContext* update = nullptr;
  // The libraries and backends of the player; none outside a player.
  std::optional<DisplayServices> services;
  // The script machine's context while AVM1 code runs on this display list
  // (what a script's display operations reach it through); none otherwise.
  avm1::Context* avm1 = nullptr;
  // The AVM2 machine of the player this display list runs in (what a clip's
  // AS3 object, frame scripts and construction go through); none outside a
  // player.
  avm2::PlayerServices* avm2 = nullptr;
};

namespace display_object {

DisplayObject make(gc::Mutation& mc, DisplayObjectKind kind, std::shared_ptr<const SwfMovie> movie);
// A copy of a library prototype: base cloned, own fields copied, children's
// depth list copied and render list shared until written.
DisplayObject instantiate_copy(gc::Mutation& mc, DisplayObject prototype);

bool is_avm2_movie(DisplayObject object);
std::uint8_t swf_version(DisplayObject object);

// ----- links -----
void set_parent(DisplayContext& ctx, DisplayObject object, std::optional<DisplayObject> parent);
void set_masker(gc::Mutation& mc, DisplayObject object, std::optional<DisplayObject> masker, bool unlink);
void set_maskee(gc::Mutation& mc, DisplayObject object, std::optional<DisplayObject> maskee, bool unlink);
// Appends a weak handle once; only clips, loader displays and bitmaps can be held weakly.
void push_weak_unique(DisplayContext& ctx, DisplayObject object);
void invalidate_cached_bitmap(gc::Mutation& mc, DisplayObject object);
void invalidate_from_parent(gc::Mutation& mc, DisplayObject object);
// Stores the AS3 object in the kind's own slot (AVM1 buttons keep none).
void set_avm2_object(DisplayContext& ctx, DisplayObject object, Avm2ObjectHandle avm2_object);
// Whether the object has an AVM1 object or gets one on first use: clips,
// buttons and videos of AVM1 movies always, text fields once constructed.
bool has_avm1_script_object(DisplayObject object);
// The text fields bound to variables of the object's AVM1 object: buttons
// always; text fields, videos and clips only while they have an AVM1 object.
std::optional<BorrowCell<TextFieldBindings>::Ref> text_field_bindings(DisplayObject object);
std::optional<BorrowCell<TextFieldBindings>::RefMut> text_field_bindings_mut(gc::Mutation& mc, DisplayObject object);

// ----- properties -----
swf::Twips x(DisplayObject object);
swf::Twips y(DisplayObject object);
void set_x(gc::Mutation& mc, DisplayObject object, swf::Twips value);
void set_y(gc::Mutation& mc, DisplayObject object, swf::Twips value);
double rotation(gc::Mutation& mc, DisplayObject object);
double scale_x(gc::Mutation& mc, DisplayObject object);
double scale_y(gc::Mutation& mc, DisplayObject object);
void set_rotation(gc::Mutation& mc, DisplayObject object, double degrees);
void set_scale_x(gc::Mutation& mc, DisplayObject object, double percent);
void set_scale_y(gc::Mutation& mc, DisplayObject object, double percent);
void set_matrix(gc::Mutation& mc, DisplayObject object, const render::Matrix& matrix);
double width(DisplayObject object);
double height(DisplayObject object);
// Solve new scales; a text field resizes its box instead.
void set_width(DisplayContext& ctx, DisplayObject object, double pixels);
void set_height(DisplayContext& ctx, DisplayObject object, double pixels);
void set_visible(DisplayContext& ctx, DisplayObject object, bool visible);
void set_opaque_background(gc::Mutation& mc, DisplayObject object, std::optional<swf::Color> color);
void set_filters(gc::Mutation& mc, DisplayObject object, std::vector<render::Filter> filters);
// The cacheAsBitmap preference; the cache state follows it.
void set_cache_as_bitmap(gc::Mutation& mc, DisplayObject object, bool cached);
// A text line about to be laid out again goes back to the origin.
void reset_text_line(gc::Mutation& mc, DisplayObject line);
// A text-engine line around a text field, of the given movie: identity
// matrix, no parent, "valid", no block and no links.
DisplayObject new_text_line(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie, DisplayObject field);
// The text field a line is drawn through; none for other kinds.
std::optional<DisplayObject> text_line_field(DisplayObject object);
// The slash-syntax target path: the parent's path, "/" and the name, up to
// a level or an object under AS3 content, which is "" at depth 0 and
// "_level{depth}" elsewhere ("/a/b", "_level2/c").
wstr::WString slash_path(DisplayObject object);
// Every change of a name goes through here, so that the parent's index of
// its children by name follows it.
void set_name(gc::Mutation& mc, DisplayObject object, std::optional<wstr::WString> name);
void set_default_root_name(DisplayObject object, gc::Mutation& mc);
void set_default_instance_name(DisplayContext& ctx, DisplayObject object);
void set_perspective_projection(gc::Mutation& mc, DisplayObject object, std::optional<PerspectiveProjection> value);
// The object's AVM1 target path ("_level0.a.b").
wstr::WString path(DisplayObject object);

// ----- placement -----
// The per-kind set-up of a new instance (a clip's is MovieClip::post_instantiation).
void post_instantiation(DisplayContext& ctx, DisplayObject object,
                        const std::optional<Avm1ObjectHandle>& init_object = std::nullopt,
                        Instantiator instantiated_by = Instantiator::Movie, bool run_frame = false);
void apply_place_object(gc::Mutation& mc, DisplayObject object, const swf::PlaceObject& place);
// The same with the context: hiding gives up focus, a video seeks to the ratio.
void apply_place_object(DisplayContext& ctx, DisplayObject object, const swf::PlaceObject& place);
// After the object's AS3 constructor: "added" (and "addedToStage" on stage)
// unless a script placed it, then its parent's named field.
void on_construction_complete(DisplayContext& ctx, DisplayObject object);
void set_on_parent_field(DisplayContext& ctx, DisplayObject object);
// Retries the waiting text fields against the clip's new AVM1 object.
void bind_text_field_variables(DisplayContext& ctx, DisplayObject clip);

// ----- bounds, hit tests, coordinate spaces -----
swf::Rectangle bounds_with_transform(DisplayObject object, const render::Matrix& matrix, BoundsMode mode);
swf::Rectangle world_bounds(DisplayObject object, BoundsMode mode);
render::Matrix local_to_global_matrix(DisplayObject object);
swf::Point local_to_global(DisplayObject object, swf::Point point);
std::optional<swf::Point> global_to_local(DisplayObject object, swf::Point point);
swf::Point mouse_to_local(const DisplayContext& ctx, DisplayObject object, const render::Matrix& stage_matrix);
bool hit_test_object(DisplayObject object, DisplayObject other);
bool hit_test_bounds(DisplayObject object, swf::Point point, std::uint8_t options);
// The per-kind hit test against what the object draws, the point in stage twips.
bool hit_test_shape(DisplayObject object, swf::Point point, std::uint8_t options);
// The inverse, or none when the determinant's magnitude is at most 2^-23 (or NaN).
std::optional<render::Matrix> inverse(const render::Matrix& matrix);
std::optional<DisplayObject> avm1_parent(DisplayObject object);
DisplayObject avm1_root(DisplayObject object);

// ----- drawing -----
// The kind's own content under the context's current transform, without the
// object's own transform, masks or filters.
void render_self(DisplayObject object, RenderContext& context);

// ----- containers -----
// Places `child` at `depth`; the displaced child when one is reported.
std::optional<DisplayObject> replace_at_depth(DisplayContext& ctx, DisplayObject container, DisplayObject child,
                                              std::int32_t depth);
void swap_at_depth(DisplayContext& ctx, DisplayObject container, DisplayObject child, std::int32_t depth);
// Depth-list edits of the timeline and of loaded movies: the link only, no
// parent-change effects.
void insert_child_into_depth_list(DisplayContext& ctx, DisplayObject container, std::int32_t depth,
                                  DisplayObject child);
void remove_child_from_depth_list(DisplayContext& ctx, DisplayObject container, DisplayObject child);
bool remove_child_from_render_list(DisplayContext& ctx, DisplayObject container, DisplayObject child);
void insert_at_index(DisplayContext& ctx, DisplayObject container, DisplayObject child, std::size_t index);
void swap_at_index(DisplayContext& ctx, DisplayObject container, std::size_t first, std::size_t second);
void remove_child(DisplayContext& ctx, DisplayObject container, DisplayObject child);
void remove_child_directly(DisplayContext& ctx, DisplayObject container, DisplayObject child);
void remove_range(DisplayContext& ctx, DisplayObject container, std::size_t start, std::size_t end);
std::optional<DisplayObject> get_level(DisplayObject object, std::int32_t level);
std::optional<DisplayObject> child_by_name(DisplayObject container, wstr::WStr name, bool case_sensitive);
// The tabChildren setting: stored for AVM2 containers, a script property of AVM1 clips.
bool tab_children(DisplayContext& ctx, DisplayObject container);
void set_tab_children(DisplayContext& ctx, DisplayObject container, bool value);
bool is_on_stage(const DisplayContext& ctx, DisplayObject object);

// ----- events -----
// A display object joined `parent`: "added" on its AS3 object, when it has
// one (delivered at target: the display list does not bubble events yet);
// then, when it was not on the stage before and the parent's container
// chain reaches the stage, "addedToStage" on it and on its descendants.
void dispatch_added_event(DisplayContext& ctx, DisplayObject parent, DisplayObject object, bool was_on_stage);
void dispatch_removed_event(DisplayContext& ctx, DisplayObject child);
void dispatch_removed_from_stage_recursive(DisplayContext& ctx, DisplayObject object);
void dispatch_added_to_stage_recursive(DisplayContext& ctx, DisplayObject object);

// ----- AVM1 removal -----
bool has_avm1_unload_handler(DisplayObject object);
void mark_pending_removal(DisplayContext& ctx, DisplayObject object);
void collect_pending_removals(DisplayObject object, std::vector<DisplayObject>& list);
void avm1_unload(DisplayContext& ctx, DisplayObject object);
// The AVM1 frame: sweep of deferred removals, then each live clip's frame.
void avm1_run_frame(DisplayContext& ctx);

}  // namespace display_object
}  // namespace kestrune
