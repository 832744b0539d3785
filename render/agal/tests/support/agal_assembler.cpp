/*
 * Turns assembly text into the byte form of a shader program, so that tests can feed the parser
 * readable input. assemble() writes the header, cuts the text into lines and hands each to
 * assemble_line(), which finds the opcode's table row and splits the operands. The parse functions
 * read an operand from the front of a string_view into a field struct, the encode functions pack
 * that struct into a token word, and append() writes the token out. Unreadable text leaves through
 * fail() as an exception.
 */
#include "agal_assembler.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "render/agal/opcodes.hpp"

namespace render::agal::testing {
namespace {

// Being [[noreturn]] lets functions such as take_prefix() and component_of() end in a call to it
// without returning a value.
[[noreturn]] void fail(std::string_view what, std::string_view text) {
  throw std::invalid_argument(std::string(what) + ": '" + std::string(text) + "'");
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

struct Prefix {
  std::string_view text;
  RegisterType type;
};
// Longest first, so "va" wins over "v".
constexpr std::array kPrefixes = {
    Prefix{"va", RegisterType::Attribute},        Prefix{"vc", RegisterType::Constant},
    Prefix{"fc", RegisterType::Constant},         Prefix{"vt", RegisterType::Temporary},
    Prefix{"ft", RegisterType::Temporary},        Prefix{"op", RegisterType::Output},
    Prefix{"oc", RegisterType::Output},           Prefix{"vs", RegisterType::Sampler},
    Prefix{"fs", RegisterType::Sampler},          Prefix{"vd", RegisterType::FragmentRegister},
    Prefix{"fd", RegisterType::FragmentRegister}, Prefix{"v", RegisterType::Varying},
};

// Cuts the matched prefix off s, so the caller can read the number next: "vc12" gives Constant and
// leaves "12". Both program kinds share the types, so "fc12" gives the same result.
RegisterType take_prefix(std::string_view& s) {
  for (const Prefix& p : kPrefixes) {
    if (s.starts_with(p.text)) {
      s.remove_prefix(p.text.size());
      return p.type;
    }
  }
  fail("unknown register", s);
}

// A number, or 0 when there is none ("op", "oc").
std::uint32_t take_number(std::string_view& s) {
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number too big for 32 bits also lands here. Its digits stay in s, and the callers then fail
  // on the leftover text.
  if (ec != std::errc{}) return 0;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  return value;
}

std::uint8_t component_of(char c, std::string_view text) {
  switch (c) {
    case 'x':
    case 'r': return 0;
    case 'y':
    case 'g': return 1;
    case 'z':
    case 'b': return 2;
    case 'w':
    case 'a': return 3;
    default: fail("unknown component", text);
  }
}

DestField parse_dest(std::string_view text) {
  std::string_view s = text;
  DestField d;
  d.register_type = take_prefix(s);
  d.reg_num = static_cast<std::uint16_t>(take_number(s));
  if (s.starts_with('.')) {
    // The default mask stands only when there is no suffix; with one, the bits are gathered from
    // zero. ".xz" gives 1 | 4 = 5.
    d.write_mask = 0;
    for (char c : s.substr(1)) d.write_mask |= static_cast<std::uint8_t>(1u << component_of(c, text));
  } else if (!s.empty()) {
    fail("unreadable destination", text);
  }
  return d;
}

SourceField parse_source(std::string_view text) {
  std::string_view s = text;
  SourceField f;
  f.register_type = take_prefix(s);
  if (s.starts_with('[')) {
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos) fail("unclosed index", text);
    std::string_view index = s.substr(1, close - 1);
    s.remove_prefix(close + 1);
    // For an indirect source reg_num is the index register's number, not the constant's.
    // "vc[vt0.x+4]" becomes type Constant, index type Temporary, reg_num 0, component 0 and offset
    // 4.
    f.addressing = Addressing::Indirect;
    f.index_register_type = take_prefix(index);
    f.reg_num = static_cast<std::uint16_t>(take_number(index));
    if (!index.starts_with('.') || index.size() < 2) fail("index without a component", text);
    f.index_component = component_of(index[1], text);
    index.remove_prefix(2);
    if (index.starts_with('+')) {
      index.remove_prefix(1);
      f.indirect_offset = static_cast<std::uint8_t>(take_number(index));
    }
    if (!index.empty()) fail("unreadable index", text);
  } else {
    f.reg_num = static_cast<std::uint16_t>(take_number(s));
  }
  if (s.starts_with('.')) {
    std::string_view letters = s.substr(1);
    if (letters.empty() || letters.size() > 4) fail("bad swizzle", text);
    std::uint8_t swizzle = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Two bits per component, lowest first, with the last letter repeated. ".xy" reads as x, y,
      // y, y, which is 0 + 4 + 16 + 64 = 84.
      const char c = letters[std::min(i, letters.size() - 1)];
      swizzle |= static_cast<std::uint8_t>(component_of(c, text) << (2 * i));
    }
    f.swizzle = swizzle;
  } else if (!s.empty()) {
    fail("unreadable source", text);
  }
  return f;
}

SamplerField parse_sampler(std::string_view text) {
  std::string_view s = text;
  SamplerField f;
  f.reg_type = take_prefix(s);
  f.reg_num = static_cast<std::uint16_t>(take_number(s));
  s = trim(s);
  if (s.empty()) return f;
  if (!s.starts_with('<') || !s.ends_with('>')) fail("sampler flags need <...>", text);
  s = s.substr(1, s.size() - 2);
  // Flags apply in order, so a later one of the same kind replaces an earlier one, and a kind
  // without a flag keeps the SamplerField default.
  while (!s.empty()) {
    const std::size_t comma = s.find(',');
    const std::string_view flag = trim(s.substr(0, comma));
    s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    if (flag == "2d") f.dimension = Dimension::TwoD;
    else if (flag == "cube") f.dimension = Dimension::Cube;
    else if (flag == "nearest") f.filter = Filter::Nearest;
    else if (flag == "linear") f.filter = Filter::Linear;
    else if (flag == "anisotropic2x") f.filter = Filter::Anisotropic2x;
    else if (flag == "anisotropic4x") f.filter = Filter::Anisotropic4x;
    else if (flag == "anisotropic8x") f.filter = Filter::Anisotropic8x;
    else if (flag == "anisotropic16x") f.filter = Filter::Anisotropic16x;
    else if (flag == "mipnone" || flag == "nomip") f.mipmap = Mipmap::Disable;
    else if (flag == "mipnearest") f.mipmap = Mipmap::Nearest;
    else if (flag == "miplinear") f.mipmap = Mipmap::Linear;
    else if (flag == "clamp") f.wrapping = Wrapping::Clamp;
    else if (flag == "repeat") f.wrapping = Wrapping::Repeat;
    else if (flag == "clamp_u_repeat_v") f.wrapping = Wrapping::ClampURepeatV;
    else if (flag == "repeat_u_clamp_v") f.wrapping = Wrapping::RepeatUClampV;
    else if (flag == "ignoresampler") f.special.ignore_sampler = true;
    else if (flag.starts_with("lod=")) {
      int bias = 0;
      std::from_chars(flag.data() + 4, flag.data() + flag.size(), bias);
      f.texture_lod_bias = static_cast<std::int8_t>(bias);
    } else {
      fail("unknown sampler flag", flag);
    }
  }
  return f;
}

}  // namespace

