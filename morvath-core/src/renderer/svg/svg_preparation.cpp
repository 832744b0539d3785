#include "morvath/renderer/svg/svg_preparation.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "gpu/format.hpp"
#include "morvath/metadata/parser.hpp"
#include "morvath/metadata/text_values.hpp"
#include "morvath/renderer/gpu_context/context.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/svg_clock_renderer.hpp"
#include "morvath/svg/processor.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg {
namespace {

constexpr std::string_view kTarget = "morvath_core::renderer::svg::renderer";

void preview_worker(Sender<PreviewMessage> sender, std::string background_svg, std::string face_svg,
                    std::vector<metadata::ClockElement> elements, std::uint32_t width, std::uint32_t height,
                    float centre_x, float centre_y, gpu::Device device, gpu::Queue queue,
                    std::shared_ptr<const SvgPipelines> pipelines, const base::Clock* clock,
                    std::shared_ptr<std::atomic<bool>> stop) {
  auto drawing = morvath::svg::raster::parse_svg(background_svg);
  if (!drawing) {
    (void)sender.send(fmt::format("Failed to parse SVG: {}", drawing.error()));
    return;
  }
  auto [fitted_width, fitted_height] = fitted_size(*drawing, width, height);
  base::log::debug(kTarget, "Rendering preview background...");
  auto image = morvath::svg::raster::rasterize(background_svg, std::max<std::uint32_t>(width / 3, 1),
                                               std::max<std::uint32_t>(height / 3, 1));
  if (!image) {
    // A face whose fitted background has no pixels cannot be shown at all.
    (void)sender.send(std::move(image.error()));
    return;
  }
  base::log::debug(kTarget, "Creating element renderers...");
  auto renderers = create_element_renderers(face_svg, elements, device, queue, *pipelines, width, height, centre_x,
                                            centre_y, *clock, stop.get());
  if (!renderers) {
    (void)sender.send(std::move(renderers.error()));
    return;
  }
  (void)sender.send(Preview{std::move(*image), std::move(*renderers), fitted_width, fitted_height});
}

gpu::TextureFormat pick_format(const std::vector<gpu::TextureFormat>& formats) {
  for (gpu::TextureFormat format : formats) {
    if (!gpu::is_srgb(format)) return format;
  }
  return formats.empty() ? gpu::TextureFormat::Bgra8Unorm : formats.front();
}

}  // namespace

std::vector<std::string> hidden_option_ids(std::span<const metadata::ClockOption> options, const Settings& settings) {
  std::vector<std::string> hidden;
  for (const auto& option : options) {
    std::optional<bool> setting;
    if (option.name == "glass") setting = settings.glass;
    if (option.name == "seconds") setting = settings.seconds;
    if (setting == false) hidden.insert(hidden.end(), option.hide.begin(), option.hide.end());
  }
  return hidden;
}

std::vector<std::string> glyph_ids(std::string_view prefix) {
  std::vector<std::string> ids;
  for (int digit = 0; digit < 10; ++digit) ids.push_back(fmt::format("{}_{}", prefix, digit));
  return ids;
}

std::vector<std::string> element_layer_ids(const metadata::ClockElement& element) {
  std::vector<std::string> ids{element.id};
  if (const auto* rotate = std::get_if<metadata::Rotate>(&element.transform)) {
    if (rotate->pivot) ids.push_back(*rotate->pivot);
  } else if (const auto* sprite = std::get_if<metadata::Sprite>(&element.transform)) {
    std::vector<std::string> more = glyph_ids(sprite->glyphs ? std::string_view(sprite->glyphs->prefix) : element.id);
    ids.insert(ids.end(), more.begin(), more.end());
    if (sprite->glyphs) ids.push_back(sprite->glyphs->marker);
  }
  return ids;
}

std::vector<std::string> collect_layer_ids(std::span<const metadata::ClockElement> elements,
                                           std::span<const std::string> hidden) {
  std::vector<std::string> ids;
  for (const auto& element : elements) {
    std::vector<std::string> more = element_layer_ids(element);
    ids.insert(ids.end(), more.begin(), more.end());
  }
  ids.insert(ids.end(), hidden.begin(), hidden.end());
  return ids;
}

