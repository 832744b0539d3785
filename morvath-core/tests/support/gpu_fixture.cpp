/*
 * Gives tests a real GPU device, a texture to draw on and a way to read the pixels back. A test
 * usually makes a target, draws into it and reads it into an image whose pixels it then checks.
 * Set-up creates the device before the pipelines that depend on it, and notes the number of
 * validation messages so that tear-down can require that none were added. Drawing and reading each
 * record and submit their own command buffer, on the one queue.
 */
#include "support/gpu_fixture.hpp"

#include <fmt/format.h>

#include <cstring>

namespace morvath::renderer::svg::testing {

// Each ASSERT leaves this function at once, and the test body is then not run. TearDown still is,
// which is why it asks whether there is a device.
void SvgGpuTest::SetUp() {
  instance_.emplace(gpu::InstanceDescriptor{gpu::Backends::all(), gpu::InstanceFlags::Validation});
  auto adapter = instance_->request_adapter();
  ASSERT_TRUE(adapter) << adapter.error().message;
  auto made = adapter->request_device({"svg face test", gpu::Features::None, gpu::Limits::defaults()});
  ASSERT_TRUE(made) << made.error().message;
  device_.emplace(made->first);
  queue_.emplace(made->second);
  auto pipelines = SvgPipelines::create(*device_, kTargetFormat);
  ASSERT_TRUE(pipelines) << pipelines.error().message;
  pipelines_ = *pipelines;
  // Taken last, so messages raised during set-up are not charged to the test.
  messages_before_ = gpu::validation_message_count();
}

void SvgGpuTest::TearDown() {
  // Waits for work still under way, so that messages it causes are in before the count is
  // compared.
  if (device_) (void)device_->poll(gpu::Maintain::wait());
  EXPECT_EQ(gpu::validation_message_count(), messages_before_) << "the validation layers reported problems";
}

// One mip level and one sample. The usages match the two things done with it: draw renders into it
// and read copies out of it.
gpu::Texture SvgGpuTest::target(std::uint32_t width, std::uint32_t height) {
  auto texture = device().create_texture({"target",
                                          {width, height, 1},
                                          1,
                                          1,
                                          gpu::TextureDimension::D2,
                                          kTargetFormat,
                                          gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
                                          {}});
  EXPECT_TRUE(texture) << texture.error().message;
  return *texture;
}

morvath::svg::Image SvgGpuTest::read(const gpu::Texture& texture) {
  const std::uint32_t row = texture.width() * 4;
  // Rows in the buffer must start at multiples of the alignment, so the row length is rounded up.
  // With an alignment of 256, a texture 100 pixels wide has rows of 400 bytes, padded to 512.
  const std::uint32_t padded = (row + gpu::kCopyBytesPerRowAlignment - 1) / gpu::kCopyBytesPerRowAlignment *
                               gpu::kCopyBytesPerRowAlignment;
  auto buffer = device().create_buffer({"read-back", std::uint64_t{padded} * texture.height(),
                                        gpu::BufferUsage::MapRead | gpu::BufferUsage::CopyDst, false});
  EXPECT_TRUE(buffer);
  auto encoder = device().create_command_encoder();
  EXPECT_TRUE(encoder);
  EXPECT_TRUE(encoder->copy_texture_to_buffer({texture, 0, {0, 0, 0}}, *buffer, {0, padded, texture.height()},
                                              {texture.width(), texture.height(), 1}));
  auto index = queue().submit(*encoder->finish());
  EXPECT_TRUE(index);
  bool mapped = false;
  // The callback writes to a local variable, so it has to run before this function returns. The
  // poll that follows waits for the copy's submission, and mapped is looked at only after that.
  buffer->map_async(gpu::MapMode::Read, 0, buffer->size(),
                    [&](base::Result<void, gpu::Error> result) { mapped = result.has_value(); });
  (void)device().poll(gpu::Maintain::wait_for(*index));
  EXPECT_TRUE(mapped);
  // The image has no padding between rows and starts out zeroed, so it stays all zero if the
  // mapping fails.
  morvath::svg::Image image{texture.width(), texture.height(),
                            std::vector<std::uint8_t>(std::size_t{row} * texture.height())};
  std::span<std::byte> range = buffer->mapped_range();
  if (mapped && !range.empty()) {
    for (std::uint32_t y = 0; y < texture.height(); ++y) {
      // Copies the real bytes of a row and leaves its padding behind; source and destination
      // therefore advance by different steps.
      std::memcpy(image.pixels.data() + std::size_t{y} * row, range.data() + std::size_t{y} * padded, row);
    }
  }
  buffer->unmap();
  return image;
}

// The context keeps the addresses of the text and the drawing, so both must outlive it; a
// temporary string would not do.
element::ElementPrepareContext SvgGpuTest::context(const std::string& svg_text, const morvath::svg::Drawing& drawing,
                                                   std::uint32_t width, std::uint32_t height) {
  // The smaller ratio makes the whole drawing fit. A 100 x 100 drawing in a 200 x 150 window gets
  // the scale 1.5 and a fitted size of 150 x 150, with fractions cut off. The centre stays in the
  // drawing's own units, here 50, 50.
  const float scale = std::min(static_cast<float>(width) / drawing.width(),
                               static_cast<float>(height) / drawing.height());
  element::ElementPrepareContext context{device(), queue(), pipelines_.get(), &svg_text, &drawing};
  context.window_width = width;
  context.window_height = height;
  context.fitted_width = static_cast<std::uint32_t>(drawing.width() * scale);
  context.fitted_height = static_cast<std::uint32_t>(drawing.height() * scale);
  context.centre_x = drawing.width() / 2;
  context.centre_y = drawing.height() / 2;
  return context;
}

void SvgGpuTest::draw(const gpu::Texture& texture, const std::function<void(gpu::RenderPass&)>& record) {
  auto view = texture.create_view();
  ASSERT_TRUE(view);
  auto encoder = device().create_command_encoder();
  ASSERT_TRUE(encoder);
  {
    // The pass lives in an inner scope so that it has ended before the encoder is finished.
    // Loading clears to black, so each draw wipes what an earlier one left in the texture.
    auto pass = encoder->begin_render_pass(
        {"test", {gpu::RenderPassColorAttachment{*view, std::nullopt, gpu::LoadOp::Clear, gpu::Color::black()}}, {}});
    ASSERT_TRUE(pass) << pass.error().message;
    // The shared buffers are bound before the callback runs, so it needs to set only a pipeline
    // and its own state.
    pass->set_vertex_buffer(0, pipelines_->vertex_buffer);
    pass->set_index_buffer(pipelines_->index_buffer, gpu::IndexFormat::Uint16);
    record(*pass);
  }
  auto commands = encoder->finish();
  ASSERT_TRUE(commands);
  ASSERT_TRUE(queue().submit(std::move(*commands)));
}

void SvgGpuTest::draw_element(const gpu::Texture& texture, element::ElementRenderer& renderer, const ClockTime& time) {
  draw(texture, [&](gpu::RenderPass& pass) {
    // The renderer names the kind of pipeline it needs but does not bind it, so this must come
    // before its render call.
    pass.set_pipeline(pipelines_->pipeline(renderer.pipeline_kind()));
    renderer.render(pass, time);
  });
}

// Widened to int, so that near can subtract channels and get negative differences.
std::array<int, 4> at(const morvath::svg::Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The tolerance is inclusive and holds for each channel alone: with 2, a channel of 100 matches 98
// to 102, and one channel outside its range is enough to fail.
bool near(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance) {
  for (int c = 0; c < 4; ++c) {
    if (std::abs(actual[c] - expected[c]) > tolerance) return false;
  }
  return true;
}

std::string describe(const std::array<int, 4>& p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

}  // namespace morvath::renderer::svg::testing
