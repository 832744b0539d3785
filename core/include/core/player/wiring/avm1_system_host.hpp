/*
 * Answers the AVM1 system globals by forwarding to what the update context lends. It keeps no
 * state of its own, so a change made through a returned non-const reference lands in the player's
 * state and later callers see it. UpdateServices holds one as a member and hands it out through
 * system().
 */
#pragma once
// The system globals' view of a running player, over one update context and
// the display context its scripts run on.
#include "core/avm1/globals/system_host.hpp"
#include "core/display_object/display_object.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::avm1 {

class UpdateSystemHost final : public SystemHost {
public:
  UpdateSystemHost(UpdateContext& update, DisplayContext& display) : update_(update), display_(display) {}

  UiBackend& ui() override { return update_.ui; }
  AudioBackend& audio() override { return update_.audio; }
  AudioManager& audio_manager() override { return update_.audio_manager; }
  SystemInfo& system_info() override { return update_.system_info; }
  // Widened from the context's eight-bit field, so the answer stays within 0 to 255.
  std::uint32_t player_version() const override { return update_.player_version; }
  // Returned by value, so a caller that keeps the result does not see a later viewport change.
  render::ViewportDimensions viewport() const override { return update_.viewport; }
  const InputManager& input() const override { return update_.input; }

  StageState& stage_settings() override { return update_.stage; }
  void set_scale_mode(ScaleMode mode) override;
  void set_align(wstr::WStr letters) override;
  void set_display_state(wstr::WStr name) override;
  std::pair<std::uint32_t, std::uint32_t> stage_size() const override;

  std::optional<DisplayHandle> focus() const override;
  void set_focus(std::optional<DisplayHandle> object) override;
  bool focus_enabled(DisplayHandle clip) const override;
  std::optional<FieldSelection> text_selection(DisplayHandle field) const override;
  void set_text_selection(DisplayHandle field, std::uint32_t from, std::uint32_t to) override;

  SoundTransform sound_transform(DisplayHandle object) const override;
  void set_sound_transform(DisplayHandle object, const SoundTransform& transform) override;
  SandboxType sandbox_type(DisplayHandle clip) const override;
  std::optional<SoundHandle> exported_sound(DisplayHandle clip, wstr::WStr name) const override;
  bool load_sound(Object sound, const std::string& url, bool streaming) override;

private:
  // Both are borrowed and must outlive this object; PlayerContext declares its display context
  // before its services, so it is destroyed after them. A const method can still modify what these
  // references name.
  UpdateContext& update_;
  DisplayContext& display_;
};

}  // namespace kestrune::avm1
