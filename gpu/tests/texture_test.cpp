// Textures written through the queue, compressed and cube textures, sampled back
// by drawing with them.
#include <gtest/gtest.h>

#include "full_screen_shader.hpp"
#include "gpu_test_support.hpp"

namespace gpu::testing {
namespace {

// A full-target triangle that samples the bound texture at the pixel's centre.
const std::string kSample2dShader = full_screen_shader(R"(
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
)",
                                                       R"(
void main_fragment() {
  vec2 size = vec2(textureSize(sampler2D(source, source_sampler), 0));
  color = texture(sampler2D(source, source_sampler), gl_FragCoord.xy / size);
}
)");

// Pixel x of a 6-pixel row looks along the major axis of face x (+X, -X, +Y, -Y, +Z, -Z).
const std::string kSampleCubeShader = full_screen_shader(R"(
layout(set = 0, binding = 0) uniform textureCube source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
)",
                                                         R"(
void main_fragment() {
  int face = int(gl_FragCoord.x);
  vec3 direction = vec3(0.0);
  direction[face / 2] = (face % 2 == 0) ? 1.0 : -1.0;
  color = texture(samplerCube(source, source_sampler), direction);
}
)");

// Adds one helper that draws a view into an RGBA8 target, so tests compare what a shader sees and
// not just the bytes stored.
class TextureTest : public GpuTest {
protected:
  // Draws `view` over a target of the given size and returns the pixels.
  std::vector<Rgba> sample(const TextureView& view, TextureViewDimension dimension, std::uint32_t width,
                           std::uint32_t height, TextureSampleType sample_type = TextureSampleType::FloatFilterable) {
    // The dimension picks the shader and also goes into the bind group layout below, so the
    // declared texture type and the layout agree.
    ShaderModule module = shader(dimension == TextureViewDimension::Cube ? kSampleCubeShader : kSample2dShader);
    // The sampler's binding type follows the sample type: a texture bound as non-filterable must
    // not be paired with a filtering sampler.
    bool filtering = sample_type == TextureSampleType::FloatFilterable;
    BindGroupLayout group_layout = OSTREL_GPU_OK(device().create_bind_group_layout(
        {"sampled",
         {{0, ShaderStages::Fragment, TextureBindingLayout{sample_type, dimension, false}},
          {1, ShaderStages::Fragment,
           SamplerBindingLayout{filtering ? SamplerBindingType::Filtering : SamplerBindingType::NonFiltering}}}}));
    Sampler sampler = OSTREL_GPU_OK(device().create_sampler({}));
    // Bindings 0 and 1 are the texture and the sampler in the layout, in this group and in both
    // shaders; a change has to be made in all three places.
    BindGroup group = OSTREL_GPU_OK(device().create_bind_group({"sampled", group_layout, {{0, view}, {1, sampler}}}));
    PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({"sampled", {group_layout}}));
    RenderPipeline pipeline = OSTREL_GPU_OK(device().create_render_pipeline(
        {"sample",
         layout,
         {module, "main_vertex", {}, {}},
         {},
         {},
         {},
         FragmentState{module, "main_fragment", {}, {ColorTargetState{TextureFormat::Rgba8Unorm}}}}));
    // The output is RGBA8 whatever the source format is, so float sources come back rounded to 8
    // bits: 0.25 becomes 64.
    Texture out = target(width, height);
    TextureView out_view = OSTREL_GPU_OK(out.create_view());
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
          {"sample", {RenderPassColorAttachment{out_view, std::nullopt, LoadOp::Clear, Color::transparent()}}, {}}));
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      // Three vertices and no vertex buffer: full_screen_shader's vertex stage derives the
      // positions from the vertex index.
      pass.draw(3);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    return read_rgba(out);
  }
};

