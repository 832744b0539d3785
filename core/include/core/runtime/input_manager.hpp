#pragma once
// The keyboard and mouse input state the player keeps for scripts. The player
// has no input entry point, so after creation the sets stay empty.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace kestrune {

using KeyMapping = std::unordered_map<std::uint32_t, std::uint32_t>;

struct InputManager {
  std::unordered_set<std::uint32_t> pressed_keys;
  std::unordered_set<std::uint32_t> toggled_keys;
  std::unordered_set<std::uint32_t> held_keys;  // kept for input handling still to come
  KeyMapping key_mapping;
  std::optional<std::uint32_t> last_click;
  std::uint32_t last_key_code = 0;
  std::optional<char16_t> last_char;

  explicit InputManager(KeyMapping mapping) : key_mapping(std::move(mapping)) {}
};

}  // namespace kestrune
