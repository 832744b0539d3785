// MovieClip.currentLabels over a root clip of 1,000 labels: each read
// builds a new Array of new FrameLabels.
#include <benchmark/benchmark.h>

#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "short_tag_writer.hpp"

namespace avm2_movie_clip_labels_bench {

using namespace kestrune;

// Used both as the count written into the tag and as the number of entries that follow it; the two
// must agree, since the count tells a reader where the list ends.
constexpr int kLabels = 1000;

// Writes seven bits per byte, lowest first. For 1000 the low bits are 0x68 and 7 remains, giving
// the bytes E8 07. The do-while makes 0 still write one byte.
void encoded_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  do {
    const auto low = static_cast<std::uint8_t>(v & 0x7F);
    v >>= 7;
    // v is already shifted here, so the high bit is set exactly when more bytes follow.
    out.push_back(v ? (low | 0x80) : low);
  } while (v);
}

// One scene "" and 1,000 labels "label<n>" on the root's one frame.
std::shared_ptr<const SwfMovie> thousand_labels() {
  std::vector<std::uint8_t> body;
  // The scene list: a count of 1, then frame offset 0, then the lone zero byte that ends an empty
  // name.
  encoded_u32(body, 1);
  encoded_u32(body, 0);
  body.push_back(0);
  encoded_u32(body, kLabels);
  for (int i = 0; i < kLabels; ++i) {
    // Each label carries frame number 0, the only frame there is.
    encoded_u32(body, 0);
    const std::string name = "label" + std::to_string(i);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
  }
  kestrune::test::ShortTagWriter w;
  // The low six bits, 0x3F, announce a separate 32-bit length, which the short form could not
  // hold.
  w.u16(86 << 6 | 0x3F);  // DefineSceneAndFrameLabelData, long form
  const auto length = static_cast<std::uint32_t>(body.size());
  // Low half first, as SWF is little-endian. The body is 9,895 bytes here, so the high half is 0.
  w.u16(static_cast<std::uint16_t>(length));
  w.u16(static_cast<std::uint16_t>(length >> 16));
  w.bytes.insert(w.bytes.end(), body.begin(), body.end());
  w.tag(1, {});
  w.tag(0, {});
  return kestrune::test::one_frame_as3_movie(w, "file:///thousand_labels.swf");
}

void BM_CurrentLabelsOfAThousandLabels(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(thousand_labels()).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  std::size_t labels = 0;
  for (auto _ : state) {
    // The context is entered anew for each read, so finding the root and its object is part of the
    // time.
    player->with_context([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      // Both optionals are dereferenced unchecked: the root must be at depth 0 and have its AVM2
      // object, which is why a frame is run before the loop.
      const DisplayObject root = *context.display_stage->get().children->child_at_depth(0);
      const avm2::Value receiver(avm2::Object::from_handle(*root.get().avm2_object));
      const auto array = avm2::globals::flash::display::movie_clip::get_current_labels(cx, receiver, {});
      if (!array || !array->is_object()) state.SkipWithError("currentLabels gave no Array");
      const auto length = array ? array->get_public_property(cx.intern("length"), cx) : avm2::Result<avm2::Value>();
      labels = length && length->is_integer() ? static_cast<std::size_t>(length->as_integer()) : 0;
    });
  }
  state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_CurrentLabelsOfAThousandLabels)->Unit(benchmark::kMicrosecond);

}  // namespace avm2_movie_clip_labels_bench
