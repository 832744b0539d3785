#pragma once
// Small Pixel Bender kernels the backend's tests run, written with the test
// assembler: their parameters are _OutCoord (position 0, float2 register 0),
// texture 0 "src" (position 1) and the float4 output in register 1 (position 2).
#include <gtest/gtest.h>

#include "assembler.hpp"
#include "render/pixel_bender/parser.hpp"

namespace render::gpu::testing {

// The assembled bytes parsed, with validation or without (a parse error fails the test).
inline PixelBenderShader parsed_kernel(const ::render::pixel_bender::testing::Assembler& a, bool validate = false) {
  auto s = ::render::pixel_bender::parse_shader(a.bytes(), validate);
  EXPECT_TRUE(s) << s.error().message();
  return s ? *s : PixelBenderShader{};
}

// dst = the source pixel under the output pixel.
inline ::render::pixel_bender::testing::Assembler sampling_kernel() {
  using ::render::pixel_bender::testing::f;
  ::render::pixel_bender::testing::Assembler a;
  a.input(PixelBenderTypeOpcode::TFloat2, f(0, "xy"), "_OutCoord");
  a.texture(0, 4, "src");
  a.output(PixelBenderTypeOpcode::TFloat4, f(1));
  a.sample(::render::pixel_bender::Opcode::SampleNearest, f(1), f(0, "xy"), 0);
  return a;
}

// dst = (1 − src.rgb, src.a).
inline ::render::pixel_bender::testing::Assembler inverting_kernel() {
  using ::render::pixel_bender::Opcode;
  using ::render::pixel_bender::testing::f;
  ::render::pixel_bender::testing::Assembler a = sampling_kernel();
  for (const char* c : {"x", "y", "z"}) a.load_float(f(3, c), 1.0f);
  a.op(Opcode::Sub, f(3, "xyz"), f(1, "xyz"));
  a.op(Opcode::Mov, f(1, "xyz"), f(3, "xyz"));
  return a;
}

}  // namespace render::gpu::testing
