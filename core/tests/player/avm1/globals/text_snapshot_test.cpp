// TextSnapshot over clip2 holding the static texts 'Hello' and 'World' (in
// the test kit's fixed font, whose glyph i is character 32 + i).
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/display_object/text.hpp"
#include "core/library/movie_library.hpp"
#include "movie_clip_scene.hpp"
#include "text_fixture.hpp"

namespace kestrune::avm1::testing {
namespace {

// Builds a text snapshot from static texts placed on a clip and checks what scripts can read from
// it. add_texts registers one font and puts two texts on clip2, then each scene runs ActionScript
// that traces results, which are compared in order with the expected list. The first test covers
// counting, reading, searching and the stubbed selection call. The second replaces the global
// TextSnapshot name and shows that getTextSnapshot follows it. Texts must be added before the
// script takes its snapshot.
constexpr std::uint16_t kFont = 40;

// Each character becomes glyph index ch - 32, so 'H' (72) is glyph 40. Characters below 32 have no
// glyph in this scheme and must not be passed.
DisplayObject static_text(UpdateContext& context, const std::shared_ptr<const SwfMovie>& movie, std::string_view text) {
  swf::TextRecord record;
  record.font_id = kFont;
  record.height = swf::Twips(200);
  for (const char ch : text) record.glyphs.push_back({static_cast<std::uint32_t>(ch - 32), swf::Twips(0)});
  swf::DefineText tag;
  tag.id = 9;
  tag.bounds = {swf::Twips(0), swf::Twips(2000), swf::Twips(0), swf::Twips(400)};
  tag.records = {record};
  return text::from_swf_tag(context.mc, movie, tag);
}

void add_texts(ClipScene& scene) {
  scene.player().with([](UpdateContext& context) {
    const DisplayObject root = kestrune::test::root_of(context).as_display_object();
    const auto movie = root.get().movie;
    const auto tag = kestrune::test::fixed_font_tag(kFont, "Fixed");
    const font::Font font = font::Font::from_swf_tag(context.mc, tag, movie->encoding, font::FontType::Embedded);
    // The id must be the one static_text writes into its records, since that id is what links a
    // record to its font.
    context.library.library_for_movie_mut(movie).register_character(
        kFont,
        Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Fixed", false, false}, .font_object = font});
    const DisplayObject clip2 = *root.get().children->child_at_depth(1);
    DisplayContext display = display_object::display_context(context);
    // Hello sits below World, and the expected strings rely on that order: Hello takes indexes 0
    // to 4, World 5 to 9.
    display_object::replace_at_depth(display, clip2, static_text(context, movie, "Hello"), 20);
    display_object::replace_at_depth(display, clip2, static_text(context, movie, "World"), 21);
  });
}

Arg snap() { return var("snap"); }

TEST(TextSnapshot, CountsTextsAndFinds) {
  base::log::Capture log("warn");
  ClipScene scene;
  add_texts(scene);
  const Traces out = scene.run([](Code& c) {
    set(c, "snap", call(var("clip2"), "getTextSnapshot"));
    trace(c, call(snap(), "getCount"));
    trace(c, call(snap(), "getCount", {n(1)}));
    trace(c, call(snap(), "getText", {n(0), n(10)}));
    trace(c, call(snap(), "getText", {n(0), n(10), b(true)}));
    trace(c, call(snap(), "getText", {n(0)}));
    // Ignoring case, "world" matches at index 5, the first character after Hello; the
    // case-sensitive search on the next line gives -1.
    trace(c, call(snap(), "findText", {n(0), s("world"), b(false)}));
    trace(c, call(snap(), "findText", {n(0), s("world"), b(true)}));
    // The text and case match here, so the -1 comes from the negative start index.
    trace(c, call(snap(), "findText", {n(-1), s("World"), b(true)}));
    trace(c, call(snap(), "findText", {n(0), s("World")}));
    // Called three times so that the stub count below can show that the warning is logged once and
    // not per call.
    for (int i = 0; i < 3; ++i) trace(c, call(snap(), "setSelected", {n(0), n(5), b(true)}));
    // A snapshot of a clip without static text, and one made without a clip.
    trace(c, call(call(var("_root"), "getTextSnapshot"), "getCount"));
    trace(c, call([](Code& k) { k.push_int(0).push_str("TextSnapshot").op(ActionCode::NewObject); }, "getCount"));
  });
  EXPECT_EQ(out, (Traces{"10", "undefined", "HelloWorld", "Hello\nWorld", "undefined", "5", "-1", "-1", "undefined",
                         "undefined", "undefined", "undefined", "0", "undefined"}));
  int stub_lines = 0;
  for (const auto& record : log.records())
    if (record.message.find("Encountered stub") != std::string::npos) ++stub_lines;
  EXPECT_EQ(stub_lines, 1);
}

TEST(TextSnapshot, GetTextSnapshotBuildsWhatTheGlobalNameHolds) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    set(c, "TextSnapshot", function(Code().push_str("mine").op(ActionCode::Trace)));
    // The replacement function traces "mine" when getTextSnapshot calls it as the constructor.
    run(c, call(var("clip2"), "getTextSnapshot"));
    set(c, "TextSnapshot", n(3));
    // The name now holds a number, which cannot construct anything, so the call gives undefined.
    trace(c, call(var("clip2"), "getTextSnapshot"));
  });
  EXPECT_EQ(out, (Traces{"mine", "undefined"}));
}

}  // namespace
}  // namespace kestrune::avm1::testing
