#pragma once
// swf::write: the SWF writer, the mirror of the reader. A Writer appends to a
// byte buffer it borrows and carries the SWF version being written; a
// BitPacker packs MSB-first bit fields onto a Writer's buffer. Bit-packed
// values get the fewest bits that hold them. Nothing is ever patched after it
// was appended: tags whose length only their writing tells are built in a
// scratch Writer of the same version first.
//
// A record the format cannot express, or one that would read back as something
// else (a count too wide for its field, a style change in a version-1 shape,
// clip-event flags that a file below version 6 cannot hold...), is refused with
// InvalidData; a value that does not fit the bit count chosen for it is the
// IoError "excessive value for bits written".
#include <cstdint>
#include <span>
#include <vector>

#include "swf/container.hpp"
#include "swf/error.hpp"
#include "swf/tag.hpp"
#include "swf/types.hpp"

namespace swf::write {

// Bits an unsigned value needs: 0 for 0, else 32 - leading zeros.
unsigned unsigned_bit_count(std::uint32_t v);
// Bits a two's-complement value needs: 0 for 0, 1 for -1.
unsigned signed_bit_count(std::int32_t v);

class BitPacker {
public:
  explicit BitPacker(std::vector<std::uint8_t>& out) : out_(&out) {}
  BitPacker(const BitPacker&) = delete;
  BitPacker& operator=(const BitPacker&) = delete;
  ~BitPacker() { flush(); }

  Result<void> write_ubits(unsigned n, std::uint32_t value);
  Result<void> write_sbits(unsigned n, std::int32_t value);
  Result<void> write_bit(bool bit) { return write_ubits(1, bit ? 1 : 0); }
  // Appends the pending bits, padded with zeros, if any.
  void flush();

private:
  std::vector<std::uint8_t>* out_;
  std::uint8_t pending_ = 0;
  unsigned pending_bits_ = 0;
};

// The index widths the shape-record writer needs between records.
struct ShapeWriteState {
  std::uint8_t swf_version = 0;
  std::uint8_t shape_version = 1;
  unsigned num_fill_bits = 0;
  unsigned num_line_bits = 0;
};

struct StyleBits {
  unsigned num_fill_bits = 0;
  unsigned num_line_bits = 0;
};

class Writer {
public:
  Writer(std::vector<std::uint8_t>& out, std::uint8_t version) : out_(&out), version_(version) {}

  std::uint8_t version() const { return version_; }
  std::vector<std::uint8_t>& output() { return *out_; }

  // Byte level, little-endian.
  void write_u8(std::uint8_t v) { out_->push_back(v); }
  void write_i8(std::int8_t v) { write_u8(static_cast<std::uint8_t>(v)); }
  void write_u16(std::uint16_t v);
  void write_i16(std::int16_t v) { write_u16(static_cast<std::uint16_t>(v)); }
  void write_u32(std::uint32_t v);
  void write_i32(std::int32_t v) { write_u32(static_cast<std::uint32_t>(v)); }
  void write_u64(std::uint64_t v);
  void write_f32(float v);
  void write_f64(double v);
  void write_bytes(std::span<const std::uint8_t> bytes) { out_->insert(out_->end(), bytes.begin(), bytes.end()); }
  // The bytes and a 0. Bytes holding a 0 are refused: the reader would end there.
  Result<void> write_string(SwfStr s);
  // A one-byte length and the bytes (font names); above 255 bytes is refused.
  Result<void> write_string_with_len(SwfStr s);
  void write_rgb(const Color& c);
  void write_rgba(const Color& c);
  void write_encoded_u32(std::uint32_t v);

  // Basic records.
  Result<void> write_rectangle(const Rectangle& r);
  Result<void> write_matrix(const Matrix& m);
  Result<void> write_color_transform_no_alpha(const ColorTransform& c);
  Result<void> write_color_transform(const ColorTransform& c);
  Result<void> write_filter(const Filter& f);
  Result<void> write_gradient_filter(const GradientFilter& f);
  Result<void> write_sound_format(const SoundFormat& f);
  Result<void> write_sound_info(const SoundInfo& info);

