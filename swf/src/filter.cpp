/*
 * Converts blend modes between codes, names and enums, and decodes the bitmap filters attached to
 * placed objects. All the name lookups go through one table generated from the blend mode list, so
 * a new mode is added in that list alone. read_filter reads a type byte and then the fixed layout
 * of that type; the two gradient filters share one reader. Filters carry no overall length, so
 * each case must consume exactly its own bytes for the next filter to be found.
 */
#include "swf/filter.hpp"

namespace swf {

namespace {

struct BlendEntry {
  std::string_view name;
  BlendMode mode;
};

constexpr BlendEntry BLEND_TABLE[] = {
#define OSTREL_SWF_BLEND_ENTRY(name, code, text) {text, BlendMode::name},
    OSTREL_SWF_BLEND_MODES(OSTREL_SWF_BLEND_ENTRY)
#undef OSTREL_SWF_BLEND_ENTRY
};
constexpr std::size_t BLEND_COUNT = std::size(BLEND_TABLE);

}  // namespace

// Codes 0 and 1 both mean Normal. The others up to 14 are cast directly, which requires the enum
// values to equal the codes in the file.
std::optional<BlendMode> blend_mode_from_u8(std::uint8_t code) {
  if (code <= 1) return BlendMode::Normal;
  if (code <= 14) return static_cast<BlendMode>(code);
  return std::nullopt;
}

// Names must match exactly, including case, and an unknown one gives an empty optional.
std::optional<BlendMode> blend_mode_from_str(std::string_view name) {
  for (const auto& entry : BLEND_TABLE) {
    if (entry.name == name) return entry.mode;
  }
  return std::nullopt;
}

std::string_view blend_mode_name(BlendMode mode) {
  for (const auto& entry : BLEND_TABLE) {
    if (entry.mode == mode) return entry.name;
  }
  return {};
}

std::optional<ExtendedBlendMode> extended_blend_mode_from_str(std::string_view name) {
  for (std::size_t i = 0; i < BLEND_COUNT; ++i) {
    // The result is the position in the table and not the code of the mode. The enumerators of
    // ExtendedBlendMode therefore have to follow the order of the blend mode list, or names and
    // modes would no longer match.
    if (BLEND_TABLE[i].name == name) return static_cast<ExtendedBlendMode>(i);
  }
  if (name == "shader") return ExtendedBlendMode::Shader;
  return std::nullopt;
}

std::string_view extended_blend_mode_name(ExtendedBlendMode mode) {
  auto index = static_cast<std::size_t>(mode);
  // The reverse of the lookup above, using the mode as a table index. Everything past the table is
  // reported as "shader".
  if (index < BLEND_COUNT) return BLEND_TABLE[index].name;
  return "shader";
}

namespace read {

Result<GradientFilter> read_gradient_filter(Reader& reader) {
  GradientFilter f;
  std::uint8_t count = OSTREL_TRY(reader.read_u8());
  // n colours, n ratios, then 19 bytes: check them all before allocating.
  if (reader.size() < std::size_t{count} * 5 + 19) return std::unexpected(Error::eof());
  // The size check above has already covered every read that follows. For two colours it asks for
  // 2 * 5 + 19 = 29 bytes, where the 19 are four 4-byte numbers, a 2-byte strength and the flags.
  f.colors.resize(count);
  for (auto& record : f.colors) record.color = OSTREL_TRY(reader.read_rgba());
  // The stream holds all the colours first and then all the ratios, so the same records are filled
  // in two passes.
  for (auto& record : f.colors) record.ratio = OSTREL_TRY(reader.read_u8());
  f.blur_x = OSTREL_TRY(reader.read_fixed16());
  f.blur_y = OSTREL_TRY(reader.read_fixed16());
  f.angle = OSTREL_TRY(reader.read_fixed16());
  f.distance = OSTREL_TRY(reader.read_fixed16());
  f.strength = OSTREL_TRY(reader.read_fixed8());
  f.flags = OSTREL_TRY(reader.read_u8());
  return f;
}

Result<Filter> read_filter(Reader& reader) {
  std::uint8_t type = OSTREL_TRY(reader.read_u8());
  switch (type) {
    case 0: {
      DropShadowFilter f;
      f.color = OSTREL_TRY(reader.read_rgba());
      f.blur_x = OSTREL_TRY(reader.read_fixed16());
      f.blur_y = OSTREL_TRY(reader.read_fixed16());
      f.angle = OSTREL_TRY(reader.read_fixed16());
      f.distance = OSTREL_TRY(reader.read_fixed16());
      f.strength = OSTREL_TRY(reader.read_fixed8());
      f.flags = OSTREL_TRY(reader.read_u8());
      return f;
    }
    case 1: {
      BlurFilter f;
      f.blur_x = OSTREL_TRY(reader.read_fixed16());
      f.blur_y = OSTREL_TRY(reader.read_fixed16());
      f.flags = OSTREL_TRY(reader.read_u8());
      return f;
    }
    case 2: {
      GlowFilter f;
      f.color = OSTREL_TRY(reader.read_rgba());
      f.blur_x = OSTREL_TRY(reader.read_fixed16());
      f.blur_y = OSTREL_TRY(reader.read_fixed16());
      f.strength = OSTREL_TRY(reader.read_fixed8());
      f.flags = OSTREL_TRY(reader.read_u8());
      return f;
    }
    case 3: {
      BevelFilter f;
      f.highlight_color = OSTREL_TRY(reader.read_rgba());
      f.shadow_color = OSTREL_TRY(reader.read_rgba());
      f.blur_x = OSTREL_TRY(reader.read_fixed16());
      f.blur_y = OSTREL_TRY(reader.read_fixed16());
      f.angle = OSTREL_TRY(reader.read_fixed16());
      f.distance = OSTREL_TRY(reader.read_fixed16());
      f.strength = OSTREL_TRY(reader.read_fixed8());
      f.flags = OSTREL_TRY(reader.read_u8());
      return f;
    }
    case 4: return GradientGlowFilter{OSTREL_TRY(read_gradient_filter(reader))};
    case 5: {
      ConvolutionFilter f;
      f.num_matrix_cols = OSTREL_TRY(reader.read_u8());
      f.num_matrix_rows = OSTREL_TRY(reader.read_u8());
      f.divisor = OSTREL_TRY(reader.read_f32());
      f.bias = OSTREL_TRY(reader.read_f32());
      // Both sizes are single bytes, so there are at most 255 * 255 = 65025 cells. The check below
      // runs before the reservation, and a 3 by 3 matrix needs 36 bytes. The colour and flags
      // behind the matrix are not part of it and can still fail on their own.
      std::size_t cells = std::size_t{f.num_matrix_cols} * f.num_matrix_rows;
      if (reader.size() < cells * 4) return std::unexpected(Error::eof());
      f.matrix.reserve(cells);
      for (std::size_t i = 0; i < cells; ++i) f.matrix.push_back(OSTREL_TRY(reader.read_f32()));
      f.default_color = OSTREL_TRY(reader.read_rgba());
      f.flags = OSTREL_TRY(reader.read_u8()) & 0x03;
      return f;
    }
    case 6: {
      ColorMatrixFilter f;
      // The matrix has a fixed size and no count in the stream, so the array itself determines how
      // many floats are read.
      for (auto& value : f.matrix) value = OSTREL_TRY(reader.read_f32());
      return f;
    }
    case 7: return GradientBevelFilter{OSTREL_TRY(read_gradient_filter(reader))};
    // An unknown type cannot be skipped, since its length is not known, so the whole filter list
    // fails with it.
    default: return std::unexpected(Error::invalid_data("Invalid filter type"));
  }
}

}  // namespace read
}  // namespace swf
