/*
 * Checks how the percentages of a sound entry's owner, the owner's ancestors and the manager's
 * global transform fold into four channel gains. Table cases build a chain of clips in a
 * SoundFixture and compare the result with exact floats, while another case feeds extreme integers
 * straight into the combining step. A seeded random test then runs the pass over the whole sound
 * list against the walk for a single entry and demands identical bits. Clips are built and read
 * inside the same display.run callback, which supplies their context.
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>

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
  // Each level divides by 100 in integers, so truncation adds up: 33 * 33 / 100 gives 10, and 101
  // three times gives 102, then 103. The mixes multiply as 2x2 matrices, so order matters. A mix
  // of -1 cut to 30 bits is 1073741823; times a volume of 100 it wraps in 32 bits to -100, which
  // over 10000 is -0.01. Times 50 it wraps to 2147483598, which a float rounds to 2147483648.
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
      // The front clip is the owner, so the walk from it passes through the rest of the chain.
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
  // INT32_MIN squared is 2^62, so the product needs 64 bits before the division and the cut to 30
  // bits.
  const SoundTransform t = audio::combine(SoundTransform{lo, lo, lo, lo, lo}, SoundTransform{lo, hi, lo, hi, lo});
  for (const std::int32_t v : {t.volume, t.left_to_left, t.left_to_right, t.right_to_left, t.right_to_right}) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 0x3FFFFFFF);
  }
  // lo * lo / 100, cut to 30 bits.
  EXPECT_EQ(t.volume, static_cast<std::int32_t>((std::uint64_t{1} << 62) / 100 & 0x3FFFFFFF));
}


// The same display list read one level at a time, through the walk every
// reader without a walk of its own gets.
class LevelByLevel final : public SoundOwners {
public:
  // Keeps only a reference, so the wrapped reader must outlive this object. The ancestor walk is
  // not overridden here, which is what leaves it to the base class.
  explicit LevelByLevel(const SoundOwners& inner) : inner_(inner) {}
  SoundLevel level(SoundOwner object) const override { return inner_.level(object); }
  bool same_name_and_path(SoundOwner a, SoundOwner b) const override { return inner_.same_name_and_path(a, b); }
  std::optional<StreamClip> stream_clip(SoundOwner object) const override { return inner_.stream_clip(object); }

private:
  const SoundOwners& inner_;
};

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0 and accepts a NaN that
// matches itself.
bool same_bits(const SoundGains& a, const SoundGains& b) {
  const auto bits = [](const SoundGains& g) {
    return std::array{std::bit_cast<std::uint32_t>(g.left_to_left), std::bit_cast<std::uint32_t>(g.left_to_right),
                      std::bit_cast<std::uint32_t>(g.right_to_left), std::bit_cast<std::uint32_t>(g.right_to_right)};
  };
  return bits(a) == bits(b);
}

TEST(EffectiveSoundTransform, TheListPassGivesEachEntrysOwnWalkBitForBit) {
  // The fixed seed makes each run draw the same numbers, so a failing round can be repeated.
  std::mt19937 random(97);
  // Percentages as scripts leave them, wrapping extremes included.
  const std::int32_t percents[] = {0, 1, 33, 50, 99, 100, 101, -1, -50, 250, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()};
  const auto percent = [&] { return percents[random() % std::size(percents)]; };
  const auto transform = [&] {
    return SoundTransform{percent(), percent(), percent(), percent(), percent()};
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    SoundFixture f;
    f.manager.global_transform = random() % 2 ? transform() : SoundTransform{};
    f.display.run([&](DisplayContext& ctx) {
      // A forest: each clip's parent is an earlier clip or none.
      std::vector<DisplayObject> clips;
      for (int i = 0; i < 40; ++i) {
        const DisplayObject clip = MovieClip::new_empty(ctx.mc, f.display.avm1_movie).as_display_object();
        clip.write(ctx.mc).base.sound_transform = transform();
        // One clip in eight stays a root. Parents come only from clips already in the list, so no
        // cycle can form and each walk ends.
        if (!clips.empty() && random() % 8 != 0) clip.write(ctx.mc).base.parent = clips[random() % clips.size()];
        clips.push_back(clip);
      }
      // Few owners and own transforms, so that entries repeat them.
      const SoundTransform own[] = {SoundTransform{}, transform(), transform()};
      for (std::uint32_t i = 0; i < AudioManager::kMaxSounds; ++i) {
        std::optional<SoundOwner> owner;
        // One entry in six has no owner; the others draw from the last six clips, indices 34 to
        // 39.
        if (random() % 6 != 0) owner = SoundOwner(clips[clips.size() - 1 - random() % 6].node);
        f.manager.append(SoundInstance{.owner = owner,
                                       .instance = SoundInstanceHandle{SlotKey{i, 1}},
                                       .transform = own[random() % std::size(own)]});
      }
      const LevelByLevel plain(f.owners);
      const audio::ListGains listed = audio::effective_gains(f.manager, f.owners);
      // The gains are matched to the entries by index below, so a length mismatch has to end the
      // test first.
      ASSERT_EQ(listed.gains().size(), f.manager.size());
      for (std::size_t i = 0; i < listed.gains().size(); ++i) {
        const SoundGains alone = audio::effective_sound_transform(f.manager, plain, f.manager.sounds()[i]);
        EXPECT_TRUE(same_bits(listed.gains()[i], alone)) << "entry " << i;
      }
    });
  }
}

}  // namespace
}  // namespace kestrune::test
