// Pixel Bender shaders run by the backend: compiled kernels drawn into bytes
// and bitmaps, their values in their slots, their inputs (bitmaps, the target
// itself, float pixels), shader filters and shader blends, and the runs a
// movie's bad shader or arguments make impossible.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/log.hpp"
#include "render/gpu/pixel_bender.hpp"
#include "support/backend_fixture.hpp"
#include "support/pixel_bender_kernels.hpp"

// A namespace of their own: unity batches merge the tests' anonymous namespaces.
namespace render::gpu::pixel_bender_tests {
namespace {

using ::gpu::testing::Rgba;
using ::render::pixel_bender::Opcode;
using ::render::pixel_bender::testing::Assembler;
using ::render::pixel_bender::testing::f;
using ::render::pixel_bender::testing::i;
using ::render::gpu::testing::filled;
using ::render::gpu::testing::pixel_at;
using ::render::gpu::testing::sampling_kernel;
using T = PixelBenderTypeOpcode;
using Floats4 = std::array<float, 4>;


// A value carries its numbers in the member for its kind, floats second and integers third, and
// leaves the other members empty.
PixelBenderType floats(T kind, std::vector<float> values) { return {kind, std::move(values), {}, {}}; }
PixelBenderType ints(T kind, std::vector<std::int16_t> values) { return {kind, {}, std::move(values), {}}; }
PixelBenderValueInput value(std::uint8_t index, PixelBenderType v) { return {index, std::move(v)}; }
// Passing nullopt names a texture parameter without giving its pixels. A shader filter puts its
// own input there, while a plain run refuses it.
PixelBenderImageInput image(std::uint8_t index, std::optional<PixelBenderImageTexture> texture, std::string name = "src") {
  return {index, 4, std::move(name), std::move(texture)};
}

// Each load writes one channel, so a mask such as "xy" becomes two loads of the same number.
void set(Assembler& a, std::uint16_t reg, const std::string& channels, float v) {
  for (char c : channels) a.load_float(f(reg, std::string(1, c)), v);
}

// The sampled pixel times a float4 "tint" (parameter 3, register 2).
Assembler tinting_kernel() {
  Assembler a = sampling_kernel();
  a.input(T::TFloat4, f(2), "tint");
  // Register 1 is the kernel's output and already holds the sampled pixel, so multiplying in place
  // tints the result without another move.
  a.op(Opcode::Mul, f(1), f(2));
  return a;
}

// _OutCoord, textures 0 and 1 with these names and a float4 output in
// register 1; the two pixels under the output pixel are in registers 2 and 3.
Assembler two_texture_kernel(std::string_view first, std::string_view second) {
  // The helper samples both textures but leaves register 1 unwritten. The caller has to append the
  // instructions that fill the output.
  Assembler a;
  a.input(T::TFloat2, f(0, "xy"), "_OutCoord");
  a.texture(0, 4, first);
  a.texture(1, 4, second);
  a.output(T::TFloat4, f(1));
  a.sample(Opcode::SampleNearest, f(2), f(0, "xy"), 0);
  a.sample(Opcode::SampleNearest, f(3), f(0, "xy"), 1);
  return a;
}

// Another backend's objects behind the handle types.
class OtherBackendBitmap final : public TypedHandle<OtherBackendBitmap, BitmapHandleImpl> {
public:
  // The class derives from the same handle base as a real bitmap, so it passes as a BitmapHandle
  // at compile time and can be told apart at run time alone.
  std::string debug() const override { return "OtherBackendBitmap"; }
};
class OtherBackendShader final : public TypedHandle<OtherBackendShader, PixelBenderShaderHandleImpl> {
public:
  std::string debug() const override { return "OtherBackendShader"; }
};

class PixelBenderTest : public ::render::gpu::testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // The base fixture may have stopped on a fatal failure, and going on would make a backend on a
    // device that was not set up.
    if (HasFatalFailure()) return;
    make_backend(8, 8);
  }

