/*
 * Checks the readers that place, change, remove and label objects on the timeline, using literal
 * byte lists. Most tests wrap a body in a Reader with a chosen SWF version, call one read function
 * and compare fields or errors. The version matters because it changes word sizes in clip actions
 * and the meaning of trailing bytes in frame labels. Some tests also check that the reader ends up
 * empty, which proves that end markers were consumed.
 */
#include "swf/display_list.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "bytes.hpp"
#include "swf/tag.hpp"

namespace swf::read {
namespace {

using testing::append;
using testing::append_str;
using testing::append_u16;
using testing::append_u32;
using testing::bytes;
using testing::ByteVec;
using testing::reader_of;

// Runs the reader shared by tag versions 2, 3 and 4. The tag version selects the layout, while the
// SWF version is a property of the reader and defaults to 10.
Result<PlaceObject> place(const ByteVec& body, std::uint8_t version, std::uint8_t swf_version = 10) {
  Reader r = reader_of(body, swf_version);
  return read_place_object_2_3_4(r, version);
}

TEST(PlaceObject2, ActionFromMoveAndCharacterFlags) {
  // Bit 0 means move, bit 1 a character id and bit 2 a matrix. 0x06 is therefore a character with
  // a matrix: depth 1, id 7, and a single zero byte that decodes as the identity matrix.
  auto placed = place(bytes({0x06, 0x01, 0x00, 0x07, 0x00, 0x00}), 2);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->action, PlaceObjectAction::place(7));
  EXPECT_EQ(placed->depth, 1);
  EXPECT_EQ(placed->matrix, Matrix::identity());

  // Move without a character changes what is already at that depth, and the missing matrix stays
  // unset.
  auto modified = place(bytes({0x01, 0x02, 0x00}), 2);
  ASSERT_TRUE(modified);
  EXPECT_EQ(modified->action, PlaceObjectAction::modify());
  EXPECT_FALSE(modified->matrix);

  // Neither bit is set, so there is no action to derive.
  auto invalid = place(bytes({0x00, 0x01, 0x00}), 2);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message(), "Invalid data: Invalid PlaceObject type");
}

TEST(PlaceObject3, ClassNameWithImageFlag) {
  // Version 3 has a 16-bit flag word, low byte first, so these bytes are 0x1001: image plus move.
  // With the image flag and no character id, a class name follows the depth.
  ByteVec with_name = bytes({0x01, 0x10, 0x03, 0x00});
  append_str(with_name, "Cls");
  auto modify = place(with_name, 3);
  ASSERT_TRUE(modify);
  EXPECT_EQ(modify->class_name, std::optional(SwfStr::from_view("Cls")));
  EXPECT_EQ(modify->action, PlaceObjectAction::modify());
  EXPECT_TRUE(modify->has_image);

  // The character bit is now set too, so the bytes after the depth are the id 9 and no class name
  // is read. Move and character together mean replace.
  auto replace = place(bytes({0x03, 0x10, 0x03, 0x00, 0x09, 0x00}), 3);
  ASSERT_TRUE(replace);
  EXPECT_FALSE(replace->class_name);
  EXPECT_EQ(replace->action, PlaceObjectAction::replace(9));

  // The action depends only on the move and character bits, so an image flag with a class name is
  // still not enough.
  ByteVec image_only = bytes({0x00, 0x10, 0x03, 0x00});
  append_str(image_only, "Cls");
  EXPECT_EQ(place(image_only, 3).error().message(), "Invalid data: Invalid PlaceObject type");

  // The top bit of the flag word is dropped.
  auto masked = place(bytes({0x06, 0x80, 0x01, 0x00, 0x02, 0x00, 0x00}), 3);
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->action, PlaceObjectAction::place(2));
  EXPECT_TRUE(masked->matrix);
}

TEST(PlaceObject3, BlendModeAndCacheFlags) {
  // Modify, blend mode.
  auto normal = place(bytes({0x01, 0x02, 0x01, 0x00, 0x01}), 3);
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->blend_mode, BlendMode::Normal);
  // The blend mode byte is range-checked; 15 is rejected rather than mapped to Normal.
  auto bad = place(bytes({0x01, 0x02, 0x01, 0x00, 15}), 3);
  EXPECT_EQ(bad.error().message(), "Invalid data: Invalid blend mode");
  // Cache-as-bitmap flag with the body ending before its byte: cached.
  auto cached = place(bytes({0x01, 0x04, 0x01, 0x00}), 3);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->is_bitmap_cached, true);
  auto not_cached = place(bytes({0x01, 0x04, 0x01, 0x00, 0x00}), 3);
  EXPECT_EQ(not_cached->is_bitmap_cached, false);
  // Visible flag without its byte is end of data.
  EXPECT_TRUE(place(bytes({0x01, 0x20, 0x01, 0x00}), 3).error().is_eof());
}

