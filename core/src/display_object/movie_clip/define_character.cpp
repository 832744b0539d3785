/*
 * Turns one already parsed definition tag into an entry of the movie library, or alters an entry
 * an earlier tag made. define_character wraps the preload context and the library in a short-lived
 * Definer, whose visit picks a branch by the tag's static type. Creating branches build a
 * character and register it under the tag's id; modifying branches look the id up and write to the
 * prototype found there, so the defining tag has to come first. JPEG tables are shared state in
 * the library and must be stored before the DefineBits that needs them, because the image is glued
 * when it is defined.
 */
#include "define_character.hpp"

#include "base/log.hpp"
#include "core/display_object/avm1_button.hpp"
#include "core/display_object/avm2_button.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/text.hpp"
#include "core/display_object/graphic.hpp"
#include "core/display_object/morph_shape.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/runtime/backend/ui.hpp"
#include "render/null_backend.hpp"
#include "render/utils.hpp"

namespace kestrune::movie_clip {

namespace {

using tag_utils::Error;

// Stored tables end in an end-of-image marker (the library appends a missing
// one); tables of at most one byte besides it carry nothing to glue, and
// gluing them would only cut the image's own start marker.
bool holds_tables(std::span<const std::uint8_t> tables) {
  // The length test guards both the indexing and the subtraction below from running under zero. FF
  // D9 alone leaves 0 bytes and D8 FF D9 leaves 1, so both count as empty; FF D8 FF D9 leaves 2
  // and counts as tables.
  const bool marked = tables.size() >= 2 && tables[tables.size() - 2] == 0xFF && tables.back() == 0xD9;
  return tables.size() - (marked ? 2 : 0) > 1;
}

// Holds references only and is built by position from the context and the library, so the two
// fields must stay first and in this order. It keeps nothing between tags; whatever has to last
// goes into the library or a prototype.
struct Definer {
  PreloadContext& ctx;
  MovieLibrary& library;

  // Asked of the library's own movie, so both button tags of one file always become the same
  // button kind.
  bool avm2() const { return MovieClip::is_avm2_movie(library.swf()); }

  // A prototype of one of the display kinds whose own record lands with its
  // subsystem: for now the kind, the id and the bounds the display list needs.
  Character prototype(CharacterTag tag, DisplayObjectKind kind, std::uint16_t id, const swf::Rectangle& bounds,
                      const swf::Rectangle& edges) {
    // The object is made and filled but not registered: the caller may still add to it and must
    // then hand the character to the library itself.
    const DisplayObject object = display_object::make(ctx.mc, kind, library.swf());
    auto& node = object.write(ctx.mc);
    node.character_id = id;
    node.own_bounds = bounds;
    node.own_edge_bounds = edges;
    return Character{.tag = tag, .prototype = object};
  }

  // Checks an image and stores it still compressed. The size is read from the glued bytes before
  // anything is registered, so an image whose header can't be read gives an error and leaves the
  // id as it was.
  tag_utils::Result<void> jpeg(std::uint16_t id, std::span<const std::uint8_t> data,
                               std::optional<std::span<const std::uint8_t>> alpha, bool glue_tables) {
    std::optional<std::span<const std::uint8_t>> tables;
    // Three things must hold before tables are glued: the tag kind asks for it, the library has
    // tables, and they hold more than an end marker. Otherwise the optional stays empty.
    if (glue_tables && library.jpeg_tables() && holds_tables(*library.jpeg_tables())) {
      tables = std::span<const std::uint8_t>(*library.jpeg_tables());
    }
    const auto glued = render::utils::glue_tables_to_jpeg(data, tables);
    const auto size = render::utils::decode_define_bits_jpeg_dimensions(glued.bytes());
    if (!size) return std::unexpected(Error::invalid_bitmap(size.error()));
    JpegBitmap bitmap;
    // Copied because the glued bytes belong to a local and the tag's data to the caller, while the
    // bitmap is shared and outlives both.
    bitmap.data.assign(glued.bytes().begin(), glued.bytes().end());
    // An empty alpha block counts as no alpha. DefineBitsJpeg3 passes its span even when it is
    // empty, so the test on the optional alone would not be enough.
    if (alpha && !alpha->empty()) bitmap.alpha.emplace(alpha->begin(), alpha->end());
    bitmap.width = size->width;
    bitmap.height = size->height;
    library.register_character(
        id, Character{.tag = CharacterTag::Bitmap, .bitmap = std::make_shared<BitmapCharacter>(std::move(bitmap))});
    return {};
  }

