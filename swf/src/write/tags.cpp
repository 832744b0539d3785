// Tag framing, the dispatch from swf::Tag to the writer of its body, and the
// tags whose bodies are a few fixed fields and raw bytes or strings.
#include "errors.hpp"
#include "swf/write/writer.hpp"

namespace swf::write {

using detail::refuse;

namespace {

// Sizes beyond 32 bits cannot be framed.
Result<std::uint32_t> body_length(std::size_t n) {
  // The longest body that passes is 0xFFFFFFFF bytes, the most the length word of a long header
  // can state. One byte more would become 0 in the cast below, so it is refused instead.
  if (n > 0xFFFFFFFFu) return refuse("Tag body is longer than 4 GiB.");
  return static_cast<std::uint32_t>(n);
}

// Gives the bytes a string takes in the body, its own bytes plus the closing zero, so "abc" counts
// as 4 and an empty string as 1. A zero inside the string is refused because a reader would end
// the string there and take the rest for the next field. Writers that send their fields straight
// to the output call this before the header, so a bad string fails before any byte of the tag is
// out.
Result<std::size_t> string_size(SwfStr s) {
  for (std::uint8_t c : s.bytes()) {
    if (c == 0) return refuse("String contains a zero byte.");
  }
  return s.size() + 1;
}

}  // namespace

// Packs the code into the upper ten bits of one word and the length into the lower six. The value
// 63 in those six bits says that a 32-bit length follows, so a body of exactly 63 bytes has to
// take the long form too. Code 9 with 3 bytes gives 0x0243; with 100 bytes it gives 0x027F and
// then the word 100. The code must be below 1024, or the cast drops its top bits.
void Writer::write_tag_code_and_length(std::uint16_t code, std::uint32_t length) {
  if (length < 63) {
    write_u16(static_cast<std::uint16_t>((code << 6) | length));
  } else {
    write_u16(static_cast<std::uint16_t>((code << 6) | 63));
    write_u32(length);
  }
}

// Frames a body that was first built in a buffer of its own, for tags whose length is known only
// once their fields are written. The size is checked before the header goes out, so a refusal here
// leaves the output as it was.
Result<void> Writer::write_scratch_tag(std::uint16_t code, const std::vector<std::uint8_t>& body) {
  write_tag_code_and_length(code, OSTREL_TRY(body_length(body.size())));
  write_bytes(body);
  return {};
}

Result<void> Writer::write_tag_list(std::span<const Tag> tags) {
  for (const auto& tag : tags) OSTREL_TRY(write_tag(tag));
  // The closing tag is added here, for an empty list too. An End among the tags would be written
  // as well, and a reader that stops at the first one would miss what follows it.
  write_tag_code_and_length(0, 0);
  return {};
}

Result<void> Writer::write_define_sprite(const DefineSprite& sprite) {
  // The nested tags go to a scratch buffer through a second Writer, which needs the same version
  // because some writers choose their tag code and fields by it. The sprite's header reaches the
  // real output only after the whole list has succeeded, so a failure in a nested tag leaves
  // nothing of the sprite behind.
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(sprite.id);
  w.write_u16(sprite.num_frames);
  OSTREL_TRY(w.write_tag_list(sprite.tags));
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineSprite), body);
}

// Serves ExportAssets and SymbolClass, which share one layout and differ in the tag code. The
// first pass checks the names and adds up the length, the second writes the fields, so both must
// agree on the size of each field. A single asset named "bc" takes 2 bytes for the count, 2 for
// the id and 3 for the name, 7 in all.
Result<void> Writer::write_export_assets(const std::vector<ExportedAsset>& assets, TagCode code) {
  if (assets.size() > 0xFFFF) return refuse("Too many assets for a 16-bit count.");
  std::size_t length = 2;
  for (const auto& asset : assets) length += 2 + OSTREL_TRY(string_size(asset.name));
  write_tag_header(code, OSTREL_TRY(body_length(length)));
  write_u16(static_cast<std::uint16_t>(assets.size()));
  for (const auto& asset : assets) {
    write_u16(asset.id);
    OSTREL_TRY(write_string(asset.name));
  }
  return {};
}

