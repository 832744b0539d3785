#pragma once
// The user's settings in the per-user registry, key "Software\Morvath\<product>":
// "Seconds" and "Glass" as 32-bit numbers (non-zero: on) and "BackgroundColor" as
// the text "#rrggbb". A missing or unreadable value is an absent setting.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "morvath/settings.hpp"
#include "platform/registry.hpp"

namespace morvath::windows {

std::string settings_key_path(std::string_view product);

// Never fails: anything that cannot be read is absent.
Settings load_settings(std::string_view product);
// Writes every present setting and deletes the value of every absent one; stops
// at the first failure.
[[nodiscard]] base::Result<void, platform::registry::Error> save_settings(std::string_view product,
                                                                          const Settings& settings);

// How one stored value reads as a setting.
std::optional<bool> decode_flag(const platform::registry::RawValue& value);
std::optional<Rgb> decode_color(const platform::registry::RawValue& value);

}  // namespace morvath::windows
