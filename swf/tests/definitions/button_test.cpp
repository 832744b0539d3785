/*
 * Checks the readers of button tag bodies: records, actions, colour transforms and sounds. Shared
 * helpers write records and the start of a DefineButton2 body, and the tests append what they
 * examine. Much of the file is about where a list ends: a zero byte closes the records, a zero
 * size marks the last action, and missing sound entries count as absent.
 */
#include "swf/definitions/button.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

// Copies the bytes into a vector so that EXPECT_EQ can compare and print them whole.
std::vector<std::uint8_t> to_vector(swf::Bytes bytes) { return {bytes.begin(), bytes.end()}; }

// A record with the given flags showing character 2 at depth 1, identity matrix.
void append_record(ByteBuilder& body, std::uint8_t flags, bool with_cxform) {
  // Flags, id and depth are followed by one zero byte for the matrix. The colour transform adds
  // another zero byte and belongs in DefineButton2 records only, so passing the wrong value shifts
  // everything after it.
  body.u8(flags).u16(2).u16(1).empty_record();
  if (with_cxform) body.empty_record();
}

TEST(DefineButton, OneReleaseActionWithTheRestOfTheBody) {
  ByteBuilder body = ByteBuilder().u16(10);
  // The two top bits, 0xC0, are set to show that they are ignored: they must not turn up in the
  // states below.
  append_record(body, ButtonState::UP | ButtonState::HIT_TEST | 0xC0, false);
  body.u8(0);
  auto empty = swf::read_define_button(body.data());
  ASSERT_TRUE(empty) << error_message(empty);
  ASSERT_EQ(empty->records.size(), 1u);
  EXPECT_EQ(empty->records[0].states, ButtonState::UP | ButtonState::HIT_TEST);
  EXPECT_EQ(empty->records[0].color_transform, ColorTransform::identity());
  EXPECT_EQ(empty->records[0].blend_mode, BlendMode::Normal);
  // This tag stores no conditions, so the reader supplies one action with a fixed condition, even
  // when no action bytes follow.
  ASSERT_EQ(empty->actions.size(), 1u);
  EXPECT_EQ(empty->actions[0].conditions, ButtonActionCondition::OVER_DOWN_TO_OVER_UP);
  EXPECT_TRUE(empty->actions[0].action_data.empty());

  // Everything after the zero that ended the records becomes action data, taken as it stands.
  body.raw({0x07, 0x00});
  auto with_actions = swf::read_define_button(body.data());
  ASSERT_TRUE(with_actions);
  EXPECT_EQ(to_vector(with_actions->actions.at(0).action_data), (std::vector<std::uint8_t>{0x07, 0x00}));
}

TEST(ButtonRecord, FiltersAndBlendModeFollowTheFlagsInEitherVersion) {
  // A blur filter (id 1): blur x, blur y, passes.
  ByteBuilder body = ByteBuilder().u16(10);
  // 0x10 announces a filter list and 0x20 a blend mode. Both follow the record in that order and
  // are kept out of the states.
  append_record(body, 0x10 | 0x20 | ButtonState::DOWN, false);
  // One filter with id 1, blur sizes 1.0 and 2.0 in 16.16 fixed point, and one pass, which is
  // stored above the three low bits.
  body.u8(1).u8(1).u32(0x10000).u32(0x20000).u8(1 << 3);
  body.u8(3);  // Multiply
  body.u8(0);
  auto button = swf::read_define_button(body.data());
  ASSERT_TRUE(button) << error_message(button);
  const ButtonRecord& record = button->records.at(0);
  ASSERT_EQ(record.filters.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<BlurFilter>(record.filters[0]));
  EXPECT_EQ(record.blend_mode, BlendMode::Multiply);
  EXPECT_EQ(record.states, ButtonState::DOWN);

  // Code 1 also means Normal, and 14 is the highest valid code; 15 below is the first one refused.
  for (auto [code, mode] : {std::pair{1, BlendMode::Normal}, std::pair{14, BlendMode::HardLight}}) {
    ByteBuilder blend = ByteBuilder().u16(10);
    append_record(blend, 0x20 | ButtonState::UP, false);
    blend.u8(static_cast<std::uint8_t>(code)).u8(0);
    auto b = swf::read_define_button(blend.data());
    ASSERT_TRUE(b) << error_message(b);
    EXPECT_EQ(b->records.at(0).blend_mode, mode);
  }
  ByteBuilder bad = ByteBuilder().u16(10);
  append_record(bad, 0x20 | ButtonState::UP, false);
  bad.u8(15).u8(0);
  EXPECT_EQ(error_message(swf::read_define_button(bad.data())), "Invalid data: Invalid blend mode");
}

