// The bit packer, the byte-level writes and the small shared records:
// rectangles, matrices, colour transforms, filters, sound format and SOUNDINFO.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "errors.hpp"
#include "swf/write/writer.hpp"

namespace swf::write {

using detail::excessive_value;
using detail::refuse;

// Gives the smallest n with which write_ubits(n, v) accepts v. Zero needs no bits; 5 has 29
// leading zeros, so it needs 3.
unsigned unsigned_bit_count(std::uint32_t v) { return v == 0 ? 0 : 32 - std::countl_zero(v); }

// Two's complement counterpart: value bits plus a sign bit, so 1 needs 2 bits and 200 needs 9. A
// negative value is inverted first, because its leading ones carry no information: -2 becomes 1
// and also needs 2. The result runs from 0 to 32, and callers compare it with the largest width
// their own field can state.
unsigned signed_bit_count(std::int32_t v) {
  if (v == 0) return 0;
  if (v == -1) return 1;
  std::uint32_t u = static_cast<std::uint32_t>(v);
  if (v < 0) u = ~u;
  return 33 - std::countl_zero(u);
}

// Appends the low n bits, highest first, so write_ubits(3, 5) adds 1, 0, 1. Bits collect in
// pending_ across calls and go out a byte at a time, which leaves 0 to 7 waiting after a call.
// Both checks come before the loop, so a refused value adds nothing. With n of 0, just the value 0
// is accepted.
Result<void> BitPacker::write_ubits(unsigned n, std::uint32_t value) {
  if (n > 32) return std::unexpected(detail::excessive_bits());
  // The n < 32 guard is needed because shifting a 32-bit value by 32 is undefined.
  if (n < 32 && (value >> n) != 0) return std::unexpected(excessive_value());
  for (unsigned i = n; i-- > 0;) {
    pending_ = static_cast<std::uint8_t>((pending_ << 1) | ((value >> i) & 1));
    if (++pending_bits_ == 8) {
      out_->push_back(pending_);
      pending_ = 0;
      pending_bits_ = 0;
    }
  }
  return {};
}

// Four bits accept -8 to 7, and other widths follow the same pattern. Zero bits can hold nothing
// but 0; that case returns early because n - 1 would wrap around in the limit below.
Result<void> BitPacker::write_sbits(unsigned n, std::int32_t value) {
  if (n == 0) {
    if (value != 0) return std::unexpected(excessive_value());
    return {};
  }
  if (n > 32) return std::unexpected(detail::excessive_bits());
  if (n < 32) {
    const std::int64_t limit = std::int64_t{1} << (n - 1);
    if (value < -limit || value >= limit) return std::unexpected(excessive_value());
  }
  // Sign bits above n are cleared, or write_ubits would refuse a negative value as too wide: -3 in
  // 4 bits becomes 0xD. A width of 32 skips the mask, which would need an undefined shift.
  const std::uint32_t bits = n == 32 ? static_cast<std::uint32_t>(value)
                                     : static_cast<std::uint32_t>(value) & ((std::uint32_t{1} << n) - 1);
  return write_ubits(n, bits);
}

// Pads the last partial byte with zero bits on the right: waiting bits 101 come out as 0xA0. On a
// byte boundary it does nothing, so a second call has no effect. It must run before whole bytes go
// to the same vector, or they would land ahead of the waiting bits.
void BitPacker::flush() {
  if (pending_bits_ == 0) return;
  out_->push_back(static_cast<std::uint8_t>(pending_ << (8 - pending_bits_)));
  pending_ = 0;
  pending_bits_ = 0;
}

// Least significant byte first: 0x1234 becomes 0x34, 0x12.
void Writer::write_u16(std::uint16_t v) {
  out_->push_back(static_cast<std::uint8_t>(v));
  out_->push_back(static_cast<std::uint8_t>(v >> 8));
}

void Writer::write_u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out_->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::write_u64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out_->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::write_f32(float v) { write_u32(std::bit_cast<std::uint32_t>(v)); }
void Writer::write_f64(double v) { write_u64(std::bit_cast<std::uint64_t>(v)); }

// The final zero byte marks the end, so a zero inside the string would cut it short on reading.
// The check runs before anything is written.
Result<void> Writer::write_string(SwfStr s) {
  // An empty string may have no data pointer at all.
  if (s.size() > 0 && std::memchr(s.data(), 0, s.size()) != nullptr) return refuse("String contains a zero byte.");
  write_bytes(s.bytes());
  write_u8(0);
  return {};
}

// The length byte marks the end here, so zero bytes inside the string are accepted, unlike in
// write_string.
Result<void> Writer::write_string_with_len(SwfStr s) {
  if (s.size() > 0xFF) return refuse("String is longer than 255 bytes.");
  write_u8(static_cast<std::uint8_t>(s.size()));
  write_bytes(s.bytes());
  return {};
}

void Writer::write_rgb(const Color& c) {
  write_u8(c.r);
  write_u8(c.g);
  write_u8(c.b);
}

void Writer::write_rgba(const Color& c) {
  write_rgb(c);
  write_u8(c.a);
}

// Seven bits per byte, low group first, with 0x80 set while more follow: 300 becomes 0xAC, 0x02.
// The body runs before the test so that 0 still yields one byte; the largest values take five.
void Writer::write_encoded_u32(std::uint32_t v) {
  do {
    std::uint8_t byte = v & 0x7F;
    v >>= 7;
    if (v != 0) byte |= 0x80;
    write_u8(byte);
  } while (v != 0);
}

namespace {

unsigned max_signed_bits(std::initializer_list<std::int32_t> values) {
  unsigned n = 0;
  for (std::int32_t v : values) n = std::max(n, signed_bit_count(v));
  return n;
}

}  // namespace

// The four sides share one width, that of the widest. For 0, 200, 0, 100 it is 9, so the record
// takes 5 + 36 bits.
Result<void> Writer::write_rectangle(const Rectangle& r) {
  const unsigned n = max_signed_bits({r.x_min.value, r.x_max.value, r.y_min.value, r.y_max.value});
  // The width goes into a 5-bit field, which ends at 31.
  if (n > 31) return std::unexpected(excessive_value());
  BitPacker bits(*out_);
  OSTREL_TRY(bits.write_ubits(5, n));
  OSTREL_TRY(bits.write_sbits(n, r.x_min.value));
  OSTREL_TRY(bits.write_sbits(n, r.x_max.value));
  OSTREL_TRY(bits.write_sbits(n, r.y_min.value));
  OSTREL_TRY(bits.write_sbits(n, r.y_max.value));
  return {};
}

Result<void> Writer::write_matrix(const Matrix& m) {
  BitPacker bits(*out_);
  // 65536 is 1.0 in 16.16 fixed point, so the scale pair is left out when both factors are exactly
  // one.
  const bool has_scale = !(m.a.raw == 65536 && m.d.raw == 65536);
  OSTREL_TRY(bits.write_bit(has_scale));
  if (has_scale) {
    const unsigned n = max_signed_bits({m.a.raw, m.d.raw});
    if (n > 31) return std::unexpected(excessive_value());
    OSTREL_TRY(bits.write_ubits(5, n));
    OSTREL_TRY(bits.write_sbits(n, m.a.raw));
    OSTREL_TRY(bits.write_sbits(n, m.d.raw));
  }
  const bool has_rotate = !(m.b.raw == 0 && m.c.raw == 0);
  OSTREL_TRY(bits.write_bit(has_rotate));
  if (has_rotate) {
    const unsigned n = max_signed_bits({m.b.raw, m.c.raw});
    if (n > 31) return std::unexpected(excessive_value());
    OSTREL_TRY(bits.write_ubits(5, n));
    OSTREL_TRY(bits.write_sbits(n, m.b.raw));
    OSTREL_TRY(bits.write_sbits(n, m.c.raw));
  }
  // Translation has no presence bit. For 0, 0 the width is 0 and the values take no room, so an
  // identity matrix comes to 7 bits.
  const unsigned n = max_signed_bits({m.tx.value, m.ty.value});
  if (n > 31) return std::unexpected(excessive_value());
  OSTREL_TRY(bits.write_ubits(5, n));
  OSTREL_TRY(bits.write_sbits(n, m.tx.value));
  OSTREL_TRY(bits.write_sbits(n, m.ty.value));
  return {};
}

namespace {

Result<void> write_cxform(std::vector<std::uint8_t>& out, const ColorTransform& c, bool with_alpha) {
  const std::int32_t mult[4] = {c.r_multiply.raw, c.g_multiply.raw, c.b_multiply.raw, c.a_multiply.raw};
  const std::int32_t add[4] = {c.r_add, c.g_add, c.b_add, c.a_add};
  const int terms = with_alpha ? 4 : 3;
  bool has_mult = false;
  bool has_add = false;
  for (int i = 0; i < terms; ++i) {
    // 256 is a multiplier of 1.0. A group is left out when its terms are all neutral, and without
    // alpha the fourth term has no say.
    has_mult |= mult[i] != 256;
    has_add |= add[i] != 0;
  }
  unsigned n = 0;
  // One width covers both groups, but a group that is left out must not widen it: a neutral 256
  // alone would demand 10 bits.
  for (int i = 0; i < terms; ++i) {
    if (has_mult) n = std::max(n, signed_bit_count(mult[i]));
    if (has_add) n = std::max(n, signed_bit_count(add[i]));
  }
  if (n > 15) return std::unexpected(excessive_value());
  BitPacker bits(out);
  OSTREL_TRY(bits.write_bit(has_add));
  OSTREL_TRY(bits.write_bit(has_mult));
  OSTREL_TRY(bits.write_ubits(4, n));
  if (n == 0) return {};
  // Multipliers come before adds, although the two flag bits above go the other way round.
  if (has_mult) {
    for (int i = 0; i < terms; ++i) OSTREL_TRY(bits.write_sbits(n, mult[i]));
  }
  if (has_add) {
    for (int i = 0; i < terms; ++i) OSTREL_TRY(bits.write_sbits(n, add[i]));
  }
  return {};
}

}  // namespace

Result<void> Writer::write_color_transform_no_alpha(const ColorTransform& c) { return write_cxform(*out_, c, false); }
Result<void> Writer::write_color_transform(const ColorTransform& c) { return write_cxform(*out_, c, true); }

Result<void> Writer::write_gradient_filter(const GradientFilter& f) {
  if (f.colors.size() > 0xFF) return refuse("Gradient filters can have at most 255 colors.");
  write_u8(static_cast<std::uint8_t>(f.colors.size()));
  // The colours go first and the ratios after them, not in pairs as in write_gradient.
  for (const auto& record : f.colors) write_rgba(record.color);
  for (const auto& record : f.colors) write_u8(record.ratio);
  write_i32(f.blur_x.raw);
  write_i32(f.blur_y.raw);
  write_i32(f.angle.raw);
  write_i32(f.distance.raw);
  write_i16(f.strength.raw);
  write_u8(f.flags);
  return {};
}

Result<void> Writer::write_filter(const Filter& filter) {
  // The variant index doubles as the filter id in the output, so reordering the alternatives of
  // Filter would change the bytes written.
  write_u8(static_cast<std::uint8_t>(filter.index()));
  return std::visit(
      [&](const auto& f) -> Result<void> {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, DropShadowFilter>) {
          write_rgba(f.color);
          write_i32(f.blur_x.raw);
          write_i32(f.blur_y.raw);
          write_i32(f.angle.raw);
          write_i32(f.distance.raw);
          write_i16(f.strength.raw);
          write_u8(f.flags);
        } else if constexpr (std::is_same_v<T, BlurFilter>) {
          write_i32(f.blur_x.raw);
          write_i32(f.blur_y.raw);
          write_u8(f.flags);
        } else if constexpr (std::is_same_v<T, GlowFilter>) {
          write_rgba(f.color);
          write_i32(f.blur_x.raw);
          write_i32(f.blur_y.raw);
          write_i16(f.strength.raw);
          write_u8(f.flags);
        } else if constexpr (std::is_same_v<T, BevelFilter>) {
          write_rgba(f.highlight_color);
          write_rgba(f.shadow_color);
          write_i32(f.blur_x.raw);
          write_i32(f.blur_y.raw);
          write_i32(f.angle.raw);
          write_i32(f.distance.raw);
          write_i16(f.strength.raw);
          write_u8(f.flags);
        } else if constexpr (std::is_same_v<T, GradientGlowFilter> || std::is_same_v<T, GradientBevelFilter>) {
          return write_gradient_filter(f);
        } else if constexpr (std::is_same_v<T, ConvolutionFilter>) {
          // No length is written for the matrix. A reader derives it from the two counts, so a
          // mismatch would shift the fields that follow.
          if (f.matrix.size() != std::size_t{f.num_matrix_cols} * f.num_matrix_rows) {
            return refuse("Convolution filter matrix size does not match its columns and rows.");
          }
          write_u8(f.num_matrix_cols);
          write_u8(f.num_matrix_rows);
          write_f32(f.divisor);
          write_f32(f.bias);
          for (float v : f.matrix) write_f32(v);
          write_rgba(f.default_color);
          write_u8(f.flags);
        } else {
          for (float v : f.matrix) write_f32(v);
        }
        return {};
      },
      filter);
}