TEST_F(TextureTest, WrittenTextureSamplesBack) {
  std::vector<Rgba> texels;
  // Gives each of the 16 texels its own colour, so swapped rows or columns would show. Red goes up
  // to 15 * 16 = 240 and so fits in a byte.
  for (std::uint8_t i = 0; i < 16; ++i) texels.push_back({static_cast<std::uint8_t>(i * 16), 255, i, 255});
  Texture texture = OSTREL_GPU_OK(device().create_texture({"written",
                                                           {4, 4, 1},
                                                           1,
                                                           1,
                                                           TextureDimension::D2,
                                                           TextureFormat::Rgba8Unorm,
                                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                           {}}));
  // Rows of 16 bytes: queue writes need no 256-byte row alignment.
  OSTREL_GPU_OK(queue().write_texture({texture}, bytes_of(texels), {0, 16, 4}, {4, 4, 1}));
  // Target and texture are both 4x4, so each pixel centre falls on a texel centre, for example 0.5
  // / 4 for the first column. Filtering then returns the texel itself, and an exact comparison
  // works.
  EXPECT_EQ(sample(OSTREL_GPU_OK(texture.create_view()), TextureViewDimension::D2, 4, 4), texels);
}

// Checks that a texel which was not written reads as zero, as no undefined memory may become
// visible.
TEST_F(TextureTest, PartialWriteLeavesTheRestZeroed) {
  Texture texture = OSTREL_GPU_OK(device().create_texture({"partial",
                                                           {4, 4, 1},
                                                           1,
                                                           1,
                                                           TextureDimension::D2,
                                                           TextureFormat::Rgba8Unorm,
                                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                           {}}));
  // The eight channel values all differ, so a shifted or swapped byte would be noticed.
  std::vector<Rgba> two{{1, 2, 3, 4}, {5, 6, 7, 8}};
  OSTREL_GPU_OK(queue().write_texture({texture, 0, {1, 2, 0}}, bytes_of(two), {}, {2, 1, 1}));
  std::vector<Rgba> pixels = sample(OSTREL_GPU_OK(texture.create_view()), TextureViewDimension::D2, 4, 4);
  // The write starts at x = 1, y = 2, so in row-major order the two texels are at 2 * 4 + 1 = 9
  // and 2 * 4 + 2 = 10. The first and last pixels stand for the untouched rest.
  EXPECT_EQ(pixels[2 * 4 + 1], (Rgba{1, 2, 3, 4}));
  EXPECT_EQ(pixels[2 * 4 + 2], (Rgba{5, 6, 7, 8}));
  EXPECT_EQ(pixels[0], (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixels[15], (Rgba{0, 0, 0, 0}));
}

TEST_F(TextureTest, Bc3TextureSamplesBack) {
  if (!contains(device().features(), Features::TextureCompressionBc)) GTEST_SKIP() << "no BC support";
  // One 4x4 block. Colour: endpoint 0 pure red, endpoint 1 pure blue (RGB565);
  // row 0 takes endpoint 1, the others endpoint 0. Alpha: 255 and 0; row 3 takes 0.
  std::uint64_t alpha_indices = 0;
  // Alpha indices take 3 bits per texel in row-major order. Texels 12 to 15 are row 3 and get
  // index 1, the second alpha endpoint, by setting bits 36, 39, 42 and 45.
  for (int texel = 12; texel < 16; ++texel) alpha_indices |= std::uint64_t{1} << (3 * texel);
  // The block starts with the two alpha endpoints, 255 as index 0 and 0 as index 1.
  std::vector<std::uint8_t> block{255, 0};
  // The 48 index bits follow as six bytes, lowest first. The bits set above end up in the last
  // two, as 0x90 and 0x24; the first four are zero, which selects alpha 255 for rows 0 and 1 and
  // part of row 2.
  for (int i = 0; i < 6; ++i) block.push_back(static_cast<std::uint8_t>(alpha_indices >> (8 * i)));
  // The colour half is little-endian: 0xF800 is red, 0x001F is blue. Each index byte covers one
  // row at 2 bits per texel, so 0x55 is index 1 four times, giving a blue row 0, and 0x00 keeps
  // the other rows red.
  for (std::uint8_t byte : {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x00, 0x00, 0x00}) block.push_back(byte);
  ASSERT_EQ(block.size(), 16u);

  Texture texture = OSTREL_GPU_OK(device().create_texture({"bc3",
                                                           {4, 4, 1},
                                                           1,
                                                           1,
                                                           TextureDimension::D2,
                                                           TextureFormat::Bc3RgbaUnorm,
                                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                           {}}));
  // For compressed formats the layout counts blocks: 16 bytes per row of blocks and one such row,
  // while the extent stays in texels.
  OSTREL_GPU_OK(queue().write_texture({texture}, bytes_of(block), {0, 16, 1}, {4, 4, 1}));
  std::vector<Rgba> pixels = sample(OSTREL_GPU_OK(texture.create_view()), TextureViewDimension::D2, 4, 4);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(pixels[0 * 4 + x], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixels[1 * 4 + x], (Rgba{255, 0, 0, 255}));
    // Row 3 keeps its red although alpha is 0, because BC3 stores colour and alpha separately and
    // nothing here premultiplies them.
    EXPECT_EQ(pixels[3 * 4 + x], (Rgba{255, 0, 0, 0}));
  }
}

