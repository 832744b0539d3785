// Operations as the GPU computes them: each case assembles a shader, draws
// it on the headless device and reads the pixels back.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "assembler.hpp"
#include "render/pixel_bender/parser.hpp"
#include "shader_drawing.hpp"

namespace render::pixel_bender {
namespace {

using testing::Assembler;
using testing::DrawInputs;
using testing::f;
using testing::i;
using testing::Operand;
using testing::parsed;
using testing::Pixel;
using T = PixelBenderTypeOpcode;
using Ch = PixelBenderRegChannel;

// Writes each channel of a float register with its own load.
void set(Assembler& a, std::uint16_t reg, std::vector<float> values) {
  // Takes at most four values, one per entry in kChannels. A shorter list leaves the later
  // channels unwritten, which many cases below rely on.
  static constexpr const char* kChannels[] = {"x", "y", "z", "w"};
  for (std::size_t k = 0; k < values.size(); ++k) a.load_float(f(reg, kChannels[k]), values[k]);
}

// The usual frame: the output is float4 register 1.
Assembler frame() {
  Assembler a;
  a.output(T::TFloat4, f(1));
  return a;
}

// A 2 × 2 texture: red, green / blue, half-transparent white.
testing::TestTexture quad_texture() {
  return {0, 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};
}
// The texels of quad_texture as the shader reads them, in the row order that draw returns. 128 /
// 255 is about 0.50196, far enough from 0.5 for the test's tolerance to tell them apart.
const std::vector<Pixel> kQuadTexels = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 128 / 255.0f}};

// One draw and its result. expected holds one pixel per target pixel, rows top to bottom, so its
// length has to be inputs.width × inputs.height.
struct Case {
  std::string name;
  PixelBenderShader shader;
  std::vector<Pixel> expected;
  DrawInputs inputs = {};
};