// Register number in bits 0 to 15, mask from 16, type from 24: number 2 with mask 5 gives
// 0x00050002 below the type byte.
std::uint32_t encode_dest(const DestField& d) {
  return std::uint32_t{d.reg_num} | std::uint32_t{d.write_mask} << 16 |
         static_cast<std::uint32_t>(d.register_type) << 24;
}

// Each field is widened to 64 bits before its shift, as shifts of 32 and more would be undefined
// on a 32-bit value. Bit 63 marks indirect addressing.
std::uint64_t encode_source(const SourceField& s) {
  return std::uint64_t{s.reg_num} | std::uint64_t{s.indirect_offset} << 16 | std::uint64_t{s.swizzle} << 24 |
         static_cast<std::uint64_t>(s.register_type) << 32 | static_cast<std::uint64_t>(s.index_register_type) << 40 |
         std::uint64_t{s.index_component} << 48 | std::uint64_t{s.addressing == Addressing::Indirect} << 63;
}

// The signed bias passes through uint8_t first: -1 becomes 0xFF in bits 16 to 23. Widened
// directly, its sign bits would overwrite the fields above.
std::uint64_t encode_sampler(const SamplerField& s) {
  return std::uint64_t{s.reg_num} | std::uint64_t{static_cast<std::uint8_t>(s.texture_lod_bias)} << 16 |
         static_cast<std::uint64_t>(s.reg_type) << 32 | static_cast<std::uint64_t>(s.dimension) << 44 |
         std::uint64_t{s.special.ignore_sampler} << 50 | static_cast<std::uint64_t>(s.wrapping) << 52 |
         static_cast<std::uint64_t>(s.mipmap) << 56 | static_cast<std::uint64_t>(s.filter) << 60;
}

