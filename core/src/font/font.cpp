/*
 * Creates fonts from SWF tags, font files or an external renderer, and answers glyph, kerning and
 * metric queries on them. Each font holds one kind of glyph source, and the queries branch on that
 * kind. Glyphs from SWF tags are stored up front, while file and renderer glyphs are produced when
 * first asked for and then cached. A font without glyphs is still a valid font that finds nothing.
 */
#include "core/font/font.hpp"

#include "core/runtime/decode.hpp"
#include "font_face.hpp"
#include "wstr/utils.hpp"

namespace kestrune::font {

namespace {

wstr::WString lowercase(wstr::WStr name) {
  wstr::WString out = wstr::WString::with_capacity(name.len(), name.is_wide());
  for (std::uint32_t i = 0; i < name.len(); ++i) out.push_unit(wstr::utils::to_lower_unit(name[i]));
  return out;
}

wstr::WString decode(std::span<const std::uint8_t> bytes, SwfEncoding encoding) {
  auto text = encoding == SwfEncoding::Windows1252 ? decode_windows_1252(bytes) : decode_utf8_replacing(bytes);
  return std::move(text).into_owned();
}

// Packs both codes into one map key, left in the high half: 0x41 and 0x56 give 0x00410056. The
// order matters, as the reversed pair has its own kerning.
std::uint32_t pair_key(std::uint16_t left, std::uint16_t right) { return std::uint32_t{left} << 16 | right; }

// A lone surrogate is not a valid character, so the glyph reports U+FFFD. Lookup still uses the
// raw code.
char32_t glyph_character(std::uint16_t code) {
  return code >= 0xD800 && code <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(code);
}

Font make(gc::Mutation& mc, GlyphSource source, float scale, FontDescriptor descriptor, FontType type,
          bool has_layout) {
  return Font(mc.make<FontData>(std::move(source), scale, std::move(descriptor), type, has_layout));
}

}  // namespace

// The name ends at its first zero unit, and the lowercase copy is made from the cut name so the
// two match.
FontDescriptor FontDescriptor::from_parts(wstr::WStr name, bool is_bold, bool is_italic) {
  std::uint32_t end = 0;
  while (end < name.len() && name[end] != 0) ++end;
  const wstr::WStr cut = name.slice(0, end);
  return FontDescriptor{cut.to_owned(), lowercase(cut), is_bold, is_italic};
}

FontDescriptor FontDescriptor::from_swf_tag(const swf::DefineFont2& tag, SwfEncoding encoding) {
  wstr::WString name = decode(tag.name.bytes(), encoding);
  wstr::WString lower = lowercase(name);
  return FontDescriptor{std::move(name), std::move(lower), (tag.flags & swf::FontFlag::IS_BOLD) != 0,
                        (tag.flags & swf::FontFlag::IS_ITALIC) != 0};
}

FontData::FontData(GlyphSource glyphs, float scale, FontDescriptor descriptor, FontType font_type, bool has_layout)
    : glyphs(std::move(glyphs)),
      scale(scale),
      descriptor(std::move(descriptor)),
      font_type(font_type),
      has_layout(has_layout) {}

FontData::~FontData() = default;

// Version 1 tags carry outlines only, so each glyph's code and advance keep their defaults. The
// version number later selects the 1024 scale.
swf::DefineFont2 from_define_font_1(const swf::DefineFont& tag) {
  swf::DefineFont2 font;
  font.version = 1;
  font.id = tag.id;
  font.glyphs.reserve(tag.glyphs.size());
  for (const auto& records : tag.glyphs) font.glyphs.push_back(swf::Glyph{.shape_records = records});
  return font;
}

Font Font::from_swf_tag(gc::Mutation& mc, render::RenderBackend& backend, const swf::DefineFont2& tag,
                        SwfEncoding encoding, FontType font_type) {
  const Font font = from_swf_tag(mc, tag, encoding, font_type);
  // ASCII text then draws without first-use conversions.
  if (const auto* glyphs = font.memory_glyphs())
    for (const auto& glyph : *glyphs)
      if (glyph.character < 128) glyph.shape_handle(backend);
  return font;
}

Font Font::from_swf_tag(gc::Mutation& mc, const swf::DefineFont2& tag, SwfEncoding encoding, FontType font_type) {
  FontDescriptor descriptor = FontDescriptor::from_swf_tag(tag, encoding);
  // DefineFont3 glyphs are drawn at twenty times the resolution.
  const float scale = tag.version < 3 ? 1024.0f : 20480.0f;
  const bool has_layout = tag.layout.has_value();
  // Without glyphs the layout's metrics and kerning are not kept either; only has_layout records
  // that there was one.
  if (tag.glyphs.empty()) return make(mc, EmptyGlyphs{}, scale, std::move(descriptor), font_type, has_layout);

  MemoryGlyphs memory;
  memory.glyphs.reserve(tag.glyphs.size());
  memory.code_point_to_glyph.reserve(tag.glyphs.size());
  for (std::size_t i = 0; i < tag.glyphs.size(); ++i) {
    const swf::Glyph& record = tag.glyphs[i];
    // The outline and its render handle live in a shared cell, so the handle need only be made
    // once.
    auto cell = std::make_shared<SwfGlyphShape>(SwfGlyphShape{.shape = record, .handle = std::nullopt});
    memory.glyphs.push_back(Glyph{.shape = std::move(cell),
                                  // Stored unsigned: 0xFFFF is 65535, not -1.
                                  .advance = static_cast<std::uint16_t>(record.advance),
                                  .character = glyph_character(record.code)});
    // With code 65 at positions 0 and 1, a lookup of 65 finds glyph 1, while get_glyph(0) still
    // reaches the first.
    memory.code_point_to_glyph[record.code] = static_cast<std::uint32_t>(i);  // a later duplicate wins
  }
  memory.metrics.scale = scale;
  // Without a layout, only the scale is set in the metrics and there are no kerning pairs.
  if (tag.layout) {
    memory.metrics.ascent = tag.layout->ascent;
    memory.metrics.descent = tag.layout->descent;
    memory.metrics.leading = tag.layout->leading;
    for (const auto& record : tag.layout->kerning)
      memory.kerning_pairs[pair_key(record.left_code, record.right_code)] = record.adjustment.value;
  }
  return make(mc, std::move(memory), scale, std::move(descriptor), font_type, has_layout);
}

base::Result<Font, FontError> Font::from_font4_tag(gc::Mutation& mc, const swf::DefineFont4& tag,
                                                   SwfEncoding encoding) {
  FontDescriptor descriptor = FontDescriptor::from_parts(decode(tag.name.bytes(), encoding), tag.is_bold,
                                                         tag.is_italic);
  if (!tag.data) return make(mc, EmptyGlyphs{}, 1.0f, std::move(descriptor), FontType::EmbeddedCFF, true);
  // The bytes are copied, so the font does not depend on the tag staying alive.
  auto data = std::make_shared<const std::vector<std::uint8_t>>(tag.data->begin(), tag.data->end());
  return from_font_file(mc, std::move(descriptor), std::move(data), 0, FontType::EmbeddedCFF);
}

base::Result<Font, FontError> Font::from_font_file(gc::Mutation& mc, FontDescriptor descriptor, FontFileData data,
                                                   std::uint32_t font_index, FontType font_type) {
  auto face = OSTREL_TRY(FontFace::open(std::move(data), font_index));
  const FontMetrics metrics{face->scale, face->ascender, face->descender, face->leading};
  // Read before the face is moved into the glyph source below. from_renderer takes its scale early
  // for the same reason.
  const float scale = face->scale;
  return make(mc, FaceGlyphs{std::move(face), metrics}, scale, std::move(descriptor), font_type, true);
}

Font Font::from_renderer(gc::Mutation& mc, FontDescriptor descriptor, std::shared_ptr<FontRenderer> renderer) {
  const float scale = renderer->scale();
  return make(mc, ExternalGlyphs{.font_renderer = std::move(renderer)}, scale, std::move(descriptor), FontType::Device,
              true);
}

Font Font::empty_font(gc::Mutation& mc, wstr::WStr name, bool is_bold, bool is_italic, FontType font_type) {
  return make(mc, EmptyGlyphs{}, 1.0f, FontDescriptor::from_parts(name, is_bold, is_italic), font_type, true);
}

// Returns null when the font has no glyph for the character. The pointer refers to storage owned
// by the font's glyph source, so it must not outlive the font.
const Glyph* Font::get_glyph_for_char(char32_t character) const {
  const auto& source = data_->glyphs;
  if (const auto* memory = std::get_if<MemoryGlyphs>(&source)) {
    // Codes in SWF fonts are 16 bits wide. Without this check the cast would turn 0x10041 into
    // 0x41 and find the wrong glyph.
    if (character > 0xFFFF) return nullptr;
    const auto it = memory->code_point_to_glyph.find(static_cast<std::uint16_t>(character));
    if (it == memory->code_point_to_glyph.end() || it->second >= memory->glyphs.size()) return nullptr;
    return &memory->glyphs[it->second];
  }
  if (const auto* face = std::get_if<FaceGlyphs>(&source)) return face->face->glyph_for_char(character);
  if (const auto* external = std::get_if<ExternalGlyphs>(&source)) {
    // Misses are cached as well, as an empty optional, so the renderer is asked once per
    // character.
    auto it = external->glyph_cache.find(character);
    if (it == external->glyph_cache.end())
      it = external->glyph_cache.emplace(character, external->font_renderer->glyph(character)).first;
    return it->second ? &*it->second : nullptr;
  }
  return nullptr;
}

// Glyphs have a position only in fonts built from SWF glyph records; for the other sources this is
// null.
const Glyph* Font::get_glyph(std::size_t index) const {
  const auto* glyphs = memory_glyphs();
  return glyphs && index < glyphs->size() ? &(*glyphs)[index] : nullptr;
}

const std::vector<Glyph>* Font::memory_glyphs() const {
  const auto* memory = std::get_if<MemoryGlyphs>(&data_->glyphs);
  return memory ? &memory->glyphs : nullptr;
}

std::int32_t Font::get_kerning_offset(char32_t left, char32_t right) const {
  const auto& source = data_->glyphs;
  if (const auto* memory = std::get_if<MemoryGlyphs>(&source)) {
    if (left > 0xFFFF || right > 0xFFFF) return 0;
    const auto it = memory->kerning_pairs.find(
        pair_key(static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right)));
    return it == memory->kerning_pairs.end() ? 0 : it->second;
  }
  if (const auto* face = std::get_if<FaceGlyphs>(&source)) return face->face->kerning(left, right);
  if (const auto* external = std::get_if<ExternalGlyphs>(&source)) {
    // The cache key has room for two 16-bit codes, so wider characters get no kerning and the
    // renderer is not asked. A face, above, takes the full characters.
    if (left > 0xFFFF || right > 0xFFFF) return 0;
    const auto key = pair_key(static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right));
    auto it = external->kerning_cache.find(key);
    if (it == external->kerning_cache.end())
      it = external->kerning_cache.emplace(key, external->font_renderer->kerning(left, right)).first;
    return it->second;
  }
  return 0;
}

bool Font::has_kerning_info() const {
  const auto& source = data_->glyphs;
  if (const auto* memory = std::get_if<MemoryGlyphs>(&source)) return !memory->kerning_pairs.empty();
  if (const auto* face = std::get_if<FaceGlyphs>(&source)) return face->face->might_have_kerning();
  if (const auto* external = std::get_if<ExternalGlyphs>(&source)) return external->font_renderer->has_kerning_info();
  return false;
}

FontMetrics Font::get_font_metrics() const {
  const auto& source = data_->glyphs;
  if (const auto* memory = std::get_if<MemoryGlyphs>(&source)) return memory->metrics;
  if (const auto* face = std::get_if<FaceGlyphs>(&source)) return face->metrics;
  if (const auto* external = std::get_if<ExternalGlyphs>(&source)) return external->font_renderer->metrics();
  return FontMetrics{};
}

}  // namespace kestrune::font
