// flash.display::MovieClip and Sprite natives over the engine's clips.
#include <algorithm>

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/display/clip_construction.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/timeline_control.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2::globals::flash::display {

namespace {

constexpr std::string_view kMovieClipTarget = "kestrune_core::avm2::globals::flash::display::movie_clip";

// An argument the script left out reads as a default Value, so the natives can index args without
// checking the count first.
Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

// Empty both when the receiver has no display object and when that object is not a movie clip. The
// natives below answer either case with a default Value instead of raising a script error.
std::optional<MovieClip> clip_of(const Value& receiver) {
  const auto object = StageObject::display_object_of(receiver);
  return object ? MovieClip::from(*object) : std::nullopt;
}

// The clip and the display list to act on, when the code runs in a player.
template <class Action>
Result<Value> with_clip(Context& cx, const Value& receiver, Action action) {
  // Both checks must come before the next line, which dereferences cx.player. An action can
  // therefore rely on having a clip and a player, and a native called without them quietly returns
  // a default Value.
  const auto clip = clip_of(receiver);
  if (!clip || !cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  return action(ctx, *clip);
}

// Shared by gotoAndPlay and gotoAndStop, which differ here in the stop flag alone. The scene name
// is coerced before the jump, so a coercion that fails returns its error while the playhead is
// still where it was.
Result<Value> goto_frame(Context& cx, const Value& receiver, std::span<const Value> args, bool stop) {
  return with_clip(cx, receiver, [&](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    std::optional<AvmString> scene;
    // Null and undefined are tested before the coercion, so a missing scene leaves the optional
    // empty instead of turning into a name to search for.
    if (const Value given = arg(args, 1); !given.is_null_or_undefined()) scene = OSTREL_TRY(given.coerce_to_string(cx));
    OSTREL_TRY(goto_frame_avm2(cx, ctx, clip, arg(args, 0), scene, stop));
    return Value();
  });
}

// play and gotoAndPlay mark a clip that has a timeline to play.
void mark_played(gc::Mutation& mc, MovieClip clip) {
  // A clip of one frame has nothing to advance to and is not marked here, even though play still
  // sets its PLAYING flag. get_is_playing asks for both flags.
  if (clip.total_frames() >= 2) clip.set_flag(mc, movie_clip_flags::PROGRAMMATICALLY_PLAYED, true);
}

// The label a playhead stands under: the last of the greatest frame not
// after the current one.
std::optional<std::pair<wstr::WString, std::uint16_t>> label_at_playhead(const MovieClip& clip) {
  // The borrow lasts until the function returns, and the chosen name is copied into the result, so
  // callers hold nothing that points into the timeline.
  const auto timeline = clip.shared()->timeline.borrow();
  std::optional<std::pair<wstr::WString, std::uint16_t>> best;
  // The labels need not be sorted, as each is compared with the best so far. With labels at frames
  // 1, 5 and 9 and the playhead at 7, frame 9 is passed over and 5 wins. On equal frames >= lets
  // the later entry replace the earlier one.
  for (const auto& [frame, name] : timeline->frame_labels)
    if (frame <= clip.current_frame() && (!best || frame >= best->second)) best = std::pair(name, frame);
  return best;
}

Value string_value(Context& cx, const wstr::WString& text) { return Value(AvmString::new_wstr(cx.mc, text.as_wstr())); }

// Kept apart from the script's Scene object so that get_current_labels can take the labels without
// constructing a Scene.
struct SceneParts {
  Value name;
  Value labels;
  Value length;
};

// A scene as scripts see it: its name, its labels as FrameLabels counted
// from the scene's first frame, and its length.
Result<SceneParts> make_scene(Context& cx, const MovieClip& clip, const Scene& scene) {
  // Summed wide: a scene reaching frame 65535 would otherwise end at 0.
  const std::uint32_t end = std::uint32_t{scene.start} + scene.length;
  std::vector<Value> labels;
  for (const auto& [name, frame] : clip.labels_in_range(scene.start, end)) {
    // Adding 1 makes the scene's first frame count as 1: in a scene starting at frame 11, a label
    // on frame 13 becomes 13 - 11 + 1 = 3.
    const Value args[] = {string_value(cx, name), Value(static_cast<std::int32_t>(frame - scene.start + 1))};
    // An error from constructing one label ends the whole scene, and the labels gathered so far
    // are dropped.
    labels.push_back(OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().frame_label, args)));
  }
  return SceneParts{string_value(cx, scene.name), Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(labels)))),
                    Value(static_cast<std::int32_t>(scene.length))};
}

