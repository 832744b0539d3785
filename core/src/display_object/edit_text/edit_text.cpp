// The field's record and the three ways a field comes into being: from a
// DefineEditText record, from a position and size, and as a copy of a library
// prototype; its geometry.
#include "core/display_object/edit_text.hpp"

#include <cmath>

#include "base/fatal.hpp"
#include "core/runtime/decode.hpp"
#include "core/library/movie_library.hpp"
#include "render/numeric.hpp"

namespace kestrune {

namespace {

constexpr std::string_view DEFAULT_FONT_NAME = "Times New Roman";
constexpr double DEFAULT_SIZE = 12.0;

// Windows1252 has its own decoder; any other encoding value is read as UTF-8. The result owns its
// characters, so it may outlive the tag's bytes.
wstr::WString decode(swf::SwfStr bytes, SwfEncoding encoding) {
  auto text = encoding == SwfEncoding::Windows1252 ? decode_windows_1252(bytes.bytes())
                                                   : decode_utf8_replacing(bytes.bytes());
  return std::move(text).into_owned();
}

// A pixel is 20 twips, so a height of 240 gives 12.0.
double twips_to_pixels(swf::Twips twips) { return twips.value / 20.0; }

}  // namespace

// Builds the field's default format from the tag's flags: a value whose flag is unset is ignored
// and replaced by a default, even if the tag carries one. The movie may be null, which means UTF-8
// names and version 0.
html::TextFormat text_format_from_swf_tag(const font::FontSource& fonts, const std::shared_ptr<const SwfMovie>& movie,
                                          const swf::DefineEditText& tag) {
  using F = swf::EditTextFlag;
  const auto has = [&](std::uint16_t flag) { return (tag.flags & flag) != 0; };
  const SwfEncoding encoding = movie ? movie->encoding : SwfEncoding::Utf8;
  html::TextFormat format;

  wstr::WString name;
  bool bold = false, italic = false;
  if (has(F::HAS_FONT_CLASS)) {
    name = decode(tag.font_class, encoding);
  } else if (has(F::HAS_FONT)) {
    if (auto facts = fonts.movie_font_character(movie, tag.font_id)) {
      name = std::move(facts->name);
      bold = facts->bold;
      italic = facts->italic;
    }
  }
  // With both flags set, the name stays the font class, while bold and italic come from the font
  // that font_id finds.
  if (has(F::HAS_FONT_CLASS) && has(F::HAS_FONT)) {
    if (const auto facts = fonts.movie_font_character(movie, tag.font_id)) {
      bold = facts->bold;
      italic = facts->italic;
    }
  }
  // Catches every way of ending up nameless: neither font flag set, a failed lookup, or a name
  // that is itself empty.
  if (name.is_empty()) name = wstr::WString::from_utf8_parts(DEFAULT_FONT_NAME);
  // HTML fields start out plain: the font's name is kept but its bold and italic are dropped.
  if (has(F::HTML)) bold = italic = false;
  format.font = html::SharedText(std::move(name));
  format.size = has(F::HAS_FONT) || has(F::HAS_FONT_CLASS) ? twips_to_pixels(tag.height) : DEFAULT_SIZE;
  // Alpha is 0 in both cases, so the tag's own alpha never reaches the format.
  format.color = has(F::HAS_TEXT_COLOR) ? swf::Color{tag.color.r, tag.color.g, tag.color.b, 0} : swf::Color{0, 0, 0, 0};
  format.bold = bold;
  format.italic = italic;

  html::TextAlign align = has(F::HAS_LAYOUT) ? tag.layout.align : html::TextAlign::Left;
  const std::uint8_t version = movie ? movie->version() : 0;
  // An HTML field keeps the tag's alignment only from version 8 on and only with initial text. A
  // null movie counts as version 0 and so gives Left.
  if (has(F::HTML) && !(version >= 8 && has(F::HAS_TEXT))) align = html::TextAlign::Left;
  format.align = align;
  const bool layout = has(F::HAS_LAYOUT);
  format.left_margin = layout ? twips_to_pixels(tag.layout.left_margin) : 0.0;
  format.right_margin = layout ? twips_to_pixels(tag.layout.right_margin) : 0.0;
  // Only the indent is rounded to whole pixels: 50 twips is 2.5 and becomes 2, 70 twips is 3.5 and
  // becomes 4, while a margin of 50 stays 2.5.
  format.indent = layout ? std::nearbyint(twips_to_pixels(tag.layout.indent)) : 0.0;  // ties to even
  format.leading = layout ? twips_to_pixels(tag.layout.leading) : 0.0;
  format.block_indent = 0.0;
  format.letter_spacing = 0.0;
  format.tab_stops = html::TabStops();
  format.url = html::SharedText();
  format.target = html::SharedText();
  format.underline = false;
  format.kerning = false;
  format.bullet = false;
  return format;
}

// ----- construction -----

std::optional<EditText> EditText::from(DisplayObject object) {
  if (object.kind != DisplayObjectKind::EditText || !object.get().edit_text) return std::nullopt;
  return EditText(object);
}

// For callers that already know the object is a text field; anything from() rejects, including an
// EditText object with no record attached, is fatal.
EditText EditText::expect(DisplayObject object) {
  auto field = from(object);
  if (!field) base::fatal("Display object is not a text field");
  return *field;
}

// Builds the spans first, then the display object, then the record, and joins the two before
// laying out. create() also comes through here, so a change affects both kinds of field.
EditText EditText::from_swf_tag(html::LayoutContext& ctx, std::shared_ptr<const SwfMovie> movie,
                                const swf::DefineEditText& tag) {
  using F = swf::EditTextFlag;
  const auto has = [&](std::uint16_t flag) { return (tag.flags & flag) != 0; };
  const SwfEncoding encoding = movie ? movie->encoding : SwfEncoding::Utf8;
  const std::uint8_t version = movie ? movie->version() : 0;

  html::TextFormat default_format = text_format_from_swf_tag(ctx.fonts, movie, tag);
  const wstr::WString text = has(F::HAS_TEXT) ? decode(tag.initial_text, encoding) : wstr::WString();
  html::FormatSpans spans;
  if (has(F::HTML)) {
    spans = html::FormatSpans::from_html(text, default_format, nullptr, has(F::MULTILINE), false, version);
  } else {
    // Plain text is one span covering its full length. The default format is set separately below
    // because from_str_and_spans is not given it.
    const html::TextSpan span = html::TextSpan::with_length_and_format(text.len(), default_format);
    spans = html::FormatSpans::from_str_and_spans(text, std::span(&span, 1));
    spans.default_format = default_format;
  }

  const DisplayObject object = display_object::make(ctx.mc, DisplayObjectKind::EditText, movie);
  auto& node = object.write(ctx.mc);
  node.character_id = tag.id;
  node.own_bounds = tag.bounds;
  node.own_edge_bounds = tag.bounds;
  if (!tag.variable_name.empty()) node.variable_name = decode(tag.variable_name, encoding);

  auto data = ctx.mc.make<EditTextData>();
  auto& record = gc::Gc<EditTextData>::write(ctx.mc, data);
  // Both ends sit at text.len(), so the selection starts as a caret, not a range. Other movies
  // keep the record's initial selection.
  if (movie && movie->is_action_script_3())
    record.selection = TextSelection{text.len(), text.len(), blink_epoch(ctx.clock)};
  auto shared = std::make_shared<EditTextStatic>();
  shared->movie = movie;
  shared->id = tag.id;
  if (has(F::HAS_TEXT)) shared->initial_text = text;
  record.static_data = std::move(shared);
  record.set_spans(std::move(spans));
  // Without the flag the limit is stored as 0, the same value as a tag whose max_length is 0.
  record.max_chars = has(F::HAS_MAX_LENGTH) ? tag.max_length : 0;
  record.autosize = has(F::AUTO_SIZE) ? AutoSizeMode::Left : AutoSizeMode::None;
  // The mask keeps only the FROM_TAG bits, so HAS_BACKGROUND has to be added after it; a border
  // always brings a background.
  record.flags = static_cast<std::uint16_t>(tag.flags & EditTextFlag::FROM_TAG);
  if (has(F::BORDER)) record.flags |= EditTextFlag::HAS_BACKGROUND;
  // Must precede relayout: until the record is attached, from() does not accept this object as a
  // text field.
  node.edit_text = data;

  const EditText field(object);
  field.relayout(ctx);
  return field;
}

// Makes a field without a tag by filling one in and passing it to from_swf_tag. Width and height
// become bounds starting at 0,0; x and y go into the matrix afterwards.
EditText EditText::create(html::LayoutContext& ctx, std::shared_ptr<const SwfMovie> movie, double x, double y,
                          double width, double height) {
  swf::DefineEditText tag;
  tag.id = 0;
  tag.bounds = swf::Rectangle{swf::Twips(0), render::pixels_to_twips_trunc(width), swf::Twips(0),
                              render::pixels_to_twips_trunc(height)};
  // HAS_TEXT is left out, so the field starts empty, and HAS_LAYOUT takes the alignment and
  // margins of a default-constructed tag.
  tag.flags = swf::EditTextFlag::HAS_FONT | swf::EditTextFlag::HAS_TEXT_COLOR | swf::EditTextFlag::READ_ONLY |
              swf::EditTextFlag::HAS_LAYOUT;
  tag.font_id = 0;
  // 240 / 20 gives a 12 pixel font, equal to DEFAULT_SIZE.
  tag.height = swf::Twips(240);
  tag.color = swf::Color{0, 0, 0, 0xFF};
  const EditText field = from_swf_tag(ctx, std::move(movie), tag);
  auto& base = field.object_.write(ctx.mc).base;
  base.matrix.tx = render::pixels_to_twips_trunc(x);
  base.matrix.ty = render::pixels_to_twips_trunc(y);
  base.set(display_flags::scale_rotation_cached, false);
  return field;
}

DisplayObject EditText::instantiate(gc::Mutation& mc) const { return display_object::instantiate_copy(mc, object_); }

// ----- geometry -----

render::Matrix EditText::local_to_global_matrix() const { return display_object::local_to_global_matrix(object_); }

// Reads own_bounds as stored without applying pending_bounds, so the result can lag behind a
// layout change until bounds() is called.
swf::Rectangle EditText::bounds_with_transform_unsettled(const render::Matrix& matrix) const {
  return matrix.transform_rectangle(object_.get().own_bounds);
}

// Applies any pending bounds before answering, which is why a getter needs the mutation. Both
// rectangles are updated together and the pending value is cleared, so later calls return the
// stored bounds until new ones are queued.
swf::Rectangle EditText::bounds(gc::Mutation& mc) const {
  auto& node = object_.write(mc);
  if (node.pending_bounds) {
    node.own_bounds = *node.pending_bounds;
    node.own_edge_bounds = *node.pending_bounds;
    node.pending_bounds.reset();
  }
  return node.own_bounds;
}

}  // namespace kestrune
