// The GPU context on the software Vulkan driver, how its failures map onto
// renderer errors, and texture bindings that a pipeline can sample.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gpu/gpu.hpp"
#include "morvath/renderer/gpu_context/context.hpp"
#include "morvath/renderer/gpu_context/driver_preload.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "support/virtual_display.hpp"

// Variables added to the environment by a thread other than `watched_owner`,
// while `watching` is on. Adding a variable can move the environment's table,
// so it is safe only while no other thread reads the environment.
namespace environment_watch {
// Atomic because setenv reads it on whichever thread calls. It is switched on last, after the
// owner is set and the list cleared, so a thread that sees it on also sees those two.
std::atomic<bool> watching{false};
std::thread::id watched_owner;
std::mutex added_mutex;
// Names are added under added_mutex while watching is on. The test clears the list before that
// time and reads it afterwards.
std::vector<std::string> added_elsewhere;
}  // namespace environment_watch

// Every setenv of this program passes here on its way to the C library's.
extern "C" int setenv(const char* name, const char* value, int overwrite) noexcept {
  using Setenv = int (*)(const char*, const char*, int);
  // RTLD_NEXT finds the definition that comes after this one in the search order. Calling setenv
  // by name here would enter this function again without end. The lookup is done once and kept.
  static const auto next = reinterpret_cast<Setenv>(dlsym(RTLD_NEXT, "setenv"));
  namespace watch = environment_watch;
  // The flag is tested first, so watched_owner is read only after it has been set. The test for an
  // existing variable must run before the call is passed on, since afterwards the variable would
  // be there in any case. Replacing a value is not recorded, because only a new name can move the
  // table.
  if (watch::watching.load() && std::this_thread::get_id() != watch::watched_owner && name != nullptr &&
      std::getenv(name) == nullptr) {
    std::lock_guard lock(watch::added_mutex);
    watch::added_elsewhere.emplace_back(name);
  }
  return next(name, value, overwrite);
}

namespace morvath::testing {
namespace {

// Shares one virtual display between the tests of the suite and gives each test its own window.
// Without an X server the tests are skipped, not failed.
class GpuContextTest : public ::testing::Test {
protected:
  // The display must exist before SetUp makes the first window on it, and it is deleted only after
  // the last test has released its window.
  static void SetUpTestSuite() { display_ = new VirtualDisplay(256, 256); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!display_->available()) GTEST_SKIP() << "no virtual X server";
    window_ = TestWindow::create(64, 48);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  // This also runs after a skipped SetUp, where window_ is still null and the reset does nothing.
  void TearDown() override { window_.reset(); }

