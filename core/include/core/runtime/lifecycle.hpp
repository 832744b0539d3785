#pragma once
// The player's small state enumerations.
#include <cstdint>

#include "render/backend.hpp"

namespace kestrune {

// The frame phase in progress; Idle between frames.
enum class LifecyclePhase : std::uint8_t { Enter = 0, Construct = 1, FrameScripts = 2, Exit = 3, Idle = 4 };
// Whether ticks run frames.
enum class PlayState : std::uint8_t { Playing = 0, Paused = 1, SingleStep = 2 };
// Whether frames run while the root movie still loads.
enum class LoadMode : std::uint8_t { Streaming = 0, Delayed = 1, Blocking = 2 };

// The render quality is the renderer's own setting; the player only passes it on.
using render::StageQuality;
enum class LetterboxMode : std::uint8_t { Off = 0, FullScreenOnly = 1, On = 2 };
enum class ScaleMode : std::uint8_t { ExactFit = 0, NoBorder = 1, NoScale = 2, ShowAll = 3 };
// Stage alignment bits.
enum StageAlign : std::uint8_t { kAlignTop = 1, kAlignBottom = 2, kAlignLeft = 4, kAlignRight = 8 };

}  // namespace kestrune
