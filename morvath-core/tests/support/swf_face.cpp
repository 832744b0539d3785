/*
 * Turns a short movie spec into the bytes of an SWF file, and plays a GPU whose every step
 * succeeds or fails as the test has set. The factory hands out contexts that point back to it:
 * they read their errors there and note the requested sizes there. A device must be granted before
 * a backend can be made.
 */
#include "support/swf_face.hpp"

#include "swf/write/swf_file.hpp"

namespace morvath::testing {
namespace {

class FakeGpuContext final : public renderer::swf::SwfGpuContext {
public:
  explicit FakeGpuContext(FakeGpu& gpu) : gpu_(&gpu) {}
  RendererResult<void> request_device() override {
    if (gpu_->device_error) return std::unexpected(*gpu_->device_error);
    device_ = true;
    return {};
  }
  Result<std::unique_ptr<render::RenderBackend>> create_backend(std::uint32_t width, std::uint32_t height) override {
    // Checked before the size is noted, so a call out of order leaves no entry in backend_sizes.
    if (!device_) return std::unexpected(Error{ErrorKind::Gpu, "the backend was asked for before the device"});
    // Noted before backend_error is looked at, so failed attempts are recorded too.
    gpu_->backend_sizes.emplace_back(width, height);
    if (gpu_->backend_error) return std::unexpected(Error{ErrorKind::Gpu, *gpu_->backend_error});
    auto backend = std::make_unique<render::testing::RecordingRenderBackend>(
        render::ViewportDimensions{width, height, 1.0});
    // The raw pointer is taken before ownership moves to the caller; it dangles once the caller
    // destroys the backend.
    gpu_->backend = backend.get();
    return std::unique_ptr<render::RenderBackend>(std::move(backend));
  }

private:
  // Not owned: the FakeGpu must outlive its contexts.
  FakeGpu* gpu_;
  bool device_ = false;
};

}  // namespace

std::vector<std::uint8_t> write_movie(const MovieSpec& wanted) {
  ::swf::Header header;
  header.compression = ::swf::Compression::None;
  header.version = wanted.version;
  // A pixel is 20 twips, so 550 by 400 pixels become 11000 by 8000.
  header.stage_size = ::swf::Rectangle{::swf::Twips(0), ::swf::Twips(wanted.width_px * 20), ::swf::Twips(0),
                                       ::swf::Twips(wanted.height_px * 20)};
  header.frame_rate = ::swf::Fixed8::from_raw(wanted.frame_rate_raw);
  header.num_frames = wanted.frames;
  std::vector<::swf::Tag> tags;
  if (wanted.background) tags.emplace_back(::swf::SetBackgroundColor{*wanted.background});
  tags.insert(tags.end(), wanted.first_frame_tags.begin(), wanted.first_frame_tags.end());
  if (!wanted.first_frame_actions.empty()) tags.emplace_back(::swf::DoAction{wanted.first_frame_actions});
  // The tags above all come before the first ShowFrame, so frames after the first add nothing.
  for (std::uint16_t i = 0; i < wanted.frames; ++i) tags.emplace_back(::swf::ShowFrame{});
  tags.emplace_back(::swf::End{});
  auto file = ::swf::write::write_swf(header, tags);
  if (!file) std::abort();
  return std::move(*file);
}

RendererResult<std::unique_ptr<renderer::swf::SwfGpuContext>> FakeGpu::create_context(
    gpu::Backends backends, const std::shared_ptr<platform::Window>&) {
  // Recorded before the refusals are searched, so sets without an adapter are listed as well.
  contexts.push_back(backends);
  for (const auto& [set, error] : no_adapter) {
    if (set == backends) return std::unexpected(error);
  }
  return std::make_unique<FakeGpuContext>(*this);
}

}  // namespace morvath::testing
