#pragma once
// System.capabilities: 33 getters over the player's system properties and
// the renderer's viewport; nothing is stored on the object.
#include <span>
#include <string>

#include "core/avm1/globals/declaration.hpp"
#include "core/runtime/system_info.hpp"
#include "render/backend.hpp"

namespace kestrune::avm1::globals::capabilities {

std::span<const Declaration> declarations();

// The texts the getters answer, for a player version.
std::string manufacturer_text(const SystemInfo& info, std::uint32_t player_version);
std::string server_string(const SystemInfo& info, std::uint32_t player_version, render::ViewportDimensions viewport);

}  // namespace kestrune::avm1::globals::capabilities