// Turns the parts into an instance of the script class by passing them to its constructor in the
// order name, labels, length.
Result<Value> scene_object(Context& cx, const MovieClip& clip, const Scene& scene) {
  const SceneParts parts = OSTREL_TRY(make_scene(cx, clip, scene));
  const Value args[] = {parts.name, parts.labels, parts.length};
  return ClassObject::construct(cx, cx.avm2.classes().scene, args);
}

// Returns a copy, so the result stays usable while script code runs. A playhead that stands in no
// scene falls back to the default scene.
Scene scene_or_default(const MovieClip& clip) {
  if (const Scene* scene = current_scene(clip)) return *scene;
  return default_scene(clip);
}

// nextScene and prevScene: to the scene's first frame, playing.
template <class Pick>
Result<Value> seek_scene(Context& cx, const Value& receiver, Pick pick) {
  return with_clip(cx, receiver, [&](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    // An empty pick means there is no scene to go to, and the playhead stays put. The false keeps
    // the clip playing, where next_frame and prev_frame pass true.
    if (const std::optional<Scene> scene = pick(clip)) clip.seek_frame(ctx, scene->start, false);
    return Value();
  });
}

}  // namespace

namespace movie_clip {

Result<Value> add_frame_script(Context& cx, Value receiver, std::span<const Value> args) {
  // Does not go through with_clip, because a receiver that is no clip is logged here before the
  // default Value is returned.
  const auto clip = clip_of(receiver);
  if (!clip) {
    base::log::error(kMovieClipTarget, "Attempted to add frame scripts to non-MovieClip this!");
    return Value();
  }
  if (!cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  // The arguments are pairs of frame index and function. Testing i + 1 drops an unpaired last
  // argument: with three arguments the pair at 0 is handled and the loop ends at 2. If a later
  // index fails to coerce, the pairs before it stay registered.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::uint32_t index = args[i].is_integer() ? static_cast<std::uint32_t>(args[i].as_integer())
                                                     : OSTREL_TRY(args[i].coerce_to_u32(cx));
    // Scripts count these indexes from 0 and the timeline from 1, so index 0 is frame 1. The sum
    // is unsigned, which makes wrapping well defined: -1 becomes 0xFFFFFFFF and then 0. The cast
    // keeps the low 16 bits.
    const auto frame = static_cast<std::uint16_t>(index + 1u);
    register_frame_script(ctx, *clip, frame, args[i + 1].object());
  }
  return Value();
}

Result<Value> play(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    // Set for a clip of any length, while mark_played leaves out those with fewer than two frames.
    clip.set_flag(ctx.mc, movie_clip_flags::PLAYING, true);
    mark_played(ctx.mc, clip);
    return Value();
  });
}

Result<Value> stop(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    // PROGRAMMATICALLY_PLAYED is left as it is. Clearing PLAYING is enough for get_is_playing to
    // report false.
    clip.set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
    clip.stop_audio_stream(ctx);
    return Value();
  });
}

Result<Value> goto_and_play(Context& cx, Value receiver, std::span<const Value> args) {
  // Marks the clip before the jump and without needing a player, so the mark stays even if
  // goto_frame then returns an error.
  if (const auto clip = clip_of(receiver)) mark_played(cx.mc, *clip);
  return goto_frame(cx, receiver, args, false);
}

Result<Value> goto_and_stop(Context& cx, Value receiver, std::span<const Value> args) {
  return goto_frame(cx, receiver, args, true);
}

Result<Value> get_current_frame(Context&, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  std::int32_t frame = clip->current_frame();
  // Within a scene the number is relative to the scene's first frame: frame 25 in a scene starting
  // at 21 reads as 5. Without a scene the timeline's own number is returned.
  if (const Scene* scene = current_scene(*clip)) frame = frame - scene->start + 1;
  return Value(frame);
}

Result<Value> get_total_frames(Context&, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  // Counts the whole timeline, whereas get_current_frame counts from the start of the current
  // scene, so the two are not directly comparable in a clip with several scenes.
  return Value(static_cast<std::int32_t>(clip->total_frames()));
}

Result<Value> get_is_playing(Context&, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  // PLAYING alone is not enough: a clip that has not been marked as played by script reports false
  // even while that flag is set.
  return Value(clip->has_flag(movie_clip_flags::PLAYING) && clip->has_flag(movie_clip_flags::PROGRAMMATICALLY_PLAYED));
}