std::vector<metadata::ClockElement> remove_hidden_elements(std::vector<metadata::ClockElement> elements,
                                                           std::span<const std::string> hidden) {
  std::erase_if(elements, [&](const metadata::ClockElement& element) {
    return std::find(hidden.begin(), hidden.end(), element.id) != hidden.end();
  });
  return elements;
}

std::pair<float, float> view_box_centre(std::string_view svg) {
  constexpr std::string_view kAttribute = "viewBox=\"";
  const std::size_t at = svg.find(kAttribute);
  if (at == std::string_view::npos) return {300, 300};
  const std::size_t begin = at + kAttribute.size();
  const std::size_t end = svg.find('"', begin);
  if (end == std::string_view::npos) return {300, 300};
  std::vector<std::string_view> parts = metadata::split_whitespace(svg.substr(begin, end - begin));
  if (parts.size() != 4) return {300, 300};
  auto half = [](std::string_view part) {
    std::optional<float> value = metadata::read_float(part);
    return value ? *value / 2 : 300.0f;
  };
  return {half(parts[2]), half(parts[3])};
}

BackgroundSvg make_background_svg(const std::string& face_svg, std::span<const metadata::ClockElement> elements,
                                  std::span<const std::string> hidden) {
  std::vector<std::string> ids = collect_layer_ids(elements, hidden);
  BackgroundSvg background;
  if (auto cut = morvath::svg::processor::remove_elements(face_svg, ids)) {
    background.text = std::move(*cut);
  } else {
    base::log::warn(kTarget, "Clock elements stay in the background: {}", cut.error());
    background.text = face_svg;
  }
  std::tie(background.centre_x, background.centre_y) = view_box_centre(background.text);
  return background;
}

std::pair<std::uint32_t, std::uint32_t> fitted_size(const morvath::svg::Drawing& drawing, std::uint32_t width,
                                                    std::uint32_t height) {
  const float scale =
      std::min(static_cast<float>(width) / drawing.width(), static_cast<float>(height) / drawing.height());
  return {metadata::saturating_u32(drawing.width() * scale), metadata::saturating_u32(drawing.height() * scale)};
}

base::Result<std::vector<std::unique_ptr<element::ElementRenderer>>, std::string> create_element_renderers(
    const std::string& face_svg, std::span<const metadata::ClockElement> elements, const gpu::Device& device,
    const gpu::Queue& queue, const SvgPipelines& pipelines, std::uint32_t width, std::uint32_t height,
    float centre_x, float centre_y, const base::Clock& clock, const std::atomic<bool>* stop) {
  auto drawing = morvath::svg::raster::parse_svg(face_svg);
  if (!drawing) return std::unexpected(fmt::format("Failed to parse SVG: {}", drawing.error()));
  auto [fitted_width, fitted_height] = fitted_size(*drawing, width, height);
  element::ElementPrepareContext context{device,       queue,         &pipelines, &face_svg, &*drawing,
                                         std::make_shared<element::GlyphSetCache>(),
                                         width,        height,        fitted_width, fitted_height,
                                         centre_x,     centre_y};
  std::vector<std::unique_ptr<element::ElementRenderer>> renderers;
  for (const auto& element : elements) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return std::unexpected(std::string("Preparation stopped"));
    base::log::debug(kTarget, "  Creating renderer for element '{}'", element.id);
    const auto started = clock.now();
    auto renderer = OSTREL_TRY(element::create_element_renderer(element, clock));
    OSTREL_TRY(renderer->prepare(context));
    renderers.push_back(std::move(renderer));
    base::log::debug(kTarget, "  Element '{}' prepared in {}", element.id, format_duration(clock.now() - started));
  }
  return renderers;
}

SvgPreparation::SvgPreparation(FaceGpu gpu, const base::Clock& clock, Timing timing)
    : timing_(std::move(timing)), gpu_(std::move(gpu)), clock_(&clock) {}