TEST_F(TextureTest, Bc3CopiesMustCoverWholeBlocks) {
  if (!contains(device().features(), Features::TextureCompressionBc)) GTEST_SKIP() << "no BC support";
  Texture texture = OSTREL_GPU_OK(device().create_texture({"bc3",
                                                           {8, 8, 1},
                                                           1,
                                                           1,
                                                           TextureDimension::D2,
                                                           TextureFormat::Bc3RgbaUnorm,
                                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                           {}}));
  // 64 bytes are four blocks, more than the single block written, so the data size is not what
  // makes the call fail.
  std::vector<std::uint8_t> data(64, 0);
  // The extent is one full block, but the origin x = 2 is not a multiple of 4 and lies inside a
  // block.
  auto result = queue().write_texture({texture, 0, {2, 0, 0}}, bytes_of(data), {0, 32, 2}, {4, 4, 1});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ErrorKind::Validation);
}

TEST_F(TextureTest, CubeTextureSamplesEachFace) {
  // Listed in layer order +X, -X, +Y, -Y, +Z, -Z, the same order in which kSampleCubeShader maps
  // pixel columns to directions. Each face has one flat colour, so its orientation does not affect
  // the result.
  const std::vector<Rgba> faces{{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
  Texture texture = OSTREL_GPU_OK(device().create_texture({"cube",
                                                           {2, 2, 6},
                                                           1,
                                                           1,
                                                           TextureDimension::D2,
                                                           TextureFormat::Rgba8Unorm,
                                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                           {}}));
  for (std::uint32_t face = 0; face < 6; ++face) {
    // Four equal texels fill one 2x2 face, at 8 bytes per row; the z origin selects the layer.
    std::vector<Rgba> texels(4, faces[face]);
    OSTREL_GPU_OK(queue().write_texture({texture, 0, {0, 0, face}}, bytes_of(texels), {0, 8, 2}, {2, 2, 1}));
  }
  // The texture itself is a plain 2D one with six layers; the view's dimension is what makes it a
  // cube.
  TextureView view = OSTREL_GPU_OK(texture.create_view({"cube", std::nullopt, TextureViewDimension::Cube}));
  // Pixel x shows face x. For x = 3 the shader computes axis 3 / 2 = 1 and, as 3 is odd, sign -1,
  // so it looks along -Y and should find yellow.
  EXPECT_EQ(sample(view, TextureViewDimension::Cube, 6, 1), faces);
}

TEST_F(TextureTest, CubeViewNeedsSixLayers) {
  // Creating a four-layer texture is valid; the error is expected from the cube view below.
  Texture texture = OSTREL_GPU_OK(device().create_texture(
      {"layers", {2, 2, 4}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, TextureUsage::TextureBinding, {}}));
  auto view = texture.create_view({"cube", std::nullopt, TextureViewDimension::Cube});
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind, ErrorKind::Validation);
}

TEST_F(TextureTest, FloatFormatsRenderAndSample) {
  // Pixel Bender outputs: 32-bit float targets, read back exactly, and sampled
  // with filtering where the device offers it.
  for (TextureFormat format :
       {TextureFormat::Rgba32Float, TextureFormat::Rgba16Float, TextureFormat::R32Float, TextureFormat::Rg32Float}) {
    // Adds the format's name to failures inside this iteration, which would otherwise look the
    // same for each format.
    SCOPED_TRACE(std::string(format_name(format)));
    TextureFormatFeatures features = adapter().texture_format_features(format);
    ASSERT_TRUE(contains(features.allowed_usages, TextureUsage::RenderAttachment | TextureUsage::TextureBinding));
    // target() includes CopySrc and TextureBinding for single-sampled textures, so this one can be
    // cleared, read back and then sampled.
    Texture texture = target(4, 4, format);
    TextureView view = OSTREL_GPU_OK(texture.create_view());
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
          {"clear", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, {0.25, 0.5, 0.75, 1.0}}}, {}}));
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    std::vector<std::byte> bytes = read_texture(texture);
    // The 16-bit format is left out because its first four bytes hold two half floats, not one
    // 32-bit red value.
    if (format != TextureFormat::Rgba16Float) {
      float first = 0;
      std::memcpy(&first, bytes.data(), 4);
      // Exact equality is right here, since 0.25 has an exact binary representation and the clear
      // stores it without rounding.
      EXPECT_EQ(first, 0.25f);
    }
    // 16-bit floats can be filtered without an optional feature; the 32-bit ones need
    // Float32Filterable, which SetUp requests if the adapter has it.
    bool filterable = format == TextureFormat::Rgba16Float ||
                      contains(device().features(), Features::Float32Filterable);
    std::vector<Rgba> pixels = sample(
        view, TextureViewDimension::D2, 4, 4,
        filterable ? TextureSampleType::FloatFilterable : TextureSampleType::FloatNonFilterable);
    // 0.25 * 255 = 63.75, which rounds to 64. Red is the channel to compare because R32Float has
    // no other. Pixel 5 is row 1, column 1.
    EXPECT_EQ(pixels[5].r, 64);
  }
}