Result<void> Writer::write_import_assets(const ImportAssets& imports) {
  if (imports.imports.size() > 0xFFFF) return refuse("Too many assets for a 16-bit count.");
  // This flag decides the length, the tag code and the two extra bytes after the URL, and the
  // three must change together. With the URL "lib.swf" and one asset "sym" the body is 8 + 2 + 2 +
  // 4 = 16 bytes, or 18 from version 8 on.
  const bool v2 = version() >= 8;
  std::size_t length = OSTREL_TRY(string_size(imports.url)) + 2 + (v2 ? 2 : 0);
  for (const auto& asset : imports.imports) length += 2 + OSTREL_TRY(string_size(asset.name));
  write_tag_header(v2 ? TagCode::ImportAssets2 : TagCode::ImportAssets, OSTREL_TRY(body_length(length)));
  OSTREL_TRY(write_string(imports.url));
  if (v2) {
    write_u8(1);
    write_u8(0);
  }
  write_u16(static_cast<std::uint16_t>(imports.imports.size()));
  for (const auto& asset : imports.imports) {
    write_u16(asset.id);
    OSTREL_TRY(write_string(asset.name));
  }
  return {};
}

Result<void> Writer::write_name_character(const NameCharacter& name) {
  // The inner check vets the name and the outer one the total, both before the header is written.
  // The 2 is for the id.
  write_tag_header(TagCode::NameCharacter, OSTREL_TRY(body_length(2 + OSTREL_TRY(string_size(name.name)))));
  write_u16(name.id);
  return write_string(name.name);
}

Result<void> Writer::write_define_binary_data(const DefineBinaryData& data) {
  // Six bytes come before the data: the id and four zero bytes that take nothing from the record.
  write_tag_header(TagCode::DefineBinaryData, OSTREL_TRY(body_length(data.data.size() + 6)));
  write_u16(data.id);
  write_u32(0);
  write_bytes(data.data);
  return {};
}

Result<void> Writer::write_debug_id(const DebugId& id) {
  // The length is a constant while write_bytes sends whatever the id holds, so the two must stay
  // at 16 bytes together.
  write_tag_header(TagCode::DebugId, 16);
  write_bytes(id.id);
  return {};
}

Result<void> Writer::write_product_info(const ProductInfo& info) {
  // The 26 is the sum of the fields below, 4 + 4 + 1 + 1 + 8 + 8. A field added or widened has to
  // change it.
  write_tag_header(TagCode::ProductInfo, 26);
  write_u32(info.product_id);
  write_u32(info.edition);
  write_u8(info.major_version);
  write_u8(info.minor_version);
  write_u64(info.build_number);
  write_u64(info.compilation_date);
  return {};
}

Result<void> Writer::write_define_video_stream(const DefineVideoStream& stream) {
  write_tag_header(TagCode::DefineVideoStream, 10);
  write_u16(stream.id);
  write_u16(stream.num_frames);
  write_u16(stream.width);
  write_u16(stream.height);
  // The deblocking value starts at bit 1 and the smoothing flag is bit 0, so deblocking 3 with
  // smoothing gives 7.
  write_u8(static_cast<std::uint8_t>(static_cast<unsigned>(stream.deblocking) * 2 + (stream.is_smoothed ? 1 : 0)));
  write_u8(static_cast<std::uint8_t>(stream.codec));
  return {};
}

Result<void> Writer::write_define_scene_and_frame_label_data(const DefineSceneAndFrameLabelData& data) {
  // Counts, offsets and frame numbers are written in a form whose length varies with the value, so
  // the body is built first and measured afterwards.
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  // The counts go out as 32-bit values, and a longer list would wrap in the casts below.
  if (data.scenes.size() > 0xFFFFFFFFu || data.frame_labels.size() > 0xFFFFFFFFu) {
    return refuse("Too many scenes or labels.");
  }
  w.write_encoded_u32(static_cast<std::uint32_t>(data.scenes.size()));
  for (const auto& scene : data.scenes) {
    w.write_encoded_u32(scene.offset);
    OSTREL_TRY(w.write_string(scene.name));
  }
  w.write_encoded_u32(static_cast<std::uint32_t>(data.frame_labels.size()));
  for (const auto& label : data.frame_labels) {
    w.write_encoded_u32(label.frame_num);
    OSTREL_TRY(w.write_string(label.label));
  }
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineSceneAndFrameLabelData), body);
}

Result<void> Writer::write_define_scaling_grid(const DefineScalingGrid& grid) {
  // A rectangle is packed into as many bits as its coordinates need, so the body length is not
  // known until it has been written.
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(grid.id);
  OSTREL_TRY(w.write_rectangle(grid.splitter_rect));
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineScalingGrid), body);
}

