#pragma once
// What the system globals (System, capabilities, Mouse, Key, Stage,
// Selection and Sound) reach of the player: its UI and audio backends, its
// system properties, keyboard state, stage settings, focus and the sounds
// now playing. The player backs it with its update context; tests back it
// with fakes. A host without a player answers none, and those globals then
// answer their neutral values.
#include <cstdint>
#include <optional>
#include <utility>

#include <string>

#include "common/swf_movie.hpp"
#include "core/avm1/display_host.hpp"
#include "core/audio/sound_instance.hpp"
#include "core/avm1/object.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/input_manager.hpp"
#include "core/runtime/stage_state.hpp"
#include "core/runtime/system_info.hpp"
#include "render/backend.hpp"

namespace kestrune::avm1 {

// The sandbox of a clip's movie, as the movie carries it.
using SandboxType = kestrune::SandboxType;

// A text field's selection: `to` is the caret.
struct FieldSelection {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

class SystemHost {
public:
  virtual ~SystemHost() = default;

  virtual UiBackend& ui() = 0;
  virtual AudioBackend& audio() = 0;
  // The player's list of playing sounds, shared with the AS3 machine.
  virtual AudioManager& audio_manager() = 0;
  virtual SystemInfo& system_info() = 0;
  virtual std::uint32_t player_version() const = 0;
  virtual render::ViewportDimensions viewport() const = 0;
  virtual const InputManager& input() const = 0;

  // ----- the stage -----
  virtual StageState& stage_settings() = 0;
  // Stored unless the host forced them; the stage is laid out again.
  virtual void set_scale_mode(ScaleMode mode) = 0;
  virtual void set_align(wstr::WStr letters) = 0;
  // "fullScreen" or "normal" (any case), with the player's rules.
  virtual void set_display_state(wstr::WStr name) = 0;
  // Width and height in pixels as the stage keeps them.
  virtual std::pair<std::uint32_t, std::uint32_t> stage_size() const = 0;

  // ----- focus and text selection -----
  virtual std::optional<DisplayHandle> focus() const = 0;
  // Then a text field that now has focus selects all when it should.
  virtual void set_focus(std::optional<DisplayHandle> object) = 0;
  // Whether Selection.setFocus may focus the movie clip.
  virtual bool focus_enabled(DisplayHandle clip) const = 0;
  virtual std::optional<FieldSelection> text_selection(DisplayHandle field) const = 0;
  // Both ends clamped to the text length, a reversed pair kept.
  virtual void set_text_selection(DisplayHandle field, std::uint32_t from, std::uint32_t to) = 0;

  // A display object's own sound transform.
  virtual SoundTransform sound_transform(DisplayHandle object) const = 0;
  virtual void set_sound_transform(DisplayHandle object, const SoundTransform& transform) = 0;

  virtual SandboxType sandbox_type(DisplayHandle clip) const = 0;
  // A sound character exported under `name` by the movie of `clip`.
  virtual std::optional<SoundHandle> exported_sound(DisplayHandle clip, wstr::WStr name) const = 0;
  // Starts loading an MP3 file for a Sound object; the completion calls
  // Sound's loaded step. False when the host cannot load.
  virtual bool load_sound(Object sound, const std::string& url, bool streaming) = 0;
};

}  // namespace kestrune::avm1