TEST(PlaceObject3, FiltersVisibleAndBackground) {
  // Modify | filters | visible | background colour.
  ByteVec body = bytes({0x01, 0x61, 0x01, 0x00});
  // The leading 1 is the filter count and the next 1 selects blur. The blur sizes are 16.16 fixed
  // point, so 0, 0, 2, 0 is 0x20000, or 2.0. The pass count sits above the low three bits: 0x10 >>
  // 3 is 2.
  append(body, bytes({1, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0x10}));  // one blur filter
  append(body, bytes({0x01}));                                // visible
  append(body, bytes({10, 20, 30, 40}));                      // background
  auto po = place(body, 3);
  ASSERT_TRUE(po) << po.error().message();
  ASSERT_TRUE(po->filters);
  ASSERT_EQ(po->filters->size(), 1u);
  // get_if returns null when the variant holds another filter, hence the check before blur is
  // used.
  const auto* blur = std::get_if<BlurFilter>(&(*po->filters)[0]);
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->blur_x, Fixed16{0x20000});
  EXPECT_EQ(blur->num_passes(), 2u);
  EXPECT_EQ(po->is_visible, true);
  EXPECT_EQ(po->background_color, (Color{10, 20, 30, 40}));
}

TEST(PlaceObject4, RestIsAmfData) {
  // Only move is set, so no optional field takes bytes and the two after the depth are left over
  // as AMF data.
  auto po = place(bytes({0x01, 0x00, 0x01, 0x00, 0xAA, 0xBB}), 4);
  ASSERT_TRUE(po);
  ASSERT_TRUE(po->amf_data);
  EXPECT_EQ(po->amf_data->size(), 2u);
}

TEST(PlaceObject1, ColorTransformOnlyWhenBytesRemain) {
  // Version 1 has no flags: character id 3, depth 1 and a one-byte matrix use up all five bytes.
  ByteVec body = bytes({0x03, 0x00, 0x01, 0x00, 0x00});
  Reader r = reader_of(body);
  auto po = read_place_object(r);
  ASSERT_TRUE(po);
  EXPECT_EQ(po->version, 1);
  EXPECT_EQ(po->action, PlaceObjectAction::place(3));
  EXPECT_FALSE(po->color_transform);
  body.push_back(0x00);
  // A fresh reader is needed, because push_back may have moved the vector's storage and the first
  // reader has already consumed its input. The single extra byte is now read as a colour
  // transform.
  Reader r2 = reader_of(body);
  EXPECT_TRUE(read_place_object(r2)->color_transform);
}

// Builds a clip action list with one record: a reserved word, the union of all events, then the
// record's own events, length and content. Both event words get the same value, as there is only
// one record. No end marker is written, so callers append one if they want it.
ByteVec clip_action_body(bool wide, std::uint32_t events, std::uint32_t length, const ByteVec& rest) {
  ByteVec body;
  append_u16(body, 0);
  // SWF 6 and later use 32-bit event words. The narrow form keeps just the low 16 bits, so its
  // callers must pass events that fit there.
  if (wide) append_u32(body, events);
  else append_u16(body, static_cast<std::uint16_t>(events));
  if (wide) append_u32(body, events);
  else append_u16(body, static_cast<std::uint16_t>(events));
  append_u32(body, length);
  append(body, rest);
  return body;
}

TEST(ClipActions, RecordsUntilTheEndMarker) {
  ByteVec body = clip_action_body(true, ClipEventFlag::LOAD | ClipEventFlag::ENTER_FRAME, 2, bytes({0x07, 0x00}));
  // A zero event word ends the list; the empty check below shows that it is consumed.
  append_u32(body, 0);
  Reader r = reader_of(body, 6);
  auto actions = read_clip_actions(r);
  ASSERT_TRUE(actions);
  EXPECT_EQ(actions->all_event_flags.debug(), "LOAD | ENTER_FRAME");
  ASSERT_EQ(actions->records.size(), 1u);
  EXPECT_EQ(actions->records[0].action_data.size(), 2u);
  EXPECT_FALSE(actions->records[0].key_code);
  EXPECT_TRUE(r.empty());
}

TEST(ClipActions, KeyPressNeedsAKeyCode) {
  // The length covers the key code as well, so a length of 0 leaves no room for it.
  ByteVec zero = clip_action_body(true, ClipEventFlag::KEY_PRESS, 0, {});
  Reader r = reader_of(zero, 6);
  EXPECT_EQ(read_clip_actions(r).error().message(), "Invalid data: keyPress clip action without key code");

  // Of the three bytes counted, 65 is the key code and the other two remain as action data.
  ByteVec keyed = clip_action_body(true, ClipEventFlag::KEY_PRESS, 3, bytes({65, 0x07, 0x00}));
  Reader r2 = reader_of(keyed, 6);
  auto actions = read_clip_actions(r2);
  ASSERT_TRUE(actions);
  EXPECT_EQ(actions->records[0].key_code, 65);
  EXPECT_EQ(actions->records[0].action_data.size(), 2u);
}

