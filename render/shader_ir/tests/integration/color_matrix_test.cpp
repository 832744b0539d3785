// The renderer's colour-matrix filter rebuilt as a module (the filter vertex
// prefix and the fragment body, both through the builder) draws the bitmaps
// of a real movie as the hand-written shader does.
#include <gtest/gtest.h>

#include "gpu_test_support.hpp"
#include "real_tags.hpp"
#include "render/gpu/shaders.hpp"
#include "render/shader_ir/builder.hpp"
#include "render/shader_ir/compile.hpp"
#include "render/utils.hpp"
#include "base/testing/paths.hpp"

namespace render::shader_ir {
namespace {

// The filter vertex stage: positions in texture space, (0, 0) top left.
struct FilterTypes {
  // Handles into the module given to add_filter_vertex. The fragment stage takes vec2, vec3 and
  // vec4 from here, so both stages of the module refer to the same type handles.
  TypeHandle f32, vec2, vec3, vec4, input, output;
};

// Adds the filter's types, an ordinary function that computes the vertex output, and an entry
// point that calls it. The handles it returns belong to `m` alone and mean nothing in another
// module.
FilterTypes add_filter_vertex(Module& m) {
  FilterTypes t;
  t.f32 = m.add_type(types::f32());
  t.vec2 = m.add_type(types::vec(2));
  t.vec3 = m.add_type(types::vec(3));
  t.vec4 = m.add_type(types::vec(4));
  // The locations must agree with the vertex buffer layout in draw(): position is read at byte 0
  // into location 0, uv at byte 8 into location 1.
  t.input = m.add_type(
      types::structure("filter__VertexInput", {{"position", t.vec2, Location{0}}, {"uv", t.vec2, Location{1}}}));
  t.output = m.add_type(types::structure("filter__VertexOutput",
                                         {{"position", t.vec4, BuiltIn::ClipPosition}, {"uv", t.vec2, Location{0}}}));
  // Neither the argument nor the result has a binding of its own, because the members of the two
  // structures already carry theirs.
  Function main_vertex{.name = "filter__main_vertex",
                       .arguments = {{"v", t.input, std::nullopt}},
                       .result = FunctionResult{t.output, std::nullopt}};
  {
    FunctionBuilder b(main_vertex);
    const ExprHandle v = b.add(FunctionArgument{0});
    const ExprHandle p = b.push_expression(AccessIndex{v, 0});
    const ExprHandle two = b.add(literal(2.0f)), one = b.add(literal(1.0f)), zero = b.add(literal(0.0f));
    // Maps x from 0..1 to -1..1 as x * 2 - 1: 0 gives -1, 0.25 gives -0.5 and 1 gives 1.
    const ExprHandle x = b.push_expression(
        Binary{BinaryOp::Subtract,
               b.push_expression(Binary{BinaryOp::Multiply, b.push_expression(AccessIndex{p, 0}), two}), one});
    // The subtraction is the other way round from x, which flips the axis: y = 0 gives 1 and y = 1
    // gives -1. Texture space grows downwards and clip space upwards, so (0, 0) lands at (-1, 1),
    // the top left corner.
    const ExprHandle y = b.push_expression(
        Binary{BinaryOp::Subtract, one,
               b.push_expression(Binary{BinaryOp::Multiply, b.push_expression(AccessIndex{p, 1}), two})});
    // With w = 1 the perspective division leaves x and y as computed.
    const ExprHandle position = b.push_expression(Compose{t.vec4, {x, y, zero, one}});
    b.ret(b.push_expression(Compose{t.output, {position, b.push_expression(AccessIndex{v, 1})}}));
    b.finish();
  }
  const FunctionHandle main = m.add_function(std::move(main_vertex));
  // The test asks the compiled module for this stage by this very name, so the two strings must
  // change together.
  EntryPoint entry{"filter__vertex_entry_point", Stage::Vertex, false, {}};
  entry.function.arguments.push_back({"input", t.input, std::nullopt});
  entry.function.result = FunctionResult{t.output, std::nullopt};
  {
    FunctionBuilder b(entry.function);
    // Hands the whole input structure to the function and returns its whole output structure; the
    // entry point computes nothing itself.
    b.ret(*b.call(main, {b.add(FunctionArgument{0})}, true));
    b.finish();
  }
  m.entry_points.push_back(std::move(entry));
  return t;
}

// Unpremultiplies, applies the 4 × 5 matrix (offsets in 0–255), clamps and
// premultiplies again.
Module color_matrix_module() {
  Module m;
  // Has to come first: the globals, the arguments and the expressions below use the type handles
  // it returns.
  const FilterTypes t = add_filter_vertex(m);
  const TypeHandle image = m.add_type(types::image(ImageDim::D2));
  const TypeHandle sampler = m.add_type(types::sampler());
  // Five vec4 at a stride of 16 bytes make 80 bytes, room for the 20 floats of the matrix packed
  // without gaps. draw() binds exactly that range.
  const TypeHandle args_type = m.add_type(types::array(t.vec4, 5, 16));
  // Group 0 with bindings 0, 1 and 2 for texture, sampler and matrix is the layout that draw()
  // creates for both shaders.
  const GlobalHandle texture = m.add_global({"texture", AddressSpace::Handle, ResourceBinding{0, 0}, image});
  const GlobalHandle smp = m.add_global({"sampler", AddressSpace::Handle, ResourceBinding{0, 1}, sampler});
  const GlobalHandle args = m.add_global({"filter_args", AddressSpace::Uniform, ResourceBinding{0, 2}, args_type});
  EntryPoint entry{"main_fragment", Stage::Fragment, false, {}};
  // Location 0 here receives the uv that the vertex output sends at location 0.
  entry.function.arguments.push_back({"uv", t.vec2, Location{0}});
  entry.function.result = FunctionResult{t.vec4, Location{0}};
  FunctionBuilder b(entry.function);
  auto push = [&](Expression e) { return b.push_expression(std::move(e)); };
  auto bin = [&](BinaryOp op, ExprHandle l, ExprHandle r) { return push(Binary{op, l, r}); };
  const ExprHandle zero = b.add(literal(0.0f)), one = b.add(literal(1.0f));
  const ExprHandle s = push(
      ImageSample{b.add(GlobalVariable{texture}), b.add(GlobalVariable{smp}), b.add(FunctionArgument{0})});
  const ExprHandle alpha = push(AccessIndex{s, 3});
  const ExprHandle rgb = push(Swizzle{3, s, {0, 1, 2, 0}});
  // Undoes the premultiplication: a stored 0.25 at alpha 0.5 becomes 0.5. The quotient is also
  // built where alpha is 0, so its value there must not be used further.
  const ExprHandle straight = bin(BinaryOp::Divide, rgb, push(Splat{3, alpha}));
  // Picks the zero vector where alpha is not above 0, which keeps the result of a division by zero
  // out of the matrix sums.
  const ExprHandle colour = push(Select{bin(BinaryOp::Greater, alpha, zero), straight, b.add(ZeroValue{t.vec3})});
  const ExprHandle c = push(Compose{t.vec4, {colour, alpha}});
  const ExprHandle matrix = b.add(GlobalVariable{args});
  // Reads float `i` of the matrix, which lies across vec4 borders because a row has five entries.
  // For i = 9, the offset of row 1, that is vector 9 / 4 = 2, component 9 % 4 = 1.
  auto arg = [&](std::uint32_t i) { return push(Load{push(AccessIndex{push(AccessIndex{matrix, i / 4}), i % 4})}); };
  ExprHandle channels[4];
  for (std::uint32_t row = 0; row < 4; ++row) {
    // Each sum starts with the fifth entry of its row, scaled from 0–255 to the 0–1 range of the
    // sampled colour, and then gains the four products.
    ExprHandle sum = bin(BinaryOp::Divide, arg(row * 5 + 4), b.add(literal(255.0f)));
    for (std::uint32_t k = 0; k < 4; ++k)
      sum = bin(BinaryOp::Add, bin(BinaryOp::Multiply, arg(row * 5 + k), push(AccessIndex{c, k})), sum);
    // Clamped before the premultiplication, and alpha as well as colour. With the sepia matrix,
    // opaque white gives red 0.393 + 0.769 + 0.189 = 1.351, which becomes 1.
    channels[row] = push(Math{MathFunction::Clamp, {sum, zero, one}});
  }
  const ExprHandle a = channels[3];
  // Multiplies by the alpha that came out of the matrix, not by the sampled one, since a matrix
  // may change alpha through its last row.
  auto times_a = [&](ExprHandle x) { return bin(BinaryOp::Multiply, x, a); };
  b.ret(push(Compose{t.vec4, {times_a(channels[0]), times_a(channels[1]), times_a(channels[2]), a}}));
  b.finish();
  m.entry_points.push_back(std::move(entry));
  return m;
}

// Decodes the first JPEG picture and the first lossless bitmap of one fixture movie and returns
// them in that order. A picture that is absent or fails to decode is left out, so the caller has
// to check the size.
std::vector<Bitmap> test_image_bitmaps() {
  std::vector<Bitmap> out;
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR)) {
    if (fixture.name != "gfx/test_images.swf") continue;
    // Two layers with different meanings: the optional says that a tag was met, the Result whether
    // it decoded. A failed first picture therefore still blocks later ones.
    std::optional<base::Result<Bitmap, Error>> photo, lossless;
    std::optional<std::vector<std::uint8_t>> tables;
    swf::testing::for_each_tag(fixture, [&](const swf::testing::RealTag& real) {
      const swf::Tag& tag = real.tag;
      if (const auto* t = tag.get_if<swf::JpegTables>()) {
        // Copied out because the tables are needed in a later callback, when a DefineBits tag
        // arrives.
        tables.emplace(t->data.begin(), t->data.end());
      } else if (const auto* bits = tag.get_if<swf::DefineBits>(); bits && !photo) {
        // DefineBits data relies on the tables of a separate tag. Only tables met earlier in the
        // walk count; without them nullopt is passed on.
        auto table_bytes = tables ? std::optional<std::span<const std::uint8_t>>(*tables) : std::nullopt;
        // Kept in a named variable so that the bytes it may own live until the decode below has
        // read them.
        const utils::MaybeOwnedBytes glued = utils::glue_tables_to_jpeg(bits->data, table_bytes);
        photo = utils::decode_define_bits_jpeg(glued.bytes(), std::nullopt);
      } else if (const auto* jpeg = tag.get_if<swf::DefineBitsJpeg2>(); jpeg && !photo) {
        photo = utils::decode_define_bits_jpeg(jpeg->data, std::nullopt);
      } else if (const auto* jpeg3 = tag.get_if<swf::DefineBitsJpeg3>(); jpeg3 && !photo) {
        photo = utils::decode_define_bits_jpeg(jpeg3->data, std::nullopt);
      } else if (const auto* lossless_tag = tag.get_if<swf::DefineBitsLossless>(); lossless_tag && !lossless) {
        lossless = utils::decode_define_bits_lossless(*lossless_tag);
      }
    });
    for (auto* found : {&photo, &lossless}) {
      // Checks both layers before unwrapping. The conversion to RGBA gives the four bytes per
      // pixel that the Rgba8Unorm upload in draw() expects.
      if (found->has_value() && found->value()) out.push_back(std::move(*found->value()).to_rgba());
    }
  }
  return out;
}