  // A failed compilation is recorded here and turned into a null handle, because a helper that
  // returns a value cannot use ASSERT. Callers therefore assert the handle before they use it.
  PixelBenderShaderHandle compile(const Assembler& a) {
    auto handle = backend_->compile_pixelbender_shader(::render::gpu::testing::parsed_kernel(a));
    EXPECT_TRUE(handle) << handle.error().message();
    return handle ? *handle : nullptr;
  }
  // The reference points into the object the handle owns, so the handle has to outlive it. It is
  // meant for handles that came from compile().
  PixelBenderGpuShader& gpu_shader(const PixelBenderShaderHandle& handle) {
    return downcast_handle<PixelBenderGpuShader>(*handle);
  }

  // The floats a run into bytes gives, row after row.
  std::vector<float> run_floats(const PixelBenderShaderHandle& shader, std::vector<PixelBenderShaderArgument> args,
                                std::uint32_t width = 1, std::uint32_t height = 1) {
    auto out = backend_->run_pixelbender_shader(shader, args, PixelBenderTargetBytes{width, height});
    EXPECT_TRUE(out) << out.error().message();
    // The failure is already recorded, and the empty vector keeps the code below from reading a
    // result that does not exist.
    if (!out) return {};
    const auto& bytes = std::get<std::vector<std::uint8_t>>(*out);
    std::vector<float> values(bytes.size() / 4);
    // The output has no alignment guarantee for floats as far as the type system goes, so its
    // bytes are copied and not reinterpreted.
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
  }
};