Result<Value> get_current_frame_label(Context& cx, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  const auto label = label_at_playhead(*clip);
  // label_at_playhead may return a label from an earlier frame, so the frame is compared again.
  // With a label on frame 5 and the playhead at 7 this gives null, while get_current_label still
  // gives the name.
  if (!label || label->second != clip->current_frame()) return Value::null();
  return string_value(cx, label->first);
}

Result<Value> get_current_label(Context& cx, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  const auto label = label_at_playhead(*clip);
  return label ? string_value(cx, label->first) : Value::null();
}

Result<Value> get_current_labels(Context& cx, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  // Covers the current scene alone, with frames counted from its start, not the labels of the
  // whole timeline.
  return OSTREL_TRY(make_scene(cx, *clip, scene_or_default(*clip))).labels;
}

Result<Value> get_current_scene(Context& cx, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  // Each read constructs a new Scene object, so two reads give different objects with the same
  // contents.
  return scene_object(cx, *clip, scene_or_default(*clip));
}

Result<Value> get_scenes(Context& cx, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  // Copied first: constructing a Scene runs script code.
  std::vector<Scene> scenes = clip->shared()->timeline.borrow()->scenes;
  // Guarantees at least one entry: a timeline without recorded scenes is presented as one default
  // scene.
  if (scenes.empty()) scenes.push_back(default_scene(*clip));
  // Scripts get the scenes in timeline order however they were stored; scenes with the same start
  // keep their stored order.
  std::stable_sort(scenes.begin(), scenes.end(), [](const Scene& a, const Scene& b) { return a.start < b.start; });
  std::vector<Value> objects;
  for (const Scene& scene : scenes) objects.push_back(OSTREL_TRY(scene_object(cx, *clip, scene)));
  return Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(objects))));
}

Result<Value> get_frames_loaded(Context&, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  // Capped so that scripts do not see more frames loaded than the clip has.
  return Value(static_cast<std::int32_t>(std::min(clip->total_frames(), clip->frames_loaded())));
}

Result<Value> get_enabled(Context&, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  return Value(clip->data().avm2_enabled);
}

Result<Value> set_enabled(Context& cx, Value receiver, std::span<const Value> args) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  // Changes the clip's own data and so needs no player, unlike the natives that move the playhead.
  clip->data_mut(cx.mc).avm2_enabled = arg(args, 0).coerce_to_boolean();
  return Value();
}

Result<Value> next_frame(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    // On the last frame nothing happens: there is no wrap to frame 1. The limit is the whole
    // timeline, so a step can cross into the next scene.
    if (clip.current_frame() < clip.total_frames())
      clip.seek_frame(ctx, static_cast<std::uint16_t>(clip.current_frame() + 1), true);
    return Value();
  });
}

Result<Value> prev_frame(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    // Frames count from 1, so the first frame is the lower limit and the subtraction cannot reach
    // 0.
    if (clip.current_frame() > 1) clip.seek_frame(ctx, static_cast<std::uint16_t>(clip.current_frame() - 1), true);
    return Value();
  });
}

Result<Value> next_scene(Context& cx, Value receiver, std::span<const Value>) {
  // The avm2:: prefix is needed: inside this namespace a plain next_scene would find the native
  // itself instead of the timeline helper. prev_scene spells out its helper the same way.
  return seek_scene(cx, receiver, [](const MovieClip& clip) { return avm2::next_scene(clip); });
}

Result<Value> prev_scene(Context& cx, Value receiver, std::span<const Value>) {
  return seek_scene(cx, receiver, [](const MovieClip& clip) { return avm2::previous_scene(clip); });
}

}  // namespace movie_clip

namespace sprite {

Result<Value> construct_children(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    const DisplayObject self = clip.as_display_object();
    // Tested before the flag is set, so refusing a clip nested too deeply does not leave
    // CONSTRUCTING_CHILDREN on.
    if (display_object::phase_depth_exceeded(self)) return Value();
    // Set for the length of the loop. There is no return between here and the line that clears it,
    // and a new early exit would have to clear it too.
    clip.set_flag(ctx.mc, movie_clip_flags::CONSTRUCTING_CHILDREN, true);
    // The loop walks a snapshot because constructing a child can run script code that changes the
    // child list. Children added meanwhile are not visited by this loop.
    const RenderListSnapshot children = self.get().children->snapshot();
    for (std::size_t i = 0; i < children.size(); ++i) display_object::construct_frame(ctx, children[i]);
    clip.set_flag(ctx.mc, movie_clip_flags::CONSTRUCTING_CHILDREN, false);
    return Value();
  });
}

}  // namespace sprite

}  // namespace kestrune::avm2::globals::flash::display
