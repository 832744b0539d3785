// The font tables: style fallbacks, first font kept, device fonts asked of
// the user-interface backend once per query, built-in families and the
// lookup of embedded fonts.
#include <gtest/gtest.h>

#include <strings.h>

#include <map>

#include "base/log.hpp"
#include "core/font/font_map.hpp"
#include "core/font/font_registry.hpp"
#include "core/runtime/backend/ui.hpp"
#include "font_fixtures.hpp"

namespace kestrune::font {
namespace {

using test::FontArena;

// Offers DejaVu faces under chosen names (matched without regard to case) and
// styles, counting the calls by the name asked.
class FontOfferingUiBackend final : public NullUiBackend {
public:
  // One face on offer. The name is compared without case, while the style flags are handed to the
  // registry as they stand and play no part in the match. A path must be given, since it has no
  // default and its bytes are read when the face is registered.
  struct Face {
    std::string name;
    bool bold = false;
    bool italic = false;
    const char* path;
  };
  // Scanned in full on a request: two entries that share a name but differ in style are both
  // registered by one call.
  std::vector<Face> faces;
  std::vector<kestrune::FontQuery> sorted;  // the answer of list_device_fonts
  // Keyed by the exact spelling of the request, unlike the caseless match on faces. Asking for
  // "dejavu sans" and then "DejaVu Sans" leaves two entries of 1, so a test must read the count
  // under the spelling it sent.
  std::map<std::string, int> load_calls;
  int list_calls = 0;

  // The request carries no style, so a search for a bold face is also answered with a regular one
  // of that name, and the registry has to check the style itself. The count goes up before the
  // scan, so a name without a face is counted too.
  void load_device_font(const std::string& name, const DeviceFontRegistration& registration) override {
    ++load_calls[name];
    for (const auto& face : faces)
      if (strcasecmp(face.name.c_str(), name.c_str()) == 0)
        registration(kestrune::FontQuery{face.name, face.bold, face.italic}, test::read_bytes(face.path));
  }
  // Gives the same list whatever the query. The listed names are first loaded through
  // load_device_font, so their fonts are registered before the caller sees the list, and
  // load_calls rises as well. A listed name without a face stays in the answer but registers
  // nothing.
  std::vector<kestrune::FontQuery> list_device_fonts(const kestrune::FontQuery& query,
                                                     const DeviceFontRegistration& registration) override {
    ++list_calls;
    for (const auto& wanted : sorted) load_device_font(wanted.name, registration);
    (void)query;
    return sorted;
  }
};

wstr::WString w(std::string_view text) { return wstr::WString::from_utf8_parts(text); }

// Fonts without glyphs are enough for the map tests, which look at nothing but name, style and
// type.
Font empty(gc::Mutation& mc, std::string_view name, bool bold, bool italic, FontType type = FontType::Embedded) {
  return Font::empty_font(mc, w(name), bold, italic, type);
}

TEST(FontMapTest, StyleFallbackOrder) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const Font bold = empty(mc, "Arial", true, false);
    FontMap only_bold;
    only_bold.register_font(bold);
    // Case is ignored; regular falls back to bold first; italic to bold italic, regular, then bold.
    EXPECT_EQ(only_bold.find(FontQuery::make(FontType::Embedded, w("arial"), false, false)), bold);
    EXPECT_EQ(only_bold.find(FontQuery::make(FontType::Embedded, w("ARIAL"), false, true)), bold);
    // get takes the exact style alone: the same query that find has just answered with the bold
    // font gives nothing here.
    EXPECT_EQ(only_bold.get(FontQuery::make(FontType::Embedded, w("arial"), false, false)), std::nullopt);