Result<void> Writer::write_frame_label(const FrameLabel& label) {
  // Below version 6 an anchor is written as a plain label, without an error. The flag feeds both
  // the length and the trailing byte, which keeps them in step: label "a" takes 2 bytes, or 3 as
  // an anchor.
  const bool anchor = label.is_anchor && version() >= 6;
  write_tag_header(TagCode::FrameLabel,
                   OSTREL_TRY(body_length(OSTREL_TRY(string_size(label.label)) + (anchor ? 1 : 0))));
  OSTREL_TRY(write_string(label.label));
  if (anchor) write_u8(1);
  return {};
}

Result<void> Writer::write_define_bits_jpeg_3(const DefineBitsJpeg3& jpeg) {
  // The JPEG data has a 32-bit length field of its own inside the body, so its size is checked
  // apart from the total.
  if (jpeg.data.size() > 0xFFFFFFFFu) return refuse("JPEG data is longer than 4 GiB.");
  const bool v4 = jpeg.version >= 4;
  // The fixed part is 6 bytes, the id and the data length, and version 4 adds 2 for the deblocking
  // value.
  const std::size_t length = jpeg.data.size() + jpeg.alpha_data.size() + (v4 ? 8 : 6);
  write_tag_header(v4 ? TagCode::DefineBitsJpeg4 : TagCode::DefineBitsJpeg3, OSTREL_TRY(body_length(length)));
  write_u16(jpeg.id);
  write_u32(static_cast<std::uint32_t>(jpeg.data.size()));
  if (v4) write_i16(jpeg.deblocking.raw);
  write_bytes(jpeg.data);
  // No length is stored for the alpha data. A reader takes it to be what remains after the JPEG
  // data, so it has to come last.
  write_bytes(jpeg.alpha_data);
  return {};
}

Result<void> Writer::write_define_bits_lossless(const DefineBitsLossless& bitmap) {
  std::uint8_t format = 5;
  switch (bitmap.format.kind) {
    case BitmapFormatKind::ColorMap8: format = 3; break;
    case BitmapFormatKind::Rgb15: format = 4; break;
    case BitmapFormatKind::Rgb32: format = 5; break;
  }
  // The 15-bit format is refused here, before the header, so that nothing of the tag is written.
  if (bitmap.version >= 2 && format == 4) return refuse("DefineBitsLossless2 cannot hold 15-bit pixels.");
  // The colour count is written only for palette images. It adds one byte to the seven of id,
  // format, width and height, so 100 bytes of data give a body of 107, or 108 with a palette.
  const bool palette = format == 3;
  write_tag_header(bitmap.version == 1 ? TagCode::DefineBitsLossless : TagCode::DefineBitsLossless2,
                   OSTREL_TRY(body_length(bitmap.data.size() + 7 + (palette ? 1 : 0))));
  write_u16(bitmap.id);
  write_u8(format);
  write_u16(bitmap.width);
  write_u16(bitmap.height);
  if (palette) write_u8(bitmap.format.num_colors);
  write_bytes(bitmap.data);
  return {};
}

Result<void> Writer::write_enable_telemetry(const EnableTelemetry& telemetry) {
  // Without a hash the body is 2 bytes, with one it is 34. A hash shorter than 32 bytes is refused
  // because first(32) below needs that many, and of a longer one just the first 32 bytes are
  // written.
  if (!telemetry.password_hash.empty() && telemetry.password_hash.size() < 32) {
    return refuse("EnableTelemetry password hash must be empty or at least 32 bytes.");
  }
  const bool has_hash = !telemetry.password_hash.empty();
  write_tag_header(TagCode::EnableTelemetry, has_hash ? 34 : 2);
  write_u16(0);
  if (has_hash) write_bytes(telemetry.password_hash.first(32));
  return {};
}

// Writes one complete tag. The variant's current record selects a write_record overload, and that
// overload, or the function it hands the record to, writes both header and body. A new tag kind
// needs its own overload before this compiles.
Result<void> Writer::write_tag(const Tag& tag) {
  return std::visit(
      [&](const auto& t) -> Result<void> {
        using T = std::decay_t<decltype(t)>;
        // An exact overload for every kind: a derived record (DefineText2)
        // must not fall back on its base's writer.
        static_assert(
            requires { static_cast<Result<void> (Writer::*)(const T&)>(&Writer::write_record); },
            "a tag kind without a writer");
        return write_record(t);
      },
      tag.variant());
}

Result<void> Writer::write_record(const End& t) {
  write_tag_code_and_length(0, 0);
  return {};
}

Result<void> Writer::write_record(const ShowFrame& t) {
  write_tag_header(TagCode::ShowFrame, 0);
  return {};
}

Result<void> Writer::write_record(const DefineSprite& t) { return write_define_sprite(t); }

