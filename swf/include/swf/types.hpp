#pragma once
// The small value types every SWF record is made of: Twips, the 8.8 and 16.16
// fixed-point numbers (held raw, as the file stores them), colours, rectangles,
// matrices, colour transforms, points, and SwfStr, a borrowed byte string of the
// movie that is decoded later with the movie's own text encoding.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace swf {

// A length in twentieths of a pixel.
struct Twips {
  std::int32_t value = 0;

  static constexpr int TWIPS_PER_PIXEL = 20;
  constexpr Twips() = default;
  constexpr explicit Twips(std::int32_t v) : value(v) {}
  constexpr double to_pixels() const { return static_cast<double>(value) / TWIPS_PER_PIXEL; }
  constexpr auto operator<=>(const Twips&) const = default;
  constexpr Twips operator+(Twips other) const { return Twips(value + other.value); }
  constexpr Twips operator-(Twips other) const { return Twips(value - other.value); }
  constexpr Twips operator-() const { return Twips(-value); }
};

// 8.8 fixed point: the number is raw / 256.
struct Fixed8 {
  std::int16_t raw = 0;

  static constexpr Fixed8 from_raw(std::int16_t r) { return Fixed8{r}; }
  static constexpr Fixed8 one() { return Fixed8{256}; }
  static constexpr Fixed8 zero() { return Fixed8{0}; }
  constexpr float to_f32() const { return static_cast<float>(raw) / 256.0f; }
  constexpr double to_f64() const { return static_cast<double>(raw) / 256.0; }
  constexpr auto operator<=>(const Fixed8&) const = default;
};

// 16.16 fixed point: the number is raw / 65536.
struct Fixed16 {
  std::int32_t raw = 0;

  static constexpr Fixed16 from_raw(std::int32_t r) { return Fixed16{r}; }
  static constexpr Fixed16 one() { return Fixed16{65536}; }
  static constexpr Fixed16 zero() { return Fixed16{0}; }
  constexpr float to_f32() const { return static_cast<float>(raw) / 65536.0f; }
  constexpr double to_f64() const { return static_cast<double>(raw) / 65536.0; }
  constexpr auto operator<=>(const Fixed16&) const = default;
};

// Not premultiplied.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  static constexpr Color from_rgb(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb), alpha};
  }
  constexpr bool operator==(const Color&) const = default;
};

struct Rectangle {
  Twips x_min;
  Twips x_max;
  Twips y_min;
  Twips y_max;

  constexpr bool operator==(const Rectangle&) const = default;
};

// A point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
  Fixed16 a = Fixed16::one();
  Fixed16 b{};
  Fixed16 c{};
  Fixed16 d = Fixed16::one();
  Twips tx;
  Twips ty{};

  static constexpr Matrix identity() { return Matrix{}; }
  constexpr bool operator==(const Matrix&) const = default;
};

struct ColorTransform {
  Fixed8 r_multiply = Fixed8::one();
  Fixed8 g_multiply = Fixed8::one();
  Fixed8 b_multiply = Fixed8::one();
  Fixed8 a_multiply = Fixed8::one();
  std::int16_t r_add = 0;
  std::int16_t g_add = 0;
  std::int16_t b_add = 0;
  std::int16_t a_add = 0;

  static constexpr ColorTransform identity() { return ColorTransform{}; }
  constexpr bool operator==(const ColorTransform&) const = default;
};

// An absolute position (a shape's move-to).
struct Point {
  Twips x;
  Twips y;
  constexpr bool operator==(const Point&) const = default;
};

// A relative step (a shape's edge).
struct PointDelta {
  Twips dx;
  Twips dy;
  constexpr bool operator==(const PointDelta&) const = default;
};

// A byte string borrowed from the movie, without its terminator. It lives as
// long as the movie's bytes; nothing decodes it here.
class SwfStr {
public:
  constexpr SwfStr() = default;
  constexpr SwfStr(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit SwfStr(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}
  // For tests and literals: the characters' bytes.
  static SwfStr from_view(std::string_view text) {
    return SwfStr(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

  constexpr const std::uint8_t* data() const { return data_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  // The raw bytes as characters (no decoding): for logging and comparisons.
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

  friend bool operator==(const SwfStr& a, const SwfStr& b) { return a.view() == b.view(); }
  friend bool operator==(const SwfStr& a, std::string_view b) { return a.view() == b; }

private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Raw bytes borrowed from the movie (action bytes, image, sound and ABC data).
using Bytes = std::span<const std::uint8_t>;

}  // namespace swf