// Version 1 of a fragment program gives A0 01 00 00 00 A1 01, with the version's low byte first.
std::vector<std::uint8_t> header(ShaderType type, std::uint32_t version) {
  return {0xA0,
          static_cast<std::uint8_t>(version),
          static_cast<std::uint8_t>(version >> 8),
          static_cast<std::uint8_t>(version >> 16),
          static_cast<std::uint8_t>(version >> 24),
          0xA1,
          static_cast<std::uint8_t>(type == ShaderType::Vertex ? 0 : 1)};
}

// Adds 24 bytes, low byte first in each word whatever the host's byte order.
void append(std::vector<std::uint8_t>& program, const Token& token) {
  auto put = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) program.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(token.opcode, 4);
  put(token.dest, 4);
  put(token.source1, 8);
  put(token.source2, 8);
}

Token assemble_line(std::string_view line) {
  line = trim(line);
  const std::size_t space = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, space);
  const std::optional<Opcode> opcode = opcode_from_mnemonic(name);
  if (!opcode) fail("unknown mnemonic", name);
  const OpcodeInfo& row = info(*opcode);
  std::vector<std::string_view> operands;
  // Stops once only blanks are left, so a trailing comma adds no operand. An empty operand between
  // two commas is counted and then fails in take_prefix().
  for (std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space);
       !trim(rest).empty();) {
    // Commas inside a sampler's <...> do not separate operands.
    std::size_t end = 0;
    int depth = 0;
    for (; end < rest.size(); ++end) {
      if (rest[end] == '<') ++depth;
      if (rest[end] == '>') --depth;
      if (rest[end] == ',' && depth == 0) break;
    }
    operands.push_back(trim(rest.substr(0, end)));
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view{};
  }
  // row.sources leaves the sampler out, so tex wants 1 + 1 + 1 = 3 operands. Checking the count
  // here keeps the operands[next++] reads below in range.
  const std::size_t wanted = (row.destination ? 1 : 0) + row.sources + (row.second == SecondOperand::Sampler ? 1 : 0);
  if (operands.size() != wanted) fail("wrong number of operands", line);
  Token token;
  token.opcode = static_cast<std::uint32_t>(*opcode);
  std::size_t next = 0;
  if (row.destination) token.dest = encode_dest(parse_dest(operands[next++]));
  if (row.sources >= 1) token.source1 = encode_source(parse_source(operands[next++]));
  if (row.sources >= 2) token.source2 = encode_source(parse_source(operands[next++]));
  // The sampler occupies the word a second source would use. Words without an operand stay 0 from
  // Token's defaults.
  if (row.second == SecondOperand::Sampler) token.source2 = encode_sampler(parse_sampler(operands[next++]));
  return token;
}

std::vector<std::uint8_t> assemble(ShaderType type, std::string_view text, std::uint32_t version) {
  std::vector<std::uint8_t> program = header(type, version);
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\n;");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The split at ';' has already happened, so a ';' inside a comment ends that comment.
    if (const std::size_t comment = line.find("//"); comment != std::string_view::npos) line = line.substr(0, comment);
    // Blank and comment lines add no token and so do not shift the token numbers in parser errors.
    if (!trim(line).empty()) append(program, assemble_line(line));
  }
  return program;
}

}  // namespace render::agal::testing