SvgPreparation::~SvgPreparation() {
  stop_->store(true, std::memory_order_relaxed);
  receiver_.reset();
  workers_.join_all();
}

base::Result<SvgPreparation::FaceMetadata, RendererError> SvgPreparation::read_metadata(const std::string& face_svg,
                                                                                         const Settings& settings,
                                                                                         Timing& timing) {
  base::log::debug(kTarget, "Parsing metadata...");
  auto elements = metadata::parse_elements(face_svg);
  if (!elements) return std::unexpected(RendererError::other(elements.error()));
  auto options = metadata::parse_options(face_svg);
  if (!options) return std::unexpected(RendererError::other(options.error()));
  FaceMetadata metadata{std::move(*elements), hidden_option_ids(*options, settings)};
  timing.phase("metadata parse");
  if (!metadata.elements.empty()) {
    base::log::info(kTarget, "Found {} clock elements in metadata", metadata.elements.size());
    for (const auto& element : metadata.elements) {
      base::log::debug(kTarget, "  - {}: {}", element.id, metadata::debug_text(element.transform));
    }
  } else {
    base::log::info(kTarget, "No clock elements found in metadata - rendering as static SVG");
  }
  return metadata;
}

base::Result<std::unique_ptr<SvgPreparation>, RendererError> SvgPreparation::start(
    std::string face_svg, const Settings& settings, const std::shared_ptr<platform::Window>& window,
    const base::Clock& clock) {
  base::log::debug(kTarget, "Using SVG content: {} bytes", face_svg.size());
  Timing timing("Startup", clock);
  FaceMetadata metadata = OSTREL_TRY(read_metadata(face_svg, settings, timing));

  gpu_context::GpuContext context = OSTREL_TRY(gpu_context::create_context(gpu::Backends::all(), window));
  gpu_context::DeviceAndQueue device = OSTREL_TRY(gpu_context::request_device(context.adapter, gpu::Limits::defaults()));
  const platform::PhysicalSize size = window->inner_size();
  gpu::SurfaceCapabilities capabilities = context.surface.capabilities(context.adapter);
  gpu::SurfaceConfiguration configuration;
  configuration.usage = gpu::TextureUsage::RenderAttachment;
  configuration.format = pick_format(capabilities.formats);
  configuration.width = std::max<std::uint32_t>(size.width, 1);
  configuration.height = std::max<std::uint32_t>(size.height, 1);
  if (!capabilities.present_modes.empty()) configuration.present_mode = capabilities.present_modes.front();
  if (!capabilities.alpha_modes.empty()) configuration.alpha_mode = capabilities.alpha_modes.front();
  configuration.desired_maximum_frame_latency = 2;
  if (auto configured = context.surface.configure(device.device, configuration); !configured) {
    return std::unexpected(RendererError::no_adapter(fmt::format("Failed to create surface: {}", configured.error().message)));
  }
  timing.phase("GPU initialisation");
  return begin(std::move(face_svg), std::move(metadata),
               FaceGpu{std::move(device.device), std::move(device.queue), std::move(context.surface), configuration},
               std::move(timing), clock);
}

base::Result<std::unique_ptr<SvgPreparation>, RendererError> SvgPreparation::start_on(std::string face_svg,
                                                                                      const Settings& settings,
                                                                                      FaceGpu gpu,
                                                                                      const base::Clock& clock) {
  Timing timing("Startup", clock);
  FaceMetadata metadata = OSTREL_TRY(read_metadata(face_svg, settings, timing));
  return begin(std::move(face_svg), std::move(metadata), std::move(gpu), std::move(timing), clock);
}