// Writes id, flags, action offset, one record with its colour transform, and the zero that ends
// the records: 13 bytes in all. Actions are appended after it.
ByteBuilder button2_header(std::uint16_t action_offset, std::uint8_t flags = 0) {
  ByteBuilder body = ByteBuilder().u16(11).u8(flags).u16(action_offset);
  append_record(body, ButtonState::OVER, true);
  body.u8(0);
  return body;
}

TEST(DefineButton2, ConditionActions) {
  ByteBuilder body = button2_header(99, 0x01);  // an offset pointing elsewhere is not used
  // The size counts itself and the conditions: 2 + 2 + 2 data bytes = 6. The key code sits in the
  // bits from 9 up, so 13 << 9 shares the field with the condition bit 0x0001.
  body.u16(6).u16(0x0001 | (13 << 9)).raw({0x01, 0x02});
  // Size 0 marks the last action, which takes all the bytes that remain.
  body.u16(0).u16(ButtonActionCondition::OVER_DOWN_TO_IDLE).raw({0x03, 0x04, 0x05});
  auto button = swf::read_define_button_2(body.data());
  ASSERT_TRUE(button) << error_message(button);
  EXPECT_TRUE(button->is_track_as_menu);
  ASSERT_EQ(button->records.size(), 1u);
  ASSERT_EQ(button->actions.size(), 2u);
  EXPECT_EQ(ButtonActionCondition::key_code(button->actions[0].conditions), 13);
  EXPECT_EQ(to_vector(button->actions[0].action_data), (std::vector<std::uint8_t>{0x01, 0x02}));
  EXPECT_EQ(button->actions[1].conditions, ButtonActionCondition::OVER_DOWN_TO_IDLE);
  EXPECT_EQ(to_vector(button->actions[1].action_data), (std::vector<std::uint8_t>{0x03, 0x04, 0x05}));
}

TEST(DefineButton2, ActionSizes) {
  // Offset 0: no actions, whatever follows.
  ByteBuilder none = button2_header(0);
  none.raw({1, 2, 3, 4, 5});
  auto no_actions = swf::read_define_button_2(none.data());
  ASSERT_TRUE(no_actions) << error_message(no_actions);
  EXPECT_TRUE(no_actions->actions.empty());

  struct Case {
    std::uint16_t size;
    std::size_t data_bytes;  // bytes after the action header
    const char* error;       // null: reads
  };
  // An action header alone is 4 bytes, so sizes 1 to 3 are too short even when enough bytes
  // follow. Size 10 asks for 6 data bytes: with none the data runs out, and with all 6 the next
  // action is missing, since only size 0 ends the list.
  for (const Case& c : {Case{1, 0, "Invalid data: Button action length is too short"},
                        Case{2, 4, "Invalid data: Button action length is too short"},
                        Case{3, 4, "Invalid data: Button action length is too short"},
                        Case{10, 0, "unexpected end of file"}, Case{10, 6, "unexpected end of file"}}) {
    ByteBuilder body = button2_header(1);
    body.u16(c.size).u16(8);
    for (std::size_t i = 0; i < c.data_bytes; ++i) body.u8(0);
    EXPECT_EQ(error_message(swf::read_define_button_2(body.data())), c.error) << c.size;
  }
  // Size 4 is an empty action; it is not the last, so a size-0 action must follow.
  ByteBuilder four = button2_header(1);
  four.u16(4).u16(8).u16(0).u16(1);
  auto b = swf::read_define_button_2(four.data());
  ASSERT_TRUE(b) << error_message(b);
  ASSERT_EQ(b->actions.size(), 2u);
  EXPECT_TRUE(b->actions[0].action_data.empty());
  EXPECT_TRUE(b->actions[1].action_data.empty());
}

