/*
 * Decodes Pixel Bender bytecode into a PixelBenderShader in one forward pass. A loop reads an
 * opcode byte, looks up which record it starts and decodes that record's operands, appending to
 * the shader's operations or parameters. Metadata records are held back in a pending list until
 * the next parameter, texture or the end of the data shows that their owner is complete. The first
 * error ends the parse and is returned in place of a shader. Checks on meaning, such as register
 * kinds and the presence of an output, run only when validation is asked for; malformed records
 * fail either way.
 */
#include "render/pixel_bender/parser.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <optional>

namespace render::pixel_bender {
namespace {

using Kind = PixelBenderParserErrorKind;
template <class T>
using Parsed = base::Result<T, PixelBenderParserError>;

// Builds the error side of a Parsed result. std::unexpected converts to any Parsed<T>, so every
// method can return it whatever its value type.
std::unexpected<PixelBenderParserError> fail(Kind kind, std::string detail = {}) {
  return std::unexpected(PixelBenderParserError{kind, std::move(detail)});
}

// One forward pass over the data; every field must be there in full.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool at_end() const { return pos_ >= bytes_.size(); }

  Parsed<std::uint8_t> u8() {
    // The subtraction cannot wrap, because pos_ never passes the size. The same test guards the
    // wider reads, and a failed read leaves the position where it was.
    if (bytes_.size() - pos_ < 1) return fail(Kind::Io, std::string(kUnexpectedEnd));
    return bytes_[pos_++];
  }
  Parsed<std::uint16_t> u16() {
    if (bytes_.size() - pos_ < 2) return fail(Kind::Io, std::string(kUnexpectedEnd));
    // Little-endian: the bytes 34 12 give 0x1234. The shift binds tighter than the bitwise or, so
    // only the second byte is shifted.
    const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  Parsed<std::uint32_t> u32() {
    if (bytes_.size() - pos_ < 4) return fail(Kind::Io, std::string(kUnexpectedEnd));
    std::uint32_t v = 0;
    // Runs from the last byte to the first, so the first byte ends up lowest: 78 56 34 12 gives
    // 0x12345678.
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
  }
  // Reinterprets the same 16 bits as signed, so FF FF reads as -1.
  Parsed<std::int16_t> i16() { return static_cast<std::int16_t>(OSTREL_TRY(u16())); }
  // Float constants are stored big-endian, unlike the integers.
  Parsed<float> f32_big_endian() {
    if (bytes_.size() - pos_ < 4) return fail(Kind::Io, std::string(kUnexpectedEnd));
    std::uint32_t v = 0;
    // Runs from the first byte to the last, so 3F 80 00 00 builds 0x3F800000, whose bits are 1.0.
    for (int i = 0; i < 4; ++i) v = v << 8 | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return std::bit_cast<float>(v);
  }
  // Ignored bytes: a record whose ignored tail the data cuts off is complete.
  void skip(std::size_t n) { pos_ += std::min(n, bytes_.size() - pos_); }
  Parsed<std::span<const std::uint8_t>> take(std::size_t n) {
    if (bytes_.size() - pos_ < n) return fail(Kind::Io, std::string(kUnexpectedEnd));
    // A view into the input, not a copy, so it is valid only as long as the caller's bytes are.
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  // A NUL-terminated string whose bytes are code points U+0000 to U+00FF.
  Parsed<std::string> latin1_string() {
    std::string out;
    while (true) {
      // The terminator is consumed but not stored. Data that ends before one is found fails here
      // with the Io error.
      const std::uint8_t b = OSTREL_TRY(u8());
      if (b == 0) return out;
      if (b < 0x80) {
        out += static_cast<char>(b);
      } else {
        // Code points from U+0080 up become two bytes of UTF-8. For 0xE9 the top two bits give
        // 0xC3 and the low six give 0xA9.
        out += static_cast<char>(0xC0 | b >> 6);
        out += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
  }

private:
  std::span<const std::uint8_t> bytes_;
  // Index of the next unread byte. It stays at or below the size of bytes_, which the length
  // checks above rely on.
  std::size_t pos_ = 0;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
std::optional<std::string> utf8_error(std::span<const std::uint8_t> bytes) {
  // Returns the text of the first error, or nullopt when the bytes are well formed; empty input
  // counts as well formed. i sits on the first byte of a sequence at each turn of the loop.
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b < 0x80) {
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // Lead bytes C0 and C1 are left out because they could only start overlong forms of ASCII.
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F would
      // encode a surrogate.
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      // After F0, a second byte below 90 would be overlong; after F4, one above 8F would pass
      // U+10FFFF.
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= bytes.size()) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
      const std::uint8_t c = bytes[i + k];
      const bool ok = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
      // k is the number of bytes that were good before the bad one. For E2 82 41 the third byte
      // fails, giving a sequence of 2 bytes from index 0.
      if (!ok) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", k, i);
    }
    i += length;
  }
  return std::nullopt;
}

PixelBenderRegKind kind_of(std::uint16_t word) {
  // The top bit of a register word selects the integer registers; vector_reg takes the other 15
  // bits as the index. So 0x8003 is integer register 3.
  return (word & 0x8000) ? PixelBenderRegKind::Int : PixelBenderRegKind::Float;
}

// Mask bits 8, 4, 2, 1 name R, G, B, A.
std::vector<PixelBenderRegChannel> mask_channels(std::uint8_t mask) {
  std::vector<PixelBenderRegChannel> out;
  for (std::uint8_t i = 0; i < 4; ++i) {
    // Looks at the low four bits only, so callers shift a high nibble down first. The channels
    // come out in R, G, B, A order: 0xA gives R and B.
    if (mask & (8 >> i)) out.push_back(static_cast<PixelBenderRegChannel>(i));
  }
  return out;
}

// The first `count` two-bit channel numbers, from the top of the byte down.
std::vector<PixelBenderRegChannel> swizzle_channels(std::uint8_t swizzle, std::uint8_t count) {
  std::vector<PixelBenderRegChannel> out;
  for (std::uint8_t i = 0; i < count; ++i) {
    // The swizzle 0x1B is 00 01 10 11 in bits, so a count of 4 gives R, G, B, A and a count of 2
    // gives R, G. Channels may repeat, and count must not exceed 4 or the shift would go negative.
    out.push_back(static_cast<PixelBenderRegChannel>(swizzle >> (6 - 2 * i) & 3));
  }
  return out;
}

PixelBenderReg vector_reg(std::uint16_t word, std::vector<PixelBenderRegChannel> channels) {
  return {static_cast<std::uint32_t>(word & 0x7FFF), std::move(channels), kind_of(word)};
}

PixelBenderRegChannel matrix_channel(std::uint32_t size) {
  // Maps sizes 2, 3 and 4 to M2x2, M3x3 and M4x4, relying on those enumerators being consecutive.
  return static_cast<PixelBenderRegChannel>(static_cast<std::uint32_t>(PixelBenderRegChannel::M2x2) + size - 2);
}

class Parser {
public:
  Parser(std::span<const std::uint8_t> bytes, bool validate) : in_(bytes), validate_(validate) {}

  Parsed<PixelBenderShader> run() {
    // Data may only end between records or inside an ignored tail; a cut anywhere else makes a
    // read fail.
    while (!in_.at_end()) {
      const std::uint8_t code = OSTREL_TRY(in_.u8());
      OSTREL_TRY(record(code));
    }
    // The last parameter has no later one to trigger the hand-over, so metadata still pending are
    // attached here.
    OSTREL_TRY(attach_pending());
    if (validate_) {
      bool has_output = false;
      for (const PixelBenderParam& p : shader_.params) {
        const auto* normal = std::get_if<PixelBenderNormalParam>(&p);
        has_output |= normal && normal->qualifier == PixelBenderParamQualifier::Output;
      }
      // Texture parameters never count as outputs. Empty input therefore fails when validating and
      // gives a default shader otherwise.
      if (!has_output) return fail(Kind::MissingOutputParameter);
    }
    // Moves the result out of the parser, so run is good for one call per object.
    return std::move(shader_);
  }

private:
  Parsed<void> record(std::uint8_t code) {
    const auto opcode = static_cast<Opcode>(code);
    switch (record_kind(code)) {
      case RecordKind::Unknown: return fail(Kind::UnknownOpcode);
      case RecordKind::Nop: {
        const std::uint32_t a = OSTREL_TRY(in_.u32());
        const std::uint16_t b = OSTREL_TRY(in_.u16());
        if (a != 0 || b != 0) return fail(Kind::NonZeroNop);
        shader_.operations.emplace_back(op::Nop{});
        return {};
      }
      case RecordKind::Normal: return normal(opcode);
      case RecordKind::Sample: {
        const std::uint16_t dst = OSTREL_TRY(in_.u16());
        const std::uint8_t mask = OSTREL_TRY(in_.u8());
        const std::uint16_t src = OSTREL_TRY(in_.u16());
        const std::uint8_t swizzle = OSTREL_TRY(in_.u8());
        const std::uint8_t tf = OSTREL_TRY(in_.u8());
        // The destination mask sits in the high nibble; the low nibble is not looked at here. The
        // source always takes two channels from the top of the swizzle, so 0x10 gives R and G.
        PixelBenderReg d = vector_reg(dst, mask_channels(mask >> 4));
        PixelBenderReg s = vector_reg(src, swizzle_channels(swizzle, 2));
        if (opcode == Opcode::SampleNearest) {
          shader_.operations.emplace_back(op::SampleNearest{std::move(d), std::move(s), tf});
        } else {
          shader_.operations.emplace_back(op::SampleLinear{std::move(d), std::move(s), tf});
        }
        return {};
      }
      case RecordKind::Load: {
        const std::uint16_t dst = OSTREL_TRY(in_.u16());
        const std::uint8_t mask = OSTREL_TRY(in_.u8());
        if (mask & 0x0F) return fail(Kind::NonZeroMaskLowNibble, fmt::format("{:#04x}", mask));
        PixelBenderReg d = vector_reg(dst, mask_channels(mask >> 4));
        // The constant is read before the operation is built: a failed read
        // returns from inside its initialiser otherwise.
        if (d.kind == PixelBenderRegKind::Float) {
          const float value = OSTREL_TRY(in_.f32_big_endian());
          shader_.operations.emplace_back(op::LoadFloat{std::move(d), value});
        } else {
          const auto value = static_cast<std::int32_t>(OSTREL_TRY(in_.u32()));
          shader_.operations.emplace_back(op::LoadInt{std::move(d), value});
        }
        return {};
      }
      case RecordKind::Select: {
        const std::uint16_t dst = OSTREL_TRY(in_.u16());
        const std::uint8_t mask = OSTREL_TRY(in_.u8());
        if (mask & 0x0F) return fail(Kind::NonZeroMaskLowNibble, fmt::format("{:#04x}", mask));
        // The data give the condition before the two sources, while op::Select lists it after
        // them, so the reads have to stay in this order.
        const PixelBenderReg condition = OSTREL_TRY(scalar_source());
        const PixelBenderReg src1 = OSTREL_TRY(scalar_source());
        const PixelBenderReg src2 = OSTREL_TRY(scalar_source());
        PixelBenderReg d = vector_reg(dst, mask_channels(mask >> 4));
        if (validate_) {
          // Checked after the whole record has been read, so truncated data report the read error
          // first. A condition must come from an integer register, and both sources must match the
          // destination's kind.
          if (condition.kind == PixelBenderRegKind::Float) return fail(Kind::InvalidConditionalRegisterKind);
          if (d.kind != src1.kind || d.kind != src2.kind) return fail(Kind::IncompatibleRegisterKinds);
        }
        shader_.operations.emplace_back(op::Select{src1, src2, condition, std::move(d)});
        return {};
      }
      case RecordKind::If: {
        // These three bytes are ignored, but they have to be stepped over to reach the condition.
        // If the data end within them, the read that follows fails.
        in_.skip(3);
        const PixelBenderReg condition = OSTREL_TRY(scalar_source());
        if (validate_ && condition.kind == PixelBenderRegKind::Float) {
          return fail(Kind::InvalidConditionalRegisterKind);
        }
        shader_.operations.emplace_back(op::If{condition});
        return {};
      }
      case RecordKind::Else:
        in_.skip(7);
        shader_.operations.emplace_back(op::Else{});
        return {};
      case RecordKind::EndIf:
        in_.skip(7);
        shader_.operations.emplace_back(op::EndIf{});
        return {};
      case RecordKind::Meta: return metadata(opcode == Opcode::PBJMeta2);
      case RecordKind::Param: return param();
      case RecordKind::Texture: {
        // Metadata read so far belong to the previous parameter, so they are attached before this
        // texture becomes the last one.
        OSTREL_TRY(attach_pending());
        PixelBenderTextureParam texture;
        texture.index = OSTREL_TRY(in_.u8());
        texture.channels = OSTREL_TRY(in_.u8());
        texture.name = OSTREL_TRY(in_.latin1_string());
        shader_.params.emplace_back(std::move(texture));
        return {};
      }
      case RecordKind::Name: {
        const std::uint16_t length = OSTREL_TRY(in_.u16());
        // The name has a length prefix rather than a terminator, and unlike the other strings it
        // must already be UTF-8. It is copied as it stands, and a later Name record replaces an
        // earlier one.
        const std::span<const std::uint8_t> text = OSTREL_TRY(in_.take(length));
        if (auto error = utf8_error(text)) return fail(Kind::Utf8, std::move(*error));
        shader_.name.assign(reinterpret_cast<const char*>(text.data()), text.size());
        return {};
      }
      case RecordKind::Version: shader_.version = static_cast<std::int32_t>(OSTREL_TRY(in_.u32())); return {};
    }
    return fail(Kind::UnknownOpcode);
  }

  Parsed<void> normal(Opcode opcode) {
    const std::uint16_t dst = OSTREL_TRY(in_.u16());
    const std::uint8_t mask = OSTREL_TRY(in_.u8());
    const std::uint16_t src = OSTREL_TRY(in_.u16());
    const std::uint8_t swizzle = OSTREL_TRY(in_.u8());
    in_.skip(1);
    // The mask byte packs three fields: the destination channels in the high nibble, a matrix code
    // in bits 2 and 3, and the source channel count less one in the low two bits. For 0xC1 that
    // means destination R and G, no matrix and two source channels.
    const std::uint8_t matrix = mask >> 2 & 3;
    const std::uint8_t dst_mask = mask >> 4;
    PixelBenderReg d, s;
    if (matrix == 0) {
      d = vector_reg(dst, mask_channels(dst_mask));
      s = vector_reg(src, swizzle_channels(swizzle, static_cast<std::uint8_t>((mask & 3) + 1)));
    } else {
      // A matrix operand stands for the whole matrix, so a channel selection or a source count has
      // no meaning and is rejected.
      if (swizzle != 0 || (mask & 3) != 0) {
        return fail(Kind::MatrixWithSwizzle, fmt::format("(mask {:#04x}, swizzle {:#04x})", mask, swizzle));
      }
      // Matrix codes 1, 2 and 3 stand for sizes 2, 3 and 4.
      const PixelBenderRegChannel m = matrix_channel(matrix + 1u);
      s = vector_reg(src, {m});
      // The source is a matrix in this branch. With no destination channels the result is a matrix
      // of the same size; otherwise it is a vector with the channels named.
      d = dst_mask == 0 ? vector_reg(dst, {m}) : vector_reg(dst, mask_channels(dst_mask));
    }
    // When validating, Sign and Ceil are accepted on float registers only.
    if (validate_ && (opcode == Opcode::Sign || opcode == Opcode::Ceil) &&
        (d.kind == PixelBenderRegKind::Int || s.kind == PixelBenderRegKind::Int)) {
      return fail(Kind::UnsupportedRegisterKinds);
    }
    shader_.operations.emplace_back(op::Normal{opcode, std::move(d), std::move(s)});
    return {};
  }

  // A Select or If source: a register word and the channel in the swizzle's top bits.
  Parsed<PixelBenderReg> scalar_source() {
    const std::uint16_t word = OSTREL_TRY(in_.u16());
    const std::uint8_t swizzle = OSTREL_TRY(in_.u8());
    in_.skip(1);
    return vector_reg(word, swizzle_channels(swizzle, 1));
  }

  Parsed<void> metadata(bool is_meta2) {
    const std::uint8_t type = OSTREL_TRY(in_.u8());
    PixelBenderMetadata m;
    m.is_meta2 = is_meta2;
    m.key = OSTREL_TRY(in_.latin1_string());
    // The type byte comes before the key but is checked after it, so a key that is cut off is
    // reported ahead of an unknown type.
    if (!is_pixel_bender_type(type)) return fail(Kind::UnexpectedMetaType, fmt::format("{}", type));
    m.value.kind = static_cast<PixelBenderTypeOpcode>(type);
    const PixelBenderTypeInfo& info = pixel_bender_type_info(m.value.kind);
    // The type table drives the read: a float3 takes three big-endian floats, an int2 or bool2 two
    // 16-bit integers, a string one terminated string.
    switch (info.element) {
      case PixelBenderElementKind::Float:
        for (std::uint8_t i = 0; i < info.count; ++i) m.value.floats.push_back(OSTREL_TRY(in_.f32_big_endian()));
        break;
      case PixelBenderElementKind::Int:
        for (std::uint8_t i = 0; i < info.count; ++i) m.value.ints.push_back(OSTREL_TRY(in_.i16()));
        break;
      case PixelBenderElementKind::String: m.value.text = OSTREL_TRY(in_.latin1_string()); break;
    }
    // The owner is not settled here; attach_pending decides it later.
    pending_.push_back(std::move(m));
    return {};
  }

  Parsed<void> param() {
    // Has to run before the new parameter is appended, or the previous parameter's metadata would
    // land on this one.
    OSTREL_TRY(attach_pending());
    PixelBenderNormalParam p;
    const std::uint8_t qualifier = OSTREL_TRY(in_.u8());
    // Only 2 means output; any other byte is taken as an input.
    p.qualifier = qualifier == 2 ? PixelBenderParamQualifier::Output : PixelBenderParamQualifier::Input;
    const std::uint8_t type = OSTREL_TRY(in_.u8());
    const std::uint16_t word = OSTREL_TRY(in_.u16());
    const std::uint8_t mask = OSTREL_TRY(in_.u8());
    p.name = OSTREL_TRY(in_.latin1_string());
    if (!is_pixel_bender_type(type)) return fail(Kind::UnexpectedParamType, fmt::format("{}", type));
    p.param_type = static_cast<PixelBenderTypeOpcode>(type);
    const std::uint8_t matrix = pixel_bender_type_info(p.param_type).matrix_size;
    if (matrix != 0) {
      // For matrix types the mask byte holds the matrix size instead of channels, so a matrix3x3
      // needs a mask of 3.
      if (mask != matrix) return fail(Kind::InvalidParamMask, fmt::format("{:#04x}", mask));
      // Matrix registers use the whole word as their index.
      p.reg = {word, {matrix_channel(matrix)}, PixelBenderRegKind::Float};
    } else {
      // Here the channels are in the low nibble, unlike the operation records, and the high nibble
      // must be zero. A mask of 0x0C gives R and G.
      if (mask >> 4 != 0) return fail(Kind::InvalidParamMask, fmt::format("{:#04x}", mask));
      p.reg = vector_reg(word, mask_channels(mask & 0x0F));
    }
    shader_.params.emplace_back(std::move(p));
    return {};
  }

  // Metadata describe the parameter read last, or the shader before the first.
  Parsed<void> attach_pending() {
    // Without this early return, a texture with no metadata after it would reach the error below.
    if (pending_.empty()) return {};
    if (shader_.params.empty()) {
      std::move(pending_.begin(), pending_.end(), std::back_inserter(shader_.metadata));
    } else if (auto* normal = std::get_if<PixelBenderNormalParam>(&shader_.params.back())) {
      std::move(pending_.begin(), pending_.end(), std::back_inserter(normal->metadata));
    } else {
      // A texture parameter has no place for metadata, so any that follow one end the parse, with
      // the texture quoted in the error.
      return fail(Kind::MetadataOnTexture, debug_form(shader_.params.back()));
    }
    // Moving the elements out leaves the vector at its old length, so it has to be emptied before
    // the next group is collected.
    pending_.clear();
    return {};
  }

  Reader in_;
  bool validate_;
  PixelBenderShader shader_;
  // Metadata read since the last parameter or texture, in file order, waiting for attach_pending.
  std::vector<PixelBenderMetadata> pending_;
};

}  // namespace

std::string PixelBenderParserError::message() const {
  switch (kind) {
#define OSTREL_PIXEL_BENDER_PARSER_ERROR_TEXT(name, text) \
  case Kind::name: return fmt::format(text, detail);
    // Expands to one case per error kind, each formatting its own text with detail; a text without
    // a placeholder ignores it.
    OSTREL_PIXEL_BENDER_PARSER_ERRORS(OSTREL_PIXEL_BENDER_PARSER_ERROR_TEXT)
#undef OSTREL_PIXEL_BENDER_PARSER_ERROR_TEXT
  }
  return "?";
}

base::Result<PixelBenderShader, PixelBenderParserError> parse_shader(std::span<const std::uint8_t> bytes,
                                                                     bool validate) {
  // The parser lives only for this call, so the bytes need to stay valid no longer than that.
  return Parser(bytes, validate).run();
}

}  // namespace render::pixel_bender