// Draws a bitmap through a given pair of shader stages. Everything but the shaders is the same for
// both draws of a bitmap, so a difference in the pixels comes from the shaders.
class ColorMatrixModuleTest : public ::gpu::testing::GpuTest {
protected:
  // Renders `bitmap` through the filter into a target of its own size and returns the pixels read
  // back. The entry point names are parameters because the hand-written and the compiled module
  // name theirs differently.
  std::vector<::gpu::testing::Rgba> draw(const Bitmap& bitmap, const ::gpu::ShaderModule& vertex,
                                         const std::string& vertex_entry, const ::gpu::ShaderModule& fragment,
                                         const std::string& fragment_entry) {
    using namespace ::gpu;
    // Four rows of five, row by row: the factors for red, green, blue and alpha, then the offset.
    // The last row passes alpha through unchanged.
    const std::vector<float> sepia = {0.393f, 0.769f, 0.189f, 0, 0, 0.349f, 0.686f, 0.168f, 0, 0,
                                      0.272f, 0.534f, 0.131f, 0, 0, 0,      0,      0,      1, 0};
    // Four corners of four floats, x, y, u, v. Position and uv are equal, so the picture covers
    // the whole target upright.
    const std::vector<float> quad = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
    BindGroupLayout group_layout = OSTREL_GPU_OK(
        device().create_bind_group_layout({"filter",
                                           {{0, ShaderStages::Fragment, TextureBindingLayout{}},
                                            {1, ShaderStages::Fragment, SamplerBindingLayout{}},
                                            {2, ShaderStages::VertexFragment, BufferBindingLayout{}}}}));
    Texture source = OSTREL_GPU_OK(
        device().create_texture_with_data(queue(),
                                          {"source",
                                           {bitmap.width(), bitmap.height(), 1},
                                           1,
                                           1,
                                           TextureDimension::D2,
                                           TextureFormat::Rgba8Unorm,
                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                           {}},
                                          std::as_bytes(bitmap.data())));
    Buffer matrix = OSTREL_GPU_OK(
        device().create_buffer_init({"matrix", ::gpu::testing::bytes_of(sepia), BufferUsage::Uniform}));
    Buffer vertices = OSTREL_GPU_OK(
        device().create_buffer_init({"quad", ::gpu::testing::bytes_of(quad), BufferUsage::Vertex}));
    Buffer index_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"indices", ::gpu::testing::bytes_of(indices), BufferUsage::Index}));
    ::gpu::Sampler sampler = OSTREL_GPU_OK(device().create_sampler({}));
    // The uniform range of 80 bytes is the 20 floats of the matrix at 4 bytes each.
    BindGroup group = OSTREL_GPU_OK(device().create_bind_group(
        {"filter",
         group_layout,
         {{0, OSTREL_GPU_OK(source.create_view())}, {1, sampler}, {2, BufferBinding{matrix, 0, 80}}}}));
    PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({"filter", {group_layout}}));
    RenderPipelineDescriptor d{.layout = layout,
                               .vertex = {.module = vertex, .entry_point = vertex_entry},
                               .fragment = FragmentState{.module = fragment, .entry_point = fragment_entry}};
    // A stride of 16 bytes is one corner: two floats of position at offset 0, two of uv at offset
    // 8.
    d.vertex.buffers.push_back(
        {16, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}});
    d.fragment->targets.push_back(ColorTargetState{TextureFormat::Rgba8Unorm, std::nullopt, ColorWrites::All});
    RenderPipeline pipeline = OSTREL_GPU_OK(device().create_render_pipeline(d));
    // With equal sizes, pixel centres fall on texel centres: in a picture 4 wide, pixel 0 samples
    // at 0.5 / 4 = 0.125, the middle of texel 0.
    Texture out = target(bitmap.width(), bitmap.height());
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      // The pass sits in a block of its own so that it is destroyed, and thereby ended, before the
      // encoder is finished.
      RenderPass pass = OSTREL_GPU_OK(
          encoder.begin_render_pass({"filter",
                                     {RenderPassColorAttachment{OSTREL_GPU_OK(out.create_view()), std::nullopt,
                                                                LoadOp::Clear, Color::transparent()}},
                                     {}}));
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      pass.set_vertex_buffer(0, vertices);
      pass.set_index_buffer(index_buffer, IndexFormat::Uint32);
      pass.draw_indexed(6);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    return read_rgba(out);
  }
};

