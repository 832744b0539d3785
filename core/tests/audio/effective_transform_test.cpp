#include <gtest/gtest.h>

#include "audio_fixture.hpp"

namespace kestrune::test {
namespace {

struct GainCase {
  const char* name;
  std::vector<SoundTransform> chain;  // the owner first, then its ancestors
  SoundTransform global;
  SoundGains gains;
};

TEST(EffectiveSoundTransform, CombinesTheOwnersChainInnermostFirstThenTheGlobalTransform) {
  const GainCase cases[] = {
      {"neutral", {SoundTransform{}, SoundTransform{}}, {}, {1.0f, 0.0f, 0.0f, 1.0f}},
      {"50 in 50", {volume(50), volume(50)}, {}, {0.25f, 0.0f, 0.0f, 0.25f}},
      {"33 in 33 truncates per level", {volume(33), volume(33)}, {}, {0.1f, 0.0f, 0.0f, 0.1f}},
      {"three levels of 101", {volume(101), volume(101), volume(101)}, {}, {1.03f, 0.0f, 0.0f, 1.03f}},
      {"a negative volume loses its sign", {volume(-50)}, {}, {0.5f, 0.0f, 0.0f, 0.5f}},
      {"a global volume of 0", {volume(80), mix(10, 20, 30, 40)}, volume(0), {0.0f, 0.0f, 0.0f, 0.0f}},
      {"the outer level multiplies from the left", {mix(0, 100, 100, 0), mix(50, 50, 0, 100)}, {},
       {0.5f, 0.5f, 1.0f, 0.0f}},
      {"the other order", {mix(50, 50, 0, 100), mix(0, 100, 100, 0)}, {}, {0.0f, 1.0f, 0.5f, 0.5f}},
      {"a mix of -1 keeps its low 30 bits", {mix(-1, 0, 0, 100)}, {}, {-0.01f, 0.0f, 0.0f, 1.0f}},
      {"and wraps with the volume",
       {SoundTransform{.volume = 50, .left_to_left = -1}},
       {},
       {2147483648.0f / 10000.0f, 0.0f, 0.0f, 0.5f}},
  };
  for (const GainCase& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFixture f;
    f.manager.global_transform = c.global;
    f.display.run([&](DisplayContext& ctx) {
      const auto clips = f.chain(ctx, c.chain);
      const SoundInstance entry{.owner = SoundOwner(clips.front().node)};
      EXPECT_EQ(audio::effective_sound_transform(f.manager, f.owners, entry), c.gains);
    });
  }
}

TEST(EffectiveSoundTransform, AnEntryWithoutOwnerGetsTheGlobalTransformAlone) {
  SoundFixture f;
  f.manager.global_transform = volume(80);
  EXPECT_EQ(audio::effective_sound_transform(f.manager, f.owners, SoundInstance{}),
            (SoundGains{0.8f, 0.0f, 0.0f, 0.8f}));
}

TEST(EffectiveSoundTransform, ExtremePercentagesWrapWithoutFailing) {
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  const SoundTransform t = audio::combine(SoundTransform{lo, lo, lo, lo, lo}, SoundTransform{lo, hi, lo, hi, lo});
  for (const std::int32_t v : {t.volume, t.left_to_left, t.left_to_right, t.right_to_left, t.right_to_right}) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 0x3FFFFFFF);
  }
  // lo * lo / 100, cut to 30 bits.
  EXPECT_EQ(t.volume, static_cast<std::int32_t>((std::uint64_t{1} << 62) / 100 & 0x3FFFFFFF));
}

}  // namespace
}  // namespace kestrune::test