  static VirtualDisplay* display_;
  std::shared_ptr<TestWindow> window_;
};
VirtualDisplay* GpuContextTest::display_ = nullptr;

TEST_F(GpuContextTest, SoftwareDriverGivesAContextAndADevice) {
  auto context = renderer::gpu_context::create_context(gpu::Backends::primary(), window_);
  ASSERT_TRUE(context) << context.error().message;
  EXPECT_EQ(context->adapter.info().backend, gpu::Backend::Vulkan);
  EXPECT_TRUE(context->adapter.is_surface_supported(context->surface));

  // Asking for exactly the adapter's own limits is the most a request can ask for; the next test
  // goes one step further.
  auto device = renderer::gpu_context::request_device(context->adapter, context->adapter.limits());
  ASSERT_TRUE(device) << device.error().message;
  EXPECT_EQ(device->device.limits().max_texture_dimension_2d, context->adapter.limits().max_texture_dimension_2d);
  EXPECT_EQ(device->device.features(), gpu::Features::None);

  // The surface is usable with the device: it configures and gives a frame.
  auto capabilities = context->surface.capabilities(context->adapter);
  // This has to stop the test, because front() on an empty list is undefined.
  ASSERT_FALSE(capabilities.formats.empty());
  gpu::SurfaceConfiguration configuration;
  configuration.format = capabilities.formats.front();
  // The size is that of the window made in SetUp, 64 by 48.
  configuration.width = 64;
  configuration.height = 48;
  // A surface gives out frames only once it is configured for a device, so this has to come before
  // the frame is asked for.
  ASSERT_TRUE(context->surface.configure(device->device, configuration));
  auto frame = context->surface.get_current_texture();
  ASSERT_TRUE(frame) << frame.error().message;
  EXPECT_EQ(frame->texture().width(), 64u);
}

TEST_F(GpuContextTest, DeviceRequestBeyondTheAdaptersLimitsEndsTheRun) {
  auto context = renderer::gpu_context::create_context(gpu::Backends::all(), window_);
  ASSERT_TRUE(context) << context.error().message;
  gpu::Limits limits = context->adapter.limits();
  // One above what the adapter reports is the smallest request it cannot meet.
  limits.max_texture_dimension_2d += 1;
  auto device = renderer::gpu_context::request_device(context->adapter, limits);
  ASSERT_FALSE(device);
  // The kind differs from the NoAdapter of the tests below, so a caller can tell a refused device
  // from a machine without an adapter.
  EXPECT_EQ(device.error().kind, RendererError::Kind::Other);
  EXPECT_TRUE(device.error().message.starts_with("Failed to create device: ")) << device.error().message;
}

// Back-end sets without Vulkan have no adapter, as a machine without a driver.
TEST_F(GpuContextTest, FacesTakeThePreloadedInstanceOfTheirBackends) {
  namespace gc = renderer::gpu_context;
  // Made before the preload starts and kept until the end, so the comparison below is between two
  // live instances.
  const gpu::Instance alone = gc::create_instance(gpu::Backends::primary());
  {
    // The lifetime of this object decides what create_instance does: while it lives, requests for
    // the same back-ends share one instance, and after the closing brace each request makes a new
    // one.
    gc::DriverPreload preload;
    const gpu::Instance first = gc::create_instance(gpu::Backends::primary());
    const gpu::Instance second = gc::create_instance(gpu::Backends::primary());
    EXPECT_EQ(first.shared(), second.shared());
    EXPECT_NE(first.shared(), alone.shared());
    // Other back-ends are not what the preload made.
    EXPECT_NE(gc::create_instance(gpu::Backends::all()).shared(), first.shared());
    // The taken instance draws like any other.
    auto context = gc::create_context(gpu::Backends::primary(), window_);
    ASSERT_TRUE(context) << context.error().message;
    // create_context goes through the same sharing, so the context holds the preloaded instance
    // and not one of its own.
    EXPECT_EQ(context->instance.shared(), first.shared());
    EXPECT_TRUE(context->adapter.is_surface_supported(context->surface));
  }
  // With the preload gone, each face makes its own again.
  EXPECT_NE(gc::create_instance(gpu::Backends::primary()).shared(),
            gc::create_instance(gpu::Backends::primary()).shared());
}

TEST(DriverPreloadTest, TheLoadingThreadAddsNothingToTheEnvironment) {
  // The shell's main thread reads the environment all through the window
  // system's start while the preload runs; a variable the preload's thread
  // added there could free the table under it (a start that died at once).
  // The instance adds one when there is no runtime folder and the device
  // selection is not asked for.
  if (std::getenv("MESA_VK_DEVICE_SELECT") != nullptr) GTEST_SKIP() << "MESA_VK_DEVICE_SELECT is set";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied, because the pointer from getenv may no longer be valid once setenv
  // replaces the variable.
  const std::optional<std::string> runtime_dir = runtime != nullptr ? std::optional<std::string>(runtime) : std::nullopt;
  // Replacing a value and removing a variable keep the table where it is.
  if (runtime_dir) setenv("XDG_RUNTIME_DIR", "", 1);
  // Removed so that the last check of this test can only succeed if the variable is set again in
  // the meantime.
  unsetenv("NODEVICE_SELECT");
  namespace watch = environment_watch;
  watch::added_elsewhere.clear();
  watch::watched_owner = std::this_thread::get_id();
  // Switched on only after the list is cleared and this thread is named as the owner. Variables
  // added by this thread are allowed and not recorded.
  watch::watching = true;
  {
    renderer::gpu_context::DriverPreload preload;
    // Confirms that the preload has an instance for these back-ends. Without one, an empty list of
    // added variables would prove little.
    EXPECT_TRUE(renderer::gpu_context::DriverPreload::instance_for(gpu::Backends::primary()).has_value());
  }
  watch::watching = false;
  // Puts the folder back for the tests that follow. The variable still exists with an empty value,
  // so this is again a replacement and not an addition.
  if (runtime_dir) setenv("XDG_RUNTIME_DIR", runtime_dir->c_str(), 1);
  std::string added;
  for (const auto& name : watch::added_elsewhere) added += name + " ";
  EXPECT_TRUE(watch::added_elsewhere.empty()) << added;
  // The device selection is still switched off for the drivers.
  EXPECT_NE(std::getenv("NODEVICE_SELECT"), nullptr);
}

TEST(GpuContextWithoutAdapter, ProbeFailsBeforeAnySurfaceIsMade) {
  // The set holds only Gl, so no adapter can be found whatever the driver offers for Vulkan.
  gpu::Instance instance = renderer::gpu_context::create_instance(gpu::Backends(gpu::Backend::Gl));
  auto probed = renderer::gpu_context::probe_adapter(instance);
  ASSERT_FALSE(probed);
  EXPECT_EQ(probed.error().kind, RendererError::Kind::NoAdapter);
  EXPECT_TRUE(probed.error().message.starts_with("Failed to find adapter: ")) << probed.error().message;

  // A window no surface can be made for: had the surface come first, this would
  // say "Failed to create surface".
  auto context = renderer::gpu_context::create_context(gpu::Backends(gpu::Backend::Gl),
                                                       std::make_shared<PlainWindow>());
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error().kind, RendererError::Kind::NoAdapter);
  EXPECT_TRUE(context.error().message.starts_with("Failed to find adapter: ")) << context.error().message;
}

TEST(GpuContextWithoutAdapter, WindowWithoutSurfaceShowsTheCard) {
  gpu::Instance instance = renderer::gpu_context::create_instance(gpu::Backends::all());
  // An adapter must be there first, so that the failures below can only come from the surface.
  ASSERT_TRUE(renderer::gpu_context::probe_adapter(instance)) << "the software Vulkan driver is not installed";
  auto surface = renderer::gpu_context::create_surface(instance, std::make_shared<PlainWindow>());
  ASSERT_FALSE(surface);
  // A missing surface has the same kind as a missing adapter and only the message differs. Code
  // that looks at the kind alone treats both the same way.
  EXPECT_EQ(surface.error().kind, RendererError::Kind::NoAdapter);
  EXPECT_TRUE(surface.error().message.starts_with("Failed to create surface: ")) << surface.error().message;

  // Here the adapter probe succeeds and the surface step fails, and create_context passes that
  // step's error on with its prefix unchanged.
  auto context = renderer::gpu_context::create_context(gpu::Backends::all(), std::make_shared<PlainWindow>());
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error().kind, RendererError::Kind::NoAdapter);
  EXPECT_TRUE(context.error().message.starts_with("Failed to create surface: ")) << context.error().message;
}