  // Tag framing.
  void write_tag_header(TagCode code, std::uint32_t length) {
    write_tag_code_and_length(static_cast<std::uint16_t>(code), length);
  }
  void write_tag_code_and_length(std::uint16_t code, std::uint32_t length);
  Result<void> write_tag(const Tag& tag);
  // One writer per tag kind, picked by the record's type; write_tag refuses to
  // build while a kind of swf::Tag has none.
  Result<void> write_record(const End& t);
  Result<void> write_record(const ShowFrame& t);
  Result<void> write_record(const DefineSprite& t);
  Result<void> write_record(const Unknown& t);
  Result<void> write_record(const DefineShape& t);
  Result<void> write_record(const DefineMorphShape& t);
  Result<void> write_record(const DefineFont& t);
  Result<void> write_record(const DefineFont2& t);
  Result<void> write_record(const DefineFont4& t);
  Result<void> write_record(const DefineFontInfo& t);
  Result<void> write_record(const DefineFontAlignZones& t);
  Result<void> write_record(const DefineFontName& t);
  Result<void> write_record(const CsmTextSettings& t);
  Result<void> write_record(const DefineText& t);
  Result<void> write_record(const DefineText2& t);
  Result<void> write_record(const DefineEditText& t);
  Result<void> write_record(const DefineButton& t);
  Result<void> write_record(const DefineButton2& t);
  Result<void> write_record(const DefineButtonCxform& t);
  Result<void> write_record(const DefineButtonSound& t);
  Result<void> write_record(const DefineSound& t);
  Result<void> write_record(const StartSound& t);
  Result<void> write_record(const StartSound2& t);
  Result<void> write_record(const SoundStreamHead2& t);
  Result<void> write_record(const SoundStreamHead& t);
  Result<void> write_record(const SoundStreamBlock& t);
  Result<void> write_record(const PlaceObject& t);
  Result<void> write_record(const RemoveObject& t);
  Result<void> write_record(const FrameLabel& t);
  Result<void> write_record(const DefineSceneAndFrameLabelData& t);
  Result<void> write_record(const SetTabIndex& t);
  Result<void> write_record(const FileAttributes& t);
  Result<void> write_record(const ScriptLimits& t);
  Result<void> write_record(const SetBackgroundColor& t);
  Result<void> write_record(const Metadata& t);
  Result<void> write_record(const Protect& t);
  Result<void> write_record(const EnableDebugger& t);
  Result<void> write_record(const EnableTelemetry& t);
  Result<void> write_record(const ProductInfo& t);
  Result<void> write_record(const DebugId& t);
  Result<void> write_record(const NameCharacter& t);
  Result<void> write_record(const ExportAssets& t);
  Result<void> write_record(const SymbolClass& t);
  Result<void> write_record(const ImportAssets& t);
  Result<void> write_record(const DefineBinaryData& t);
  Result<void> write_record(const DoAction& t);
  Result<void> write_record(const DoInitAction& t);
  Result<void> write_record(const DoAbc& t);
  Result<void> write_record(const DoAbc2& t);
  Result<void> write_record(const JpegTables& t);
  Result<void> write_record(const DefineBitsJpeg2& t);
  Result<void> write_record(const DefineBits& t);
  Result<void> write_record(const DefineBitsJpeg3& t);
  Result<void> write_record(const DefineBitsLossless& t);
  Result<void> write_record(const DefineVideoStream& t);
  Result<void> write_record(const VideoFrame& t);
  Result<void> write_record(const DefineScalingGrid& t);
  // Each tag, then one End tag.
  Result<void> write_tag_list(std::span<const Tag> tags);
  Result<void> write_define_sprite(const DefineSprite& sprite);

  // Shapes and morph shapes.
  Result<void> write_fill_style(const FillStyle& fill, std::uint8_t shape_version);
  Result<void> write_gradient(const Gradient& gradient, std::uint8_t shape_version);
  Result<StyleBits> write_shape_styles(const ShapeStyles& styles, std::uint8_t shape_version);
  Result<void> write_shape_record(const ShapeRecord& record, BitPacker& bits, ShapeWriteState& state);
  Result<void> write_define_shape(const DefineShape& shape);
  Result<void> write_morph_fill_style(const FillStyle& start, const FillStyle& end);
  Result<void> write_morph_gradient(const Gradient& start, const Gradient& end);
  Result<void> write_define_morph_shape(const DefineMorphShape& morph);

  // Fonts and text.
  Result<void> write_define_font_1(const DefineFont& font);
  Result<void> write_define_font_2(const DefineFont2& font);
  Result<void> write_define_font_4(const DefineFont4& font);
  Result<void> write_define_font_info(const DefineFontInfo& info);
  Result<void> write_define_font_align_zones(const DefineFontAlignZones& zones);
  Result<void> write_define_font_name(const DefineFontName& name);
  Result<void> write_csm_text_settings(const CsmTextSettings& settings);
  Result<void> write_define_text(const DefineText& text);
  Result<void> write_define_edit_text(const DefineEditText& field);

  // Display list, buttons, sounds.
  Result<void> write_place_object(const PlaceObject& place);
  Result<void> write_place_object_2_3_4(const PlaceObject& place);
  Result<void> write_clip_actions(const ClipActions& actions);
  Result<void> write_remove_object(const RemoveObject& remove);
  Result<void> write_button_record(const ButtonRecord& record, std::uint8_t button_version);
  Result<void> write_define_button_1(const DefineButton& button);
  Result<void> write_define_button_2(const DefineButton& button);
  Result<void> write_define_button_cxform(const DefineButtonCxform& cxform);
  Result<void> write_define_button_sound(const DefineButtonSound& sounds);
  Result<void> write_define_sound(const DefineSound& sound);
  Result<void> write_start_sound(const StartSound& start);
  Result<void> write_start_sound_2(const StartSound2& start);
  // stream_version 1 writes SoundStreamHead, 2 SoundStreamHead2.
  Result<void> write_sound_stream_head(const SoundStreamHead& head, std::uint8_t stream_version);

  // Data, asset, script, bitmap and video tags.
  Result<void> write_export_assets(const std::vector<ExportedAsset>& assets, TagCode code);
  Result<void> write_import_assets(const ImportAssets& imports);
  Result<void> write_name_character(const NameCharacter& name);
  Result<void> write_define_binary_data(const DefineBinaryData& data);
  Result<void> write_debug_id(const DebugId& id);
  Result<void> write_product_info(const ProductInfo& info);
  Result<void> write_define_video_stream(const DefineVideoStream& stream);
  Result<void> write_define_scene_and_frame_label_data(const DefineSceneAndFrameLabelData& data);
  Result<void> write_define_scaling_grid(const DefineScalingGrid& grid);
  Result<void> write_frame_label(const FrameLabel& label);
  Result<void> write_define_bits_jpeg_3(const DefineBitsJpeg3& jpeg);
  Result<void> write_define_bits_lossless(const DefineBitsLossless& bitmap);
  Result<void> write_enable_telemetry(const EnableTelemetry& telemetry);

private:
  // Appends a header for `code` and the bytes of a scratch body.
  Result<void> write_scratch_tag(std::uint16_t code, const std::vector<std::uint8_t>& body);

  std::vector<std::uint8_t>* out_;
  std::uint8_t version_;
};

}  // namespace swf::write