// The rate is stored as a 2-bit code, and just these four exact values have one. 44100 Hz, 16-bit,
// stereo gives 3 << 2 | 2 | 1, a low half of 0x0F.
Result<void> Writer::write_sound_format(const SoundFormat& f) {
  std::uint8_t rate = 0;
  switch (f.sample_rate) {
    case 5512: rate = 0; break;
    case 11025: rate = 1; break;
    case 22050: rate = 2; break;
    case 44100: rate = 3; break;
    default: return refuse("Invalid sample rate.");
  }
  write_u8(static_cast<std::uint8_t>((static_cast<unsigned>(f.compression) << 4) | (rate << 2) | (f.is_16_bit ? 2 : 0) |
                                     (f.is_stereo ? 1 : 0)));
  return {};
}

namespace {

// Maps 1.0 to 32768 and drops fractions. 2.0 would give 65536, one past the field, so the top is
// held at 65535.
std::uint16_t envelope_level(float volume) {
  const float scaled = volume * 32768.0f;
  // The negated comparison also sends NaN to 0; converting NaN to an integer is undefined.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 65535.0f) return 65535;
  return static_cast<std::uint16_t>(scaled);
}

}  // namespace

Result<void> Writer::write_sound_info(const SoundInfo& info) {
  if (info.envelope && info.envelope->size() > 0xFF) return refuse("Sound envelopes can have at most 255 points.");
  std::uint8_t flags = static_cast<std::uint8_t>(static_cast<unsigned>(info.event) << 4);
  if (info.envelope) flags |= 0x08;
  // A loop count of 0 or 1 gets neither flag nor field. This test must match the one below, or a
  // reader would look for two bytes that are not there.
  if (info.num_loops > 1) flags |= 0x04;
  if (info.out_sample) flags |= 0x02;
  if (info.in_sample) flags |= 0x01;
  write_u8(flags);
  // The optional fields follow the flag bits from the lowest up: in point, out point, loops,
  // envelope.
  if (info.in_sample) write_u32(*info.in_sample);
  if (info.out_sample) write_u32(*info.out_sample);
  if (info.num_loops > 1) write_u16(info.num_loops);
  if (info.envelope) {
    write_u8(static_cast<std::uint8_t>(info.envelope->size()));
    for (const auto& point : *info.envelope) {
      write_u32(point.sample);
      write_u16(envelope_level(point.left_volume));
      write_u16(envelope_level(point.right_volume));
    }
  }
  return {};
}

}  // namespace swf::write