base::Result<std::unique_ptr<SvgPreparation>, RendererError> SvgPreparation::begin(std::string face_svg,
                                                                                   FaceMetadata metadata, FaceGpu gpu,
                                                                                   Timing timing,
                                                                                   const base::Clock& clock) {
  base::log::debug(kTarget, "Creating render pipeline...");
  auto pipelines = SvgPipelines::create(gpu.device, gpu.configuration.format);
  if (!pipelines) return std::unexpected(RendererError::other(pipelines.error()));
  base::log::debug(kTarget, "Pipeline created");
  timing.phase("pipeline creation");

  const std::uint32_t width = gpu.configuration.width;
  const std::uint32_t height = gpu.configuration.height;
  std::unique_ptr<SvgPreparation> preparation(new SvgPreparation(std::move(gpu), clock, std::move(timing)));
  SvgPreparation& self = *preparation;
  self.pipelines_ = std::move(*pipelines);
  self.indicator_ = std::make_unique<LoadingIndicator>(width, height, self.gpu_.device, self.gpu_.queue,
                                                       self.gpu_.surface, self.pipelines_, clock);
  self.indicator_->render_frame();

  BackgroundSvg background = make_background_svg(face_svg, metadata.elements, metadata.hidden);
  self.background_svg_ = std::move(background.text);
  self.centre_x_ = background.centre_x;
  self.centre_y_ = background.centre_y;
  self.elements_ = remove_hidden_elements(std::move(metadata.elements), metadata.hidden);
  self.face_svg_ = std::move(face_svg);

  auto [sender, receiver] = channel<PreviewMessage>();
  const bool started = self.workers_.spawn(
      [sender = std::move(sender), background_svg = self.background_svg_, face = self.face_svg_,
       elements = self.elements_, width, height, centre_x = self.centre_x_, centre_y = self.centre_y_,
       device = self.gpu_.device, queue = self.gpu_.queue, pipelines = self.pipelines_, clock = &clock,
       stop = self.stop_]() mutable {
        preview_worker(std::move(sender), std::move(background_svg), std::move(face), std::move(elements), width,
                       height, centre_x, centre_y, std::move(device), std::move(queue), std::move(pipelines), clock,
                       std::move(stop));
      });
  if (!started) return std::unexpected(RendererError::other("Failed to start the SVG preparation thread"));
  self.receiver_ = std::move(receiver);
  return preparation;
}

std::optional<base::Clock::Monotonic> SvgPreparation::last_indicator_frame() const {
  return indicator_ ? indicator_->last_frame() : std::nullopt;
}

FacePreparation::Poll SvgPreparation::poll() {
  if (!receiver_) return NotReady{};
  auto received = receiver_->try_receive();
  if (std::holds_alternative<Empty>(received)) {
    indicator_->render_frame();
    return NotReady{};
  }
  if (std::holds_alternative<Disconnected>(received)) {
    receiver_.reset();
    return std::string("Renderer preparation panicked");
  }
  PreviewMessage message = std::move(std::get<PreviewMessage>(received));
  receiver_.reset();
  if (auto* error = std::get_if<std::string>(&message)) return std::move(*error);
  auto* preview = std::get_if<Preview>(&message);
  if (preview == nullptr) return std::string("Renderer preparation panicked");

  timing_.phase("preview preparation");
  timing_.total();
  const Quad quad = letterbox_quad(
      static_cast<float>(gpu_.configuration.width) / static_cast<float>(gpu_.configuration.height),
      static_cast<float>(preview->fitted_width) / static_cast<float>(std::max<std::uint32_t>(preview->fitted_height, 1)));
  (void)gpu_.queue.write_buffer(pipelines_->vertex_buffer, 0, std::as_bytes(std::span(quad)));
  auto background = gpu_context::create_texture_bind_group(gpu_.device, gpu_.queue, preview->image, "Background");
  if (!background) return background.error().message;

  SvgClockParts parts{gpu_.device,        gpu_.queue,       gpu_.surface,       gpu_.configuration,
                      pipelines_,         face_svg_,        background_svg_,    centre_x_,
                      centre_y_,          preview->fitted_width, preview->fitted_height,
                      std::move(preview->renderers), std::move(*background), std::move(workers_)};
  return std::unique_ptr<ClockRenderer>(std::make_unique<SvgClockRenderer>(std::move(parts), *clock_));
}

}  // namespace morvath::renderer::svg