// Parameters a (float4, register 2), b (int4, int register 3), c (float4,
// register 4), read whole, so each output shows one 16-byte slot as written.
TEST_F(PixelBenderTest, ValuesFillTheirSlotsInArgumentOrder) {
  // The out callback appends the one instruction that copies a parameter register to the output,
  // so the three cases share the same declarations and arguments.
  struct Case {
    const char* name;
    std::function<void(Assembler&)> out;
    Floats4 expected;
  };
  const Case cases[] = {
      {"float3 in float slot 0", [](Assembler& a) { a.op(Opcode::Mov, f(1), f(2)); }, {1, 2, 3, 0}},
      {"int2 in int slot 0", [](Assembler& a) { a.op(Opcode::IntToFloat, f(1), i(3)); }, {4, 5, 0, 0}},
      {"float in float slot 1", [](Assembler& a) { a.op(Opcode::Mov, f(1), f(4)); }, {6, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Assembler a;
    a.input(T::TFloat4, f(2), "a");
    a.input(T::TInt4, i(3), "b");
    a.input(T::TFloat4, f(4), "c");
    a.output(T::TFloat4, f(1));
    c.out(a);
    const PixelBenderShaderHandle shader = compile(a);
    ASSERT_TRUE(shader);
    // Floats and integers are counted in separate buffers. The int2 between the two float values
    // takes no float slot, so the single float lands in float slot 1 and is read from register 4.
    // Channels a short value does not fill read as 0: the float3 gives 1, 2, 3, 0.
    const std::vector<float> out = run_floats(shader, {value(0, floats(T::TFloat3, {1, 2, 3})),
                                                       value(1, ints(T::TInt2, {4, 5})),
                                                       value(2, floats(T::TFloat, {6}))});
    EXPECT_EQ(out, std::vector<float>(c.expected.begin(), c.expected.end())) << c.name;
  }
}

TEST_F(PixelBenderTest, OutCoordTakesNoSlotAndAFloat3x3TakesThree) {
  Assembler a;
  a.input(T::TFloat2, f(0, "xy"), "_OutCoord");
  a.param(1, T::TFloat3x3, f(2, ""), "m");  // columns in registers 2, 3, 4
  a.input(T::TFloat4, f(5), "after");
  a.output(T::TFloat4, f(1));
  a.op(Opcode::Mov, f(1, "xy"), f(5, "xy"));  // after.xy
  // Elements are counted from zero here: the second column holds 4, 5, 6, and its y and z are the
  // values 5 and 6. Reading from the second column shows that columns start on slot boundaries,
  // since tightly packed floats would put other values there.
  a.op(Opcode::Mov, f(1, "zw"), f(3, "yz"));  // m's second column, elements 4 and 5
  const PixelBenderShaderHandle shader = compile(a);
  ASSERT_TRUE(shader);
  // Three matrix columns padded to 16 bytes take 48, and the float4 after them takes 16. A slot
  // for _OutCoord would make it 80.
  EXPECT_EQ(gpu_shader(shader).float_parameters_buffer_size, 64u);
  // NaN compares unequal to everything, itself included. If the value given for _OutCoord reached
  // a slot that the kernel reads, the comparison at the end would fail.
  const float nan = std::nanf("");
  const std::vector<float> out = run_floats(shader, {value(0, floats(T::TFloat2, {nan, nan})),
                                                     value(1, floats(T::TFloat3x3, {1, 2, 3, 4, 5, 6, 7, 8, 9})),
                                                     value(2, floats(T::TFloat4, {20, 21, 22, 23}))});
  EXPECT_EQ(out, (std::vector<float>{20, 21, 5, 6}));
}

TEST_F(PixelBenderTest, AShaderWithoutValuesHasSixteenByteBuffers) {
  const PixelBenderShaderHandle shader = compile(sampling_kernel());
  ASSERT_TRUE(shader);
  // With no parameter that takes a slot the sizes do not drop to 0: each buffer keeps room for one
  // 16-byte slot.
  EXPECT_EQ(gpu_shader(shader).float_parameters_buffer_size, 16u);
  EXPECT_EQ(gpu_shader(shader).int_parameters_buffer_size, 16u);
}

TEST_F(PixelBenderTest, ATranslationFailureFailsTheCompilation) {
  Assembler a;  // no output parameter
  a.input(T::TFloat4, f(2), "a");
  // The backend is called directly because compile() would record the expected error as a test
  // failure.
  auto compiled = backend_->compile_pixelbender_shader(::render::gpu::testing::parsed_kernel(a));
  ASSERT_FALSE(compiled);
  EXPECT_EQ(compiled.error().kind(), ErrorKind::PixelBender);
  // Just the prefix is compared, which leaves the translator free to word the rest of the message.
  EXPECT_TRUE(compiled.error().message().starts_with("Failed to compile shader")) << compiled.error().message();
}

TEST_F(PixelBenderTest, ChannelCountsPickFloatFormats) {
  using F = ::gpu::TextureFormat;
  // Three channels share the four-channel format. That is why byte outputs have to drop a fourth
  // float and three-channel float images have to gain one.
  const std::pair<std::uint32_t, F> formats[] = {{1, F::R32Float}, {2, F::Rg32Float}, {3, F::Rgba32Float},
                                                 {4, F::Rgba32Float}};
  for (const auto& [channels, format] : formats) {
    auto made = pixel_bender::texture_format_for_channels(channels);
    ASSERT_TRUE(made) << channels;
    EXPECT_EQ(*made, format) << channels;
  }
  // These are the counts just below and just above the accepted range of 1 to 4.
  for (std::uint32_t refused : {0u, 5u}) {
    auto made = pixel_bender::texture_format_for_channels(refused);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), fmt::format("Unsupported number of channels: {}", refused));
  }
}

