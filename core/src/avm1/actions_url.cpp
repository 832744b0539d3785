// GetUrl and GetUrl2: navigations, FSCommands, and movie and variable loads
// into clips and levels, handed to the player. The loads themselves belong
// to the load manager.
#include "action_handlers.hpp"
#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/form_values.hpp"
#include "core/avm1/movie_clip_reference.hpp"
#include "core/avm1/number.hpp"
#include "core/runtime/external_interface.hpp"

namespace kestrune::avm1::actions {

namespace {

constexpr std::string_view kUrlLog = "kestrune_core::avm1::activation";
const wstr::WStr kLevelPrefix = wstr::WStr::from_latin1("_level");

std::string utf8(AvmString text) { return text.as_wstr().to_utf8_lossy().into_string(); }

// GetUrl2's level targets: "_level" alone is level 0; otherwise the rest must
// read as a number that converts to a level of 0 or more.
std::optional<std::int32_t> get_url2_level(wstr::WStr target) {
  // "_level5" gives 5 and "_level" gives 0, while "_levelx" and "_level-1" give nothing. On
  // nothing, GetUrl2 goes on to treat the target as a clip or a window name, so a malformed level
  // is not an error here.
  if (!target.starts_with(kLevelPrefix)) return std::nullopt;
  const wstr::WStr rest = target.slice_from(kLevelPrefix.len());
  if (rest.is_empty()) return 0;
  const auto number = rest.parse_f64();
  if (!number) return std::nullopt;
  const std::int32_t level = f64_to_saturating_i32(*number);
  if (level < 0) return std::nullopt;
  return level;
}

std::optional<NavigationMethod> method_of(swf::avm1::types::SendVarsMethod method) {
  switch (method) {
    case swf::avm1::types::SendVarsMethod::Get: return NavigationMethod::Get;
    case swf::avm1::types::SendVarsMethod::Post: return NavigationMethod::Post;
    // None becomes an empty optional, which callers pass on as "send no variables".
    case swf::avm1::types::SendVarsMethod::None: break;
  }
  return std::nullopt;
}

Request get_request(AvmString url) { return Request{.url = utf8(url)}; }

// Display objects of other kinds are left as they are, so callers may pass whatever a level or
// path look-up found.
void unload_if_movie_clip(Activation& activation, DisplayHandle clip) {
  if (activation.context().display.kind(clip) == DisplayObjectKind::MovieClip)
    activation.context().player.unload_movie(clip);
}

// A MovieClip value that resolves, or an Object, names its display object
// (if it has one) without a path look-up.
struct ValueClip {
  // True with an empty clip is a result of its own: the value is an object without a display
  // object, and the caller must not fall back to a path look-up.
  bool named_directly = false;
  std::optional<DisplayHandle> clip;
};
ValueClip clip_of_value(Activation& activation, Value value) {
  if (value.is_movie_clip()) {
    // A clip value that no longer resolves drops to the empty result below, so GetUrl2 still tries
    // it as a path.
    if (const auto resolved = value.as_clip_unchecked().resolve(activation))
      return {true, resolved->object.as_display_object()};
  } else if (const auto object = value.as_object()) {
    return {true, object->as_display_object()};
  }
  return {};
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::GetUrl>(Activation& activation, const Action& action, CodeCursor&) {
  const auto& get_url = action.as<swf::avm1::types::GetUrl>();
  const AvmString target = activation.decode_string(get_url.target);
  const AvmString url = activation.decode_string(get_url.url);
  PlayerServices& player = activation.context().player;
  DisplayHost& host = activation.context().display;
  const wstr::WStr target_text = target.as_wstr();
  // Only a longer text counts as a level here: "_level3" is level 3, but a bare "_level" goes on
  // as an ordinary navigation target, unlike in get_url2_level.
  if (target_text.starts_with(kLevelPrefix) && target_text.len() > kLevelPrefix.len()) {
    const auto level = parse_i32_radix(target_text.slice_from(kLevelPrefix.len()), 10);
    if (!level) {
      base::log::warn(kUrlLog, "Couldn't parse level id {} for action_get_url: {}", target.display(),
                      "not a whole signed 32-bit decimal number");
      // A bad level number ends the action; the URL is not opened in a window of that name
      // instead.
      return FrameControl::next();
    }
    if (url.is_empty()) {
      // An empty URL unloads. The level is looked up without being created, so a missing one stays
      // missing.
      if (const auto clip = host.level(*level)) unload_if_movie_clip(activation, *clip);
    } else {
      player.load_movie_into_clip(host.get_or_create_level(activation, *level), get_request(url));
    }
    return FrameControl::next();
  }
  // Tested after the level targets, so an FSCommand URL aimed at "_level3" is still loaded as a
  // movie. GetUrl2 tests in the opposite order.
  if (const auto command = ExternalInterface::fs_command_of(url.as_wstr())) {
    player.fs_command(*command, target_text);
    return FrameControl::next();
  }
  player.navigate_to_url(utf8(url), utf8(target), std::nullopt);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::GetUrl2>(Activation& activation, const Action& action, CodeCursor&) {
  const auto& flags = action.as<swf::avm1::types::GetUrl2>();
  // The target lies above the URL. Both are popped before either is converted, because a
  // conversion may run a script or fail.
  const Value target_value = activation.pop();
  const Value url_value = activation.pop();
  const AvmString target = OSTREL_TRY(target_value.to_string(activation));
  const AvmString url = OSTREL_TRY(url_value.to_string(activation));
  PlayerServices& player = activation.context().player;
  DisplayHost& host = activation.context().display;

  // An FSCommand URL wins over the flags and over a level target.
  if (const auto command = ExternalInterface::fs_command_of(url.as_wstr())) {
    player.fs_command(*command, target.as_wstr());
    return FrameControl::next();
  }

  const std::optional<NavigationMethod> method = method_of(flags.send_vars_method());
  const bool load_target = flags.is_target_sprite();
  const bool load_variables = flags.is_load_vars();
  // Shared by the plain navigation and by the variable load that names no clip. The values of the
  // innermost scope are gathered only when a send method is set.
  const auto navigate = [&] {
    std::optional<NavigationVariables> variables;
    if (method)
      variables = NavigationVariables{*method, locals_into_form_values(activation, activation.scope()->values)};
    player.navigate_to_url(utf8(url), utf8(target), variables);
    return FrameControl::next();
  };

  const std::optional<std::int32_t> level = get_url2_level(target.as_wstr());
  const bool level_request = level.has_value();
  std::optional<DisplayHandle> clip;
  bool named_directly = false;
  if (level_request) {
    // Only a look-up: creation waits until a branch below needs the level, so unloading with the
    // target flag or loading variables never makes one.
    clip = host.level(*level);
  } else if (!load_target && !load_variables) {
    return navigate();
  } else {
    const ValueClip from_value = clip_of_value(activation, target_value);
    named_directly = from_value.named_directly;
    if (named_directly) {
      clip = from_value.clip;
    } else {
      // The path is resolved from the current target clip, or from the root when there is none.
      clip = OSTREL_TRY(activation.resolve_target_display_object(activation.target_clip_or_root(), target_value, true));
    }
  }

  if (!load_variables) {
    if (load_target) {
      if (url.is_empty()) {
        if (clip) unload_if_movie_clip(activation, *clip);
        return FrameControl::next();
      }
      // Only a level can be made on demand; a clip path that found nothing drops the load.
      if (level_request && !clip) clip = host.get_or_create_level(activation, *level);
      if (!clip) return FrameControl::next();
      player.load_movie_into_clip(*clip,
                                  request::form_urlencode_object(activation, activation.scope()->values, url, method));
      return FrameControl::next();
    }
    // Only level requests come here (the loadMovieNum form): the level is made
    // first, and variables are never sent.
    if (!clip) clip = host.get_or_create_level(activation, *level);
    if (url.is_empty()) {
      unload_if_movie_clip(activation, *clip);
    } else {
      player.load_movie_into_clip(*clip, get_request(url));
    }
    return FrameControl::next();
  }

  // Without the target flag a variable load normally navigates, but a clip value that is the root
  // itself still receives the variables. The string "_root" does not count, since it is not named
  // directly.
  const bool names_root = named_directly && clip && *clip == host.avm1_root(activation.base_clip());
  if (level_request || load_target || names_root) {
    // Variables for a level or clip that does not exist are dropped, and no request is made.
    if (clip) {
      player.load_form_into_clip(*clip,
                                 request::form_urlencode_object(activation, activation.scope()->values, url, method));
    }
    return FrameControl::next();
  }
  return navigate();
}

}  // namespace kestrune::avm1::actions
