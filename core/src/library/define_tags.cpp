/*
 * Turns a movie's definition tags into characters in its MovieLibrary. register_define_tags feeds
 * the tags to Registrar::visit, which picks a branch by tag type, builds the character and
 * registers it; tags without a branch are ignored. Visual characters other than bitmaps are stored
 * as prototype display objects, from which MovieLibrary later makes instances. Tag order matters
 * for JPEG tables, and for IDs defined twice, where the first one registered stays.
 */
#include "core/library/define_tags.hpp"

#include "base/log.hpp"
#include "render/utils.hpp"

namespace kestrune {

namespace {

struct Registrar {
  gc::Mutation& mc;
  MovieLibrary& library;

  // Builds the object that stands for the character in the library: it gets the ID and bounds
  // here, and instances are later made from it.
  Character prototype(CharacterTag tag, DisplayObjectKind kind, std::uint16_t id, const swf::Rectangle& bounds,
                      const swf::Rectangle& edges) {
    const DisplayObject object = display_object::make(mc, kind, library.swf());
    auto& node = object.write(mc);
    node.character_id = id;
    node.own_bounds = bounds;
    node.own_edge_bounds = edges;
    return Character{.tag = tag, .prototype = object};
  }

  void jpeg(std::uint16_t id, std::span<const std::uint8_t> data, std::optional<std::span<const std::uint8_t>> alpha,
            bool glue_tables) {
    JpegBitmap bitmap;
    // The tables go in front of the image data to form one stream. They are copied now, so a
    // JpegTables tag visited later does not reach an image already registered.
    if (glue_tables && library.jpeg_tables()) bitmap.data = *library.jpeg_tables();
    const auto prepared = render::utils::prepare_jpeg_data(data);
    bitmap.data.insert(bitmap.data.end(), prepared.bytes().begin(), prepared.bytes().end());
    // Empty alpha data counts as none, so the later decoding is called without alpha.
    if (alpha && !alpha->empty()) bitmap.alpha.emplace(alpha->begin(), alpha->end());
    // If the dimensions cannot be read, the bitmap is still registered, with the width and height
    // that JpegBitmap starts with.
    if (const auto size = render::utils::decode_define_bits_jpeg_dimensions(bitmap.data)) {
      bitmap.width = size->width;
      bitmap.height = size->height;
    }
    library.register_character(id, Character{.tag = CharacterTag::Bitmap,
                                             .bitmap = std::make_shared<BitmapCharacter>(std::move(bitmap))});
  }

  void font(std::uint16_t id, swf::SwfStr name, bool bold, bool italic) {
    // Only the descriptor is stored, not a font object, so Library::movie_font_character answers
    // from this name and these flags.
    library.register_character(
        id, Character{.tag = CharacterTag::Font, .font = FontDescriptor{std::string(name.view()), bold, italic}});
  }

