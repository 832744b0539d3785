/*
 * Implements static text: building it from its tag, drawing it, testing points against it and
 * reading it back as a string. The three readers walk the same records through a GlyphState,
 * because a record names only what it changes, and look up fonts by id in the library of the
 * text's own movie. TextSnapshot joins the strings of a clip's text children into one run of
 * positions, which its range and search functions work on.
 */
#include "core/display_object/text.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/fatal.hpp"
#include "core/display_object/display_object.hpp"
#include "core/font/font.hpp"
#include "core/library/movie_library.hpp"
#include "render/numeric.hpp"
#include "wstr/ops.hpp"

namespace kestrune {

namespace {

constexpr float MIN_DETERMINANT = 1.1920929e-7f;  // 2^-23

// Gives none for a matrix too flat to invert. For a scale of 2 and a tx of 100 the determinant is
// 4, and the result has scale 0.5 and tx -50.
std::optional<render::Matrix> inverse(const render::Matrix& m) {
  const float det = m.a * m.d - m.b * m.c;
  // Written as a negated comparison so that a NaN determinant is turned away as well.
  if (!(std::fabs(det) > MIN_DETERMINANT)) return std::nullopt;
  const float tx = static_cast<float>(m.tx.value);
  const float ty = static_cast<float>(m.ty.value);
  render::Matrix out;
  out.a = m.d / det;
  out.b = -m.b / det;
  out.c = -m.c / det;
  out.d = m.a / det;
  out.tx = render::round_to_twips((m.c * ty - m.d * tx) / det);
  out.ty = render::round_to_twips((m.b * tx - m.a * ty) / det);
  return out;
}

// Adds in 64 bits and clamps, so a long run of advances stops at the limit instead of overflowing.
std::int32_t add_twips(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// The glyph placement as the records set it: offsets are absolute within the
// text, the font and height stay until a record changes them.
struct GlyphState {
  std::int32_t tx = 0;
  std::int32_t ty = 0;
  std::uint16_t font_id = 0;
  // Tells "no font set yet" apart from a font whose id is 0.
  bool has_font_id = false;
  std::int32_t height = 0;
  swf::Color color{0, 0, 0, 0};

  // Has to be called for each record in order, even one that ends up skipped, since later records
  // build on it. A record without an x offset goes on where the last advance left tx.
  void apply(const swf::TextRecord& record) {
    if (record.x_offset) tx = record.x_offset->value;
    if (record.y_offset) ty = record.y_offset->value;
    if (record.color) color = *record.color;
    if (record.font_id) {
      font_id = *record.font_id;
      has_font_id = true;
    }
    if (record.height) height = record.height->value;
  }
};

// A movie without a library is fatal, so it has to be registered before its text is drawn,
// hit-tested or read.
const MovieLibrary& movie_library(const TextStatic& data, const Library& library) {
  const MovieLibrary* movie = library.library_for_movie(data.movie);
  if (!movie) base::fatal("Static text's movie has no library");
  return *movie;
}

// The id may be unknown, belong to a character that is not a font, or name a font without an
// object; all of these give none.
std::optional<font::Font> font_by_id(const MovieLibrary& library, std::uint16_t id) {
  const Character* character = library.character_by_id(id);
  if (!character || character->tag != CharacterTag::Font || !character->font_object) return std::nullopt;
  return character->font_object;
}

// Maps 0..255 onto an 8.8 factor in which 256 stands for 1.0: 255 gives exactly 256, and 128 gives
// 128.5, cut to 128.
std::int16_t color_multiplier(std::uint8_t channel) {
  const float value = static_cast<float>(channel) / 255.0f * 256.0f;
  return static_cast<std::int16_t>(std::clamp(std::trunc(value), -32768.0f, 32767.0f));
}

}  // namespace

// Without the advanced flag the tag's grid fit, thickness and sharpness are dropped in favour of
// the defaults.
TextRenderSettings TextRenderSettings::from_csm(const swf::CsmTextSettings& settings) {
  if (!settings.use_advanced_rendering) return TextRenderSettings{};
  return TextRenderSettings{true, static_cast<std::uint8_t>(settings.grid_fit), settings.thickness, settings.sharpness};
}

namespace text {

// The parsed records, font movie and matrix go into a shared block, while the render settings sit
// beside it in the object's own payload. The movie is copied into the block before the parameter
// is moved away.
DisplayObject from_swf_tag(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie, const swf::DefineText& tag) {
  auto data = std::make_shared<TextStatic>();
  data->text_blocks = tag.records;
  data->movie = movie;
  data->bounds = tag.bounds;
  data->text_transform = render::Matrix::from_swf(tag.matrix);
  data->id = tag.id;
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::Text, std::move(movie));
  auto& node = object.write(mc);
  node.character_id = tag.id;
  node.own_bounds = tag.bounds;
  node.own_edge_bounds = tag.bounds;
  node.text = TextPayload{std::move(data), TextRenderSettings{}};
  return object;
}

DisplayObject instantiate(gc::Mutation& mc, DisplayObject prototype) {
  return display_object::instantiate_copy(mc, prototype);
}

// Null when the object carries no text. The pointer leads into the node, so it must not be kept
// past a change to the payload.
const TextPayload* payload(DisplayObject text) {
  const auto& node = text.get();
  return node.text ? &*node.text : nullptr;
}

// Changes this object's payload only, not the shared text data. hit_test_shape reads the settings,
// so turning advanced rendering on also widens the area that can be hit.
void set_render_settings(gc::Mutation& mc, DisplayObject text, TextRenderSettings settings) {
  auto& node = text.write(mc);
  if (!node.text) return;
  node.text->render_settings = settings;
  display_object::invalidate_cached_bitmap(mc, text);
}

// Pushes the text's matrix once for the whole run and one more transform for each glyph drawn. The
// early return comes before the first push, and inside the loops only continue is used, so the
// stack always ends as it began.
void render_self(DisplayObject text, TextRenderContext& context) {
  const TextPayload* own = payload(text);
  if (!own) return;
  const TextStatic& data = *own->static_data;
  const MovieLibrary& library = movie_library(data, context.library);
  auto& transforms = context.glyphs.transforms;
  render::Transform text_transform;
  text_transform.matrix = data.text_transform;
  transforms.push(text_transform);
  GlyphState state;
  for (const auto& record : data.text_blocks) {
    state.apply(record);
    const auto font = font_by_id(library, state.font_id);
    // Only the glyphs are skipped; the offsets, colour and height the record set stay in force for
    // the next one.
    if (!font) continue;
    // Brings font units to the record's height: a height of 240 with a font scale of 1024 gives
    // 0.234375.
    const float scale = static_cast<float>(state.height) / font->scale();
    render::Transform glyph_transform;
    glyph_transform.matrix.a = scale;
    glyph_transform.matrix.d = scale;
    glyph_transform.color_transform = swf::ColorTransform{
        .r_multiply = swf::Fixed8::from_raw(color_multiplier(state.color.r)),
        .g_multiply = swf::Fixed8::from_raw(color_multiplier(state.color.g)),
        .b_multiply = swf::Fixed8::from_raw(color_multiplier(state.color.b)),
        .a_multiply = swf::Fixed8::from_raw(color_multiplier(state.color.a)),
    };
    const auto* glyphs = font->memory_glyphs();
    if (!glyphs) continue;
    for (const auto& entry : record.glyphs) {
      if (entry.index >= glyphs->size()) continue;  // no advance either
      const font::Glyph& glyph = (*glyphs)[entry.index];
      // A glyph without a shape draws nothing but still moves the position on, so the gap it
      // stands for is kept.
      if (!std::holds_alternative<std::monostate>(glyph.shape_handle(context.glyphs.backend))) {
        glyph_transform.matrix.tx = swf::Twips(state.tx);
        glyph_transform.matrix.ty = swf::Twips(state.ty);
        transforms.push(glyph_transform);
        glyph.render(context.glyphs);
        transforms.pop();
      }
      state.tx = add_twips(state.tx, entry.advance.value);
    }
  }
  transforms.pop();
}

// Takes the point in global coordinates. The visibility and bounds tests come first as cheap ways
// out; only then are the glyphs tested one by one, placed as render_self places them.
bool hit_test_shape(DisplayObject text, const Library& library, swf::Point point, std::uint8_t options) {
  const auto& node = text.get();
  if ((options & hit_test_options::skip_invisible) && !node.base.has(display_flags::visible)) return false;
  const swf::Rectangle bounds = display_object::world_bounds(text, BoundsMode::Engine);
  if (bounds.x_min.value == render::INVALID_TWIPS || point.x < bounds.x_min || point.x > bounds.x_max ||
      point.y < bounds.y_min || point.y > bounds.y_max)
    return false;
  const TextPayload* own = payload(text);
  if (!own) return false;
  // For text with advanced rendering the bounds alone decide, so a point between two letters
  // counts as a hit.
  if (own->render_settings.is_advanced) return true;

  const auto global_to_local = inverse(display_object::local_to_global_matrix(text));
  if (!global_to_local) return false;
  const auto text_inverse = inverse(own->static_data->text_transform);
  if (!text_inverse) return false;
  // Undoes the object's transform first and the text's own matrix second, the reverse of how the
  // two are applied in drawing.
  const swf::Point local = text_inverse->apply(global_to_local->apply(point));

  const TextStatic& data = *own->static_data;
  const MovieLibrary& movie = movie_library(data, library);
  GlyphState state;
  for (const auto& record : data.text_blocks) {
    state.apply(record);
    const auto font = font_by_id(movie, state.font_id);
    if (!font) continue;
    const auto* glyphs = font->memory_glyphs();
    if (!glyphs) continue;
    const float scale = static_cast<float>(state.height) / font->scale();
    for (const auto& entry : record.glyphs) {
      if (entry.index >= glyphs->size()) continue;
      const auto glyph_inverse = inverse(
          render::Matrix{scale, 0, 0, scale, swf::Twips(state.tx), swf::Twips(state.ty)});
      // A glyph matrix without inverse (height 0) ends the whole test.
      if (!glyph_inverse) return false;
      if ((*glyphs)[entry.index].hit_test(glyph_inverse->apply(local), *global_to_local)) return true;
      // Must advance just as render_self does, including none for an index out of range, or the
      // tested shapes would drift from the drawn ones.
      state.tx = add_twips(state.tx, entry.advance.value);
    }
  }
  return false;
}

// None means the text cannot be read, which is different from an empty string. One record with no
// font set or found gives up the whole text, although render_self would merely skip it; a font
// without glyphs in memory drops only its record.
std::optional<wstr::WString> text(DisplayObject object, const Library& library) {
  const TextPayload* own = payload(object);
  if (!own) return std::nullopt;
  const TextStatic& data = *own->static_data;
  const MovieLibrary& movie = movie_library(data, library);
  if (movie.num_characters() == 0) return std::nullopt;
  wstr::WString result;
  GlyphState state;
  for (const auto& record : data.text_blocks) {
    state.apply(record);
    if (!state.has_font_id) return std::nullopt;
    const auto font = font_by_id(movie, state.font_id);
    if (!font) return std::nullopt;
    const auto* glyphs = font->memory_glyphs();
    if (!glyphs) continue;
    for (const auto& entry : record.glyphs)
      if (entry.index < glyphs->size()) result.push_char((*glyphs)[entry.index].character);
  }
  return result;
}

}  // namespace text

// Looks at direct children only. Text that cannot be read gets no entry and takes no positions, so
// the starts stay without gaps: "Hello" and "World" start at 0 and 5.
TextSnapshot TextSnapshot::make(DisplayObject clip, const Library& library) {
  TextSnapshot snapshot;
  const auto& children = clip.get().children;
  if (!children) return snapshot;
  std::int64_t start = 0;
  for (const DisplayObject& child : children->snapshot()) {
    if (child.kind != DisplayObjectKind::Text) continue;
    auto content = text::text(child, library);
    if (!content) continue;
    const std::int64_t length = content->len();
    snapshot.entries_.push_back(TextSnapshotEntry{child, std::move(*content), start});
    start += length;
  }
  return snapshot;
}

// Expects entries whose starts run on from 0 as make leaves them. The range is clamped to hold at
// least one character: over ten characters, 3 to 3 returns the one at 3, and a start of 20 returns
// the last.
wstr::WString TextSnapshot::get_text(std::span<const TextSnapshotEntry> entries, std::int32_t from, std::int32_t to,
                                     bool include_line_endings) {
  std::int64_t total = 0;
  for (const auto& entry : entries) total += entry.content.len();
  wstr::WString result;
  if (total == 0) return result;
  const std::int64_t lo = std::min<std::int64_t>(total - 1, std::max<std::int64_t>(from, 0));
  const std::int64_t hi = std::max<std::int64_t>(lo + 1, std::min<std::int64_t>(std::max<std::int64_t>(to, 0), total));
  bool first = true;
  for (const auto& entry : entries) {
    const std::int64_t begin = entry.start;
    const std::int64_t end = begin + entry.content.len();
    if (end <= lo || begin >= hi) continue;
    // Line breaks go only between entries that contribute, and they do not count as positions in
    // the range.
    if (!first && include_line_endings) result.push_unit(u'\n');
    first = false;
    // Turns global positions into positions in this entry. For 3 to 7 over "Hello" and "World" the
    // parts are 3 to 5 and 0 to 2, giving "lo" and "Wo".
    const auto part_from = static_cast<std::uint32_t>(std::max(lo, begin) - begin);
    const auto part_to = static_cast<std::uint32_t>(std::min(hi, end) - begin);
    result.push_str(entry.content.as_wstr().slice(part_from, part_to));
  }
  return result;
}

// Joins everything from start onward into one string, so a match may cross from one entry into the
// next. Searching "Hello" and "World" for "oW" from 2 finds it at 2 in "lloWorld" and returns 4.
std::int32_t TextSnapshot::find_text(std::span<const TextSnapshotEntry> entries, std::int32_t start, wstr::WStr needle,
                                     bool case_sensitive) {
  if (needle.is_empty() || start < 0) return -1;
  wstr::WString haystack;
  for (const auto& entry : entries) {
    const std::int64_t end = entry.start + entry.content.len();
    if (end <= start) continue;
    // Cuts only the entry that contains start; later ones go in whole. Position 0 of the joined
    // string is therefore always start.
    const auto from = static_cast<std::uint32_t>(std::max<std::int64_t>(start - entry.start, 0));
    haystack.push_str(entry.content.as_wstr().slice_from(from));
  }
  std::optional<std::uint32_t> found;
  if (case_sensitive) {
    found = haystack.as_wstr().find(needle);
  } else {
    // Only ASCII letters are folded, which leaves the length alone, so the found position also
    // holds in the unfolded text.
    const wstr::WString lower_needle = needle.to_ascii_lowercase();
    found = haystack.as_wstr().to_ascii_lowercase().as_wstr().find(lower_needle.as_wstr());
  }
  if (!found) return -1;
  const std::int64_t index = std::int64_t{start} + *found;
  return index < (std::int64_t{1} << 31) ? static_cast<std::int32_t>(index) : -1;
}

// The entries hold display objects, which the collector must be shown so that they live as long as
// the snapshot.
void TextSnapshot::trace(gc::Tracer& tracer) const {
  for (const auto& entry : entries_) entry.text.trace(tracer);
}

}  // namespace kestrune