// Samples the binding over a target of the image's size with the shared layout
// and returns the target's pixels as RGBA bytes.
constexpr const char* kSampleShader = R"(
#version 450
layout(set = 0, binding = 0) uniform texture2D image;
layout(set = 0, binding = 1) uniform sampler image_sampler;
#ifdef OSTREL_VERTEX
void main_vertex() {
  vec2 corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) out vec4 color;
void main_fragment() {
  vec2 size = vec2(textureSize(sampler2D(image, image_sampler), 0));
  color = texture(sampler2D(image, image_sampler), gl_FragCoord.xy / size);
}
#endif
)";

// Draws the binding into an off-screen texture, copies that into a buffer the CPU can map, waits
// for the GPU and returns the rows packed without padding. Failures along the way are recorded in
// the calling test.
std::vector<std::uint8_t> sample(const gpu::Device& device, const gpu::Queue& queue,
                                 const renderer::gpu_context::TextureBinding& binding) {
  // Unwraps a result and records its error as a test failure. A fatal gtest assertion cannot be
  // used in this function, since it returns without a value.
  auto check = [](auto result) {
    if (!result) ADD_FAILURE() << result.error().message;
    return std::move(result).value();
  };
  gpu::ShaderModule module = check(device.create_shader_module({"sample", kSampleShader, {}}));
  // Built from the shared descriptor so that the pipeline's layout is compatible with the bind
  // group inside the binding, which the draw requires.
  gpu::BindGroupLayout group_layout = check(
      device.create_bind_group_layout(renderer::gpu_context::texture_bind_group_layout_descriptor()));
  gpu::PipelineLayout layout = check(device.create_pipeline_layout({"sample", {group_layout}}));
  // The colour target's format must equal that of the texture drawn into, here Rgba8Unorm for
  // both. No vertex buffers are listed, because the shader derives the corners from the vertex
  // index.
  gpu::RenderPipeline pipeline = check(device.create_render_pipeline(
      {"sample",
       layout,
       {module, "main_vertex", {}, {}},
       {},
       {},
       {},
       gpu::FragmentState{module, "main_fragment", {}, {gpu::ColorTargetState{gpu::TextureFormat::Rgba8Unorm}}}}));
  // The texture is first drawn into and then copied from, and each use has to be declared when it
  // is created.
  gpu::Texture target = check(device.create_texture({"target",
                                                     {binding.width, binding.height, 1},
                                                     1,
                                                     1,
                                                     gpu::TextureDimension::D2,
                                                     gpu::TextureFormat::Rgba8Unorm,
                                                     gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
                                                     {}}));
  gpu::TextureView target_view = check(target.create_view());
  std::uint32_t row = binding.width * 4;
  // Rows in a texture-to-buffer copy must start at multiples of the alignment, so the row length
  // is rounded up. With an alignment of 256, a row of 3 pixels or 12 bytes becomes (12 + 255) /
  // 256 * 256 = 256.
  std::uint32_t padded = (row + gpu::kCopyBytesPerRowAlignment - 1) / gpu::kCopyBytesPerRowAlignment *
                         gpu::kCopyBytesPerRowAlignment;
  // The padded row is widened to 64 bits before the multiplication, so the size is not cut to 32
  // bits.
  gpu::Buffer read_back = check(device.create_buffer({"read-back", std::uint64_t{padded} * binding.height,
                                                      gpu::BufferUsage::MapRead | gpu::BufferUsage::CopyDst, false}));
  gpu::CommandEncoder encoder = check(device.create_command_encoder());
  {
    // The pass lives in a scope of its own so that it has ended before the copy is recorded; the
    // encoder takes no other commands while a pass is open.
    gpu::RenderPass pass = check(encoder.begin_render_pass(
        {"sample",
         {gpu::RenderPassColorAttachment{target_view, std::nullopt, gpu::LoadOp::Clear, gpu::Color::transparent()}},
         {}}));
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, binding.bind_group);
    // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3). This one triangle covers the
    // whole target, so every pixel is sampled once, at its centre.
    pass.draw(3);
  }
  check(encoder.copy_texture_to_buffer({target}, read_back, {0, padded, binding.height},
                                       {binding.width, binding.height, 1}));
  gpu::SubmissionIndex index = check(queue.submit(check(encoder.finish())));
  bool mapped = false;
  // The callback writes to a local variable by reference, so it has to run before this function
  // returns. The poll below waits for the submission and gives it the chance to run.
  read_back.map_async(gpu::MapMode::Read, 0, read_back.size(),
                      [&](base::Result<void, gpu::Error> result) { mapped = result.has_value(); });
  check(device.poll(gpu::Maintain::wait_for(index)));
  // Starts as zeros without padding. If the mapping fails these zeros are returned, and the
  // comparison with the opaque test image fails as well.
  std::vector<std::uint8_t> out(std::size_t{row} * binding.height);
  if (!mapped) {
    ADD_FAILURE() << "the read-back buffer was not mapped";
    return out;
  }
  std::span<std::byte> range = read_back.mapped_range();
  for (std::uint32_t y = 0; y < binding.height; ++y) {
    // Row y starts at y * padded in the buffer but at y * row in the result, so copying row by row
    // leaves the padding behind.
    std::memcpy(out.data() + std::size_t{y} * row, range.data() + std::size_t{y} * padded, row);
  }
  // Only after the last copy, since the mapped range must not be used once the buffer is unmapped.
  read_back.unmap();
  return out;
}

