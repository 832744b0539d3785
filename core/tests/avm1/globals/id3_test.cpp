/*
 * Feeds ID3 tags, built in memory or damaged on purpose, to a script Sound object and checks the
 * id3 property that results. Sounds come from sound_with_handler, whose onID3 handler writes to
 * the player's trace list, so the traces show whether and how often script was told. The last test
 * separates bytes that hold no readable tag from a readable tag without usable frames.
 */
#include <gtest/gtest.h>

#include "id3_tags.hpp"
#include "system_fakes.hpp"
#include "calls.hpp"
#include "core/avm1/globals/id3.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;
using kestrune::testing::Id3TagBuilder;

// A call without arguments is traced as "-", so it can't be mistaken for one that passes a value.
Result<Value> record_id3(Activation& act, Object, std::span<const Value> args) {
  act.context().player.avm_trace("onID3 " + (args.empty() ? std::string("-") : text_of(act, args[0])));
  return Value();
}

// The handler is in place before the sound is returned, so a later apply_id3 finds it.
Value sound_with_handler(Activation& act) {
  const Value sound = construct(act, global(act, "Sound"), {});
  sound.as_object_unchecked()
      .set(act, interned(act.context(), "onID3"), Value(native_fn(act.context(), record_id3)))
      .value();
  return sound;
}

TEST(Id3Object, TextFramesGiveIdAndFriendlyNames) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value sound = sound_with_handler(act);
    const auto file = Id3TagBuilder().text("TIT2", "Tick").text("TPE1", "Clockwork").text("TXXX", "x").bytes();
    ASSERT_TRUE(id3::apply_id3(act, sound.as_object_unchecked(), file).has_value());
    const Value tag = get(act, sound, "id3");
    EXPECT_EQ(show(act, get(act, tag, "TIT2")), "'Tick'");
    EXPECT_EQ(show(act, get(act, tag, "songname")), "'Tick'");
    EXPECT_EQ(show(act, get(act, tag, "TPE1")), "'Clockwork'");
    EXPECT_EQ(show(act, get(act, tag, "artist")), "'Clockwork'");
    // Two text frames give two names each; the TXXX frame adds no key.
    EXPECT_EQ(tag.as_object_unchecked().get_keys(act, true).size(), 4u);
    EXPECT_EQ(h.player.traces, std::vector<std::string>{"onID3 true"});
  });
}

TEST(Id3Object, CommentsCollectIntoOneArrayAndASecondLoadKeepsTheFirstObject) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value sound = sound_with_handler(act);
    const auto file = Id3TagBuilder().comment("first").comment("second").bytes();
    ASSERT_TRUE(id3::apply_id3(act, sound.as_object_unchecked(), file).has_value());
    const Value tag = get(act, sound, "id3");
    EXPECT_EQ(show(act, get(act, tag, "COMM")), "['first'|'second']");
    // Both names lead to the same array, not to two equal ones.
    EXPECT_TRUE(same(get(act, tag, "COMM"), get(act, tag, "comment")));
    // A second tag calls the handler again, hence two traces, but script that kept the first id3
    // object still holds the current one.
    const auto again = Id3TagBuilder().text("TIT2", "Other").bytes();
    ASSERT_TRUE(id3::apply_id3(act, sound.as_object_unchecked(), again).has_value());
    EXPECT_TRUE(same(get(act, sound, "id3"), tag));
    EXPECT_EQ(h.player.traces.size(), 2u);
  });
}

TEST(Id3Object, NoTagOrABrokenOneAddsNothing) {
  const std::vector<std::uint8_t> plain(64, 0xFF);
  auto truncated = Id3TagBuilder().text("TIT2", "Tick").bytes(0);
  truncated.resize(truncated.size() - 3);
  auto oversized = Id3TagBuilder().text("TIT2", "Tick").bytes();
  // Byte 6 is the highest of the header's four size bytes, which carry seven bits each: 0x7F there
  // means 127 * 2^21, about 266 million bytes.
  oversized[6] = 0x7F;  // a size far past the bytes
  // A compressed frame declaring 2.4 GB of decoded text.
  const std::vector<std::uint8_t> inflating = {'I',  'D',  '3',  3,    0,    0,    0,    0,    0,    0x1a, 'T',
                                               'I',  'T',  '2',  0,    0,    0,    0x10, 0,    0x80, 0x90, 0,
                                               0,    0xc9, 0x78, 0x9c, 0x63, 0x70, 0x1c, 0x26, 0,    0,    0xf1,
                                               0x6a, 0x32, 0xc9, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  // The length is passed because the data holds zero bytes; without it the string would end at the
  // first one and be empty.
  const auto picture_only = Id3TagBuilder().frame("APIC", std::string("\0image/png\0\x03\0", 13)).bytes();
  for (const auto& file : {plain, truncated, oversized, inflating, std::vector<std::uint8_t>{}}) {
    EXPECT_FALSE(id3::read_tag(file).has_value());
    // A new harness for each input keeps the trace check limited to that input.
    Harness h;
    h.mutate([&](Context& cx, TestRoot&) {
      Activation act = make_activation(cx, h, 8);
      const Value sound = sound_with_handler(act);
      // An unreadable tag is no script error: the call succeeds, but it sets no property and calls
      // no handler.
      ASSERT_TRUE(id3::apply_id3(act, sound.as_object_unchecked(), file).has_value());
      EXPECT_FALSE(sound.as_object_unchecked().has_property(act, interned(cx, "id3")));
      EXPECT_TRUE(h.player.traces.empty());
    });
  }
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value sound = sound_with_handler(act);
    ASSERT_TRUE(id3::apply_id3(act, sound.as_object_unchecked(), picture_only).has_value());
    // The tag itself was readable, so the id3 object exists, though without keys.
    EXPECT_TRUE(get(act, sound, "id3").as_object_unchecked().get_keys(act, true).empty());
  });
}

}  // namespace
}  // namespace kestrune::avm1