TEST(ClipActions, SwfFiveUsesSixteenBitWordsAndEndsQuietly) {
  ByteVec body = clip_action_body(false, ClipEventFlag::MOUSE_DOWN, 1, bytes({0x00}));
  Reader r = reader_of(body, 5);
  auto actions = read_clip_actions(r);
  ASSERT_TRUE(actions);  // no end marker: the list just ends
  ASSERT_EQ(actions->records.size(), 1u);
  EXPECT_EQ(actions->records[0].events, ClipEventFlag(ClipEventFlag::MOUSE_DOWN));

  // Two reserved bytes and a 32-bit event word, then nothing. Ending before the first record gives
  // an empty list, not an error.
  ByteVec only_all = bytes({0, 0, 1, 0, 0, 0});
  Reader r2 = reader_of(only_all, 6);
  auto empty = read_clip_actions(r2);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->records.empty());
  EXPECT_EQ(ClipEventFlag().debug(), "0x0");
}

TEST(RemoveObject, BothLayouts) {
  // The first layout stores the character id before the depth, the reverse of the field order in
  // RemoveObject. The second stores the depth alone.
  ByteVec one = bytes({5, 0, 7, 0});
  Reader r1 = reader_of(one);
  EXPECT_EQ(read_remove_object_1(r1).value(), (RemoveObject{7, 5}));
  ByteVec two = bytes({7, 0});
  Reader r2 = reader_of(two);
  EXPECT_EQ(read_remove_object_2(r2).value(), (RemoveObject{7, std::nullopt}));
}

TEST(FrameLabel, AnchorOnlyFromSwfSix) {
  // After the zero-terminated label comes one extra byte, which SWF 6 reads as the anchor flag.
  ByteVec tag_bytes = testing::tag(43, bytes({'a', 0, 1}));
  Reader six = reader_of(tag_bytes, 6);
  auto anchor = read_tag(six);
  ASSERT_TRUE(anchor);
  EXPECT_TRUE(anchor->get_if<FrameLabel>()->is_anchor);

  // The capture has to exist before the read, since the warning is logged during parsing. For SWF
  // 5 the extra byte is left unread and reported, yet the tag still succeeds.
  base::log::Capture capture;
  Reader five = reader_of(tag_bytes, 5);
  auto plain = read_tag(five);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->get_if<FrameLabel>()->label, "a");
  EXPECT_FALSE(plain->get_if<FrameLabel>()->is_anchor);
  EXPECT_TRUE(
      capture.contains("swf::read", base::log::Level::Warn, "Data remaining in buffer when parsing FrameLabel"));
}

TEST(DefineSceneAndFrameLabelData, ReadsBothListsAndBoundsReservations) {
  // One scene at frame 0, then two labels. Numbers are stored seven bits at a time, lowest first,
  // with the top bit meaning more follows: 0x80, 0x01 is 0 + (1 << 7) = 128.
  ByteVec body = bytes({1, 0, 'S', 0, 2, 0x80, 0x01, 'L', 0, 3, 'M', 0});
  Reader r = reader_of(body);
  auto data = read_define_scene_and_frame_label_data(r);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->scenes.size(), 1u);
  EXPECT_EQ(data->scenes[0].name, "S");
  ASSERT_EQ(data->frame_labels.size(), 2u);
  EXPECT_EQ(data->frame_labels[0].frame_num, 128u);
  EXPECT_EQ(data->frame_labels[1].label, "M");

  // The first five bytes encode a count of 4,294,967,295 scenes, though the data holds one. The
  // read must end with end of data instead of reserving memory for the claimed count.
  ByteVec huge = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 'S', 0});
  Reader r2 = reader_of(huge);
  EXPECT_TRUE(read_define_scene_and_frame_label_data(r2).error().is_eof());
}

TEST(SetTabIndex, NeedsFourBytes) {
  // Depth and tab index are 16 bits each, so a body of three bytes fails on the second.
  ByteVec body = bytes({1, 0, 2, 0});
  Reader r = reader_of(body);
  EXPECT_EQ(read_set_tab_index(r).value(), (SetTabIndex{1, 2}));
  ByteVec cut = bytes({1, 0, 2});
  Reader r2 = reader_of(cut);
  EXPECT_TRUE(read_set_tab_index(r2).error().is_eof());
}

}  // namespace
}  // namespace swf::read
