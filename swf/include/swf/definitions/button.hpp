#pragma once
// Buttons: display records shown in some of the four button states, AVM1 actions
// run on state transitions (DefineButton, DefineButton2), and the colour
// transforms and sounds that separate tags attach to a button.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/error.hpp"
#include "swf/filter.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

struct ButtonState {
  static constexpr std::uint8_t UP = 0x1;
  static constexpr std::uint8_t OVER = 0x2;
  static constexpr std::uint8_t DOWN = 0x4;
  static constexpr std::uint8_t HIT_TEST = 0x8;
};

struct ButtonRecord {
  std::uint8_t states = 0;  // ButtonState bits
  std::uint16_t id = 0;     // the character shown
  std::uint16_t depth = 0;
  Matrix matrix{};
  ColorTransform color_transform{};  // the identity in DefineButton
  std::vector<Filter> filters{};
  BlendMode blend_mode = BlendMode::Normal;
};

struct ButtonActionCondition {
  static constexpr std::uint16_t IDLE_TO_OVER_UP = 0x0001;
  static constexpr std::uint16_t OVER_UP_TO_IDLE = 0x0002;
  static constexpr std::uint16_t OVER_UP_TO_OVER_DOWN = 0x0004;
  static constexpr std::uint16_t OVER_DOWN_TO_OVER_UP = 0x0008;
  static constexpr std::uint16_t OVER_DOWN_TO_OUT_DOWN = 0x0010;
  static constexpr std::uint16_t OUT_DOWN_TO_OVER_DOWN = 0x0020;
  static constexpr std::uint16_t OUT_DOWN_TO_IDLE = 0x0040;
  static constexpr std::uint16_t IDLE_TO_OVER_DOWN = 0x0080;
  static constexpr std::uint16_t OVER_DOWN_TO_IDLE = 0x0100;
  // The key code of a key-press condition sits in bits 9 to 15.
  static constexpr std::uint8_t key_code(std::uint16_t conditions) {
    return static_cast<std::uint8_t>(conditions >> 9);
  }
};

struct ButtonAction {
  std::uint16_t conditions = 0;  // as stored: ButtonActionCondition bits and the key code
  Bytes action_data;             // AVM1 bytecode
};

// DefineButton (version 1) and DefineButton2 (version 2).
struct DefineButton {
  std::uint8_t version = 1;
  std::uint16_t id = 0;
  bool is_track_as_menu = false;
  std::vector<ButtonRecord> records;
  std::vector<ButtonAction> actions;
};

// DefineButtonCxform: one transform per button record, in record order.
struct DefineButtonCxform {
  std::uint16_t id = 0;
  std::vector<ColorTransform> color_transforms;
};

struct ButtonSound {
  std::uint16_t id = 0;  // the sound character
  SoundInfo sound_info;
};

// DefineButtonSound.
struct DefineButtonSound {
  std::uint16_t id = 0;
  std::optional<ButtonSound> over_up_to_idle;
  std::optional<ButtonSound> idle_to_over_up;
  std::optional<ButtonSound> over_up_to_over_down;
  std::optional<ButtonSound> over_down_to_over_up;
};

namespace read {

[[nodiscard]] base::Result<DefineButton, Error> read_define_button_1(Reader& reader);
[[nodiscard]] base::Result<DefineButton, Error> read_define_button_2(Reader& reader);
// Absent at the end marker.
[[nodiscard]] base::Result<std::optional<ButtonRecord>, Error> read_button_record(Reader& reader, std::uint8_t version);
[[nodiscard]] base::Result<DefineButtonCxform, Error> read_define_button_cxform(Reader& reader);
[[nodiscard]] base::Result<DefineButtonSound, Error> read_define_button_sound(Reader& reader);

}  // namespace read

[[nodiscard]] base::Result<DefineButton, Error> read_define_button(std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<DefineButton, Error> read_define_button_2(std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<DefineButtonCxform, Error> read_define_button_cxform(std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<DefineButtonSound, Error> read_define_button_sound(std::span<const std::uint8_t> body);

}  // namespace swf