    // The four fonts share name and type, so the style flags alone keep their keys apart in one
    // map.
    const Font regular = empty(mc, "F", false, false), b = empty(mc, "F", true, false), i = empty(mc, "F", false, true),
               bi = empty(mc, "F", true, true);
    struct Case {
      bool bold, italic;
      std::vector<Font> present;
      Font expected;
    };
    // The exact style is missing from each row, and within a group of three the winner of one row
    // is left out of the next, which shows the whole order. A bold query goes to bold italic,
    // regular, then italic; a bold italic one to regular, bold, then italic.
    const std::vector<Case> cases = {
        {false, false, {b, i, bi}, b},
        {false, false, {i, bi}, i},
        {false, false, {bi}, bi},
        {true, false, {bi, regular, i}, bi},
        {true, false, {regular, i}, regular},
        {true, false, {i}, i},
        {false, true, {bi, regular, b}, bi},
        {false, true, {regular, b}, regular},
        {false, true, {b}, b},
        {true, true, {regular, b, i}, regular},
        {true, true, {b, i}, b},
        {true, true, {i}, i},
    };
    for (const auto& c : cases) {
      // A fresh map per row, as a better candidate left from an earlier row would win and hide the
      // fallback under test.
      FontMap map;
      for (const auto& font : c.present) map.register_font(font);
      EXPECT_EQ(map.find(FontQuery::make(FontType::Embedded, w("f"), c.bold, c.italic)), c.expected)
          << c.bold << c.italic << " with " << c.present.size();
    }
  });
}

TEST(FontMapTest, FirstFontOfAKeyStaysAndTypesNeverCross) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // The first two names differ in case alone, so they make the same key and the second
    // registration meets an occupied place.
    const Font first = empty(mc, "Same", false, false, FontType::Device);
    const Font second = empty(mc, "SAME", false, false, FontType::Device);
    const Font embedded = empty(mc, "Other", false, false, FontType::Embedded);
    FontMap map;
    map.register_font(first);
    map.register_font(second);
    map.register_font(embedded);
    // Three registrations leave two entries: the duplicate is dropped without an error and does
    // not replace the font already there.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.get(FontQuery::make(FontType::Device, w("same"), false, false)), first);
    // find may relax the style but not the type: "same" exists as a device font only, so the
    // embedded query comes back empty.
    EXPECT_EQ(map.find(FontQuery::make(FontType::Embedded, w("same"), false, false)), std::nullopt);
    EXPECT_EQ(map.find(FontQuery::make(FontType::Device, w("other"), false, false)), std::nullopt);
    EXPECT_EQ(map.find(FontQuery::make(FontType::Embedded, w("other"), true, true)), embedded);
  });
}

TEST(FontRegistryTest, DeviceFontsAreAskedOncePerQuery) {
  FontArena fx;
  FontOfferingUiBackend ui;
  // One regular face and no bold one, so the bold request further down has no exact answer.
  ui.faces = {{"DejaVu Sans", false, false, test::DEJAVU_SANS}};
  FontRegistry registry;
  fx.run([&](gc::Mutation& mc, auto&) {
    // Must be in place before the first request, because the load message is logged during that
    // call.
    base::log::Capture capture("debug");
    const auto found = registry.get_or_load_device_font(
        FontQuery::make(FontType::Device, w("dejavu sans"), false, false), ui, fx.backend, mc);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->font_type(), FontType::Device);
    // The font carries the spelling the backend registered, not the lower-case one of the query.
    EXPECT_EQ(found->descriptor().name, w("DejaVu Sans"));
    EXPECT_TRUE(capture.contains(LOG_TARGET_LIBRARY, base::log::Level::Debug,
                                 "Loaded new device font \"DejaVu Sans\" (bold: false, italic: false) from file"));
    // Another spelling of the same key, so the font comes from the registry without a new call to
    // the backend.
    EXPECT_TRUE(registry.get_or_load_device_font(FontQuery::make(FontType::Device, w("DejaVu Sans"), false, false), ui,
                                                 fx.backend, mc));
    EXPECT_EQ(ui.load_calls["dejavu sans"], 1);

    // An unknown exact query: a warning, and never asked again.
    const auto bold_query = FontQuery::make(FontType::Device, w("DejaVu Sans"), true, false);
    // The backend answers this request by offering the regular face again, since it ignores style.
    // The exact lookup after it still finds no bold font, so the result is empty.
    EXPECT_FALSE(registry.get_or_load_device_font(bold_query, ui, fx.backend, mc));
    EXPECT_TRUE(capture.contains(LOG_TARGET_LIBRARY, base::log::Level::Warn,
                                 "Unknown device font \"DejaVu Sans\" (bold: true, italic: false)"));
    EXPECT_FALSE(registry.get_or_load_device_font(bold_query, ui, fx.backend, mc));
    // This also covers the earlier regular request in the same spelling: had that one reached the
    // backend, the count would be 2.
    EXPECT_EQ(ui.load_calls["DejaVu Sans"], 1);  // the bold query, once
    // With fallbacks the bold request finds the regular face.
    EXPECT_EQ(registry.find_device_font(w("DejaVu Sans"), true, false, ui, fx.backend, mc), found);
  });
}