TEST_F(TextureTest, Rgba32FloatIsBlendableAndFilterableOnTheSoftwareDriver) {
  // Asks the adapter and not the device, so this checks what the driver offers, whatever was
  // enabled in SetUp.
  TextureFormatFeatures features = adapter().texture_format_features(TextureFormat::Rgba32Float);
  EXPECT_TRUE(contains(features.flags, TextureFormatFeatureFlags::Blendable));
  EXPECT_TRUE(contains(adapter().features(), Features::Float32Filterable));
}

TEST_F(TextureTest, TextureCopiesAndSrgbViews) {
  Texture source = OSTREL_GPU_OK(device().create_texture({"source",
                                                          {4, 4, 1},
                                                          1,
                                                          1,
                                                          TextureDimension::D2,
                                                          TextureFormat::Rgba8Unorm,
                                                          TextureUsage::CopySrc | TextureUsage::CopyDst,
                                                          {}}));
  std::vector<Rgba> texels(16, {10, 20, 30, 40});
  OSTREL_GPU_OK(queue().write_texture({source}, bytes_of(texels), {0, 16, 4}, {4, 4, 1}));
  // The last field lists the formats other than its own in which the texture may be viewed; the
  // sRGB view further down depends on it.
  Texture copy = OSTREL_GPU_OK(
      device().create_texture({"copy",
                               {4, 4, 1},
                               1,
                               1,
                               TextureDimension::D2,
                               TextureFormat::Rgba8Unorm,
                               TextureUsage::CopySrc | TextureUsage::CopyDst | TextureUsage::TextureBinding,
                               {TextureFormat::Rgba8UnormSrgb}}));
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  // Copies the source's top-left 2x2 corner into the bottom-right one, so pixels 10, 11, 14 and 15
  // are filled and pixel 0 stays zero.
  OSTREL_GPU_OK(encoder.copy_texture_to_texture({source, 0, {0, 0, 0}}, {copy, 0, {2, 2, 0}}, {2, 2, 1}));
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(copy);
  EXPECT_EQ(pixels[2 * 4 + 2], (Rgba{10, 20, 30, 40}));
  EXPECT_EQ(pixels[3 * 4 + 3], (Rgba{10, 20, 30, 40}));
  EXPECT_EQ(pixels[0], (Rgba{0, 0, 0, 0}));
  // The sRGB twin decodes on sampling: 128 in sRGB is about 55 in linear light.
  std::vector<Rgba> grey(16, {128, 128, 128, 255});
  // Overwrites the whole copy, which is possible at this point because read_rgba has already
  // returned its data.
  OSTREL_GPU_OK(queue().write_texture({copy}, bytes_of(grey), {0, 16, 4}, {4, 4, 1}));
  TextureView srgb = OSTREL_GPU_OK(copy.create_view({"srgb", TextureFormat::Rgba8UnormSrgb}));
  // 128 / 255 is about 0.502, which decodes to about 0.216, and 0.216 * 255 is about 55. The
  // tolerance of 1 allows for rounding in the driver.
  EXPECT_NEAR(sample(srgb, TextureViewDimension::D2, 4, 4)[0].r, 55, 1);
  // Refused although the texel size is the same, because Bgra8Unorm is neither the texture's
  // format nor in its list of view formats.
  EXPECT_FALSE(copy.create_view({"bgra", TextureFormat::Bgra8Unorm}));
}