  // The descriptor is registered even without a font object, so a font whose outlines could not be
  // read still has its name and style under its id.
  void font(std::uint16_t id, swf::SwfStr name, bool bold, bool italic, std::optional<font::Font> font_object) {
    library.register_character(id, Character{.tag = CharacterTag::Font,
                                             .font = FontDescriptor{std::string(name.view()), bold, italic},
                                             .font_object = std::move(font_object)});
  }

  // Glyphs register with the renderer when first drawn: preload has none.
  font::Font swf_font(const swf::DefineFont2& tag) {
    return font::Font::from_swf_tag(ctx.mc, tag, library.swf()->encoding, font::FontType::Embedded);
  }

  // A font that can't be built is a warning, not an error: the empty result goes on to font(),
  // which registers the descriptor alone.
  std::optional<font::Font> font4(const swf::DefineFont4& tag) {
    auto font = font::Font::from_font4_tag(ctx.mc, tag, library.swf()->encoding);
    if (!font) {
      base::log::warn(movie_clip_target, "DefineFont4 {}: {}", tag.id, font.error().message);
      return std::nullopt;
    }
    return *font;
  }

  // The prototype is laid out without device fonts: preload is lent no
  // user-interface backend, and the fields lay out again when their text changes.
  void edit_text(const swf::DefineEditText& tag) {
    static NullUiBackend no_device_fonts;
    static render::NullRenderer no_renderer{render::ViewportDimensions{}};
    html::LayoutContext layout{ctx.mc, ctx.library, no_device_fonts, no_renderer};
    const EditText field = EditText::from_swf_tag(layout, library.swf(), tag);
    library.register_character(tag.id,
                               Character{.tag = CharacterTag::EditText, .prototype = field.as_display_object()});
  }

  // Without an audio backend the record is registered with no handle. With one, a sound the
  // backend refuses is logged and not registered at all, yet the tag still counts as done, so
  // later lookups of that id must cope with finding nothing.
  void sound(const swf::DefineSound& record) {
    Character character{.tag = CharacterTag::Sound, .sound = record};
    if (ctx.audio) {
      auto handle = ctx.audio->register_sound(record);
      if (!handle) {
        base::log::error(movie_clip_target, "MovieClip::define_sound: Unable to register sound ID {}", record.id);
        return;
      }
      character.sound_handle = *handle;
    }
    library.register_character(record.id, std::move(character));
  }

  // Applies to AVM1 buttons only; an id registered as an AVM2 button gets the non-button warning.
  // The hook is the last resort, for a prototype that carries the right tag but does not convert
  // to Avm1Button.
  void button_cxform(const swf::DefineButtonCxform& record) {
    const auto* character = library.character_by_id(record.id);
    if (!character) {
      base::log::warn(movie_clip_target, "DefineButtonCxform: Character ID {} doesn't exist", record.id);
    } else if (character->tag != CharacterTag::Avm1Button || !character->prototype) {
      base::log::warn(movie_clip_target, "DefineButtonCxform: Tried to apply on non-button ID {}", record.id);
    } else if (const auto button = Avm1Button::from(*character->prototype)) {
      button->set_colors(ctx.mc, record.color_transforms);
    } else if (ctx.hooks.set_button_colors) {
      ctx.hooks.set_button_colors(ctx, *character->prototype, record);
    }
  }

  // Unlike the colour transforms, sounds are accepted for both button kinds. The tag and prototype
  // are checked first, because the conversions below dereference the prototype.
  void button_sound(const swf::DefineButtonSound& record) {
    const auto* character = library.character_by_id(record.id);
    if (!character) {
      base::log::warn(movie_clip_target, "DefineButtonSound: Character ID {} doesn't exist", record.id);
    } else if ((character->tag != CharacterTag::Avm1Button && character->tag != CharacterTag::Avm2Button) ||
               !character->prototype) {
      base::log::warn(movie_clip_target, "DefineButtonSound: Tried to apply on non-button ID {}", record.id);
    } else if (const auto button = Avm1Button::from(*character->prototype)) {
      button->set_sounds(ctx.mc, record);
    } else if (const auto as3_button = Avm2Button::from(*character->prototype)) {
      as3_button->set_sounds(ctx.mc, record);
    } else if (ctx.hooks.set_button_sounds) {
      ctx.hooks.set_button_sounds(ctx, *character->prototype, record);
    }
  }

