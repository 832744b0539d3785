#pragma once
// The pixel words of a BitmapData store. A pixel is one 32-bit word with red in
// the low byte, then green, blue and alpha, so that its bytes lie in memory as
// the backend's Rgba format wants them. The colour channels are kept
// premultiplied by alpha. Scripts speak unpremultiplied 0xAARRGGBB (red in bits
// 16-23); these helpers cross between the two.
#include <array>
#include <cstdint>

namespace kestrune::bitmap {

// 16.16 factors, one per alpha, close to 255 / alpha: a stored channel c of
// alpha a reads back as ((UNPREMULTIPLY[a] * c + 32768) >> 16) & 0xFF.
// Generated (scripts/unpremultiply-table) so that the readings scripts can
// see stay fixed: a fully transparent pixel reads 0, an opaque one unchanged.
extern const std::array<std::uint32_t, 256> UNPREMULTIPLY;

constexpr std::uint32_t alpha_of(std::uint32_t pixel) { return pixel >> 24; }

// A channel premultiplied by alpha, rounded to nearest.
constexpr std::uint32_t premultiply(std::uint32_t channel, std::uint32_t alpha) {
  return (channel * alpha + 127) / 255;
}

inline std::uint32_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  return ((UNPREMULTIPLY[alpha] * channel + 32768) >> 16) & 0xFF;
}

// A store-order word (red low) from its four channels.
constexpr std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

// A pixel's four channels, unpremultiplied: what the channel operations
// work on.
struct Channels {
  std::uint32_t r = 0;
  std::uint32_t g = 0;
  std::uint32_t b = 0;
  std::uint32_t a = 0;
  bool operator==(const Channels&) const = default;
};

// A stored word's channels, unpremultiplied through the table.
inline Channels unpremultiplied_channels(std::uint32_t pixel) {
  const std::uint32_t a = alpha_of(pixel);
  const std::uint32_t u = UNPREMULTIPLY[a];
  const auto channel = [u](std::uint32_t c) { return ((u * c + 32768) >> 16) & 0xFF; };
  return {channel(pixel & 0xFF), channel((pixel >> 8) & 0xFF), channel((pixel >> 16) & 0xFF), a};
}

// The stored word of unpremultiplied colour channels under `alpha`.
constexpr std::uint32_t premultiplied_word(const Channels& c, std::uint32_t alpha) {
  return pack(premultiply(c.r, alpha), premultiply(c.g, alpha), premultiply(c.b, alpha), alpha);
}

// The stored form of a script colour 0xAARRGGBB: its own alpha in a
// transparent store, 255 in an opaque one; channels premultiplied by it.
constexpr std::uint32_t store_argb(std::uint32_t argb, bool transparent) {
  return premultiplied_word({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, 0}, transparent ? argb >> 24 : 255);
}

// A stored word drawn over another: each byte s + d * (255 - source alpha)
// / 255, kept to 8 bits; an opaque destination stays opaque.
constexpr std::uint32_t source_over(std::uint32_t source, std::uint32_t destination, bool transparent) {
  const std::uint32_t keep = 255 - alpha_of(source);
  const auto channel = [&](int shift) {
    return (((source >> shift) & 0xFF) + ((destination >> shift) & 0xFF) * keep / 255) & 0xFF;
  };
  return pack(channel(0), channel(8), channel(16), transparent ? channel(24) : 255);
}

// A stored word as an unpremultiplied script colour 0xAARRGGBB.
inline std::uint32_t unpremultiplied_argb(std::uint32_t pixel) {
  const Channels c = unpremultiplied_channels(pixel);
  return (c.a << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

// A stored word as a premultiplied 0xAARRGGBB value (red and blue swapped).
constexpr std::uint32_t premultiplied_argb(std::uint32_t pixel) {
  return (pixel & 0xFF00FF00u) | ((pixel & 0xFF) << 16) | ((pixel >> 16) & 0xFF);
}

// Swaps the red and blue bytes: a script colour into store order and back.
constexpr std::uint32_t swap_red_blue(std::uint32_t colour) { return premultiplied_argb(colour); }

}  // namespace kestrune::bitmap
