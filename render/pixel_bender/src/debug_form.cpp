/*
 * Turns each part of the parsed shader model into readable text that names its structs, fields and
 * variants along with their values. The overloads nest: the form of a whole shader calls those of
 * its parameters, metadata and operations, and these call the forms of registers, channels and
 * types. A few local helpers fix how floats, strings and lists look. The functions share no state,
 * so they can be called in any order.
 */
#include <fmt/format.h>

#include <cmath>

#include "base/overloaded.hpp"
#include "render/pixel_bender/shader.hpp"

namespace render {
namespace {

// Floats always show as floats: 1.0, not 1.
std::string float_text(float value) {
  std::string text = fmt::format("{}", value);
  // 3 becomes 3.0, while 2.5 and 1e+20 already read as floats and stay as they are. Infinity and
  // NaN are left out because their text has neither a point nor an exponent and would gain a
  // suffix.
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A backslash goes before each quote and backslash, so the closing quote stays unambiguous.
    // Other bytes pass through unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Joins the items as [a, b], or [] when there are none. The callback has to return a std::string,
// because the separator is a plain character pointer and needs a string object to be added to.
template <class T, class F>
std::string list(const std::vector<T>& items, F&& item) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + item(items[i]);
  return out + "]";
}

std::string metadata_list(const std::vector<PixelBenderMetadata>& items) {
  // The lambda picks one overload; the bare name debug_form stands for the whole set, so F could
  // not be deduced from it.
  return list(items, [](const PixelBenderMetadata& m) { return debug_form(m); });
}

}  // namespace

std::string debug_form(PixelBenderTypeOpcode type) {
  // The type table is only defined for valid codes, so this test comes before the lookup. Code 17
  // gives ?17.
  if (!is_pixel_bender_type(static_cast<std::uint8_t>(type))) return fmt::format("?{}", static_cast<int>(type));
  return std::string(pixel_bender_type_info(type).variant);
}

std::string debug_form(PixelBenderRegChannel channel) {
  // Indexed by the enumerator's value, so the order has to follow the declaration of
  // PixelBenderRegChannel.
  static constexpr std::string_view kNames[] = {"R", "G", "B", "A", "M2x2", "M3x3", "M4x4"};
  const auto i = static_cast<std::size_t>(channel);
  return i < std::size(kNames) ? std::string(kNames[i]) : fmt::format("?{}", i);
}

std::string debug_form(PixelBenderRegKind kind) { return kind == PixelBenderRegKind::Int ? "Int" : "Float"; }

std::string debug_form(PixelBenderParamQualifier qualifier) {
  return qualifier == PixelBenderParamQualifier::Output ? "Output" : "Input";
}

// The kind decides which field is printed: text for strings, floats for float and matrix types,
// ints for the rest, bools included. The loops run over the stored elements, not the count in the
// type table. A TFloat2 holding 1 and 0.5 gives TFloat2(1.0, 0.5).
std::string debug_form(const PixelBenderType& value) {
  std::string inner;
  if (value.kind == PixelBenderTypeOpcode::TString) {
    inner = quoted(value.text);
  } else if (is_pixel_bender_type(static_cast<std::uint8_t>(value.kind)) &&
             pixel_bender_type_info(value.kind).element == PixelBenderElementKind::Float) {
    for (std::size_t i = 0; i < value.floats.size(); ++i) inner += (i ? ", " : "") + float_text(value.floats[i]);
    // Matrices get an extra pair of brackets, which sets a TFloat2x2 apart from a TFloat4 with the
    // same four numbers.
    if (pixel_bender_type_info(value.kind).matrix_size != 0) inner = "[" + inner + "]";
  } else {
    for (std::size_t i = 0; i < value.ints.size(); ++i) inner += fmt::format("{}{}", i ? ", " : "", value.ints[i]);
  }
  return fmt::format("{}({})", debug_form(value.kind), inner);
}

std::string debug_form(const PixelBenderReg& reg) {
  return fmt::format("PixelBenderReg {{ index: {}, channels: {}, kind: {} }}", reg.index,
                     list(reg.channels, [](PixelBenderRegChannel c) { return debug_form(c); }), debug_form(reg.kind));
}

std::string debug_form(const PixelBenderMetadata& metadata) {
  return fmt::format("PixelBenderMetadata {{ key: {}, value: {}, is_meta2: {} }}", quoted(metadata.key),
                     debug_form(metadata.value), metadata.is_meta2);
}

std::string debug_form(const PixelBenderParam& param) {
  return std::visit(
      base::Overloaded{
          [](const PixelBenderNormalParam& p) {
            return fmt::format("Normal {{ qualifier: {}, param_type: {}, reg: {}, name: {}, metadata: {} }}",
                               debug_form(p.qualifier), debug_form(p.param_type), debug_form(p.reg), quoted(p.name),
                               metadata_list(p.metadata));
          },
          [](const PixelBenderTextureParam& p) {
            return fmt::format("Texture {{ index: {}, channels: {}, name: {} }}", p.index, p.channels, quoted(p.name));
          }},
      param);
}

std::string debug_form(const pixel_bender::Operation& operation) {
  namespace op = pixel_bender::op;
  // std::visit needs one return type from all the lambdas, so those that return a bare literal
  // spell out std::string. A new alternative in Operation will not compile until it has a lambda
  // here.
  return std::visit(
      base::Overloaded{
          [](const op::Nop&) -> std::string { return "Nop"; },
          [](const op::Normal& o) {
            return fmt::format("Normal {{ opcode: {}, dst: {}, src: {} }}", pixel_bender::opcode_name(o.opcode),
                               debug_form(o.dst), debug_form(o.src));
          },
          [](const op::LoadInt& o) { return fmt::format("LoadInt {{ dst: {}, val: {} }}", debug_form(o.dst), o.val); },
          [](const op::LoadFloat& o) {
            return fmt::format("LoadFloat {{ dst: {}, val: {} }}", debug_form(o.dst), float_text(o.val));
          },
          [](const op::If& o) { return fmt::format("If {{ src: {} }}", debug_form(o.src)); },
          [](const op::SampleNearest& o) {
            return fmt::format("SampleNearest {{ dst: {}, src: {}, tf: {} }}", debug_form(o.dst), debug_form(o.src),
                               o.tf);
          },
          [](const op::SampleLinear& o) {
            return fmt::format("SampleLinear {{ dst: {}, src: {}, tf: {} }}", debug_form(o.dst), debug_form(o.src),
                               o.tf);
          },
          [](const op::Else&) -> std::string { return "Else"; },
          [](const op::EndIf&) -> std::string { return "EndIf"; },
          [](const op::Select& o) {
            // The fields follow the order of the struct; in the bytecode the destination comes
            // first, then the condition and the two sources.
            return fmt::format("Select {{ src1: {}, src2: {}, condition: {}, dst: {} }}", debug_form(o.src1),
                               debug_form(o.src2), debug_form(o.condition), debug_form(o.dst));
          }},
      operation);
}

std::string debug_form(const PixelBenderShader& shader) {
  return fmt::format("PixelBenderShader {{ name: {}, version: {}, params: {}, metadata: {}, operations: {} }}",
                     quoted(shader.name), shader.version,
                     list(shader.params, [](const PixelBenderParam& p) { return debug_form(p); }),
                     metadata_list(shader.metadata),
                     list(shader.operations, [](const pixel_bender::Operation& o) { return debug_form(o); }));
}

}  // namespace render