// A 2 × 2 job: three channels come back as 48 bytes, the fourth float dropped.
TEST_F(PixelBenderTest, ByteOutputsKeepTheOutputsChannels) {
  // The channel count picks both the output's type and its register mask, so the two always agree:
  // 3 gives TFloat3 and "xyz".
  for (std::uint8_t channels : {1, 2, 3, 4}) {
    static const char* kChannels[] = {"x", "xy", "xyz", "xyzw"};
    static const T kTypes[] = {T::TFloat, T::TFloat2, T::TFloat3, T::TFloat4};
    Assembler a;
    a.input(T::TFloat2, f(0, "xy"), "_OutCoord");
    a.output(kTypes[channels - 1], f(1, kChannels[channels - 1]));
    // All four channels of register 1 are written whatever the output's mask is. A 7 or 9 that
    // shows up in a narrower output would mean that a channel was not dropped.
    a.op(Opcode::Mov, f(1, "xy"), f(0, "xy"));
    a.load_float(f(1, "z"), 7);
    a.load_float(f(1, "w"), 9);
    const PixelBenderShaderHandle shader = compile(a);
    ASSERT_TRUE(shader);
    const std::vector<float> out = run_floats(shader, {}, 2, 2);
    // Four pixels of three channels give 12 floats, which are the 48 bytes. Returning the padded
    // four-channel pixels would give 16.
    ASSERT_EQ(out.size(), 4u * channels) << int(channels);
    // _OutCoord is the centre of the pixel, so the pixel at column 1, row 0 sees (1.5, 0.5). Rows
    // follow each other from the top, which makes index 2 the first pixel of the second row.
    const Floats4 full[4] = {{0.5f, 0.5f, 7, 9}, {1.5f, 0.5f, 7, 9}, {0.5f, 1.5f, 7, 9}, {1.5f, 1.5f, 7, 9}};
    for (std::size_t p = 0; p < 4; ++p) {
      // The stride is the channel count, not 4: with three channels the z of pixel 3 is at 3 × 3 +
      // 2 = 11 and is 7.
      for (std::size_t c = 0; c < channels; ++c) EXPECT_EQ(out[p * channels + c], full[p][c]) << p << " " << c;
    }
  }
}

// A sample far outside its texture: a job clamps it to the edge, a filter reads
// transparent black.
TEST_F(PixelBenderTest, OnlyFiltersZeroSamplesOutsideTheTexture) {
  Assembler a;
  a.input(T::TFloat2, f(0, "xy"), "_OutCoord");
  a.texture(0, 4, "src");
  a.output(T::TFloat4, f(1));
  // The coordinate is a constant, so each output pixel samples the same point, five texels beyond
  // the top left corner.
  a.load_float(f(2, "x"), -5);
  a.load_float(f(2, "y"), -5);
  a.sample(Opcode::SampleNearest, f(1), f(2, "xy"), 0);
  const PixelBenderShaderHandle shader = compile(a);
  ASSERT_TRUE(shader);
  const BitmapHandle source = rgba_bitmap(2, 2, filled(2, 2, {255, 0, 0, 255}));
  // The source is red all over, so whichever edge texel the clamp picks gives (1, 0, 0, 1).
  const std::vector<float> job = run_floats(shader, {image(0, source)});
  EXPECT_EQ(job, (std::vector<float>{1, 0, 0, 1}));

  // The destination starts opaque green. Reading transparent black afterwards shows that the
  // filter wrote the pixel and did not just leave it alone.
  const BitmapHandle destination = rgba_bitmap(2, 2, filled(2, 2, {0, 255, 0, 255}));
  ShaderFilter filter;
  filter.shader = shader;
  // The filter supplies the source as this image, so the same shader that clamped in the job above
  // now runs on the same pixels in filter mode.
  filter.shader_args = {image(0, std::nullopt)};
  ASSERT_TRUE(backend_->apply_filter(source, 0, 0, 2, 2, destination, 0, 0, Filter{filter}));
  EXPECT_EQ(pixel_at(read_bitmap(destination), 2, 1, 1), (Rgba{0, 0, 0, 0}));
}

