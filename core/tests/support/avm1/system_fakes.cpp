/*
 * Gives the host answers that depend on what a test has put in the fields: forced stage settings
 * win over scripts, full screen goes through the UI fake, and selections, transforms and exports
 * come from maps. Display objects are keyed by address, so two handles to one object share an
 * entry.
 */
#include "system_fakes.hpp"

#include <algorithm>

namespace kestrune::testing {

namespace {
const void* key_of(avm1::DisplayHandle h) { return h.object.get(); }
}  // namespace

base::Result<void, FullscreenError> FakeUiBackend::set_fullscreen(bool fullscreen) {
  // Logged before the refusal check, so a refused request is in the list too.
  fullscreen_requests.push_back(fullscreen);
  if (refuse_fullscreen) return std::unexpected(FullscreenError(FullscreenRefusal::NotAllowed));
  return {};
}

void FakeSystemHost::set_scale_mode(ScaleMode mode) {
  if (!stage.forced_scale_mode) stage.scale_mode = mode;
}

void FakeSystemHost::set_align(wstr::WStr letters) {
  if (stage.forced_align) return;
  std::uint8_t bits = 0;
  // Setting bit 0x20 folds ASCII case, and repeated or unknown letters change nothing: "Tl" gives
  // 1 | 4 = 5, an empty string gives 0.
  for (std::uint32_t i = 0; i < letters.len(); ++i) switch (letters.get(i).value_or(0) | 0x20) {
      case 't': bits |= 1; break;
      case 'b': bits |= 2; break;
      case 'l': bits |= 4; break;
      case 'r': bits |= 8; break;
      default: break;
    }
  stage.align = bits;
}

void FakeSystemHost::set_display_state(wstr::WStr name) {
  const auto is = [&](const char* known) { return name.eq_ignore_case(wstr::WStr::from_latin1(known)); };
  std::optional<bool> wanted;
  if (is("fullScreen")) wanted = true;
  else if (is("normal")) wanted = false;
  // An unknown name, or a switch to the current state, returns here and leaves no request in the
  // backend's list.
  if (!wanted || !stage.allow_fullscreen || *wanted == stage.fullscreen) return;
  if (ui_backend.set_fullscreen(*wanted)) stage.fullscreen = *wanted;
}

std::optional<avm1::FieldSelection> FakeSystemHost::text_selection(avm1::DisplayHandle field) const {
  const auto it = selections.find(key_of(field));
  if (it == selections.end()) return std::nullopt;
  return it->second;
}

void FakeSystemHost::set_text_selection(avm1::DisplayHandle field, std::uint32_t from, std::uint32_t to) {
  const auto it = text_lengths.find(key_of(field));
  const std::uint32_t length = it == text_lengths.end() ? 0 : it->second;
  // Both ends are clamped: with length 5, a selection of 2 to 9 is stored as 2 to 5. A field
  // without a listed length counts as empty.
  selections[key_of(field)] = {std::min(from, length), std::min(to, length)};
}

SoundTransform FakeSystemHost::sound_transform(avm1::DisplayHandle object) const {
  const auto it = transforms.find(key_of(object));
  return it == transforms.end() ? SoundTransform{} : it->second;
}

void FakeSystemHost::set_sound_transform(avm1::DisplayHandle object, const SoundTransform& transform) {
  transforms[key_of(object)] = transform;
}

std::optional<SoundHandle> FakeSystemHost::exported_sound(avm1::DisplayHandle, wstr::WStr name) const {
  const auto it = exports.find(name.to_utf8_lossy().into_string());
  if (it == exports.end()) return std::nullopt;
  return it->second;
}

}  // namespace kestrune::testing