  // Settings for an edit text are written straight into the prototype's data. A static text passes
  // the same checks but is left to the hook, and without a hook its settings are dropped.
  void text_settings(const swf::CsmTextSettings& record) {
    // Without advanced rendering the tag's other values do not count.
    const TextRenderSettings settings = TextRenderSettings::from_csm(record);
    const auto* character = library.character_by_id(record.id);
    if (!character) {
      base::log::warn(movie_clip_target, "Tried to apply CSMTextSettings to unregistered character ID {}", record.id);
    } else if ((character->tag != CharacterTag::Text && character->tag != CharacterTag::EditText) ||
               !character->prototype) {
      base::log::warn(movie_clip_target, "Tried to apply CSMTextSettings to non-text character ID {}", record.id);
    } else if (const auto field = EditText::from(*character->prototype)) {
      field->data_mut(ctx.mc).render_settings = settings;
    } else if (ctx.hooks.set_render_settings) {
      ctx.hooks.set_render_settings(ctx, *character->prototype, settings);
    }
  }

  // An unknown id is passed over silently here, where the other modifiers warn; only an id of the
  // wrong kind is logged.
  void scaling_grid(const swf::DefineScalingGrid& record) {
    const auto* character = library.character_by_id(record.id);
    if (!character) return;
    if (character->tag != CharacterTag::MovieClip || !character->prototype) {
      base::log::warn(movie_clip_target, "DefineScalingGrid for invalid ID {}", record.id);
      return;
    }
    character->prototype->write(ctx.mc).base.scaling_grid = record.splitter_rect;
  }

  // The id looked up is that of the stream, not of the frame. This is the one modifier that
  // reports a bad id to the caller as an error instead of logging it.
  tag_utils::Result<void> video_frame(const swf::VideoFrame& record) {
    const auto* character = library.character_by_id(record.stream_id);
    if (!character || character->tag != CharacterTag::Video || !character->prototype) {
      return std::unexpected(Error::preload_video_into_invalid_character(record.stream_id));
    }
    // The object has its own video record once video::define has run on it; the hook serves
    // prototypes without one.
    if (character->prototype->get().video) video::preload_frame(ctx.mc, *character->prototype, record);
    else if (ctx.hooks.preload_video_frame) ctx.hooks.preload_video_frame(ctx, *character->prototype, record);
    return {};
  }

