/*
 * Turns parsed definitions into short one-line summaries, with one describe_definition overload
 * per definition type, so the argument's type picks the text. The overloads read their argument
 * and build a new string, sharing no state and needing no call order. Bulk content such as image,
 * sound or action data is reported by size, not printed. Common pieces such as rectangles, shape
 * records, sound formats and sound info go through the helpers in the unnamed namespace, which
 * keeps their wording the same across overloads. Most optional parts add text only when they are
 * present.
 */
#include "swf/definitions/describe.hpp"

#include <fmt/format.h>

namespace swf {
namespace {

std::string quoted(SwfStr s) { return fmt::format("\"{}\"", s.view()); }

// Prints the x range first and then the y range, using the stored integer of each coordinate
// without converting units.
std::string rect(const Rectangle& r) {
  return fmt::format("[{}, {}] x [{}, {}]", r.x_min.value, r.x_max.value, r.y_min.value, r.y_max.value);
}

struct RecordCounts {
  std::size_t style_changes = 0;
  std::size_t straight = 0;
  std::size_t curved = 0;
};

RecordCounts count_records(const std::vector<ShapeRecord>& records) {
  RecordCounts counts;
  for (const auto& record : records) {
    // The last branch takes whatever is neither a style change nor a straight edge. A further
    // alternative added to ShapeRecord would be counted as a curve until it gets a branch here.
    if (std::holds_alternative<StyleChange>(record)) ++counts.style_changes;
    else if (std::holds_alternative<StraightEdge>(record)) ++counts.straight;
    else ++counts.curved;
  }
  return counts;
}

// The three counts in parentheses add up to the leading total, because each record lands in
// exactly one of them: two style changes, five lines and one curve give records=8.
std::string records_summary(const std::vector<ShapeRecord>& records) {
  RecordCounts counts = count_records(records);
  return fmt::format("records={} (style changes={} lines={} curves={})", records.size(), counts.style_changes,
                     counts.straight, counts.curved);
}

// The switch has no default label, so a compiler can warn when a new enumerator lacks a case. The
// return after it covers a value that matches none of the names.
const char* compression_name(AudioCompression compression) {
  switch (compression) {
    case AudioCompression::UncompressedNativeEndian: return "UncompressedNativeEndian";
    case AudioCompression::Adpcm: return "Adpcm";
    case AudioCompression::Mp3: return "Mp3";
    case AudioCompression::UncompressedLittleEndian: return "UncompressedLittleEndian";
    case AudioCompression::Nellymoser16Khz: return "Nellymoser16Khz";
    case AudioCompression::Nellymoser8Khz: return "Nellymoser8Khz";
    case AudioCompression::Nellymoser: return "Nellymoser";
    case AudioCompression::G711ALaw: return "G711ALaw";
    case AudioCompression::G711MuLaw: return "G711MuLaw";
    case AudioCompression::Aac: return "Aac";
    case AudioCompression::Speex: return "Speex";
  }
  return "?";
}

std::string format(const SoundFormat& f) {
  return fmt::format("{} {}Hz {} {}", compression_name(f.compression), f.sample_rate, f.is_16_bit ? "16-bit" : "8-bit",
                     f.is_stereo ? "stereo" : "mono");
}

std::string sound_info(const SoundInfo& info) {
  // Indexed by the numeric value of the event, so the order here must match the enumerators and
  // the value must lie in 0 to 2. A new event kind needs a new entry.
  static constexpr const char* kEvents[] = {"event", "start", "stop"};
  std::string out = fmt::format("{} loops={}", kEvents[static_cast<int>(info.event)], info.num_loops);
  // Each of these three parts is left out when its optional is empty. An envelope that is present
  // but has no points still prints as 0 points.
  if (info.in_sample) out += fmt::format(" in={}", *info.in_sample);
  if (info.out_sample) out += fmt::format(" out={}", *info.out_sample);
  if (info.envelope) out += fmt::format(" envelope={} points", info.envelope->size());
  return out;
}

const char* format_kind_name(BitmapFormatKind kind) {
  switch (kind) {
    case BitmapFormatKind::ColorMap8: return "ColorMap8";
    case BitmapFormatKind::Rgb15: return "Rgb15";
    case BitmapFormatKind::Rgb32: return "Rgb32";
  }
  return "?";
}

}  // namespace

// The word lines appears twice with different meanings: the first is the number of line styles,
// the one inside the record summary is the number of straight edges.
std::string describe_definition(const DefineShape& shape) {
  return fmt::format("id={} version={} bounds={} fills={} lines={} {}", shape.id, shape.version,
                     rect(shape.shape_bounds), shape.styles.fill_styles.size(), shape.styles.line_styles.size(),
                     records_summary(shape.shape_records));
}

// Style counts come from the start shape alone, since the morph parser appends fills and lines to
// both shapes in pairs. Records are summarised for each side because the two lists are read
// separately and may differ in length.
std::string describe_definition(const DefineMorphShape& morph) {
  return fmt::format("id={} version={} fills={} lines={} start {} end {}", morph.id, morph.version,
                     morph.start.fill_styles.size(), morph.start.line_styles.size(),
                     records_summary(morph.start.shape_records), records_summary(morph.end.shape_records));
}

std::string describe_definition(const DefineFont& font) {
  return fmt::format("id={} glyphs={}", font.id, font.glyphs.size());
}

std::string describe_definition(const DefineFont2& font) {
  // The width of 4 in the flags format includes the 0x prefix, so flags of 5 print as 0x05.
  std::string out = fmt::format("id={} version={} name={} flags={:#04x} glyphs={}", font.id, font.version,
                                quoted(font.name), font.flags, font.glyphs.size());
  // Without a layout the line simply ends after the glyph count, which tells a font with no
  // metrics from one whose metrics are all zero.
  if (font.layout) {
    out += fmt::format(" ascent={} descent={} leading={} kerning={}", font.layout->ascent, font.layout->descent,
                       font.layout->leading, font.layout->kerning.size());
  }
  return out;
}

// Absent font data and present but empty data both print as 0 bytes, so the two cannot be told
// apart from this text.
std::string describe_definition(const DefineFont4& font) {
  return fmt::format("id={} name={} bold={} italic={} data={} bytes", font.id, quoted(font.name), font.is_bold,
                     font.is_italic, font.data ? font.data->size() : 0);
}

std::string describe_definition(const DefineFontInfo& info) {
  return fmt::format("font={} version={} name={} flags={:#04x} codes={}", info.id, info.version, quoted(info.name),
                     info.flags, info.code_table.size());
}

std::string describe_definition(const DefineFontName& name) {
  return fmt::format("font={} name={} legal_notice={}", name.id, quoted(name.name), quoted(name.legal_notice));
}

// The thickness is printed as the number behind the enumerator, hence the cast to int. The grid
// fitting, video codec and video deblocking values in other overloads are handled the same way.
std::string describe_definition(const DefineFontAlignZones& zones) {
  return fmt::format("font={} thickness={} zones={}", zones.id, static_cast<int>(zones.thickness), zones.zones.size());
}

std::string describe_definition(const CsmTextSettings& settings) {
  return fmt::format("id={} advanced={} grid_fit={} thickness={} sharpness={}", settings.id,
                     settings.use_advanced_rendering, static_cast<int>(settings.grid_fit), settings.thickness,
                     settings.sharpness);
}

std::string describe_definition(const DefineText& text) {
  std::size_t glyphs = 0;
  // Glyphs belong to the individual records, so the total is a sum: records with 3, 0 and 4 glyphs
  // give records=3 glyphs=7.
  for (const auto& record : text.records) glyphs += record.glyphs.size();
  return fmt::format("id={} version={} bounds={} records={} glyphs={}", text.id, text.version, rect(text.bounds),
                     text.records.size(), glyphs);
}

std::string describe_definition(const DefineEditText& field) {
  std::string out = fmt::format("id={} bounds={} flags={:#06x}", field.id, rect(field.bounds), field.flags);
  // Font id, font class and initial text are governed by the flag bits, not by the field values,
  // so a font id of 0 is still shown when its flag is set. The variable name is printed in every
  // case, as empty quotes if there is none.
  if (field.flags & EditTextFlag::HAS_FONT) out += fmt::format(" font={}", field.font_id);
  if (field.flags & EditTextFlag::HAS_FONT_CLASS) out += " font_class=" + quoted(field.font_class);
  out += " variable=" + quoted(field.variable_name);
  if (field.flags & EditTextFlag::HAS_TEXT) out += fmt::format(" text={} bytes", field.initial_text.size());
  return out;
}

std::string describe_definition(const DefineButton& button) {
  std::size_t action_bytes = 0;
  // Adds up the payload bytes only. The size and condition words that precede each action in a
  // version 2 body are not part of action_data.
  for (const auto& action : button.actions) action_bytes += action.action_data.size();
  return fmt::format("id={} version={} menu={} records={} actions={} ({} bytes)", button.id, button.version,
                     button.is_track_as_menu, button.records.size(), button.actions.size(), action_bytes);
}

std::string describe_definition(const DefineButtonCxform& cxform) {
  return fmt::format("button={} transforms={}", cxform.id, cxform.color_transforms.size());
}

std::string describe_definition(const DefineButtonSound& sounds) {
  std::string out = fmt::format("button={}", sounds.id);
  // Pairs each label with a pointer to its optional, which avoids copying the sounds. The pointers
  // refer into the argument and are used only within this call.
  const std::pair<const char*, const std::optional<ButtonSound>*> entries[] = {
      {"over_up_to_idle", &sounds.over_up_to_idle},
      {"idle_to_over_up", &sounds.idle_to_over_up},
      {"over_up_to_over_down", &sounds.over_up_to_over_down},
      {"over_down_to_over_up", &sounds.over_down_to_over_up}};
  for (const auto& [name, entry] : entries) {
    // The first dereference reaches the optional and tests whether it holds a sound. A sound with
    // id 7 on release would print as over_down_to_over_up=sound 7, followed by its sound info in
    // parentheses.
    if (*entry) out += fmt::format(" {}=sound {} ({})", name, (*entry)->id, sound_info((*entry)->sound_info));
  }
  return out;
}

std::string describe_definition(const DefineBits& bits) {
  return fmt::format("id={} {} image bytes", bits.id, bits.data.size());
}

std::string describe_definition(const JpegTables& tables) { return fmt::format("{} bytes", tables.data.size()); }

std::string describe_definition(const DefineBitsJpeg3& jpeg) {
  return fmt::format("id={} version={} deblocking={} {} image bytes, {} alpha bytes", jpeg.id, jpeg.version,
                     jpeg.deblocking.to_f64(), jpeg.data.size(), jpeg.alpha_data.size());
}

std::string describe_definition(const DefineBitsLossless& bitmap) {
  std::string out = fmt::format("id={} version={} {}x{} {}", bitmap.id, bitmap.version, bitmap.width, bitmap.height,
                                format_kind_name(bitmap.format.kind));
  // Only colour-mapped bitmaps have a palette to report. The field holds the palette size minus
  // one, so a stored 255 is shown as colors=256.
  if (bitmap.format.kind == BitmapFormatKind::ColorMap8) out += fmt::format(" colors={}", bitmap.format.num_colors + 1);
  return out + fmt::format(" {} compressed bytes", bitmap.data.size());
}

std::string describe_definition(const DefineSound& sound) {
  return fmt::format("id={} {} samples={} {} bytes", sound.id, format(sound.format), sound.num_samples,
                     sound.data.size());
}

// Playback and stream formats are parenthesised because each expands to several words separated by
// spaces.
std::string describe_definition(const SoundStreamHead& head) {
  return fmt::format("playback=({}) stream=({}) samples_per_block={} latency_seek={}", format(head.playback_format),
                     format(head.stream_format), head.num_samples_per_block, head.latency_seek);
}

std::string describe_definition(const SoundStreamBlock& block) { return fmt::format("{} bytes", block.data.size()); }

std::string describe_definition(const StartSound& start) {
  return fmt::format("id={} {}", start.id, sound_info(start.sound_info));
}

// Names the sound by class where StartSound uses a numeric id; the sound info part has the same
// form in both.
std::string describe_definition(const StartSound2& start) {
  return fmt::format("class={} {}", quoted(start.class_name), sound_info(start.sound_info));
}

std::string describe_definition(const DefineVideoStream& stream) {
  return fmt::format("id={} frames={} {}x{} codec={} deblocking={} smoothed={}", stream.id, stream.num_frames,
                     stream.width, stream.height, static_cast<int>(stream.codec), static_cast<int>(stream.deblocking),
                     stream.is_smoothed);
}

std::string describe_definition(const VideoFrame& frame) {
  return fmt::format("stream={} frame={} {} bytes", frame.stream_id, frame.frame_num, frame.data.size());
}

}  // namespace swf