TEST(FontRegistryTest, DeviceFontsFromSwfRecordsAndHostRenderers) {
  FontArena fx;
  FontRegistry registry;
  fx.run([&](gc::Mutation& mc, auto&) {
    base::log::Capture capture("debug");
    auto tag = test::font2({test::glyph('a', 100)});
    tag.name = swf::SwfStr::from_view("Swf Face");
    // No name or style is passed beside the tag: both are taken from the record, as the log
    // message below shows.
    registry.register_device_font(mc, fx.backend, SwfTagFontDefinition{tag, SwfEncoding::Utf8});
    // A renderer has no record to read, so name and style come with the definition; here the font
    // is bold.
    registry.register_device_font(
        mc, fx.backend,
        ExternalRendererDefinition{w("Host"), true, false, std::make_shared<test::BitmapGlyphRenderer>()});
    EXPECT_TRUE(capture.contains(LOG_TARGET_LIBRARY, base::log::Level::Debug,
                                 "Loaded new device font \"Swf Face\" (bold: false, italic: false) from swf tag"));
    EXPECT_TRUE(capture.contains(LOG_TARGET_LIBRARY, base::log::Level::Debug,
                                 "Loaded new externally rendered font \"Host\" (bold: true, italic: false)"));
    const auto swf_font = registry.device_fonts().get(FontQuery::make(FontType::Device, w("swf face"), false, false));
    ASSERT_TRUE(swf_font);
    // The way of registration decides the type: a SWF record given to register_device_font becomes
    // a device font, not an embedded one.
    EXPECT_EQ(swf_font->font_type(), FontType::Device);
    EXPECT_NE(swf_font->get_glyph_for_char('a'), nullptr);
    const auto host = registry.device_fonts().get(FontQuery::make(FontType::Device, w("host"), true, false));
    ASSERT_TRUE(host);
    // A font drawn by a host renderer has the fixed scale 20, unlike the 1024 or 20480 of a SWF
    // record.
    EXPECT_EQ(host->scale(), 20.0f);
    EXPECT_TRUE(std::holds_alternative<ExternalGlyphs>(host->source()));
  });
}

TEST(FontRegistryTest, UnparsableDeviceFontFileIsSkipped) {
  FontArena fx;
  FontRegistry registry;
  fx.run([&](gc::Mutation& mc, auto&) {
    base::log::Capture capture("warn");
    // Ten zero bytes hold no font. The failure shows in the log and in the unchanged table, not as
    // an exception.
    registry.register_device_font(
        mc, fx.backend,
        FontFileDefinition{w("Broken"), false, false, std::make_shared<const std::vector<std::uint8_t>>(10, 0), 0});
    // No entry may remain: the first font of a key stays, so a leftover would block a good font
    // registered later under this name.
    EXPECT_EQ(registry.device_fonts().size(), 0u);
    EXPECT_TRUE(capture.contains(LOG_TARGET_LIBRARY, base::log::Level::Warn, "Failed to load device font from file"));
  });
}

