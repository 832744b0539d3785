#pragma once
// What the player tells its host outside of drawing and sound: a text field
// wants text input (the host may show an on-screen keyboard or place an
// input method over the field) and text input ended.
#include <string>
#include <variant>

#include "base/result.hpp"

namespace kestrune {

struct TextInputWanted {
  bool password = false;
  // The field's area on the stage, in pixels.
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  friend bool operator==(const TextInputWanted&, const TextInputWanted&) = default;
};

struct TextInputEnded {
  friend bool operator==(const TextInputEnded&, const TextInputEnded&) = default;
};

using PlayerNotification = std::variant<TextInputWanted, TextInputEnded>;

// Installed by the host; a delivery that fails answers why.
class PlayerNotificationReceiver {
public:
  virtual ~PlayerNotificationReceiver() = default;
  virtual base::Result<void, std::string> notify(const PlayerNotification& notification) = 0;
};

}  // namespace kestrune