TEST_F(ColorMatrixModuleTest, ASepiaMatrixGivesTheHandWrittenFiltersPixels) {
  const std::vector<Bitmap> bitmaps = test_image_bitmaps();
  // Stops here if a picture is missing; otherwise the loop would compare fewer pictures, or none,
  // and still pass.
  ASSERT_EQ(bitmaps.size(), 2u) << "the photo and the lossless bitmap of gfx/test_images.swf";
  auto compiled = compile(device(), color_matrix_module(), "colour matrix module");
  ASSERT_TRUE(compiled) << compiled.error().message;
  ::gpu::ShaderModule hand_written = OSTREL_GPU_OK(device().create_shader_module(
      {"color matrix filter", render::gpu::shader_source(render::gpu::ShaderId::color_matrix_filter), {}}));
  for (const Bitmap& bitmap : bitmaps) {
    const auto expected = draw(bitmap, hand_written, "main_vertex", hand_written, "main_fragment");
    // The names given to the builder are translated by entry_point() into those the pipeline needs
    // for the compiled module.
    const auto actual = draw(bitmap, compiled->module,
                             compiled->entry_point("filter__vertex_entry_point", ::gpu::ShaderStage::Vertex),
                             compiled->module, compiled->entry_point("main_fragment", ::gpu::ShaderStage::Fragment));
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t differing = 0, coloured = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      const auto& a = actual[i];
      const auto& e = expected[i];
      // The largest difference in one channel decides for the pixel. A step of 1 is accepted as
      // rounding: 128 against 129 passes, 128 against 130 counts.
      const int worst = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
      // The increment sits behind the &&, so it runs for differing pixels alone. All of them are
      // counted, but just the first five are printed.
      if (worst > 1 && differing++ < 5) ADD_FAILURE() << "pixel " << i << " is " << a << ", expected " << e;
      // Guards against two equally blank pictures. Sepia turns opaque white into red 1 and blue
      // 0.272 + 0.534 + 0.131 = 0.937, so a filtered picture has pixels where the two differ.
      if (e.r != e.b) ++coloured;
    }
    EXPECT_EQ(differing, 0u) << bitmap.width() << " x " << bitmap.height();
    EXPECT_GT(coloured, 0u) << "sepia tints: red and blue differ somewhere";
  }
}

}  // namespace
}  // namespace render::shader_ir