// Sets up a device without a window or surface, so these tests need no X server.
class TextureBindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    gpu::Instance instance = renderer::gpu_context::create_instance(gpu::Backends::all());
    auto adapter = instance.request_adapter();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use device_
    // without checking it.
    ASSERT_TRUE(adapter) << adapter.error().message;
    auto device = renderer::gpu_context::request_device(*adapter, gpu::Limits::defaults());
    ASSERT_TRUE(device) << device.error().message;
    device_.emplace(std::move(*device));
  }
  std::optional<renderer::gpu_context::DeviceAndQueue> device_;
};

TEST_F(TextureBindingTest, ImagesSampleBackThroughTheSharedLayout) {
  struct Case {
    std::uint32_t width, height;
  };
  // The single pixel is the smallest image. The 3 by 2 one has unequal sides and more than one
  // row, so swapped dimensions or a wrong row offset would show.
  for (Case c : {Case{1, 1}, Case{3, 2}}) {
    svg::Image image = svg::Image::create(c.width, c.height).value();
    // Multiplying by the odd number 17 and keeping the low 8 bits gives up to 256 bytes that all
    // differ, so a misplaced byte is noticed. The first pixel starts 5, 22, 39.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(17 * i + 5);
    // Every fourth byte is the alpha. At 255 the colours are the same bytes with straight and with
    // premultiplied alpha.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    auto binding = renderer::gpu_context::create_texture_bind_group(device_->device, device_->queue, image, "image");
    ASSERT_TRUE(binding) << binding.error().message;
    EXPECT_EQ(binding->width, c.width);
    EXPECT_EQ(binding->height, c.height);
    EXPECT_EQ(binding->texture.width(), c.width);
    EXPECT_EQ(binding->texture.format(), gpu::TextureFormat::Rgba8Unorm);
    // Sampled at texel centres, linear filtering gives each texel back.
    EXPECT_EQ(sample(device_->device, device_->queue, *binding), image.pixels) << c.width << "x" << c.height;
  }
}

TEST_F(TextureBindingTest, ImageWhoseBytesDoNotMatchItsSizeIsRefused) {
  svg::Image image = svg::Image::create(4, 4).value();
  // Takes one pixel off the data, 60 bytes instead of 64, while width and height still say 4 by 4.
  image.pixels.resize(4 * 4 * 4 - 4);
  auto binding = renderer::gpu_context::create_texture_bind_group(device_->device, device_->queue, image, "short");
  ASSERT_FALSE(binding);
  // The mismatch is reported as a validation error in the returned result, so the caller can
  // handle it like other failures.
  EXPECT_EQ(binding.error().gpu_kind, gpu::ErrorKind::Validation) << binding.error().message;
}

}  // namespace
}  // namespace morvath::testing
