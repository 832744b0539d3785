#include "morvath/renderer/swf/unchanged_frame_filter.hpp"

#include <type_traits>

namespace morvath::renderer::swf {
namespace {

constexpr std::uint8_t kListEnd = 0xff;

}  // namespace

std::optional<FrameRecord> FrameRecord::of(::swf::Color clear, const render::CommandList& commands,
                                           const std::vector<render::BitmapCacheEntry>& cache_entries) {
  if (!cache_entries.empty()) return std::nullopt;
  FrameRecord record;
  record.entries_.push_back(Entry{.kind = kListEnd, .color = clear});
  if (!record.add(commands)) return std::nullopt;
  return record;
}

bool FrameRecord::add(const render::CommandList& commands) {
  for (const render::Command& command : commands.commands()) {
    Entry entry{.kind = static_cast<std::uint8_t>(command.index())};
    const bool comparable = std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, render::RenderBitmap>) {
            entry.handle = c.bitmap.get();
            held_.push_back(c.bitmap);
            entry.transform = c.transform;
            entry.flags = static_cast<std::uint8_t>((c.smoothing ? 0x10 : 0) | static_cast<std::uint8_t>(c.pixel_snapping));
          } else if constexpr (std::is_same_v<T, render::RenderShape>) {
            entry.handle = c.shape.get();
            held_.push_back(c.shape);
            entry.transform = c.transform;
          } else if constexpr (std::is_same_v<T, render::DrawRect> || std::is_same_v<T, render::DrawLine> ||
                               std::is_same_v<T, render::DrawLineRect>) {
            entry.color = c.color;
            entry.matrix = c.matrix;
          } else if constexpr (std::is_same_v<T, render::RenderAlphaMask>) {
            entries_.push_back(entry);
            if (!add(c.maskee)) return false;
            entry = Entry{.kind = kListEnd};
            entries_.push_back(entry);
            if (!add(c.masker)) return false;
            entry = Entry{.kind = kListEnd};
          } else if constexpr (std::is_same_v<T, render::Blend>) {
            // A shader blend's output depends on the shader's inputs, which the
            // list does not show.
            const auto* mode = std::get_if<::swf::BlendMode>(&c.mode);
            if (mode == nullptr) return false;
            entry.flags = static_cast<std::uint8_t>(*mode);
            entries_.push_back(entry);
            if (!add(c.commands)) return false;
            entry = Entry{.kind = kListEnd};
          } else if constexpr (std::is_same_v<T, render::RenderStage3D>) {
            // A Stage3D layer changes with its context's draws, not with the list.
            return false;
          }
          return true;
        },
        static_cast<const render::CommandVariant&>(command));
    if (!comparable) return false;
    entries_.push_back(entry);
  }
  return true;
}

void UnchangedFrameFilter::submit_frame(::swf::Color clear, render::CommandList commands,
                                        std::vector<render::BitmapCacheEntry> cache_entries) {
  const base::Clock::Monotonic now = clock_->now();
  std::optional<FrameRecord> record = FrameRecord::of(clear, commands, cache_entries);
  if (record && last_ && *record == *last_ && now - last_submit_ < kLongestHold) {
    ++skipped_;
    return;
  }
  last_ = std::move(record);
  last_submit_ = now;
  ++submitted_;
  inner_->submit_frame(clear, std::move(commands), std::move(cache_entries));
}

void UnchangedFrameFilter::set_viewport_dimensions(render::ViewportDimensions dimensions) {
  changed();
  inner_->set_viewport_dimensions(dimensions);
}

std::optional<render::SyncHandle> UnchangedFrameFilter::render_offscreen(render::BitmapHandle handle,
                                                                         render::CommandList commands,
                                                                         render::StageQuality quality,
                                                                         render::PixelRegion region) {
  changed();
  return inner_->render_offscreen(std::move(handle), std::move(commands), quality, region);
}

std::optional<render::SyncHandle> UnchangedFrameFilter::apply_filter(
    render::BitmapHandle source, std::uint32_t source_x, std::uint32_t source_y, std::uint32_t source_width,
    std::uint32_t source_height, render::BitmapHandle destination, std::int32_t dest_x, std::int32_t dest_y,
    render::Filter filter) {
  changed();
  return inner_->apply_filter(std::move(source), source_x, source_y, source_width, source_height,
                              std::move(destination), dest_x, dest_y, std::move(filter));
}

base::Result<void, render::Error> UnchangedFrameFilter::update_texture(const render::BitmapHandle& handle,
                                                                       render::Bitmap bitmap,
                                                                       render::PixelRegion region) {
  changed();
  return inner_->update_texture(handle, std::move(bitmap), region);
}

base::Result<std::unique_ptr<render::RenderContext3D>, render::Error> UnchangedFrameFilter::create_context3d(
    render::Context3DProfile profile) {
  changed();
  return inner_->create_context3d(profile);
}

void UnchangedFrameFilter::set_quality(render::StageQuality quality) {
  changed();
  inner_->set_quality(quality);
}

base::Result<render::PixelBenderOutput, render::Error> UnchangedFrameFilter::run_pixelbender_shader(
    render::PixelBenderShaderHandle shader, std::span<const render::PixelBenderShaderArgument> arguments,
    const render::PixelBenderTarget& target) {
  changed();
  return inner_->run_pixelbender_shader(std::move(shader), arguments, target);
}

}  // namespace morvath::renderer::swf