// Call this from inside a running test, because parsed reports its errors to the current one.
std::vector<Case> cases() {
  std::vector<Case> out;
  // Wraps the expected value as a single pixel, so the inputs passed here must keep the default 1
  // × 1 target. Larger targets are pushed onto out directly, further down.
  auto add = [&](std::string name, const std::function<void(Assembler&)>& body, Pixel expected, DrawInputs in = {}) {
    Assembler a = frame();
    body(a);
    out.push_back({std::move(name), parsed(a), {expected}, std::move(in)});
  };
  // draw clears the target to 9 in each channel, so zeros here can only come from the shader.
  add("an unwritten register reads zero", [](Assembler&) {}, {0, 0, 0, 0});
  add("Add on two channels leaves the others",
      [](Assembler& a) {
        set(a, 1, {1, 2, 3, 4});
        set(a, 2, {10, 20, 30, 40});
        // Channels pair by position and not by name: x = 1 + 30 and y = 2 + 40.
        a.op(Opcode::Add, f(1, "xy"), f(2, "zw"));
      },
      {31, 42, 3, 4});
  add("Mov from one channel widens with w",
      [](Assembler& a) {
        set(a, 2, {1, 2, 3, 4});
        // Only x takes the named channel, y = 2. The other three destination channels take the
        // source's w, 4.
        a.op(Opcode::Mov, f(1), f(2, "y"));
      },
      {2, 4, 4, 4});
  add("Sqrt of one channel is splatted",
      [](Assembler& a) {
        set(a, 2, {16, 9});
        set(a, 1, {0, 0, 0, 7});
        // Unlike Mov above, the single result goes to each destination channel: sqrt(16) = 4 in x,
        // y and z. w is not a destination and keeps 7.
        a.op(Opcode::Sqrt, f(1, "xyz"), f(2, "x"));
      },
      {4, 4, 4, 7});
  add("Sqrt of two channels",
      [](Assembler& a) {
        set(a, 2, {16, 9});
        set(a, 1, {0, 0, 5, 6});
        a.op(Opcode::Sqrt, f(1, "xy"), f(2, "xy"));
      },
      {4, 3, 5, 6});
  add("Mod keeps the dividend's sign",
      [](Assembler& a) {
        set(a, 1, {7, -7, 5.5f, 1});
        set(a, 2, {3, 3, 2, 1});
        // The quotient is truncated: -7 mod 3 gives -1, where a floored modulo would give 2.
        a.op(Opcode::Mod, f(1), f(2));
      },
      {1, -1, 1.5f, 0});
  add("Sign per component",
      [](Assembler& a) {
        set(a, 2, {-3, 0, 2, -0.5f});
        a.op(Opcode::Sign, f(1), f(2));
      },
      {-1, 0, 1, -1});
  for (auto [d, outcome] : {std::pair{1.0f, 1.0f}, std::pair{3.0f, 0.0f}}) {
    add(fmt::format("LessThan {} < 2 sets i0.x and leaves dst", d),
        [d = d](Assembler& a) {
          set(a, 1, {d});
          set(a, 2, {2});
          // The result goes to i0.x and not to the destination, so f1.x still holds d afterwards.
          a.op(Opcode::LessThan, f(1, "x"), f(2, "x"));
          // The output is a float register, so the flag has to be converted into y to show in the
          // pixel.
          a.op(Opcode::IntToFloat, f(1, "y"), i(0, "x"));
        },
        {d, outcome, 0, 0});
  }
  add("FloatToInt rounds halves to even",
      [](Assembler& a) {
        set(a, 2, {2.5f, 3.5f, -2.5f, 0.4f});
        // Ties go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
        // Rounding halves away from zero would give 3, 4 and -3.
        a.op(Opcode::FloatToInt, i(3), f(2));
        a.op(Opcode::IntToFloat, f(1), i(3));
      },
      {2, 4, -2, 0});
  add("FloatToBool and LogicalAnd, LogicalOr",
      [](Assembler& a) {
        set(a, 1, {1, 0, 1, 0});
        set(a, 2, {1, 1, 0, 0});
        set(a, 3, {1, 0, 1, 0});
        a.op(Opcode::LogicalAnd, f(1), f(2));
        a.op(Opcode::LogicalOr, f(3), f(2));
        // Packs both results into one pixel. And gives {1, 0, 0, 0} and Or gives {1, 1, 1, 0}; the
        // first two channels of each are shown.
        a.op(Opcode::Mov, f(1, "zw"), f(3, "xy"));
      },
      {1, 0, 1, 1});
  add("BoolToFloat writes zeros",
      [](Assembler& a) {
        set(a, 1, {5, 5, 5, 5});
        set(a, 2, {1, 1, 1, 1});
        a.op(Opcode::BoolToFloat, f(1), f(2));
      },
      {0, 0, 0, 0});
  // Select takes its first source for exactly 1: a condition of 2 picks the second source, just as
  // 0 does. If, below, differs in this.
  for (auto [condition, picked] : {std::pair{1, 5.0f}, std::pair{2, 6.0f}, std::pair{0, 6.0f}}) {
    add(fmt::format("Select on {}", condition),
        [c = condition](Assembler& a) {
          a.load_int(i(0, "x"), c);
          set(a, 2, {5});
          set(a, 3, {6});
          a.select(f(1, "x"), i(0, "x"), f(2, "x"), f(3, "x"));
        },
        {picked, 0, 0, 0});
  }
  // If takes its first branch for a condition other than zero, so -3 counts as true.
  for (auto [condition, taken] : {std::pair{1, 1.0f}, std::pair{0, 2.0f}, std::pair{-3, 1.0f}}) {
    add(fmt::format("If {} with Else", condition),
        [c = condition](Assembler& a) {
          a.load_int(i(0, "x"), c);
          a.if_(i(0, "x"));
          set(a, 1, {1});
          a.else_();
          set(a, 1, {2});
          a.end_if();
        },
        {taken, 0, 0, 0});
  }
  add("If without Else, not taken",
      [](Assembler& a) {
        set(a, 1, {3});
        // i0.x was never written and reads zero, so the block is skipped and the earlier 3 stays.
        a.if_(i(0, "x"));
        set(a, 1, {1});
        a.end_if();
      },
      {3, 0, 0, 0});
  add("nested Ifs",
      [](Assembler& a) {
        a.load_int(i(0, "x"), 1);
        a.load_int(i(2, "x"), 0);
        a.if_(i(0, "x"));
        a.if_(i(2, "x"));
        set(a, 1, {1});
        a.else_();
        set(a, 1, {2});
        a.end_if();
        // Still inside the outer If, because the end_if before it closes only the inner one. The 3
        // in y shows that the outer block carries on after the inner Else.
        a.load_float(f(1, "y"), 3);
        a.end_if();
      },
      {2, 3, 0, 0});
  add("a float2 output gets x, y, w and 1",
      [](Assembler& a) {
        // Replaces the assembler made by frame, since its float4 output must not be declared
        // beside this one. The third output component comes from the register's w, 4, and the
        // fourth is the constant 1, so z = 3 does not appear.
        a = Assembler().output(T::TFloat2, f(2, "xy"));
        set(a, 2, {1, 2, 3, 4});
      },
      {1, 2, 4, 1});
  add("a float2x2 in slot 3 fills its register by columns",
      [](Assembler& a) {
        // These three parameters take slots 0 to 2, even the scalars using a whole slot of four
        // floats. The matrix therefore starts at floats[12].
        a.input(T::TFloat4, f(2), "p0").input(T::TFloat, f(3, "x"), "p1").input(T::TFloat, f(3, "y"), "p2");
        a.input(T::TFloat2x2, f(4, ""), "m");
        a.op(Opcode::Mov, f(1), f(4));
      },
      {1, 2, 3, 4}, {.floats = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}});
  add("MatVecMul with a float2x2",
      [](Assembler& a) {
        a.input(T::TFloat2x2, f(4, ""), "m");
        set(a, 1, {1, 1});
        // The columns are (1, 2) and (3, 4), so the product with (1, 1) is (1 + 3, 2 + 4). Reading
        // the matrix by rows would give (3, 7).
        a.matrix_op(Opcode::MatVecMul, f(1, "xy"), f(4), 2);
      },
      {4, 6, 0, 0}, {.floats = {1, 2, 3, 4}});
  add("parameters reach their registers",
      [](Assembler& a) {
        a.input(T::TFloat3, f(2, "xyz"), "a").input(T::TFloat3x3, f(6, ""), "m").input(T::TInt2, i(1, "xy"), "n");
        a.input(T::TBool, i(2, "x"), "b").input(T::TFloat, f(3, "x"), "c");
        a.op(Opcode::Mov, f(1, "x"), f(3, "x"));
        a.op(Opcode::Mov, f(1, "y"), f(2, "z"));
        // The matrix spans registers 6 to 8, one column in each. Register 7 holds the second
        // column, 13, 14, 15, so its y is 14.
        a.op(Opcode::Mov, f(1, "z"), f(7, "y"));
        a.op(Opcode::IntToFloat, f(1, "w"), i(1, "y"));
      },
      {5, 3, 14, -3},
      {.floats = {1, 2, 3, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0, 5, 0, 0, 0},
       .ints = {7, -3, 0, 0, 1, 0, 0, 0}});

  // A float loaded into an int register: the parser makes a LoadInt of such
  // bytes, so this one is built by hand.
  PixelBenderShader load = parsed(frame().op(Opcode::IntToFloat, f(1), i(3)));
  // Inserted at the front so that both loads run before the IntToFloat that reads i3. The values
  // separate truncation from rounding: -1.75 must become -1, not -2.
  load.operations.insert(load.operations.begin(), {op::LoadFloat{{3, {Ch::R}, PixelBenderRegKind::Int}, 0.5f},
                                                   op::LoadFloat{{3, {Ch::G}, PixelBenderRegKind::Int}, -1.75f}});
  out.push_back({"LoadFloat into an int rounds toward zero", load, {{0, -1, 0, 0}}});

  // Sampling: each pixel of a 2 × 2 target reads its own texel.
  for (Opcode sample : {Opcode::SampleNearest, Opcode::SampleLinear}) {
    Assembler a;
    a.texture(0, 4, "src").input(T::TFloat2, f(0, "xy"), "_OutCoord").output(T::TFloat4, f(1));
    // The coordinates fall on texel centres, where a linear filter gives the whole weight to one
    // texel. Both opcodes must therefore return the same exact values.
    a.sample(sample, f(1), f(0, "xy"), 0);
    out.push_back({std::string(opcode_name(sample)) + " at texel centres",
                   parsed(a),
                   kQuadTexels,
                   {.zeroing = true, .textures = {quad_texture()}, .width = 2, .height = 2}});
  }
  for (bool zeroing : {true, false}) {
    Assembler a;
    a.texture(0, 4, "src").output(T::TFloat4, f(1));
    set(a, 2, {-1, 0});
    a.sample(Opcode::SampleNearest, f(1), f(2, "xy"), 0);
    // The coordinate lies left of the texture. With zeroing the sample is transparent black;
    // without it the edge texel, red, is read.
    out.push_back({fmt::format("sampling at (-1, 0), zeroing {}", zeroing),
                   parsed(a),
                   {zeroing ? Pixel{0, 0, 0, 0} : kQuadTexels[0]},
                   {.zeroing = zeroing, .textures = {quad_texture()}}});
  }
  Assembler coord;
  coord.input(T::TFloat2, f(0, "xy"), "_OutCoord").output(T::TFloat4, f(0));
  out.push_back(
      {"_OutCoord is the pixel centre", parsed(coord), {{0.5f, 0.5f, 0, 0}, {1.5f, 0.5f, 0, 0}}, {.width = 2}});
  return out;
}

class PixelBenderOperationsTest : public testing::ShaderDrawingTest {};

TEST_F(PixelBenderOperationsTest, OperationsComputeOnTheGpu) {
  for (const Case& c : cases()) {
    auto translated = translate_pixel_bender(c.shader);
    ASSERT_TRUE(translated) << c.name << ": " << translated.error().message;
    const std::vector<Pixel> pixels = draw(*translated, c.inputs);
    // draw returns an empty list on failure. Stopping here also keeps the indexing below within
    // both lists.
    ASSERT_EQ(pixels.size(), c.expected.size()) << c.name;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(pixels[p][k], c.expected[p][k], 1e-5f) << c.name << ", pixel " << p << ", component " << k;
      }
    }
  }
}

}  // namespace
}  // namespace render::pixel_bender
