#include "swf/tag.hpp"

#include <array>

#include "base/log.hpp"

namespace swf {

namespace {

constexpr std::string_view LOG_TARGET = "swf::read";

// Names of the kinds, in the order of TagVariant.
constexpr std::array<std::string_view, std::variant_size_v<TagVariant>> KIND_NAMES = {
    "ExportAssets",      "ScriptLimits",     "ShowFrame",
    "Protect",           "CsmTextSettings",  "DebugId",
    "DefineBinaryData",  "DefineBits",       "DefineBitsJpeg2",
    "DefineBitsJpeg3",   "DefineBitsLossless", "DefineButton",
    "DefineButton2",     "DefineButtonCxform", "DefineButtonSound",
    "DefineEditText",    "DefineFont",       "DefineFont2",
    "DefineFont4",       "DefineFontAlignZones", "DefineFontInfo",
    "DefineFontName",    "DefineMorphShape", "DefineScalingGrid",
    "DefineShape",       "DefineSound",      "DefineSprite",
    "DefineText",        "DefineText2",      "DefineVideoStream",
    "DoAbc",             "DoAbc2",           "DoAction",
    "DoInitAction",      "EnableDebugger",   "EnableTelemetry",
    "End",               "Metadata",         "ImportAssets",
    "JpegTables",        "NameCharacter",    "SetBackgroundColor",
    "SetTabIndex",       "SoundStreamBlock", "SoundStreamHead",
    "SoundStreamHead2",  "StartSound",       "StartSound2",
    "SymbolClass",       "PlaceObject",      "RemoveObject",
    "VideoFrame",        "FileAttributes",   "FrameLabel",
    "DefineSceneAndFrameLabelData", "ProductInfo", "Unknown",
};

// Wraps a record reader's result as a Tag.
template <class T>
Result<Tag> as_tag(Result<T>&& result) {
  if (!result) return std::unexpected(std::move(result).error());
  return Tag(std::move(*result));
}

// Derived kinds (DefineText2 over Text, ...).
template <class Kind, class T>
Result<Tag> as_tag_of(Result<T>&& result) {
  if (!result) return std::unexpected(std::move(result).error());
  return Tag(Kind{std::move(*result)});
}

Result<Tag> read_tag_at_depth(read::Reader& reader, unsigned depth);
Result<std::vector<Tag>> read_tag_list_at_depth(read::Reader& reader, unsigned depth);

Result<Tag> read_define_sprite(read::Reader& body, unsigned depth) {
  if (body.size() < 4) return std::unexpected(Error::eof());
  if (depth >= read::MAX_SPRITE_NESTING) {
    return std::unexpected(Error::invalid_data("DefineSprite nested too deeply"));
  }
  DefineSprite sprite;
  sprite.id = *body.read_u16();
  sprite.num_frames = *body.read_u16();
  sprite.tags = OSTREL_TRY(read_tag_list_at_depth(body, depth + 1));
  return Tag(std::move(sprite));
}

Result<Tag> dispatch(std::uint16_t code, read::Reader& body, unsigned depth) {
  using namespace read;
  switch (static_cast<TagCode>(code)) {
    case TagCode::End: return Tag(End{});
    case TagCode::ShowFrame: return Tag(ShowFrame{});
    case TagCode::DefineSprite: return read_define_sprite(body, depth);

    // Shapes and morph shapes.
    case TagCode::DefineShape: return as_tag(read_define_shape(body, 1));
    case TagCode::DefineShape2: return as_tag(read_define_shape(body, 2));
    case TagCode::DefineShape3: return as_tag(read_define_shape(body, 3));
    case TagCode::DefineShape4: return as_tag(read_define_shape(body, 4));
    case TagCode::DefineMorphShape: return as_tag(read_define_morph_shape(body, 1));
    case TagCode::DefineMorphShape2: return as_tag(read_define_morph_shape(body, 2));

    // Fonts and text.
    case TagCode::DefineFont: return as_tag(read_define_font_1(body));
    case TagCode::DefineFont2: return as_tag(read_define_font_2(body, 2));
    case TagCode::DefineFont3: return as_tag(read_define_font_2(body, 3));
    case TagCode::DefineFont4: return as_tag(read_define_font_4(body));
    case TagCode::DefineFontInfo: return as_tag(read_define_font_info(body, 1));
    case TagCode::DefineFontInfo2: return as_tag(read_define_font_info(body, 2));
    case TagCode::DefineFontAlignZones: return as_tag(read_define_font_align_zones(body));
    case TagCode::DefineFontName: return as_tag(read_define_font_name(body));
    case TagCode::CsmTextSettings: return as_tag(read_csm_text_settings(body));
    case TagCode::DefineText: return as_tag(read_define_text(body, 1));
    case TagCode::DefineText2: return as_tag_of<DefineText2>(read_define_text(body, 2));
    case TagCode::DefineEditText: return as_tag(read_define_edit_text(body));

    // Buttons.
    case TagCode::DefineButton: return as_tag(read_define_button_1(body));
    case TagCode::DefineButton2: return as_tag_of<DefineButton2>(read_define_button_2(body));
    case TagCode::DefineButtonCxform: return as_tag(read_define_button_cxform(body));
    case TagCode::DefineButtonSound: return as_tag(read_define_button_sound(body));

    // Bitmaps.
    case TagCode::DefineBits: return as_tag(read_define_bits(body));
    case TagCode::DefineBitsJpeg2: return as_tag_of<DefineBitsJpeg2>(read_define_bits(body));
    case TagCode::JpegTables: return Tag(swf::read_jpeg_tables(body.read_rest()));
    case TagCode::DefineBitsJpeg3: return as_tag(read_define_bits_jpeg_3_or_4(body, 3));
    case TagCode::DefineBitsJpeg4: return as_tag(read_define_bits_jpeg_3_or_4(body, 4));
    case TagCode::DefineBitsLossless: return as_tag(read_define_bits_lossless(body, 1));
    case TagCode::DefineBitsLossless2: return as_tag(read_define_bits_lossless(body, 2));

    // Sounds and video.
    case TagCode::DefineSound: return as_tag(read_define_sound(body));
    case TagCode::StartSound: return as_tag(read_start_sound(body));
    case TagCode::StartSound2: return as_tag(read_start_sound_2(body));
    case TagCode::SoundStreamHead: return as_tag(read_sound_stream_head(body));
    case TagCode::SoundStreamHead2: return as_tag_of<SoundStreamHead2>(read_sound_stream_head(body));
    case TagCode::SoundStreamBlock: return Tag(swf::read_sound_stream_block(body.read_rest()));
    case TagCode::DefineVideoStream: return as_tag(read_define_video_stream(body));
    case TagCode::VideoFrame: return as_tag(read_video_frame(body));

    // Display list.
    case TagCode::PlaceObject: return as_tag(read_place_object(body));
    case TagCode::PlaceObject2: return as_tag(read_place_object_2_3_4(body, 2));
    case TagCode::PlaceObject3: return as_tag(read_place_object_2_3_4(body, 3));
    case TagCode::PlaceObject4: return as_tag(read_place_object_2_3_4(body, 4));
    case TagCode::RemoveObject: return as_tag(read_remove_object_1(body));
    case TagCode::RemoveObject2: return as_tag(read_remove_object_2(body));
    case TagCode::FrameLabel: return as_tag(read_frame_label(body));
    case TagCode::DefineSceneAndFrameLabelData: return as_tag(read_define_scene_and_frame_label_data(body));
    case TagCode::SetTabIndex: return as_tag(read_set_tab_index(body));

    // Assets, scripts and data.
    case TagCode::SetBackgroundColor: return as_tag(read_set_background_color(body));
    case TagCode::FileAttributes: return as_tag(read_file_attributes(body));
    case TagCode::Metadata: return as_tag(read_metadata(body));
    case TagCode::ScriptLimits: return as_tag(read_script_limits(body));
    case TagCode::Protect: return as_tag(read_protect(body));
    case TagCode::EnableDebugger: return as_tag(read_enable_debugger(body));
    case TagCode::EnableDebugger2: return as_tag(read_enable_debugger_2(body));
    case TagCode::DebugId: return as_tag(read_debug_id(body));
    case TagCode::EnableTelemetry: return as_tag(read_enable_telemetry(body));
    case TagCode::ProductInfo: return as_tag(read_product_info(body));
    case TagCode::NameCharacter: return as_tag(read_name_character(body));
    case TagCode::ExportAssets: return as_tag(read_export_assets(body));
    case TagCode::ImportAssets: return as_tag(read_import_assets(body));
    case TagCode::ImportAssets2: return as_tag(read_import_assets_2(body));
    case TagCode::SymbolClass: return as_tag(read_symbol_class(body));
    case TagCode::DoAction: return as_tag(read_do_action(body));
    case TagCode::DoInitAction: return as_tag(read_do_init_action(body));
    case TagCode::DoAbc: return as_tag(read_do_abc(body));
    case TagCode::DoAbc2: return as_tag(read_do_abc_2(body));
    case TagCode::DefineBinaryData: return as_tag(read_define_binary_data(body));
    case TagCode::DefineScalingGrid: return as_tag(read_define_scaling_grid(body));
  }
  return Tag(Unknown{code, body.read_rest()});
}

Result<Tag> read_tag_at_depth(read::Reader& reader, unsigned depth) {
  read::TagHeader header = OSTREL_TRY(reader.read_tag_code_and_length());
  if (reader.size() < header.length) {
    return std::unexpected(Error::swf_parse(header.code, Error::eof()));
  }
  read::Reader body = *reader.read_sub_reader(header.length);
  if (!tag_code_from_u16(header.code)) return Tag(Unknown{header.code, body.read_rest()});

  auto tag = dispatch(header.code, body, depth);
  if (!tag) return std::unexpected(Error::swf_parse(header.code, std::move(tag).error()));
  if (!body.empty()) {
    base::log::warn(LOG_TARGET, "Data remaining in buffer when parsing {}", format_tag_code(header.code));
  }
  return tag;
}

Result<std::vector<Tag>> read_tag_list_at_depth(read::Reader& reader, unsigned depth) {
  std::vector<Tag> tags;
  while (true) {
    Tag tag = OSTREL_TRY(read_tag_at_depth(reader, depth));
    if (tag.is<End>()) return tags;
    tags.push_back(std::move(tag));
  }
}

}  // namespace

std::string_view tag_kind_name(const Tag& tag) { return KIND_NAMES[tag.index()]; }

namespace read {

Result<Tag> read_tag(Reader& reader) { return read_tag_at_depth(reader, 0); }

Result<std::vector<Tag>> read_tag_list(Reader& reader) { return read_tag_list_at_depth(reader, 0); }

Result<Tag> read_tag_body(std::uint16_t code, Reader& body) {
  if (!tag_code_from_u16(code)) return Tag(Unknown{code, body.read_rest()});
  return dispatch(code, body, 0);
}

}  // namespace read
}  // namespace swf