// Passes a tag through with its numeric code and its bytes unchanged. The header form is chosen
// from the data length alone.
Result<void> Writer::write_record(const Unknown& t) {
  // The code fills the upper ten bits of the header word.
  if (t.tag_code >= 1024) return refuse("Tag codes of 1024 or more cannot be written.");
  write_tag_code_and_length(t.tag_code, OSTREL_TRY(body_length(t.data.size())));
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const DefineShape& t) { return write_define_shape(t); }

Result<void> Writer::write_record(const DefineMorphShape& t) { return write_define_morph_shape(t); }

Result<void> Writer::write_record(const DefineFont& t) { return write_define_font_1(t); }

Result<void> Writer::write_record(const DefineFont2& t) { return write_define_font_2(t); }

Result<void> Writer::write_record(const DefineFont4& t) { return write_define_font_4(t); }

Result<void> Writer::write_record(const DefineFontInfo& t) { return write_define_font_info(t); }

Result<void> Writer::write_record(const DefineFontAlignZones& t) { return write_define_font_align_zones(t); }

Result<void> Writer::write_record(const DefineFontName& t) { return write_define_font_name(t); }

Result<void> Writer::write_record(const CsmTextSettings& t) { return write_csm_text_settings(t); }

Result<void> Writer::write_record(const DefineText& t) {
  // The record's type decides the version, whatever its version field says. The record is const,
  // so the field is set on a copy.
  DefineText text = t;
  text.version = 1;
  return write_define_text(text);
}

Result<void> Writer::write_record(const DefineText2& t) {
  // This copies the DefineText part out of the derived record, so that both kinds share
  // write_define_text and differ there by the version set here.
  DefineText text = t;
  text.version = 2;
  return write_define_text(text);
}

Result<void> Writer::write_record(const DefineEditText& t) { return write_define_edit_text(t); }

Result<void> Writer::write_record(const DefineButton& t) { return write_define_button_1(t); }

Result<void> Writer::write_record(const DefineButton2& t) { return write_define_button_2(t); }

Result<void> Writer::write_record(const DefineButtonCxform& t) { return write_define_button_cxform(t); }

Result<void> Writer::write_record(const DefineButtonSound& t) { return write_define_button_sound(t); }

Result<void> Writer::write_record(const DefineSound& t) { return write_define_sound(t); }

Result<void> Writer::write_record(const StartSound& t) { return write_start_sound(t); }

Result<void> Writer::write_record(const StartSound2& t) { return write_start_sound_2(t); }

// Both stream heads share one writer, and the number tells them apart.
Result<void> Writer::write_record(const SoundStreamHead2& t) { return write_sound_stream_head(t, 2); }

Result<void> Writer::write_record(const SoundStreamHead& t) { return write_sound_stream_head(t, 1); }

Result<void> Writer::write_record(const SoundStreamBlock& t) {
  write_tag_header(TagCode::SoundStreamBlock, OSTREL_TRY(body_length(t.data.size())));
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const PlaceObject& t) {
  // Version 1 goes to a writer of its own and 2 to 4 share another. Any other value is refused
  // before a byte is written.
  if (t.version == 1) return write_place_object(t);
  if (t.version >= 2 && t.version <= 4) return write_place_object_2_3_4(t);
  return refuse("Invalid PlaceObject version.");
}

Result<void> Writer::write_record(const RemoveObject& t) { return write_remove_object(t); }

Result<void> Writer::write_record(const FrameLabel& t) { return write_frame_label(t); }

Result<void> Writer::write_record(const DefineSceneAndFrameLabelData& t) {
  return write_define_scene_and_frame_label_data(t);
}

Result<void> Writer::write_record(const SetTabIndex& t) {
  write_tag_header(TagCode::SetTabIndex, 4);
  write_u16(t.depth);
  write_u16(t.tab_index);
  return {};
}

Result<void> Writer::write_record(const FileAttributes& t) {
  write_tag_header(TagCode::FileAttributes, 4);
  write_u32(t.bits());
  return {};
}

Result<void> Writer::write_record(const ScriptLimits& t) {
  write_tag_header(TagCode::ScriptLimits, 4);
  write_u16(t.max_recursion_depth);
  write_u16(t.timeout_in_seconds);
  return {};
}

Result<void> Writer::write_record(const SetBackgroundColor& t) {
  // Three bytes leave no room for alpha, so the colour's alpha value is not kept.
  write_tag_header(TagCode::SetBackgroundColor, 3);
  write_rgb(t.color);
  return {};
}

