// flash.display::MovieClip and Sprite natives over the engine's clips.
#include "base/log.hpp"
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

Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

std::optional<MovieClip> clip_of(const Value& receiver) {
  const auto object = StageObject::display_object_of(receiver);
  return object ? MovieClip::from(*object) : std::nullopt;
}

// The clip and the display list to act on, when the code runs in a player.
template <class Action>
Result<Value> with_clip(Context& cx, const Value& receiver, Action action) {
  const auto clip = clip_of(receiver);
  if (!clip || !cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  return action(ctx, *clip);
}

Result<Value> goto_frame(Context& cx, const Value& receiver, std::span<const Value> args, bool stop) {
  return with_clip(cx, receiver, [&](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    std::optional<AvmString> scene;
    if (const Value given = arg(args, 1); !given.is_null_or_undefined()) scene = OSTREL_TRY(given.coerce_to_string(cx));
    OSTREL_TRY(goto_frame_avm2(cx, ctx, clip, arg(args, 0), scene, stop));
    return Value();
  });
}

// play and gotoAndPlay mark a clip that has a timeline to play.
void mark_played(gc::Mutation& mc, MovieClip clip) {
  if (clip.total_frames() >= 2) clip.set_flag(mc, movie_clip_flags::PROGRAMMATICALLY_PLAYED, true);
}

}  // namespace

namespace movie_clip {

Result<Value> add_frame_script(Context& cx, Value receiver, std::span<const Value> args) {
  const auto clip = clip_of(receiver);
  if (!clip) {
    base::log::error(kMovieClipTarget, "Attempted to add frame scripts to non-MovieClip this!");
    return Value();
  }
  if (!cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::uint32_t index = args[i].is_integer() ? static_cast<std::uint32_t>(args[i].as_integer())
                                                     : OSTREL_TRY(args[i].coerce_to_u32(cx));
    const auto frame = static_cast<std::uint16_t>(index + 1u);
    register_frame_script(ctx, *clip, frame, args[i + 1].object());
  }
  return Value();
}

Result<Value> play(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    clip.set_flag(ctx.mc, movie_clip_flags::PLAYING, true);
    mark_played(ctx.mc, clip);
    return Value();
  });
}

Result<Value> stop(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    clip.set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
    clip.stop_audio_stream(ctx);
    return Value();
  });
}

Result<Value> goto_and_play(Context& cx, Value receiver, std::span<const Value> args) {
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
  if (const Scene* scene = current_scene(*clip)) frame = frame - scene->start + 1;
  return Value(frame);
}

Result<Value> get_total_frames(Context&, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  return Value(static_cast<std::int32_t>(clip->total_frames()));
}

Result<Value> get_is_playing(Context&, Value receiver, std::span<const Value>) {
  const auto clip = clip_of(receiver);
  if (!clip) return Value();
  return Value(clip->has_flag(movie_clip_flags::PLAYING) && clip->has_flag(movie_clip_flags::PROGRAMMATICALLY_PLAYED));
}

}  // namespace movie_clip

namespace sprite {

Result<Value> construct_children(Context& cx, Value receiver, std::span<const Value>) {
  return with_clip(cx, receiver, [](DisplayContext& ctx, MovieClip clip) -> Result<Value> {
    const DisplayObject self = clip.as_display_object();
    if (display_object::phase_depth_exceeded(self)) return Value();
    clip.set_flag(ctx.mc, movie_clip_flags::CONSTRUCTING_CHILDREN, true);
    const RenderListSnapshot children = self.get().children->snapshot();
    for (std::size_t i = 0; i < children.size(); ++i) display_object::construct_frame(ctx, children[i]);
    clip.set_flag(ctx.mc, movie_clip_flags::CONSTRUCTING_CHILDREN, false);
    return Value();
  });
}

}  // namespace sprite

}  // namespace kestrune::avm2::globals::flash::display
