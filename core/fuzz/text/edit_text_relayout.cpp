// A text field under random text, HTML, formats, widths and flags: every
// operation ends in a relayout that must finish without harm, whatever the
// sizes, margins, tab stops or surrogates it meets.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/log.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/library/movie_library.hpp"
#include "core/runtime/backend/ui.hpp"
#include "gc/arena.hpp"
#include "render/null_backend.hpp"

namespace {

using namespace kestrune;

// The arena's root: tracing passes straight to the library, so what the library traces stays
// reachable from here.
struct Root {
  Library library;
  void trace(gc::Tracer& tracer) const { library.trace(tracer); }
};

// Reads the input front to back; past its end everything is zero.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::uint32_t u32() { return byte() | byte() << 8 | byte() << 16 | static_cast<std::uint32_t>(byte()) << 24; }
  // One byte picks the kind, then only that kind reads more. Case 1 spans -64 to 191; the default
  // case divides a signed 32-bit value by 16, so 24 gives 1.5 and the range is about ±134 million.
  double number() {
    switch (byte() % 6) {
      case 0: return 0.0;
      case 1: return byte() - 64.0;
      case 2: return 1e300;
      case 3: return -1e300;
      case 4: return std::nan("");
      default: return static_cast<std::int32_t>(u32()) / 16.0;
    }
  }
  // The length byte allows up to 255 units, but reading stops when the input ends, so the text may
  // be shorter. Wide units cover all 16-bit values, lone surrogates included. The result must be
  // owned because units dies on return.
  wstr::WString text() {
    const std::size_t length = byte();
    std::vector<std::uint16_t> units;
    const bool wide = byte() & 1;
    for (std::size_t i = 0; i < length && size > 0; ++i) units.push_back(wide ? byte() << 8 | byte() : byte());
    return wstr::WStr::from_wide(std::span<const std::uint16_t>(units)).to_owned();
  }
};

swf::DefineFont2 font_tag() {
  swf::DefineFont2 tag;
  tag.version = 2;
  tag.id = 1;
  tag.name = swf::SwfStr::from_view("Fuzz");
  for (std::uint16_t c = 9; c < 0x80; ++c) {
    swf::Glyph glyph;
    glyph.code = c;
    // Advances run from -100 to 799, some negative on purpose: code 65 gives 2405 % 900 - 100 =
    // 505, code 25 gives -75.
    glyph.advance = static_cast<std::int16_t>(c * 37 % 900 - 100);
    tag.glyphs.push_back(std::move(glyph));
  }
  // The layout must be set before the kerning pair is added through it.
  tag.layout = swf::FontLayout{.ascent = 800, .descent = 200, .leading = 0, .kerning = {}};
  tag.layout->kerning.push_back(swf::KerningRecord{'A', 'V', swf::Twips(-300)});
  tag.flags |= swf::FontFlag::HAS_LAYOUT;
  return tag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A function-local static, so the filter is set on the first call only.
  static const bool quiet = (base::log::set_filter(base::log::Filter::parse("off")), true);
  (void)quiet;
  Input in{data, size};
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = in.byte() % 12 + 5;
  const std::shared_ptr<const SwfMovie> swf = movie;

  NullUiBackend ui;
  render::NullRenderer renderer(render::ViewportDimensions{550, 400, 1.0});
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    html::LayoutContext ctx{mc, root.library, ui, renderer};
    const font::Font font = font::Font::from_swf_tag(mc, font_tag(), SwfEncoding::Utf8, font::FontType::Embedded);
    // Registered under id 1 and the same movie that the field is created with, to match
    // tag.font_id below.
    root.library.library_for_movie_mut(swf).register_character(
        1, Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Fuzz", false, false}, .font_object = font});

    swf::DefineEditText tag;
    tag.bounds = swf::Rectangle{swf::Twips(0), swf::Twips(static_cast<std::int32_t>(in.u32())), swf::Twips(0),
                                swf::Twips(4000)};
    tag.flags = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
    tag.font_id = 1;
    // The remainder is taken while unsigned, so the height is 0 to 99,999 and never negative.
    tag.height = swf::Twips(static_cast<std::int32_t>(in.u32() % 100000));
    const wstr::WString initial = in.text();
    // A named local keeps the bytes alive until from_swf_tag has read the tag.
    const std::string initial_bytes(initial.as_wstr().to_utf8_lossy().view());
    tag.initial_text = swf::SwfStr::from_view(initial_bytes);
    const EditText field = EditText::from_swf_tag(ctx, swf, tag);
    field.data_mut(mc).autosize = static_cast<AutoSizeMode>(in.byte() % 4);

    // Stopping at the end of input matters: further zero bytes would only repeat case 0 with an
    // empty text.
    for (int step = 0; step < 32 && in.size > 0; ++step) {
      switch (in.byte() % 7) {
        case 0: field.set_text(ctx, in.text()); break;
        case 1: field.set_html_text(ctx, in.text()); break;
        case 2: {
          html::TextFormat format;
          // Each bit sets one group of fields and only set bits consume input: 5 reads a size,
          // then an alignment.
          const std::uint8_t which = in.byte();
          if (which & 1) format.size = in.number();
          if (which & 2) format.letter_spacing = in.number();
          if (which & 4) format.align = static_cast<html::TextAlign>(in.byte() % 4);
          if (which & 8) format.bullet = true;
          if (which & 16)
            format.indent = in.number(), format.left_margin = in.number(), format.right_margin = in.number();
          if (which & 32) format.tab_stops = html::TabStops({in.number(), in.number()});
          if (which & 64) format.leading = in.number();
          if (which & 128) format.kerning = true;
          // Both ends are independent bytes, so the range may be reversed or lie past the text.
          const std::uint32_t from = in.byte(), to = in.byte();
          field.set_text_format(ctx, from, to, format);
          break;
        }
        case 3: {
          const std::uint32_t from = in.byte(), to = in.byte();
          field.replace_text(ctx, from, to, in.text());
          break;
        }
        case 4:
          // The flags are written directly into the data, so relayout is called explicitly.
          field.data_mut(mc).flags = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
          field.relayout(ctx);
          break;
        case 5: {
          auto& node = field.as_display_object().write(mc);
          node.own_bounds.x_max = swf::Twips(static_cast<std::int32_t>(in.u32()));
          node.base.matrix.a = static_cast<float>(in.number());
          field.relayout(ctx);
          break;
        }
        default:
          (void)field.text_format(in.byte(), in.byte());
          (void)field.html_text();
          break;
      }
      const auto& layout = field.data().layout;
      // Checked after each step: even an empty text must leave at least one line.
      if (layout.lines.empty()) __builtin_trap();
    }
  });
  return 0;
}