Result<void> Writer::write_record(const Metadata& t) {
  write_tag_header(TagCode::Metadata, OSTREL_TRY(body_length(OSTREL_TRY(string_size(t.text)))));
  return write_string(t.text);
}

Result<void> Writer::write_record(const Protect& t) {
  // No hash and an empty hash are different: the first gives an empty body, the second gives 3
  // bytes, two zero bytes and the string's closing zero.
  if (!t.password_hash) {
    write_tag_header(TagCode::Protect, 0);
    return {};
  }
  write_tag_header(TagCode::Protect, OSTREL_TRY(body_length(OSTREL_TRY(string_size(*t.password_hash)) + 2)));
  write_u16(0);
  return write_string(*t.password_hash);
}

Result<void> Writer::write_record(const EnableDebugger& t) {
  // From version 6 on the newer tag code is used and two zero bytes precede the hash. The hash "p"
  // makes a body of 2 bytes before that and of 4 after.
  const bool v2 = version() >= 6;
  const std::size_t n = OSTREL_TRY(string_size(t.password_hash)) + (v2 ? 2 : 0);
  write_tag_header(v2 ? TagCode::EnableDebugger2 : TagCode::EnableDebugger, OSTREL_TRY(body_length(n)));
  if (v2) write_u16(0);
  return write_string(t.password_hash);
}

Result<void> Writer::write_record(const EnableTelemetry& t) { return write_enable_telemetry(t); }

Result<void> Writer::write_record(const ProductInfo& t) { return write_product_info(t); }

Result<void> Writer::write_record(const DebugId& t) { return write_debug_id(t); }

Result<void> Writer::write_record(const NameCharacter& t) { return write_name_character(t); }

Result<void> Writer::write_record(const ExportAssets& t) {
  return write_export_assets(t.assets, TagCode::ExportAssets);
}

Result<void> Writer::write_record(const SymbolClass& t) { return write_export_assets(t.classes, TagCode::SymbolClass); }

Result<void> Writer::write_record(const ImportAssets& t) { return write_import_assets(t); }

Result<void> Writer::write_record(const DefineBinaryData& t) { return write_define_binary_data(t); }

Result<void> Writer::write_record(const DoAction& t) {
  write_tag_header(TagCode::DoAction, OSTREL_TRY(body_length(t.action_data.size())));
  write_bytes(t.action_data);
  return {};
}

Result<void> Writer::write_record(const DoInitAction& t) {
  write_tag_header(TagCode::DoInitAction, OSTREL_TRY(body_length(t.action_data.size() + 2)));
  write_u16(t.id);
  write_bytes(t.action_data);
  return {};
}

// The body is the data alone, without the flags and name that DoAbc2 puts in front.
Result<void> Writer::write_record(const DoAbc& t) {
  write_tag_header(TagCode::DoAbc, OSTREL_TRY(body_length(t.data.size())));
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const DoAbc2& t) {
  // The data has no length field and runs to the end of the body, so the total must be exact. The
  // name "frame1" with 4 bytes of data gives 4 + 7 + 4 = 15.
  const std::size_t n = 4 + OSTREL_TRY(string_size(t.name)) + t.data.size();
  write_tag_header(TagCode::DoAbc2, OSTREL_TRY(body_length(n)));
  write_u32(t.flags);
  OSTREL_TRY(write_string(t.name));
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const JpegTables& t) {
  write_tag_header(TagCode::JpegTables, OSTREL_TRY(body_length(t.data.size())));
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const DefineBitsJpeg2& t) {
  write_tag_header(TagCode::DefineBitsJpeg2, OSTREL_TRY(body_length(t.data.size() + 2)));
  write_u16(t.id);
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const DefineBits& t) {
  write_tag_header(TagCode::DefineBits, OSTREL_TRY(body_length(t.data.size() + 2)));
  write_u16(t.id);
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const DefineBitsJpeg3& t) { return write_define_bits_jpeg_3(t); }

Result<void> Writer::write_record(const DefineBitsLossless& t) { return write_define_bits_lossless(t); }

Result<void> Writer::write_record(const DefineVideoStream& t) { return write_define_video_stream(t); }

Result<void> Writer::write_record(const VideoFrame& t) {
  // The 4 covers the stream id and the frame number, two bytes each.
  write_tag_header(TagCode::VideoFrame, OSTREL_TRY(body_length(t.data.size() + 4)));
  write_u16(t.stream_id);
  write_u16(t.frame_num);
  write_bytes(t.data);
  return {};
}

Result<void> Writer::write_record(const DefineScalingGrid& t) { return write_define_scaling_grid(t); }

}  // namespace swf::write
