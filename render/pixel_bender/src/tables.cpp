/*
 * Expands two macro lists into compile-time tables: type rows packed from code 1, and 256 opcode
 * slots indexed directly by byte. Type lookups subtract one and index straight away, so a raw byte
 * has to pass is_pixel_bender_type before it is cast to the enum, while opcode lookups take any
 * byte.
 */
#include <array>

#include "render/pixel_bender/shader.hpp"

namespace render {
namespace {

constexpr PixelBenderTypeInfo kTypes[] = {
#define OSTREL_PIXEL_BENDER_TYPE_ROW(variant, code, display, element, count, matrix) \
  {#variant, display, PixelBenderElementKind::element, count, matrix},
    OSTREL_PIXEL_BENDER_TYPES(OSTREL_PIXEL_BENDER_TYPE_ROW)
#undef OSTREL_PIXEL_BENDER_TYPE_ROW
};

// The rows run in code order from 1, so a code indexes its row.
constexpr bool codes_in_order() {
  std::uint8_t expected = 1;
#define OSTREL_PIXEL_BENDER_TYPE_CODE(variant, code, display, element, count, matrix) \
  if (code != expected++ || static_cast<int>(PixelBenderTypeOpcode::variant) != code) return false;
  OSTREL_PIXEL_BENDER_TYPES(OSTREL_PIXEL_BENDER_TYPE_CODE)
#undef OSTREL_PIXEL_BENDER_TYPE_CODE
  return true;
}
static_assert(codes_in_order());

}  // namespace

bool is_pixel_bender_type(std::uint8_t code) { return code >= 1 && code <= std::size(kTypes); }

// The type must hold a listed code: for 0 the unsigned subtraction wraps to a huge index.
const PixelBenderTypeInfo& pixel_bender_type_info(PixelBenderTypeOpcode type) {
  return kTypes[static_cast<std::size_t>(type) - 1];
}

std::string_view display_name(PixelBenderTypeOpcode type) { return pixel_bender_type_info(type).display_name; }

namespace pixel_bender {
namespace {

struct OpcodeRow {
  std::string_view name;
  RecordKind record = RecordKind::Unknown;
};

// Slots that no row assigns keep RecordKind::Unknown and an empty name; opcode_name tests the
// record rather than the name and answers "?" for them.
constexpr std::array<OpcodeRow, 256> make_opcode_rows() {
  std::array<OpcodeRow, 256> rows{};
#define OSTREL_PIXEL_BENDER_OPCODE_ROW(name, code, record) rows[code] = {#name, RecordKind::record};
  OSTREL_PIXEL_BENDER_OPCODES(OSTREL_PIXEL_BENDER_OPCODE_ROW)
#undef OSTREL_PIXEL_BENDER_OPCODE_ROW
  return rows;
}
constexpr std::array<OpcodeRow, 256> kOpcodes = make_opcode_rows();

}  // namespace

RecordKind record_kind(std::uint8_t code) { return kOpcodes[code].record; }

std::string_view opcode_name(Opcode opcode) {
  const OpcodeRow& row = kOpcodes[static_cast<std::uint8_t>(opcode)];
  return row.record == RecordKind::Unknown ? std::string_view("?") : row.name;
}

}  // namespace pixel_bender
}  // namespace render