TEST_F(TextureTest, BufferCopiesNeedAlignedRows) {
  Texture texture = target(3, 2);
  Buffer buffer = OSTREL_GPU_OK(
      device().create_buffer({"rows", 1024, BufferUsage::CopyDst | BufferUsage::MapRead, false}));
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  // 12 bytes is the tight row size, 3 texels of 4 bytes. Queue writes accept such rows, but copies
  // through a buffer need multiples of 256.
  auto unaligned = encoder.copy_texture_to_buffer({texture}, buffer, {0, 12, 2}, {3, 2, 1});
  ASSERT_FALSE(unaligned);
  EXPECT_NE(unaligned.error().message.find("256"), std::string::npos) << unaligned.error().message;
  // 1024 is a multiple of 256, so the alignment is fine, but the second row would end at 1024 + 12
  // = 1036, past the 1024-byte buffer.
  auto too_small = encoder.copy_texture_to_buffer({texture}, buffer, {0, 1024, 2}, {3, 2, 1});
  EXPECT_FALSE(too_small);
  // With 256 bytes per row the data ends at 256 + 12 = 268 and fits. It also shows that the
  // encoder can still record after two refused copies.
  OSTREL_GPU_OK(encoder.copy_texture_to_buffer({texture}, buffer, {0, 256, 2}, {3, 2, 1}));
}

TEST_F(TextureTest, DescriptionsTheDeviceCannotHoldAreRefused) {
  // Held as 64 bits so that max + 1 is computed without wrapping before it is narrowed for the
  // descriptor.
  const std::uint64_t max = device().limits().max_texture_dimension_2d;
  struct Case {
    const char* name;
    TextureDescriptor descriptor;
  };
  // Each entry is meant to be refused for the one property in its name, so the rest of its
  // description should stay valid; otherwise it could pass for another reason.
  const std::vector<Case> cases = {
      {"empty", {"", {0, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, TextureUsage::CopyDst, {}}},
      {"too wide",
       {"",
        {static_cast<std::uint32_t>(max + 1), 4, 1},
        1,
        1,
        TextureDimension::D2,
        TextureFormat::Rgba8Unorm,
        TextureUsage::CopyDst,
        {}}},
      {"bc3 not made of blocks",
       {"", {6, 6, 1}, 1, 1, TextureDimension::D2, TextureFormat::Bc3RgbaUnorm, TextureUsage::CopyDst, {}}},
      {"bc3 as render target",
       {"", {4, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Bc3RgbaUnorm, TextureUsage::RenderAttachment, {}}},
      {"three samples",
       {"", {4, 4, 1}, 1, 3, TextureDimension::D2, TextureFormat::Rgba8Unorm, TextureUsage::RenderAttachment, {}}},
      {"multisampled without attachment use",
       {"", {4, 4, 1}, 1, 4, TextureDimension::D2, TextureFormat::Rgba8Unorm, TextureUsage::TextureBinding, {}}},
      {"unrelated view format",
       {"",
        {4, 4, 1},
        1,
        1,
        TextureDimension::D2,
        TextureFormat::Rgba8Unorm,
        TextureUsage::TextureBinding,
        {TextureFormat::R32Float}}},
  };
  // A case that is not refused ends the test, because there would be no error to inspect. The name
  // in the message tells which one it was.
  for (const Case& c : cases) {
    auto texture = device().create_texture(c.descriptor);
    ASSERT_FALSE(texture) << c.name;
    EXPECT_EQ(texture.error().kind, ErrorKind::Validation) << c.name;
  }
  // Exactly the maximum is fine.
  OSTREL_GPU_OK(device().create_texture({"",
                                         {static_cast<std::uint32_t>(max), 1, 1},
                                         1,
                                         1,
                                         TextureDimension::D2,
                                         TextureFormat::R8Unorm,
                                         TextureUsage::CopyDst,
                                         {}}));
}

}  // namespace
}  // namespace gpu::testing