  void visit(const swf::Tag& tag, std::vector<const std::vector<swf::Tag>*>& pending) {
    // A library without a movie counts as not ActionScript 3.
    const bool avm2 = library.swf() && library.swf()->is_action_script_3();
    std::visit(
        [&](const auto& t) {
          using T = std::decay_t<decltype(t)>;
          // The branches are chosen at compile time, so each may use fields that only its own tag
          // type has.
          if constexpr (std::is_same_v<T, swf::DefineShape>) {
            library.register_character(
                t.id, Character{.tag = CharacterTag::Graphic, .prototype = graphic::from_swf_tag(mc, t, library.swf())});
          } else if constexpr (std::is_same_v<T, swf::DefineMorphShape>) {
            library.register_character(t.id, Character{.tag = CharacterTag::MorphShape,
                                                       .prototype = morph_shape::from_swf_tag(mc, t, library.swf())});
          } else if constexpr (std::is_same_v<T, swf::DefineText> || std::is_same_v<T, swf::DefineText2>) {
            library.register_character(
                t.id, prototype(CharacterTag::Text, DisplayObjectKind::Text, t.id, t.bounds, t.bounds));
          } else if constexpr (std::is_same_v<T, swf::EditText>) {
            library.register_character(
                t.id, prototype(CharacterTag::EditText, DisplayObjectKind::EditText, t.id, t.bounds, t.bounds));
          } else if constexpr (std::is_same_v<T, swf::DefineButton> || std::is_same_v<T, swf::DefineButton2>) {
            const auto invalid = render::invalid_rectangle();
            // The movie decides the kind of button, not the tag: a DefineButton in an ActionScript
            // 3 movie becomes an Avm2Button.
            library.register_character(
                t.id, avm2 ? prototype(CharacterTag::Avm2Button, DisplayObjectKind::Avm2Button, t.id, invalid, invalid)
                           : prototype(CharacterTag::Avm1Button, DisplayObjectKind::Avm1Button, t.id, invalid, invalid));
          } else if constexpr (std::is_same_v<T, swf::DefineVideoStream>) {
            auto character = prototype(CharacterTag::Video, DisplayObjectKind::Video, t.id, render::invalid_rectangle(),
                                       render::invalid_rectangle());
            // The frame size is written to the prototype before it is registered.
            auto& node = character.prototype->write(mc);
            node.pixel_width = t.width;
            node.pixel_height = t.height;
            library.register_character(t.id, std::move(character));
          } else if constexpr (std::is_same_v<T, swf::DefineSprite>) {
            const auto invalid = render::invalid_rectangle();
            library.register_character(
                t.id, prototype(CharacterTag::MovieClip, DisplayObjectKind::MovieClip, t.id, invalid, invalid));
            // Only the address of the nested list is kept, so the tags must stay unchanged until
            // the walk ends. The characters in it go into the same library and share its ID space.
            pending.push_back(&t.tags);
          } else if constexpr (std::is_same_v<T, swf::DefineBitsLossless>) {
            library.register_character(t.id, Character{.tag = CharacterTag::Bitmap,
                                                       .bitmap = std::make_shared<BitmapCharacter>(t)});
          } else if constexpr (std::is_same_v<T, swf::DefineBits>) {
            jpeg(t.id, t.data, std::nullopt, true);
          } else if constexpr (std::is_same_v<T, swf::DefineBitsJpeg2>) {
            jpeg(t.id, t.data, std::nullopt, false);
          } else if constexpr (std::is_same_v<T, swf::DefineBitsJpeg3>) {
            jpeg(t.id, t.data, std::span<const std::uint8_t>(t.alpha_data), false);
          } else if constexpr (std::is_same_v<T, swf::JpegTables>) {
            // The library keeps the first tables that hold data and ignores later ones.
            library.set_jpeg_tables(t.data);
          } else if constexpr (std::is_same_v<T, swf::Font>) {
            font(t.id, t.name, (t.flags & swf::FontFlag::IS_BOLD) != 0, (t.flags & swf::FontFlag::IS_ITALIC) != 0);
          } else if constexpr (std::is_same_v<T, swf::DefineFont4>) {
            font(t.id, t.name, t.is_bold, t.is_italic);
          } else if constexpr (std::is_same_v<T, swf::DefineFont>) {
            // This tag supplies no name or style, so all such fonts have equal descriptors. The
            // library's descriptor index keeps the first one's ID, and the others are still found
            // by their own IDs.
            font(t.id, swf::SwfStr(), false, false);
          } else if constexpr (std::is_same_v<T, swf::DefineSound>) {
            library.register_character(t.id, Character{.tag = CharacterTag::Sound, .sound = t});
          } else if constexpr (std::is_same_v<T, swf::DefineBinaryData>) {
            library.register_character(t.id, Character{.tag = CharacterTag::BinaryData, .binary_data = t.data});
          } else if constexpr (std::is_same_v<T, swf::ExportAssets>) {
            // Only the name and ID are recorded; the character may be registered later, since it
            // is looked up when the name is asked for.
            for (const auto& asset : t.assets)
              library.register_export(wstr::WString::from_utf8_bytes_parts(asset.name.bytes()), asset.id);
          }
        },
        tag.variant());
  }
};

}  // namespace

void register_define_tags(gc::Mutation& mc, MovieLibrary& library, const std::vector<swf::Tag>& tags) {
  Registrar registrar{mc, library};
  // Sprites' tag lists are walked from a work list, not by recursion.
  std::vector<const std::vector<swf::Tag>*> pending{&tags};
  // The newest list comes first: for a movie with sprites A and B, all top-level tags are visited,
  // then B's, then A's. An ID defined at the top level therefore wins over the same ID inside a
  // sprite.
  while (!pending.empty()) {
    const auto* list = pending.back();
    // Taken off before the tags are visited, because visit may push new lists onto the same
    // vector.
    pending.pop_back();
    for (const auto& tag : *list) registrar.visit(tag, pending);
  }
}

}  // namespace kestrune