TEST(FontRegistryTest, DefaultFontTriesExactThenFallbacksAndResetsOnRegistration) {
  FontArena fx;
  FontOfferingUiBackend ui;
  ui.faces = {{"B", true, false, test::DEJAVU_SANS_BOLD}};
  FontRegistry registry;
  // The order of the names is the order of preference, "A" before "B".
  registry.set_default_font_names(DefaultFont::Sans, {w("A"), w("B")});
  fx.run([&](gc::Mutation& mc, auto&) {
    // The exact pass asks for regular "A" and "B" and finds neither; the
    // fallback pass finds bold "B".
    const auto first = registry.default_font(DefaultFont::Sans, false, false, ui, fx.backend, mc);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].descriptor().is_bold);
    // Still one call per name after two passes, because the fallback pass meets queries that were
    // already asked.
    EXPECT_EQ(ui.load_calls["A"], 1);
    EXPECT_EQ(ui.load_calls["B"], 1);
    EXPECT_EQ(registry.default_font(DefaultFont::Sans, false, false, ui, fx.backend, mc), first);  // cached
    EXPECT_EQ(ui.load_calls["B"], 1);
    // Names were set for Sans alone, so Serif gives an empty list and does not borrow the font
    // found for Sans.
    EXPECT_TRUE(registry.default_font(DefaultFont::Serif, false, false, ui, fx.backend, mc).empty());

    // A regular "A" registered later is found: the cache was cleared.
    registry.register_device_font(mc, fx.backend,
                                  FontFileDefinition{w("A"), false, false, test::file_data(test::DEJAVU_SERIF), 0});
    const auto second = registry.default_font(DefaultFont::Sans, false, false, ui, fx.backend, mc);
    // The exact pass now succeeds with "A", so the fallback pass adds nothing and the bold "B" of
    // the first answer is gone.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].descriptor().name, w("A"));
  });
}

TEST(FontRegistryTest, SortedDeviceFontsFollowTheBackendsOrderAndAreCached) {
  FontArena fx;
  FontOfferingUiBackend ui;
  ui.faces = {{"Serif", false, false, test::DEJAVU_SERIF}, {"Sans", false, false, test::DEJAVU_SANS}};
  // "Missing" has no face behind it, so the backend lists a name that never gets a font. The
  // result must skip it and keep the order of the other two.
  ui.sorted = {{"Serif", false, false}, {"Missing", false, false}, {"Sans", false, false}};
  FontRegistry registry;
  fx.run([&](gc::Mutation& mc, auto&) {
    const auto fonts = registry.sorted_device_fonts(w("anything"), false, false, ui, fx.backend, mc);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].descriptor().name, w("Serif"));
    EXPECT_EQ(fonts[1].descriptor().name, w("Sans"));
    // The cache key ignores case, so this request is answered with the stored list and list_calls
    // stays at 1.
    EXPECT_EQ(registry.sorted_device_fonts(w("ANYTHING"), false, false, ui, fx.backend, mc), fonts);
    EXPECT_EQ(ui.list_calls, 1);
  });
}

TEST(FontRegistryTest, NameTablesStopGrowingAtTheirCap) {
  FontArena fx;
  NullUiBackend ui;
  FontRegistry registry;
  fx.run([&](gc::Mutation& mc, auto&) {
    base::log::Capture quiet("off");
    // The index makes each name distinct, so the loop sends 100 more queries than the tables may
    // remember.
    for (std::size_t i = 0; i < FontRegistry::MAX_REMEMBERED_QUERIES + 100; ++i) {
      const auto name = w(fmt::format("font{}", i));
      EXPECT_TRUE(registry.sorted_device_fonts(name, false, false, ui, fx.backend, mc).empty());
    }
    // Both tables end exactly at the cap, so content that keeps asking for new names cannot make
    // them grow without bound. Queries beyond the cap were still answered in the loop, with an
    // empty list.
    EXPECT_EQ(registry.requested_device_font_count(), FontRegistry::MAX_REMEMBERED_QUERIES);
    EXPECT_EQ(registry.font_lookup_cache_size(), FontRegistry::MAX_REMEMBERED_QUERIES);
  });
}

TEST(FontRegistryTest, DefaultFontNames) {
  EXPECT_EQ(default_font_name(DefaultFont::Sans), "_sans");
  EXPECT_EQ(default_font_name(DefaultFont::Typewriter), "_typewriter");
  EXPECT_EQ(default_font_name(DefaultFont::JapaneseMincho), "_\u660E\u671D");
}

}  // namespace
}  // namespace kestrune::font
