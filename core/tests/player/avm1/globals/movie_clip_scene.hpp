#pragma once
// A real player for the MovieClip tests: a 5-frame root holding "clip2" (a
// 10-frame sprite exported as "sym", labelled "middle" at frame 4) at
// timeline depth 1 and a shape at depth 2, and exporting "box" (a sprite of
// a red square of 100 pixels with its corner at the origin, for the tests
// that need drawn content). Each run queues the test's code on the root and
// plays one frame; the code reports through trace.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../clip_movie.hpp"
#include "clip_actions_fixture.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "navigation_fakes.hpp"
#include "swf/write/writer.hpp"

namespace kestrune::avm1::testing {

// A value pushed by a script.
using Arg = std::function<void(Code&)>;
inline Arg n(double v) {
  return [v](Code& c) { c.push_num(v); };
}
inline Arg s(std::string text) {
  return [text](Code& c) { c.push_str(text); };
}
inline Arg b(bool v) {
  return [v](Code& c) { c.push_bool(v); };
}
inline Arg undef() {
  return [](Code& c) { c.push_undefined(); };
}
inline Arg null_value() {
  return [](Code& c) { c.push_null(); };
}
// The value of a variable or path ("clip2", "_root.clip2._x").
inline Arg var(std::string path) {
  return [path](Code& c) { c.push_str(path).op(ActionCode::GetVariable); };
}
// An object literal.
inline Arg obj(std::vector<std::pair<std::string, Arg>> members) {
  return [members](Code& c) {
    for (const auto& [name, value] : members) {
      c.push_str(name);
      value(c);
    }
    c.push_int(static_cast<std::int32_t>(members.size())).op(ActionCode::InitObject);
  };
}
// object.method(args), its result left on the stack.
inline Arg call(Arg object, std::string method, std::vector<Arg> args = {}) {
  return [object, method, args](Code& c) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) (*it)(c);
    c.push_int(static_cast<std::int32_t>(args.size()));
    object(c);
    c.push_str(method).op(ActionCode::CallMethod);
  };
}
inline Code& trace(Code& c, const Arg& value) {
  value(c);
  return c.op(ActionCode::Trace);
}
inline Code& run(Code& c, const Arg& value) {
  value(c);
  return c.op(ActionCode::Pop);
}
inline Code& set_member(Code& c, const Arg& object, std::string name, const Arg& value) {
  object(c);
  c.push_str(name);
  value(c);
  return c.op(ActionCode::SetMember);
}
inline Arg get_member(Arg object, std::string name) {
  return [object, name](Code& c) {
    object(c);
    c.push_str(name).op(ActionCode::GetMember);
  };
}
// An anonymous function of `body`.
inline Arg function(Code body) {
  return [body](Code& c) { c.define_function("", {}, body); };
}
inline Code& set(Code& c, std::string path, const Arg& value) {
  c.push_str(path);
  value(c);
  return c.op(ActionCode::SetVariable);
}

// A DefineShape tag of a red square of 2000 twips with its corner at the origin.
inline std::vector<std::uint8_t> square_shape_tag(std::uint16_t id) {
  swf::DefineShape shape;
  shape.version = 1;
  shape.id = id;
  shape.shape_bounds = swf::Rectangle{swf::Twips(0), swf::Twips(2000), swf::Twips(0), swf::Twips(2000)};
  shape.edge_bounds = shape.shape_bounds;
  shape.styles.fill_styles = {swf::ColorFill{swf::Color{255, 0, 0, 255}}};
  swf::StyleChangeData start;
  start.move_to = swf::Point{swf::Twips(0), swf::Twips(0)};
  start.fill_style_1 = 1;
  shape.shape_records = {swf::StyleChange(std::move(start)), swf::StraightEdge{{swf::Twips(2000), swf::Twips(0)}},
                         swf::StraightEdge{{swf::Twips(0), swf::Twips(2000)}},
                         swf::StraightEdge{{swf::Twips(-2000), swf::Twips(0)}},
                         swf::StraightEdge{{swf::Twips(0), swf::Twips(-2000)}}};
  std::vector<std::uint8_t> bytes;
  swf::write::Writer writer(bytes, 8);
  if (!writer.write_tag(swf::Tag(std::move(shape)))) return {};
  return bytes;
}

inline std::shared_ptr<const SwfMovie> scene_movie(std::uint8_t version) {
  Tags tags;
  tags.raw(square_shape_tag(4));
  Tags box;
  kestrune::test::place2(box, {.depth = 1, .id = 4});
  box.show_frame();
  tags.define_sprite(5, 1, box.end());
  kestrune::test::export_asset(tags, 5, "box");
  tags.raw(sprite(2, 10, 10, "middle").bytes());
  kestrune::test::export_asset(tags, 2, "sym");
  tags.define_shape(3);
  kestrune::test::place2(tags, {.depth = 1, .id = 2, .translate = std::pair{200, 400}, .name = "clip2"});
  kestrune::test::place2(tags, {.depth = 2, .id = 3});
  for (int frame = 1; frame <= 5; ++frame) tags.show_frame();
  auto movie = std::make_shared<SwfMovie>(*kestrune::test::movie_of(tags.end(), {.version = version, .frames = 5}));
  movie->compressed_len = 777;
  return movie;
}

class ClipScene {
public:
  // `configure` runs after the recording navigation is installed, to replace it.
  explicit ClipScene(std::uint8_t version = 8, std::optional<std::chrono::nanoseconds> script_time_limit = {},
                     const std::function<void(PlayerBuilder&)>& configure = {})
      : version_(version),
        log_(std::make_shared<kestrune::testing::NavigationLog>()),
        player_(scene_movie(version), [&](PlayerBuilder& builder) {
          kestrune::testing::record_navigation(builder, log_);
          if (script_time_limit) builder.with_script_time_limit(*script_time_limit);
          if (configure) configure(builder);
        }) {
    player_.step();
  }

  // Runs the code as the root's frame code; the traces it made.
  std::vector<std::string> run(const Code& code) {
    const std::size_t before = player_.player.log->traces.size();
    player_.with([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      context.hooks.display.queue_avm1_action(display, kestrune::test::root_of(context).as_display_object(),
                                              code.slice(version_));
    });
    player_.step();
    const auto& traces = player_.player.log->traces;
    return {traces.begin() + static_cast<std::ptrdiff_t>(before), traces.end()};
  }
  std::vector<std::string> run(const std::function<void(Code&)>& build) { return run(code(build)); }

  kestrune::test::TimelinePlayer& player() { return player_; }
  const kestrune::testing::NavigationLog& navigation() const { return *log_; }

private:
  std::uint8_t version_;
  std::shared_ptr<kestrune::testing::NavigationLog> log_;
  kestrune::test::TimelinePlayer player_;
};

// The object held by the root's variable `name`; none when it holds none.
inline std::optional<Object> root_variable_object(UpdateContext& context, std::string_view name) {
  const DisplayObject root = kestrune::test::root_of(context).as_display_object();
  PlayerContext player(context);
  Activation activation = clip_activation(player.get(), "test", avm1::handle_of(root), 8);
  const auto root_object = Object::from_handle(root.get().avm1_object);
  const auto value = root_object->get(activation, AvmString::new_utf8(context.mc, name));
  if (!value) return std::nullopt;
  return value->as_object();
}

using Traces = std::vector<std::string>;

}  // namespace kestrune::avm1::testing