// Both inputs name the job's own target: they read its pixels from before the pass.
TEST_F(PixelBenderTest, InputsNamingTheTargetReadItsOldPixels) {
  Assembler a = two_texture_kernel("first", "second");
  // The whole second pixel goes to the output first and its red is replaced last. In the other
  // order this move would overwrite the computed red.
  a.op(Opcode::Mov, f(1), f(3));
  set(a, 4, "x", 1.0f);
  // Sub takes its second operand from the first and keeps the result in the first, hence the 1
  // loaded before it. With a red of 51 / 255 = 0.2 this gives 0.8, or 204.
  a.op(Opcode::Sub, f(4, "x"), f(2, "x"));
  a.op(Opcode::Mov, f(1, "x"), f(4, "x"));  // (1 − first.r, second.g, second.b, second.a)
  const PixelBenderShaderHandle shader = compile(a);
  ASSERT_TRUE(shader);
  const BitmapHandle target = rgba_bitmap(4, 4, filled(4, 4, {51, 102, 153, 255}));
  // A texture cannot be sampled in the same pass that draws into it, so the two inputs have to see
  // the old pixels by some way other than the target itself.
  auto out = backend_->run_pixelbender_shader(shader, std::vector<PixelBenderShaderArgument>{image(0, target), image(1, target)},
                                              target);
  ASSERT_TRUE(out) << out.error().message();
  // A run into a bitmap answers with a sync handle, where a run into bytes answers with the bytes.
  ASSERT_TRUE(std::holds_alternative<SyncHandle>(*out));
  std::vector<std::uint8_t> resolved;
  ASSERT_TRUE(backend_->resolve_sync_handle(std::move(std::get<SyncHandle>(*out)),
                                            [&](std::span<const std::uint8_t> rgba, std::uint32_t stride) {
                                              for (std::uint32_t y = 0; y < 4; ++y) {
                                                // Rows in the mapped buffer are stride bytes apart,
                                                // which may be more than the 16 bytes that four
                                                // pixels fill. Copying 16 from each row start leaves
                                                // out any padding.
                                                resolved.insert(resolved.end(), rgba.begin() + y * stride,
                                                                rgba.begin() + y * stride + 16);
                                              }
                                            }));
  // Four rows of 16 bytes. The check also keeps the pixel lookups below within the vector if the
  // callback did not run.
  ASSERT_EQ(resolved.size(), 64u);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel_at(resolved, 4, x, y), (Rgba{204, 102, 153, 255}));
  }
}

// Three floats a pixel are widened with a fourth of 0.0; rows are 32 bytes apart.
TEST_F(PixelBenderTest, RgbFloatPixelsAreWidenedWithZeroAlpha) {
  const PixelBenderShaderHandle shader = compile(sampling_kernel());
  ASSERT_TRUE(shader);
  // The last six values lie above 1 and have to come back unchanged, so the image must stay in
  // float form all the way. An 8-bit texture on the way would clamp them.
  PixelBenderFloatImage pixels{2, 2, 3, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 1, 2, 3, 4, 5, 6}};
  const std::vector<float> out = run_floats(shader, {image(0, pixels)}, 2, 2);
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.3f, 0, 0.4f, 0.5f, 0.6f, 0, 1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST_F(PixelBenderTest, PipelinesAreKeptPerSampleCountAndFormat) {
  const PixelBenderShaderHandle shader = compile(sampling_kernel());
  ASSERT_TRUE(shader);
  Descriptors& d = descriptors();
  const BitmapHandle source = rgba_bitmap(4, 4, filled(4, 4, {1, 2, 3, 255}));
  const ::gpu::Texture input = downcast_handle<Texture>(*source).texture;
  // The pass is driven below the backend's public call so that the test can choose the sample
  // count and format itself. The lambda returns how many pipelines the shader holds after the run.
  auto run = [&](std::uint32_t samples, ::gpu::TextureFormat format) {
    ::gpu::Texture out = target(4, 4, format, samples);
    ::gpu::CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    auto ran = pixel_bender::run_pixelbender_shader_impl(
        d, shader, ShaderMode::ShaderJob, std::vector<PixelBenderShaderArgument>{image(0, source)},
        {out,
         ::gpu::RenderPassColorAttachment{OSTREL_GPU_OK(out.create_view()), std::nullopt, ::gpu::LoadOp::Clear,
                                          ::gpu::Color::transparent(), ::gpu::StoreOp::Store},
         samples, FilterInput{input, 0, 0, 4, 4}},
        encoder);
    EXPECT_TRUE(ran) << ran.error().message();
    // The commands are finished and submitted for each run, so the pipeline is really used and not
    // just created.
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    return gpu_shader(shader).pipeline_count();
  };
  // The counts build up on one shader, so the order of these calls matters. The first run makes a
  // pipeline, the same key again adds none, and a new sample count and then a new format add one
  // each.
  EXPECT_EQ(run(1, ::gpu::TextureFormat::Rgba8Unorm), 1u);
  EXPECT_EQ(run(1, ::gpu::TextureFormat::Rgba8Unorm), 1u);
  EXPECT_EQ(run(4, ::gpu::TextureFormat::Rgba8Unorm), 2u);
  EXPECT_EQ(run(1, ::gpu::TextureFormat::Rgba32Float), 3u);
}

