#pragma once
// Timelines for the frame tests: display tags written byte by byte, a test
// player around a movie of them, and the dump of a clip's display list
// (depth:character, in depth order) after each frame.
#include <string>
#include <vector>

#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/update_context.hpp"
#include "player_fixture.hpp"
#include "preload_fixture.hpp"

namespace kestrune::test {

// Bits, most significant first, as SWF records pack them.
class Bits {
public:
  Bits& put(std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t i = count; i-- > 0;) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
      used_ = (used_ + 1) % 8;
    }
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t used_ = 0;
};

// A translation-only matrix record (tx, ty in twips, each within 16 bits).
inline std::vector<std::uint8_t> translate_matrix(std::int32_t tx, std::int32_t ty) {
  Bits bits;
  bits.put(0, 1).put(0, 1).put(17, 5);
  bits.put(static_cast<std::uint32_t>(tx) & 0x1FFFF, 17).put(static_cast<std::uint32_t>(ty) & 0x1FFFF, 17);
  return bits.bytes();
}

struct Place {
  std::uint16_t depth = 1;
  std::optional<std::uint16_t> id{};  // none: a Modify
  bool move = false;                // with an id: Replace
  std::optional<std::pair<std::int32_t, std::int32_t>> translate{};
  std::optional<std::uint16_t> ratio{};
  std::optional<std::string> name{};
  std::optional<std::uint16_t> clip_depth{};
};

inline Tags place2_body(const Place& p) {
  std::uint8_t flags = 0;
  if (p.move || !p.id) flags |= 0x01;
  if (p.id) flags |= 0x02;
  if (p.translate) flags |= 0x04;
  if (p.ratio) flags |= 0x10;
  if (p.name) flags |= 0x20;
  if (p.clip_depth) flags |= 0x40;
  Tags body;
  body.u8(flags).u16(p.depth);
  if (p.id) body.u16(*p.id);
  if (p.translate) body.raw(translate_matrix(p.translate->first, p.translate->second));
  if (p.ratio) body.u16(*p.ratio);
  if (p.name) body.str(*p.name);
  if (p.clip_depth) body.u16(*p.clip_depth);
  return body;
}

// A sprite body of `frames` empty frames.
inline Tags sprite_of(std::uint16_t frames) {
  Tags sprite;
  for (std::uint16_t i = 0; i < frames; ++i) sprite.show_frame();
  return sprite.end();
}
// DefineText: id, empty bounds, identity matrix, no glyph or advance bits, end.
inline Tags& define_text(Tags& tags, std::uint16_t id) {
  return tags.tag(11, Tags().u16(id).u8(0).u8(0).u8(0).u8(0).u8(0));
}
// DefineMorphShape without styles or edges: id, two empty bounds, the
// offset of the end edges, no fill or line styles, two empty edge lists.
inline Tags& define_morph_shape(Tags& tags, std::uint16_t id) {
  return tags.tag(46, Tags().u16(id).u8(0).u8(0).u32(4).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0));
}

inline Tags& place2(Tags& tags, const Place& p) { return tags.tag(26, place2_body(p)); }
inline Tags& remove2(Tags& tags, std::uint16_t depth) { return tags.tag(28, Tags().u16(depth)); }
inline Tags& do_action(Tags& tags, std::vector<std::uint8_t> code) { return tags.tag(12, Tags().raw(code)); }

// "depth:character" for each timeline child in depth order; "-" when none.
inline std::string depth_dump(DisplayObject container) {
  std::string out;
  for (const auto& [depth, child] : container.get().children->depth_list) {
    if (!out.empty()) out += ' ';
    out += std::to_string(depth) + ":" + std::to_string(child.get().character_id);
  }
  return out.empty() ? "-" : out;
}

// depth_dump with each clip's own children in brackets, and its frame:
// "1:50@2[1:1 2:2]".
inline std::string tree_dump(DisplayObject container, int levels = 16) {
  std::string out;
  for (const auto& [depth, child] : container.get().children->depth_list) {
    if (!out.empty()) out += ' ';
    out += std::to_string(depth) + ":" + std::to_string(child.get().character_id);
    if (const auto clip = MovieClip::from(child)) out += "@" + std::to_string(clip->current_frame());
    if (child.get().children && !child.get().children->depth_list.empty() && levels > 0) {
      out += "[" + tree_dump(child, levels - 1) + "]";
    }
  }
  return out.empty() ? "-" : out;
}

inline MovieClip root_of(UpdateContext& context) {
  return MovieClip::expect(*context.display_stage->get().children->child_at_depth(0));
}

// A player of `movie` whose root plays one frame per step.
struct TimelinePlayer {
  explicit TimelinePlayer(std::shared_ptr<const SwfMovie> movie,
                          const std::function<void(PlayerBuilder&)>& configure = {})
      : player(testing::make_test_player([&](PlayerBuilder& b) {
          b.with_movie(std::move(movie));
          if (configure) configure(b);
        })) {}

  template <class F>
  auto with(F&& f) {
    return player.lock()->with_context([&](UpdateContext& context) { return f(context); });
  }
  void step() { player.lock()->run_frame(); }
  std::string dump() {
    return with([](UpdateContext& context) { return depth_dump(root_of(context).as_display_object()); });
  }
  std::string tree() {
    return with([](UpdateContext& context) { return tree_dump(root_of(context).as_display_object()); });
  }
  std::uint16_t frame() {
    return with([](UpdateContext& context) { return root_of(context).current_frame(); });
  }
  bool playing() {
    return with([](UpdateContext& context) { return root_of(context).has_flag(movie_clip_flags::PLAYING); });
  }
  // "frame: dump" after each of `frames` steps.
  std::vector<std::string> run(int frames) {
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
      step();
      out.push_back(std::to_string(frame()) + ": " + dump());
    }
    return out;
  }

  testing::TestPlayer player;
};

}  // namespace kestrune::test
