#pragma once
// Movies assembled from swfasm text and played with the mouse moved,
// pressed and released through the mouse update, for the button and focus
// tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/display_object/avm1_button.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "swfasm/assemble.hpp"
#include "timeline_fixture.hpp"

namespace kestrune::test {

inline std::shared_ptr<const SwfMovie> assemble(std::string_view source) {
  auto bytes = swfasm::assemble_movie(source, ".");
  if (!bytes) {
    ADD_FAILURE() << bytes.error();
    return nullptr;
  }
  auto movie = SwfMovie::from_data(*bytes, "file:///assembled.swf");
  if (!movie) {
    ADD_FAILURE() << "the assembled movie does not read back";
    return nullptr;
  }
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

// Three 40-pixel squares (ids 1 to 3: red, blue, green) for button records.
inline const std::string kSquares = [] {
  std::string out;
  const char* colours[] = {"#ff0000", "#0000ff", "#00ff00"};
  for (int id = 1; id <= 3; ++id)
    out += "shape " + std::to_string(id) + "\n  fill solid " + colours[id - 1] +
           "\n  path fill0=1\n    move 0 0\n    line 40 0\n    line 40 40\n    line 0 40\n    line 0 0\n";
  return out;
}();

struct AssembledPlayer : TimelinePlayer {
  using TimelinePlayer::TimelinePlayer;

  // One mouse update at (x, y) in pixels; `left_down` is the left button's
  // state after it, `changed` whether it changed.
  void mouse(double x, double y, bool left_down = false, bool changed = false) {
    with([&](UpdateContext& context) {
      const TwipsPoint at{static_cast<std::int32_t>(x * 20), static_cast<std::int32_t>(y * 20)};
      const bool moved = !(at == context.mouse_position);
      context.mouse_position = at;
      context.input.pressed_keys.clear();
      if (left_down) context.input.pressed_keys.insert(1);
      bool handled = false;
      player::update_mouse_state(context, {changed ? mouse_button_bit(MouseButton::Left) : std::uint8_t{0}, moved},
                                 handled);
    });
  }
  void press(double x, double y) { mouse(x, y, true, true); }
  void release(double x, double y) { mouse(x, y, false, true); }

  // The child of the root clip named `name`.
  DisplayObject child(std::string_view name) {
    return with([&](UpdateContext& context) {
      const auto found = root_of(context).as_display_object().get().children->child_by_name(
          wstr::WString::from_utf8_parts(name).as_wstr(), true);
      if (!found) ADD_FAILURE() << "no child " << name;
      return *found;
    });
  }
  ButtonState state(DisplayObject button) {
    return with([&](UpdateContext&) { return button.get().button->state; });
  }
  // The character shown at `depth` of a container; 0 for none.
  std::uint16_t shown_at(DisplayObject container, std::int32_t depth) {
    return with([&](UpdateContext&) -> std::uint16_t {
      const auto child = container.get().children->child_at_depth(depth);
      return child ? child->get().character_id : 0;
    });
  }
  // Runs `f` with a display context, then the actions it queued.
  template <class F>
  auto on_display(F&& f) {
    return with([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      if constexpr (std::is_void_v<decltype(f(display))>) {
        f(display);
        context.hooks.run_actions(context);
      } else {
        auto out = f(display);
        context.hooks.run_actions(context);
        return out;
      }
    });
  }
  std::vector<std::string> traces() { return std::exchange(player.log->traces, {}); }
};

// An audio backend that plays every sound for ever and says which started
// and stopped.
struct SoundEvents {
  std::vector<std::string> events;  // "start <sound slot>", "stop <sound slot>"
};
class RecordingSounds final : public NullAudioBackend {
public:
  explicit RecordingSounds(std::shared_ptr<SoundEvents> log) : log_(std::move(log)) {}
  base::Result<SoundInstanceHandle, AudioError> start_sound(SoundHandle sound, const swf::SoundInfo&) override {
    const SoundInstanceHandle instance{SlotKey{next_++, 1}};
    sound_of_.push_back(sound.key.index);
    log_->events.push_back("start " + std::to_string(sound.key.index));
    return instance;
  }
  void stop_sound(SoundInstanceHandle instance) override {
    log_->events.push_back("stop " + std::to_string(sound_of_.at(instance.key.index - 1)));
  }
  bool is_instance_active(SoundInstanceHandle) const override { return true; }

private:
  std::shared_ptr<SoundEvents> log_;
  std::vector<std::uint32_t> sound_of_;
  std::uint32_t next_ = 1;
};

// The slot number of each sound id's registered handle.
inline std::string slot_of(AssembledPlayer& p, std::uint16_t id) {
  return p.with([&](UpdateContext& context) {
    const MovieLibrary* library = context.library.library_for_movie(context.root_movie);
    return std::to_string(library->character_by_id(id)->sound_handle->key.index);
  });
}

}  // namespace kestrune::test