// The value comes first in the arguments; the image after it still receives
// the filter's input: (200, 100, 50) tinted by (0.5, 1, 0, 1).
TEST_F(PixelBenderTest, AShaderFilterFeedsItsInputToTheFirstImageArgument) {
  const PixelBenderShaderHandle shader = compile(tinting_kernel());
  ASSERT_TRUE(shader);
  const BitmapHandle source = rgba_bitmap(3, 3, filled(3, 3, {200, 100, 50, 255}));
  const BitmapHandle destination = rgba_bitmap(3, 3, filled(3, 3, {0, 0, 0, 0}));
  ShaderFilter filter;
  filter.shader = shader;
  // Value indices count all parameters, which makes the tint 3, while image indices count
  // textures, which makes the source 0. Putting the image last shows that the filter looks for the
  // first image and not for the first argument.
  filter.shader_args = {value(0, floats(T::TFloat2, {0, 0})), value(3, floats(T::TFloat4, {0.5f, 1, 0, 1})),
                        image(0, std::nullopt)};
  ASSERT_TRUE(backend_->apply_filter(source, 0, 0, 3, 3, destination, 0, 0, Filter{filter}));
  const auto out = read_bitmap(destination);
  // 200 × 0.5 is 100, 100 × 1 stays 100 and 50 × 0 is 0; alpha stays 255. Looking at two opposite
  // corners shows that the whole area was drawn.
  EXPECT_EQ(pixel_at(out, 3, 0, 0), (Rgba{100, 100, 0, 255}));
  EXPECT_EQ(pixel_at(out, 3, 2, 2), (Rgba{100, 100, 0, 255}));
}

TEST_F(PixelBenderTest, AFailedFilterPassesItsInputOnAndIsLoggedOnce) {
  const PixelBenderShaderHandle shader = compile(tinting_kernel());
  ASSERT_TRUE(shader);
  const BitmapHandle source = rgba_bitmap(2, 2, filled(2, 2, {10, 20, 30, 255}));
  const BitmapHandle destination = rgba_bitmap(2, 2, filled(2, 2, {0, 0, 0, 0}));
  ShaderFilter filter;
  filter.shader = shader;
  // A string has no form in the float or integer buffers, so this argument makes every run of the
  // filter fail, while the shader itself compiled.
  filter.shader_args = {image(0, std::nullopt), value(3, {T::TString, {}, {}, "text"})};
  // The capture has to exist before the filter runs, or the first and only report would go past
  // it.
  base::log::Capture capture("error");
  for (int k = 0; k < 2; ++k) {
    // The call succeeds even though the shader cannot run: the failure is logged, not returned.
    // The second round is there to show that it adds no report.
    ASSERT_TRUE(backend_->apply_filter(source, 0, 0, 2, 2, destination, 0, 0, Filter{filter}));
  }
  EXPECT_EQ(pixel_at(read_bitmap(destination), 2, 1, 1), (Rgba{10, 20, 30, 255}));
  std::size_t reports = 0;
  // The comparison adds 1 for a match and 0 otherwise. Filtering by prefix keeps unrelated errors
  // in the log from changing the count.
  for (const auto& record : capture.records()) reports += record.message.starts_with("Failed to run pixelbender shader");
  EXPECT_EQ(reports, 1u);
}

