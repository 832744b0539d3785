/*
 * Lets a test steer the system globals by setting public fields before a script runs and reading
 * them afterwards. The host owns its UI, audio and sound manager objects and hands out references
 * to them, so a change made through the interface shows in the fields and the other way round.
 * Requests with an outside effect, such as going full screen or loading a sound, are only logged.
 */
#pragma once
// Fakes of what the system globals reach of a player: a UI backend that
// keeps the pointer, clipboard and full-screen answers, the scripted audio
// backend, and a system host over plain fields.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/avm1/globals/system_host.hpp"
#include "scripted_audio.hpp"

namespace kestrune::testing {

class FakeUiBackend final : public NullUiBackend {
public:
  bool mouse_visible() const override { return pointer_visible; }
  void set_mouse_visible(bool visible) override { pointer_visible = visible; }
  std::string clipboard_content() const override { return clipboard; }
  // Setting an empty text therefore makes the clipboard report no content.
  bool has_clipboard_content() const override { return !clipboard.empty(); }
  void set_clipboard_content(const std::string& text) override { clipboard = text; }
  base::Result<void, FullscreenError> set_fullscreen(bool fullscreen) override;

  bool pointer_visible = true;
  std::string clipboard;
  // When true, set_fullscreen answers NotAllowed, and the host then leaves the stage's full-screen
  // state as it was.
  bool refuse_fullscreen = false;
  std::vector<bool> fullscreen_requests;
};

using FakeAudioBackend = ScriptedAudioBackend;

class FakeSystemHost final : public avm1::SystemHost {
public:
  UiBackend& ui() override { return ui_backend; }
  AudioBackend& audio() override { return audio_backend; }
  AudioManager& audio_manager() override { return sounds; }
  SystemInfo& system_info() override { return info; }
  std::uint32_t player_version() const override { return version; }
  render::ViewportDimensions viewport() const override { return viewport_size; }
  const InputManager& input() const override { return keys; }

  // Hands out the mutable state itself, so writes through this reference skip the forced-value
  // checks of the setters below.
  StageState& stage_settings() override { return stage; }
  void set_scale_mode(ScaleMode mode) override;
  void set_align(wstr::WStr letters) override;
  void set_display_state(wstr::WStr name) override;
  // Kept apart from viewport_size: changing one does not move the other.
  std::pair<std::uint32_t, std::uint32_t> stage_size() const override { return size; }

  std::optional<avm1::DisplayHandle> focus() const override { return focused; }
  // Stores whatever it is given, without asking focus_enabled, which answers false for any object.
  void set_focus(std::optional<avm1::DisplayHandle> object) override { focused = object; }
  bool focus_enabled(avm1::DisplayHandle) const override { return false; }
  std::optional<avm1::FieldSelection> text_selection(avm1::DisplayHandle field) const override;
  void set_text_selection(avm1::DisplayHandle field, std::uint32_t from, std::uint32_t to) override;

  SoundTransform sound_transform(avm1::DisplayHandle object) const override;
  void set_sound_transform(avm1::DisplayHandle object, const SoundTransform& transform) override;
  avm1::SandboxType sandbox_type(avm1::DisplayHandle) const override { return sandbox; }
  std::optional<SoundHandle> exported_sound(avm1::DisplayHandle clip, wstr::WStr name) const override;
  // Reports success without fetching anything. The target object is ignored, so a test sees only
  // the URL and the streaming flag.
  bool load_sound(avm1::Object, const std::string& url, bool streaming) override {
    loads.emplace_back(url, streaming);
    return true;
  }

  FakeUiBackend ui_backend;
  FakeAudioBackend audio_backend;
  AudioManager sounds;
  SystemInfo info;
  std::uint32_t version = 32;
  render::ViewportDimensions viewport_size{1920, 1080, 1.0};
  // Scripts reach this through a const reference, so a test changes key state on the field itself.
  InputManager keys{KeyMapping{}};
  StageState stage;
  std::pair<std::uint32_t, std::uint32_t> size{550, 400};
  std::optional<avm1::DisplayHandle> focused;
  // Text lengths of the fields tests focus, and their selections.
  std::map<const void*, std::uint32_t> text_lengths;
  // Keys are plain addresses and keep no object alive, so an entry has meaning only while its
  // object exists.
  std::map<const void*, avm1::FieldSelection> selections;
  std::map<const void*, SoundTransform> transforms;
  // The key is the UTF-8 form of the name and is matched with case.
  std::map<std::string, SoundHandle> exports;  // by export name, in any movie
  avm1::SandboxType sandbox = avm1::SandboxType::LocalTrusted;
  // URL and streaming flag, in call order.
  std::vector<std::pair<std::string, bool>> loads;
};

}  // namespace kestrune::testing