TEST(DefineButton2, TruncatedRecords) {
  ByteBuilder body = button2_header(0);
  // The record's MATRIX and CXFORMWITHALPHA are bit-level; its id and the end marker byte-level.
  EXPECT_EQ(error_message(swf::read_define_button_2(body.prefix(7))), "unexpected end of file");
  // The first 5 bytes are the button's own fields and the next 5 the record's flags, id and depth.
  // A prefix of 10 therefore stops before the matrix, 11 before the colour transform and 12 before
  // the end marker, while 7 cuts the id in half. The message tells which kind of read ran out.
  EXPECT_EQ(error_message(swf::read_define_button_2(body.prefix(10))), "failed to fill whole buffer");
  EXPECT_EQ(error_message(swf::read_define_button_2(body.prefix(11))), "failed to fill whole buffer");
  EXPECT_EQ(error_message(swf::read_define_button_2(body.prefix(12))), "unexpected end of file");
}

TEST(DefineButtonCxform, KeepsEveryCompleteTransform) {
  ByteBuilder body = ByteBuilder().u16(4);
  // Three transforms: mult terms with 8 bits (2 bytes + ...), an identity, an add term.
  body.bit(0).bit(1).ubits(4, 9).sbits(9, 128).sbits(9, 256).sbits(9, 0).align();
  body.u8(0x00);
  // An add-only transform: 6 header bits and three 4-bit terms make 18 bits, padded to 3 bytes.
  body.bit(1).bit(0).ubits(4, 4).sbits(4, -1).sbits(4, 2).sbits(4, 3).align();
  ByteBuilder stray = body;
  // 0x7C is 0, 1, 1111 and two spare bits, so 3 * 15 = 45 bits should follow but 2 are left. The
  // unfinished transform is dropped without an error. It goes on a copy because body is extended
  // differently below.
  stray.u8(0x7C);  // mult terms with 15 bits: incomplete
  auto three = swf::read_define_button_cxform(stray.data());
  ASSERT_TRUE(three) << error_message(three);
  ASSERT_EQ(three->color_transforms.size(), 3u);
  EXPECT_EQ(three->color_transforms[0].r_multiply, Fixed8{128});
  // No alpha term is stored, so alpha keeps its neutral multiplier, 256 or 1.0.
  EXPECT_EQ(three->color_transforms[0].a_multiply, Fixed8{256});
  EXPECT_EQ(three->color_transforms[1], ColorTransform::identity());
  EXPECT_EQ(three->color_transforms[2].r_add, -1);

  body.u8(0x00);  // a stray zero byte is itself a whole transform
  auto four = swf::read_define_button_cxform(body.data());
  ASSERT_TRUE(four);
  EXPECT_EQ(four->color_transforms.size(), 4u);
  EXPECT_EQ(error_message(swf::read_define_button_cxform(ByteBuilder().u8(4).data())), "unexpected end of file");
}

TEST(DefineButtonSound, MissingEntriesAreAbsent) {
  auto id_only = swf::read_define_button_sound(ByteBuilder().u16(4).data());
  ASSERT_TRUE(id_only) << error_message(id_only);
  EXPECT_FALSE(id_only->over_up_to_idle || id_only->idle_to_over_up || id_only->over_up_to_over_down ||
               id_only->over_down_to_over_up);
  auto zero = swf::read_define_button_sound(ByteBuilder().u16(4).u16(0).data());
  ASSERT_TRUE(zero);
  EXPECT_FALSE(zero->over_up_to_idle);

  // An id of 0 takes two bytes and has no sound info after it. Id 7 is followed by the flag byte
  // 0x04, which announces the loop count 3. Then come another 0 and a lone byte.
  ByteBuilder body = ByteBuilder().u16(4).u16(0).u16(7).u8(0x04).u16(3).u16(0).u8(1);
  auto sounds = swf::read_define_button_sound(body.data());
  ASSERT_TRUE(sounds) << error_message(sounds);
  EXPECT_FALSE(sounds->over_up_to_idle);
  ASSERT_TRUE(sounds->idle_to_over_up);
  EXPECT_EQ(sounds->idle_to_over_up->id, 7);
  EXPECT_EQ(sounds->idle_to_over_up->sound_info.num_loops, 3);
  EXPECT_FALSE(sounds->over_up_to_over_down);
  EXPECT_FALSE(sounds->over_down_to_over_up);  // one byte is not an id

  // A nonzero id needs its sound info, so ending right after it is an error, unlike ending before
  // or within an id.
  EXPECT_EQ(error_message(swf::read_define_button_sound(ByteBuilder().u16(4).u16(7).data())), "unexpected end of file");
}

}  // namespace
}  // namespace swf