// Runs the movie's arguments make impossible return an error and leave the
// target as it was.
TEST_F(PixelBenderTest, ImpossibleRunsAreRefusedBeforeDrawing) {
  const PixelBenderShaderHandle shader = compile(tinting_kernel());
  ASSERT_TRUE(shader);
  const BitmapHandle source = rgba_bitmap(2, 2, filled(2, 2, {10, 20, 30, 255}));
  // Taken from the device, so that max + 1 is too large on whichever adapter the test runs.
  const auto max = static_cast<std::uint32_t>(descriptors().limits.max_texture_dimension_2d);
  const PixelBenderValueInput tint = value(3, floats(T::TFloat4, {1, 1, 1, 1}));
  struct Case {
    const char* name;
    std::vector<PixelBenderShaderArgument> args;
    PixelBenderShaderHandle handle;
  };
  // Most rows change one thing in a run that would otherwise work, the source as image 0 with a
  // white tint. The float4x4 needs four 16-byte columns where the kernel's buffer has a single
  // slot, and the 2 × 2 image of 15 floats is one short of the 16 it needs.
  const Case cases[] = {
      {"a string value", {image(0, source), value(3, {T::TString, {}, {}, "x"})}, shader},
      {"an index past the parameters", {image(0, source), value(9, floats(T::TFloat4, {1, 1, 1, 1}))}, shader},
      {"an index naming the texture", {image(0, source), value(1, floats(T::TFloat4, {1, 1, 1, 1}))}, shader},
      {"a value too large for the buffer", {image(0, source), value(3, floats(T::TFloat4x4, {}))}, shader},
      {"an image without a texture", {image(0, std::nullopt), tint}, shader},
      {"an image naming no texture parameter", {image(0, source), image(5, source), tint}, shader},
      {"no image for the texture", {tint}, shader},
      {"a bitmap of another backend", {image(0, BitmapHandle(std::make_shared<OtherBackendBitmap>())), tint}, shader},
      {"a null bitmap", {image(0, BitmapHandle()), tint}, shader},
      {"float pixels of height 0", {image(0, PixelBenderFloatImage{1, 0, 4, {}}), tint}, shader},
      {"float pixels too few", {image(0, PixelBenderFloatImage{2, 2, 4, std::vector<float>(15)}), tint}, shader},
      {"float pixels too wide",
       {image(0, PixelBenderFloatImage{max + 1, 1, 1, std::vector<float>(max + 1)}), tint},
       shader},
      {"float pixels of 5 channels", {image(0, PixelBenderFloatImage{1, 1, 5, std::vector<float>(5)}), tint}, shader},
      {"a shader of another backend", {image(0, source), tint}, std::make_shared<OtherBackendShader>()},
      {"no shader", {image(0, source), tint}, nullptr},
  };
  // A run that did draw would leave something like the source's (10, 20, 30), which cannot be
  // mistaken for this green.
  const BitmapHandle target = rgba_bitmap(2, 2, filled(2, 2, {0, 255, 0, 255}));
  for (const Case& c : cases) {
    auto out = backend_->run_pixelbender_shader(c.handle, c.args, target);
    ASSERT_FALSE(out) << c.name;
    EXPECT_EQ(out.error().kind(), ErrorKind::PixelBender) << c.name << ": " << out.error().message();
  }
  // One look after the whole loop is enough: no case draws green, so a draw by any of them would
  // still show here.
  EXPECT_EQ(pixel_at(read_bitmap(target), 2, 1, 1), (Rgba{0, 255, 0, 255}));
  // A bad target size has error kinds of its own, not PixelBender, although shader and arguments
  // are valid here. The width of 4 with height 0 shows that one empty side is enough.
  const std::pair<PixelBenderTargetBytes, ErrorKind> sizes[] = {{{0, 0}, ErrorKind::EmptySize},
                                                                 {{4, 0}, ErrorKind::EmptySize},
                                                                 {{max + 1, 1}, ErrorKind::TooLarge}};
  for (const auto& [size, kind] : sizes) {
    auto out = backend_->run_pixelbender_shader(shader, std::vector<PixelBenderShaderArgument>{image(0, source), tint},
                                                size);
    ASSERT_FALSE(out) << size.width << " x " << size.height;
    EXPECT_EQ(out.error().kind(), kind) << size.width << " x " << size.height;
  }
}