  // Each branch is compiled only for its own tag type, which is why it can use that type's fields
  // directly. A type without a branch falls through to the empty success at the end and changes
  // nothing.
  tag_utils::Result<void> visit(const swf::Tag& tag) {
    return std::visit(
        [&](const auto& t) -> tag_utils::Result<void> {
          using T = std::decay_t<decltype(t)>;
          if constexpr (std::is_same_v<T, swf::DefineShape>) {
            library.register_character(t.id, Character{.tag = CharacterTag::Graphic,
                                                       .prototype = graphic::from_swf_tag(ctx.mc, t, library.swf())});
          } else if constexpr (std::is_same_v<T, swf::DefineMorphShape>) {
            library.register_character(t.id,
                                       Character{.tag = CharacterTag::MorphShape,
                                                 .prototype = morph_shape::from_swf_tag(ctx.mc, t, library.swf())});
          } else if constexpr (std::is_same_v<T, swf::DefineText> || std::is_same_v<T, swf::DefineText2>) {
            library.register_character(
                t.id, Character{.tag = CharacterTag::Text, .prototype = text::from_swf_tag(ctx.mc, library.swf(), t)});
          } else if constexpr (std::is_same_v<T, swf::DefineEditText>) {
            edit_text(t);
          } else if constexpr (std::is_same_v<T, swf::DefineButton> || std::is_same_v<T, swf::DefineButton2>) {
            library.register_character(
                t.id, avm2() ? Character{.tag = CharacterTag::Avm2Button,
                                         .prototype =
                                             Avm2Button::from_swf_tag(ctx.mc, t, library.swf(), true).as_display_object()}
                             : Character{.tag = CharacterTag::Avm1Button,
                                         .prototype = Avm1Button::from_swf_tag(ctx.mc, t, library.swf())
                                                          .as_display_object()});
          } else if constexpr (std::is_same_v<T, swf::DefineVideoStream>) {
            // Starts with invalid bounds for both rectangles. video::define has to fill the
            // prototype before the character is moved into the library.
            auto character = prototype(CharacterTag::Video, DisplayObjectKind::Video, t.id, render::invalid_rectangle(),
                                       render::invalid_rectangle());
            video::define(ctx.mc, *character.prototype, t);
            library.register_character(t.id, std::move(character));
          } else if constexpr (std::is_same_v<T, swf::DefineBitsLossless>) {
            library.register_character(
                t.id, Character{.tag = CharacterTag::Bitmap, .bitmap = std::make_shared<BitmapCharacter>(t)});
          } else if constexpr (std::is_same_v<T, swf::DefineBits>) {
            // DefineBits is the only image tag that asks for the shared tables; the other two JPEG
            // tags pass false and stand alone.
            return jpeg(t.id, t.data, std::nullopt, true);
          } else if constexpr (std::is_same_v<T, swf::DefineBitsJpeg2>) {
            return jpeg(t.id, t.data, std::nullopt, false);
          } else if constexpr (std::is_same_v<T, swf::DefineBitsJpeg3>) {
            return jpeg(t.id, t.data, std::span<const std::uint8_t>(t.alpha_data), false);
          } else if constexpr (std::is_same_v<T, swf::JpegTables>) {
            // Replaces library state and registers no character. Images defined earlier keep the
            // bytes they were glued with.
            library.set_jpeg_tables(t.data);
          } else if constexpr (std::is_same_v<T, swf::DefineFont2>) {
            font(t.id, t.name, (t.flags & swf::FontFlag::IS_BOLD) != 0, (t.flags & swf::FontFlag::IS_ITALIC) != 0,
                 swf_font(t));
          } else if constexpr (std::is_same_v<T, swf::DefineFont4>) {
            font(t.id, t.name, t.is_bold, t.is_italic, font4(t));
          } else if constexpr (std::is_same_v<T, swf::DefineFont>) {
            // As the DefineFont2 record it stands for: no name, no flags.
            font(t.id, swf::SwfStr(), false, false, swf_font(font::from_define_font_1(t)));
          } else if constexpr (std::is_same_v<T, swf::DefineSound>) {
            sound(t);
          } else if constexpr (std::is_same_v<T, swf::DefineBinaryData>) {
            // The bytes as a range of the movie; bytes from anywhere else give an empty range.
            const SwfSlice whole(library.swf());
            const SwfSlice slice = whole.to_subslice(t.data);
            library.register_character(
                t.id, Character{.tag = CharacterTag::BinaryData,
                                .binary_data = slice.empty() ? swf::Bytes() : swf::Bytes(slice.data())});
          } else if constexpr (std::is_same_v<T, swf::DefineButtonCxform>) {
            button_cxform(t);
          } else if constexpr (std::is_same_v<T, swf::DefineButtonSound>) {
            button_sound(t);
          } else if constexpr (std::is_same_v<T, swf::CsmTextSettings>) {
            text_settings(t);
          } else if constexpr (std::is_same_v<T, swf::DefineScalingGrid>) {
            scaling_grid(t);
          } else if constexpr (std::is_same_v<T, swf::VideoFrame>) {
            return video_frame(t);
          }
          return {};
        },
        tag.variant());
  }
};

}  // namespace

// Works on the bare code and must be kept in step with visit: a new definition tag needs a case
// here and a branch there. The two lists differ in length because some codes, such as DefineShape2
// to DefineShape4, have no branch of their own.
bool is_definition_tag(swf::TagCode code) {
  using C = swf::TagCode;
  switch (code) {
    case C::DefineShape:
    case C::DefineShape2:
    case C::DefineShape3:
    case C::DefineShape4:
    case C::DefineBits:
    case C::DefineButton:
    case C::DefineButton2:
    case C::JpegTables:
    case C::DefineFont:
    case C::DefineFont2:
    case C::DefineFont3:
    case C::DefineFont4:
    case C::DefineText:
    case C::DefineText2:
    case C::DefineSound:
    case C::DefineButtonSound:
    case C::DefineBitsLossless:
    case C::DefineBitsLossless2:
    case C::DefineBitsJpeg2:
    case C::DefineBitsJpeg3:
    case C::DefineBitsJpeg4:
    case C::DefineButtonCxform:
    case C::DefineEditText:
    case C::DefineMorphShape:
    case C::DefineMorphShape2:
    case C::DefineVideoStream:
    case C::VideoFrame:
    case C::CsmTextSettings:
    case C::DefineScalingGrid:
    case C::DefineBinaryData: return true;
    default: return false;
  }
}

// The branch's result is passed on unchanged. Success does not prove that something was
// registered, since several branches log a problem and still return success.
tag_utils::Result<void> define_character(PreloadContext& ctx, MovieLibrary& library, const swf::Tag& tag) {
  return Definer{ctx, library}.visit(tag);
}

}  // namespace kestrune::movie_clip
