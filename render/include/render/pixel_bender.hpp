#pragma once
// What the render interface needs of Pixel Bender: the run arguments a shader
// takes, and the parsed shader itself, which the Pixel Bender library defines.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/handles.hpp"

namespace render {

// The parsed shader; only the Pixel Bender library and the GPU backend look inside.
struct PixelBenderShader;

enum class PixelBenderTypeOpcode : std::uint8_t {
  TFloat = 1,
  TFloat2,
  TFloat3,
  TFloat4,
  TFloat2x2,
  TFloat3x3,
  TFloat4x4,
  TInt,
  TInt2,
  TInt3,
  TInt4,
  TString,
  TBool,
  TBool2,
  TBool3,
  TBool4,
};

// A typed value: floats for the float and matrix kinds, 16-bit integers for the
// int and bool kinds, text for TString.
struct PixelBenderType {
  PixelBenderTypeOpcode kind = PixelBenderTypeOpcode::TFloat;
  std::vector<float> floats;
  std::vector<std::int16_t> ints;
  std::string text;
  bool operator==(const PixelBenderType&) const = default;
};

// Pixels given as floats rather than as a bitmap (a script's vector or byte
// array): `channels` floats a pixel (1 to 4), row by row.
struct PixelBenderFloatImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t channels = 4;
  std::vector<float> data;
  bool operator==(const PixelBenderFloatImage&) const = default;
};
// A bitmap of the backend that runs the shader, or float pixels.
using PixelBenderImageTexture = std::variant<BitmapHandle, PixelBenderFloatImage>;

struct PixelBenderImageInput {
  std::uint8_t index = 0;
  std::uint8_t channels = 0;
  std::string name;
  std::optional<PixelBenderImageTexture> texture;
  bool operator==(const PixelBenderImageInput&) const = default;
};
struct PixelBenderValueInput {
  std::uint8_t index = 0;
  PixelBenderType value;
  bool operator==(const PixelBenderValueInput&) const = default;
};
using PixelBenderShaderArgument = std::variant<PixelBenderImageInput, PixelBenderValueInput>;

}  // namespace render
