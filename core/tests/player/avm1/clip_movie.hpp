#pragma once
// A movie for the tests of actions that address clips, on a real display
// list: a 20-frame root labelled "start" at frame 7 holding a 10-frame clip
// "clip2" (at 5, 10 pixels), a button "btn", clips whose sprites declare 10
// frames but hold only 4 or 5 ("part4", "part5") and a clip "dyn" at the
// first script depth, 16,384. Frame 1's code is the test's; the helpers
// write the actions the test kit's Code has no builder for.
#include <functional>
#include <string>
#include <vector>

#include "timeline_fixture.hpp"
#include "core/avm1/display_list_host.hpp"
#include "../../avm1/harness.hpp"

namespace kestrune::avm1::testing {

using kestrune::test::Tags;
using swf::avm1::ActionCode;

inline std::vector<std::uint8_t> cstr(std::string_view s) {
  std::vector<std::uint8_t> out(s.begin(), s.end());
  out.push_back(0);
  return out;
}
inline Code& set_target(Code& c, std::string_view path) { return c.raw(0x8B, cstr(path)); }
inline Code& goto_label(Code& c, std::string_view label) { return c.raw(0x8C, cstr(label)); }
inline Code& goto_frame(Code& c, std::uint16_t index) {
  return c.raw(0x81, {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)});
}
inline Code& goto_frame2(Code& c, bool play, std::uint16_t bias = 0) {
  if (bias == 0) return c.raw(0x9F, {static_cast<std::uint8_t>(play)});
  return c.raw(0x9F, {static_cast<std::uint8_t>(play | 0x02), static_cast<std::uint8_t>(bias),
                      static_cast<std::uint8_t>(bias >> 8)});
}
inline Code& wait_for_frame2(Code& c, std::uint8_t skip) { return c.raw(0x8D, {skip}); }
inline Code& trace_text(Code& c, std::string_view text) { return c.push_str(text).op(ActionCode::Trace); }

inline Tags sprite(std::uint16_t id, std::uint16_t declared, int shown, std::optional<std::string_view> label = {}) {
  Tags body;
  for (int i = 0; i < shown; ++i) {
    if (label && i == 3) body.frame_label(*label);
    body.show_frame();
  }
  return Tags().define_sprite(id, declared, body.end());
}

inline std::shared_ptr<const SwfMovie> clip_movie(std::uint8_t version, const Code& code) {
  Tags tags;
  tags.raw(sprite(2, 10, 10, "middle").bytes());
  tags.raw(sprite(3, 10, 4).bytes());
  tags.raw(sprite(4, 10, 5).bytes());
  tags.tag(34, Tags().u16(5).u8(0).u16(0).u8(0));  // an empty button
  kestrune::test::place2(tags, {.depth = 1, .id = 2, .translate = std::pair{100, 200}, .name = "clip2"});
  kestrune::test::place2(tags, {.depth = 16384, .id = 2, .name = "dyn"});
  kestrune::test::place2(tags, {.depth = 2, .id = 5, .name = "btn"});
  kestrune::test::place2(tags, {.depth = 3, .id = 3, .name = "part4"});
  kestrune::test::place2(tags, {.depth = 4, .id = 4, .name = "part5"});
  kestrune::test::do_action(tags, code.bytes()).show_frame();
  for (std::uint16_t frame = 2; frame <= 20; ++frame) {
    if (frame == 7) tags.frame_label("start");
    tags.show_frame();
  }
  return kestrune::test::movie_of(tags.end(), {.version = version, .frames = 20});
}

// What the first frame left.
struct Outcome {
  std::uint16_t root_frame = 0;
  bool root_playing = false;
  std::uint16_t clip2_frame = 0;
  bool dyn_present = false;
  std::vector<std::string> traces;
  struct Drag {
    std::string name;
    bool lock_center = false;
    swf::Rectangle constraint;
  };
  std::optional<Drag> drag;
};

inline std::string name_of(DisplayObject object) {
  const auto& name = object.get().base.name;
  return name ? std::string(name->as_wstr().to_utf8_lossy().view()) : std::string();
}

// Runs the movie's first frame (the code runs at its end); `configure` may
// give the player other backends.
inline Outcome run_first_frame(std::uint8_t version, const Code& code,
                               const std::function<void(PlayerBuilder&)>& configure = {}) {
  kestrune::test::TimelinePlayer player(clip_movie(version, code), configure);
  player.step();
  Outcome out;
  out.root_frame = player.frame();
  out.root_playing = player.playing();
  player.with([&](UpdateContext& context) {
    const DisplayObject root = kestrune::test::root_of(context).as_display_object();
    const auto child = root.get().children->child_at_depth(1);
    out.clip2_frame = child ? MovieClip::expect(*child).current_frame() : std::uint16_t{0};
    out.dyn_present = root.get().children->child_at_depth(16384).has_value();
    if (context.drag) {
      const DisplayObject dragged = display_object_of(DisplayHandle{context.drag->display_object});
      out.drag = Outcome::Drag{name_of(dragged), context.drag->lock_center, context.drag->constraint};
    }
  });
  out.traces = player.player.log->traces;
  return out;
}

inline Code code(const std::function<void(Code&)>& build) {
  Code c;
  build(c);
  return c;
}

}  // namespace kestrune::avm1::testing
