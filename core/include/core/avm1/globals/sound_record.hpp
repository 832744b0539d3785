#pragma once
// The payload of a Sound object: its load state, the owner path given to the
// constructor (resolved anew at every use), the last instance it started,
// and its duration, position and streaming flag.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/avm_string.hpp"
#include "core/runtime/backend/audio.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm1 {

enum class SoundLoadState : std::uint8_t { NotLoaded, Loading, Loaded };

// A start asked for while the sound was still loading.
struct SoundPlayRequest {
  double offset_seconds = 0.0;
  std::uint16_t loops = 1;
};

struct SoundRecord {
  SoundLoadState state = SoundLoadState::NotLoaded;
  std::vector<SoundPlayRequest> queued;  // while loading
  std::optional<SoundHandle> sound;      // once loaded
  std::optional<wstr::WString> owner;
  std::optional<SoundInstanceHandle> current_instance;
  std::optional<std::uint32_t> duration_ms;
  std::uint32_t position_ms = 0;
  bool streaming = false;

  void trace(gc::Tracer&) const {}
};

}  // namespace kestrune::avm1