// Background yellow, a blue square blended over its top left quarter: the
// kernel gives (foreground red, background green, 0, 1), Normal would give blue.
Assembler blend_kernel() {
  Assembler a = two_texture_kernel("background", "foreground");
  // Starting from the background keeps its green; the three writes after it replace the other
  // channels and so have to follow this move.
  a.op(Opcode::Mov, f(1), f(2));
  a.op(Opcode::Mov, f(1, "x"), f(3, "x"));
  a.load_float(f(1, "z"), 0);
  a.load_float(f(1, "w"), 1);
  return a;
}

class ShaderBlendTest : public PixelBenderTest {
protected:
  // Draws one whole frame: a yellow 8 × 8 rectangle, then a blue 4 × 4 one in a command list of
  // its own, which the shader blends over the yellow.
  std::vector<std::uint8_t> draw(const PixelBenderShaderHandle& shader, StageQuality quality) {
    // The quality is set before the frame is submitted, so that it applies to this very frame and
    // not to the next one.
    backend_->set_quality(quality);
    CommandList inner;
    inner.render_shape(solid_rect(0, 0, 4, 4, {0, 0, 255, 255}), Transform{});
    CommandList list;
    list.render_shape(solid_rect(0, 0, 8, 8, {255, 255, 0, 255}), Transform{});
    // The inner list is moved into the blend command, so it has to be filled before this call.
    list.blend(std::move(inner), shader);
    backend_->submit_frame(swf::Color{0, 0, 0, 255}, std::move(list), {});
    return target_->read_back();
  }
};

TEST_F(ShaderBlendTest, AShaderBlendReadsBackgroundAndForeground) {
  const PixelBenderShaderHandle shader = compile(blend_kernel());
  ASSERT_TRUE(shader);
  for (StageQuality quality : {StageQuality::Low, StageQuality::High}) {
    const auto pixels = draw(shader, quality);
    ASSERT_EQ(pixels.size(), 8u * 8 * 4);
    // Under the square: its red (0) and the background's green; outside it the
    // foreground is transparent: red 0 as well, and the kernel's alpha is 1.
    EXPECT_EQ(pixel_at(pixels, 8, 1, 1), (Rgba{0, 255, 0, 255})) << stage_quality_name(quality);
    // This point lies outside the square, so it shows that the blend covers the full target and
    // not just the foreground's shape. Normal blending would leave it yellow.
    EXPECT_EQ(pixel_at(pixels, 8, 6, 6), (Rgba{0, 255, 0, 255})) << stage_quality_name(quality);
  }
}

TEST_F(ShaderBlendTest, AShaderThatCannotRunCompositesAsNormalAndIsLoggedOnce) {
  // The kernel compiles, and the blend fails later, when its two inputs have to be matched to
  // textures.
  const PixelBenderShaderHandle shader = compile(sampling_kernel());  // no "foreground" texture
  ASSERT_TRUE(shader);
  base::log::Capture capture("error");
  for (int k = 0; k < 2; ++k) {
    const auto pixels = draw(shader, StageQuality::Low);
    // Normal blending puts the opaque blue over the yellow here and leaves the yellow outside the
    // square. The frame keeps its content though the shader failed.
    EXPECT_EQ(pixel_at(pixels, 8, 1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel_at(pixels, 8, 6, 6), (Rgba{255, 255, 0, 255}));
  }
  std::size_t reports = 0;
  for (const auto& record : capture.records()) {
    reports += record.message.starts_with("Failed to run PixelBender blend mode");
  }
  // Two frames were drawn with the same shader, and the second must not repeat the report.
  EXPECT_EQ(reports, 1u);
}

}  // namespace
}  // namespace render::gpu::pixel_bender_tests
