/*
 * Turns the text of an SVG face into a running clock renderer while a loading indicator is shown.
 * start sets up the GPU for a window and start_on takes one that is ready; both read the face and
 * go on to begin, which splits off the background, starts a worker and draws the first indicator
 * frame. The worker prepares a small background and the element renderers and sends them back
 * through a channel. poll, called repeatedly, draws the indicator until the result arrives and
 * then builds the renderer. prepare_for_size also serves later resizes.
 */
#include "morvath/renderer/svg/svg_preparation.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "gpu/format.hpp"
#include "morvath/metadata/parser.hpp"
#include "morvath/metadata/text_values.hpp"
#include "morvath/renderer/gpu_context/context.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/gpu_context/window_image.hpp"
#include "morvath/renderer/svg/svg_clock_renderer.hpp"
#include "morvath/svg/processor.hpp"
#include "morvath/svg/raster.hpp"
#include "render/gpu/target.hpp"

namespace morvath::renderer::svg {
namespace {

constexpr std::string_view kSvgPreparationLog = "morvath_core::renderer::svg::renderer";

// What the preview worker owns: copies of the texts and elements, the face's
// drawing (moved in; it goes on to the renderer with the preview) and shared
// handles to the GPU objects.
struct PreviewWork {
  Sender<PreviewMessage> sender;
  std::string background_svg;
  std::string face_svg;
  // May hold a parse error. It travels to the worker, which reports it like its own failures.
  Result<morvath::svg::Drawing> face_drawing;
  std::vector<metadata::ClockElement> elements;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float centre_x = 300;
  float centre_y = 300;
  gpu::Device device;
  gpu::Queue queue;
  std::shared_ptr<const SvgPipelines> pipelines;
  // Not owned; the clock must outlive the worker.
  const base::Clock* clock = nullptr;
  // Shared with the SvgPreparation, which sets it to end the work early.
  std::shared_ptr<std::atomic<bool>> stop;
};

void send(Sender<PreviewMessage>& sender, PreviewMessage message) {
  // A receiver that has gone no longer wants the result; the message is freed here.
  if (!sender.send(std::move(message)))
    base::log::debug(kSvgPreparationLog, "Preparation result dropped: nobody waits for it");
}

// Runs on the worker thread and sends exactly one message, a Preview or an error, before it
// returns. poll depends on this: a channel closed without a message is taken as a crash.
void preview_worker(PreviewWork work) {
  auto background = morvath::svg::raster::parse_svg(work.background_svg);
  if (!background) {
    send(work.sender, RendererError::other(fmt::format("Failed to parse SVG: {}", background.error())));
    return;
  }
  std::optional<SizedBackground> sized;
  auto sized_background = [&](SizedBackground& ready) { sized = std::move(ready); };
  std::vector<std::unique_ptr<element::ElementRenderer>> renderers;
  if (!work.face_drawing) {
    send(work.sender, RendererError::other(fmt::format("Failed to parse SVG: {}", work.face_drawing.error())));
    return;
  }
  // The face's drawing was made on the main thread without the fonts its text may need.
  morvath::svg::raster::load_fonts_for(work.face_svg);
  const FaceAtSize face{*background,     *work.face_drawing, work.face_svg, work.device,   work.queue,
                        *work.pipelines, work.width,         work.height,   work.centre_x, work.centre_y};
  // OnFailure::Stop makes the first failed element end the preparation, so a Preview has all its
  // renderers. The raw stop pointer stays valid because work owns a share of the flag.
  auto prepared = prepare_for_size(face, renderers, work.elements, OnFailure::Stop, sized_background, *work.clock,
                                   work.stop.get());
  if (!prepared) {
    send(work.sender, std::move(prepared.error()));
    return;
  }
  // Both dereferences hold here: with OnFailure::Stop, prepare_for_size succeeds only after it has
  // called the callback with an image.
  send(work.sender, Preview{std::move(*sized->preview), std::move(renderers), sized->fitted_width, sized->fitted_height,
                            std::move(*work.face_drawing), std::move(*background)});
}

// Prefers the first format that is not sRGB, since the GPU converts colours when it writes to an
// sRGB target. From Bgra8UnormSrgb, Bgra8Unorm it picks the second. If all are sRGB it takes the
// first, and for an empty list Bgra8Unorm.
gpu::TextureFormat pick_format(const std::vector<gpu::TextureFormat>& formats) {
  for (gpu::TextureFormat format : formats) {
    if (!gpu::is_srgb(format)) return format;
  }
  return formats.empty() ? gpu::TextureFormat::Bgra8Unorm : formats.front();
}

}  // namespace

// Reads the source index once and shares it between the drawing and the metadata. A bad index, too
// many elements or bad metadata fail the call; a drawing that failed is kept as a result in the
// document, and the preview worker reports it.
Result<FaceDocument> FaceDocument::read(std::string text) {
  auto index = morvath::svg::SourceIndex::read(text, metadata::metadata_source_options());
  if (!index) return std::unexpected(index.error().within("Failed to parse SVG"));
  // Before the rasteriser reads the whole drawing: a face with far too many
  // elements is refused at once.
  OSTREL_TRY(metadata::check_element_count(*index));
  auto shared = std::make_shared<const morvath::svg::SourceIndex>(std::move(*index));
  auto drawing = morvath::svg::Drawing::from_index(text, shared);
  metadata::FaceMetadata metadata = OSTREL_TRY(metadata::read_metadata(*shared, drawing));
  return FaceDocument{std::move(text), std::move(shared), std::move(drawing), std::move(metadata)};
}

// Collects the ids that switched-off options hide. An option counts when its setting is explicitly
// false; an unset setting, or an option with another name, hides nothing.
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

// Gives the ids of the digits 0 to 9: the prefix "d" yields "d_0" to "d_9".
std::vector<std::string> glyph_ids(std::string_view prefix) {
  std::vector<std::string> ids;
  for (int digit = 0; digit < 10; ++digit) ids.push_back(fmt::format("{}_{}", prefix, digit));
  return ids;
}

// Lists the layers an element draws by itself, which must therefore not stay in the background. A
// sprite "hour" without glyphs uses its own id as prefix and gives "hour" and "hour_0" to
// "hour_9", 11 ids; with glyphs the digits take the glyph prefix and the marker makes it 12.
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

// An id may occur twice, for example when an element shares glyphs with another or is also hidden.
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

// Compares the element's own id. A hidden id that names a plain layer matches no element here and
// takes effect through the background text instead.
std::vector<metadata::ClockElement> remove_hidden_elements(std::vector<metadata::ClockElement> elements,
                                                           std::span<const std::string> hidden) {
  std::erase_if(elements, [&](const metadata::ClockElement& element) {
    return std::find(hidden.begin(), hidden.end(), element.id) != hidden.end();
  });
  return elements;
}

// Takes half the width and height of the first viewBox in the text: "0 0 400 200" gives (200,
// 100). The search is for the exact spelling with a double quote. If it is missing, unclosed or
// does not have four parts, the answer is (300, 300); a number that cannot be read gives 300 for
// its own axis.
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

// Cuts the element layers and the hidden layers out of the face, so that moving parts are not also
// painted into the background. elements must still include the hidden ones, because their digit
// layers are found through them.
BackgroundSvg make_background_svg(const FaceDocument& face, std::span<const metadata::ClockElement> elements,
                                  std::span<const std::string> hidden) {
  std::vector<std::string> ids = collect_layer_ids(elements, hidden);
  BackgroundSvg background;
  background.text = morvath::svg::processor::remove_elements(face.text, *face.index, ids);
  std::tie(background.centre_x, background.centre_y) = view_box_centre(background.text);
  return background;
}

// Rasterises a preview of the background, hands it to background_ready, then prepares the
// elements. With entries in create it makes new renderers and appends them; with none it prepares
// the existing ones again for a new size. on_failure decides whether an error ends the call or is
// logged and passed over.
RendererResult<void> prepare_for_size(const FaceAtSize& face,
                                      std::vector<std::unique_ptr<element::ElementRenderer>>& renderers,
                                      std::span<const metadata::ClockElement> create, OnFailure on_failure,
                                      const std::function<void(SizedBackground&)>& background_ready,
                                      const base::Clock& clock, const std::atomic<bool>* stop) {
  SizedBackground sized;
  std::tie(sized.fitted_width, sized.fitted_height) = morvath::svg::raster::fitted_size(face.background, face.width,
                                                                                        face.height);
  base::log::debug(kSvgPreparationLog, "Rendering preview background...");
  // A third of each side is about a ninth of the pixels: 1920 by 1080 becomes 640 by 360. The
  // lower bound of 1 matters for sides under 3 pixels, which would divide to 0.
  auto preview = morvath::svg::raster::rasterize(face.background, std::max<std::uint32_t>(face.width / 3, 1),
                                                 std::max<std::uint32_t>(face.height / 3, 1));
  if (preview) {
    sized.preview = std::move(*preview);
  } else if (on_failure == OnFailure::Stop) {
    // A face whose fitted background has no pixels cannot be shown at all.
    return std::unexpected(RendererError(preview.error()));
  } else {
    base::log::warn(kSvgPreparationLog, "Background preview failed: {}", preview.error());
  }
  // Comes before the element work, so the receiver can place the background first. The callback
  // may move the image out, but the fitted sizes are read again below and must survive it.
  background_ready(sized);

  base::log::debug(kSvgPreparationLog, "Creating element renderers...");
  // One glyph cache is shared by the elements of this call. Each call starts a new one, so glyph
  // sets made for another size are not reused.
  const element::ElementPrepareContext context{
      face.device,         face.queue,    &face.pipelines,
      &face.face_svg,      &face.face,    std::make_shared<element::GlyphSetCache>(),
      face.width,          face.height,   sized.fitted_width,
      sized.fitted_height, face.centre_x, face.centre_y};
  // With WarnAndGoOn a failure is logged and reported as success, so the loops below carry on with
  // the next element.
  auto prepare = [&](element::ElementRenderer& renderer) -> RendererResult<void> {
    auto prepared = renderer.prepare(context);
    if (prepared || on_failure == OnFailure::Stop) return prepared;
    base::log::warn(kSvgPreparationLog, "Failed to re-prepare renderer on resize: {}", prepared.error().message);
    return {};
  };
  for (const auto& element : create) {
    // Looked at between elements, so one already being prepared is finished first. Relaxed order
    // is enough because the flag publishes no other data.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      return std::unexpected(RendererError::other("Preparation stopped"));
    }
    base::log::debug(kSvgPreparationLog, "  Creating renderer for element '{}'", element.id);
    const auto started = clock.now();
    auto renderer = OSTREL_TRY(element::create_element_renderer(element, clock));
    OSTREL_TRY(prepare(*renderer));
    // Appended after it is prepared, so the list does not gain a renderer whose preparation ended
    // the call.
    renderers.push_back(std::move(renderer));
    base::log::debug(kSvgPreparationLog, "  Element '{}' prepared in {}", element.id,
                     format_duration(clock.now() - started));
  }
  // For a new face without elements the list is empty too, and the loop does nothing.
  if (create.empty()) {
    for (auto& renderer : renderers) OSTREL_TRY(prepare(*renderer));
  }
  return {};
}

SvgPreparation::SvgPreparation(FaceGpu gpu, const base::Clock& clock, Timing timing)
    : timing_(std::move(timing)), gpu_(std::move(gpu)), clock_(&clock) {}

// The order matters: the flag must be set before the join, or the wait would last until the worker
// had prepared all its elements.
SvgPreparation::~SvgPreparation() {
  stop_->store(true, std::memory_order_relaxed);
  receiver_.reset();
  workers_.join_all();
}

// Parses the face and works out which layers the settings hide. No GPU is needed, so a bad file
// fails before any device is created.
RendererResult<SvgPreparation::ShownFace> SvgPreparation::read_face(std::string face_svg, const Settings& settings,
                                                                    Timing& timing) {
  base::log::debug(kSvgPreparationLog, "Parsing metadata...");
  auto document = FaceDocument::read(std::move(face_svg));
  if (!document) return std::unexpected(RendererError(document.error()));
  ShownFace face{std::move(*document), {}};
  face.hidden = hidden_option_ids(face.document.metadata.options, settings);
  if (settings.background_color) {
    // SVG faces draw their own background; say so rather than ignore the setting silently.
    base::log::info(kSvgPreparationLog,
                    "The background color setting applies to SWF faces; this SVG face keeps its own background");
  }
  timing.phase("metadata parse");
  const auto& elements = face.document.metadata.elements;
  if (!elements.empty()) {
    base::log::info(kSvgPreparationLog, "Found {} clock elements in metadata", elements.size());
    for (const auto& element : elements) {
      base::log::debug(kSvgPreparationLog, "  - {}: {}", element.id, metadata::debug_text(element.transform));
    }
  } else {
    base::log::info(kSvgPreparationLog, "No clock elements found in metadata - rendering as static SVG");
  }
  return face;
}

// Reads the face, sets up the GPU for the window and goes on in begin. The logo is rasterised on a
// second thread meanwhile, and a logo that fails leaves still empty without failing the start.
RendererResult<std::unique_ptr<SvgPreparation>> SvgPreparation::start(std::string face_svg, const Settings& settings,
                                                                      const std::shared_ptr<platform::Window>& window,
                                                                      const base::Clock& clock) {
  base::log::debug(kSvgPreparationLog, "Using SVG content: {} bytes", face_svg.size());
  Timing timing("Startup", clock);
  ShownFace face = OSTREL_TRY(read_face(std::move(face_svg), settings, timing));

  // The indicator's first picture is rasterised while the GPU starts: on a
  // software driver both take tens of milliseconds, and neither needs the other.
  // A window whose size changes meanwhile has its logo rasterised again.
  std::optional<LoadingLogo> still;
  Workers early;
  const platform::PhysicalSize early_size = window->inner_size();
  early.spawn([&still, width = std::max<std::uint32_t>(early_size.width, 1),
               height = std::max<std::uint32_t>(early_size.height, 1)] {
    if (auto logo = LoadingLogo::still(width, height)) still = std::move(*logo);
  });

  gpu_context::GpuContext context = OSTREL_TRY(gpu_context::create_context(gpu::Backends::all(), window));
  gpu_context::DeviceAndQueue device = OSTREL_TRY(
      gpu_context::request_device(context.adapter, gpu::Limits::defaults(), gpu_context::cache_folder()));
  // Asked for again, since the window may have changed size while the GPU was starting.
  const platform::PhysicalSize size = window->inner_size();
  gpu::SurfaceCapabilities capabilities = context.surface.capabilities(context.adapter);
  gpu::SurfaceConfiguration configuration;
  configuration.usage = gpu::TextureUsage::RenderAttachment;
  // Frames of a fade start from a copy of the layers below the fading digit.
  if (gpu::contains(capabilities.usages, gpu::TextureUsage::CopyDst)) {
    configuration.usage = configuration.usage | gpu::TextureUsage::CopyDst;
  }
  // The pipelines are built for this format too, and held layers are created in it, so that copies
  // between them and the surface are possible.
  configuration.format = pick_format(capabilities.formats);
  // A window without area is treated as one pixel, because a surface cannot be configured with a
  // zero size.
  configuration.width = std::max<std::uint32_t>(size.width, 1);
  configuration.height = std::max<std::uint32_t>(size.height, 1);
  if (!capabilities.present_modes.empty()) configuration.present_mode = capabilities.present_modes.front();
  if (!capabilities.alpha_modes.empty()) configuration.alpha_mode = capabilities.alpha_modes.front();
  configuration.desired_maximum_frame_latency = 2;
  if (auto configured = context.surface.configure(device.device, configuration); !configured) {
    return std::unexpected(
        RendererError::from_gpu(RendererError::Kind::NoAdapter, "Failed to create surface", configured.error()));
  }
  std::shared_ptr<render::gpu::RenderTarget> window_image = gpu_context::window_image_target(
      context, window, device.device, configuration.format, configuration.width, configuration.height);
  timing.phase("GPU initialisation");
  // Must come before still is read: until the thread has ended, it may be writing to it.
  early.join_all();
  return begin(std::move(face),
               FaceGpu{std::move(device.device), std::move(device.queue), std::move(context.surface), configuration,
                       std::move(window_image)},
               std::move(timing), clock, std::move(still));
}

// The same start for GPU objects that exist already. Their configuration must hold the real size
// and format, since begin builds everything from it; no logo is rasterised ahead.
RendererResult<std::unique_ptr<SvgPreparation>> SvgPreparation::start_on(std::string face_svg, const Settings& settings,
                                                                         FaceGpu gpu, const base::Clock& clock) {
  Timing timing("Startup", clock);
  ShownFace face = OSTREL_TRY(read_face(std::move(face_svg), settings, timing));
  return begin(std::move(face), std::move(gpu), std::move(timing), clock);
}

// Builds the pipelines, the indicator and the worker. The returned object already has its worker
// running and one indicator frame attempted; the caller goes on with poll.
RendererResult<std::unique_ptr<SvgPreparation>> SvgPreparation::begin(ShownFace face, FaceGpu gpu, Timing timing,
                                                                      const base::Clock& clock,
                                                                      std::optional<LoadingLogo> still) {
  base::log::debug(kSvgPreparationLog, "Creating render pipeline...");
  std::shared_ptr<const SvgPipelines> pipelines = OSTREL_TRY(
      SvgPipelines::create(gpu.device, gpu.configuration.format));
  base::log::debug(kSvgPreparationLog, "Pipeline created");
  timing.phase("pipeline creation");

  // Read before gpu is moved into the preparation below.
  const std::uint32_t width = gpu.configuration.width;
  const std::uint32_t height = gpu.configuration.height;
  std::unique_ptr<SvgPreparation> preparation(new SvgPreparation(std::move(gpu), clock, std::move(timing)));
  SvgPreparation& self = *preparation;
  self.pipelines_ = std::move(pipelines);
  self.indicator_ = std::make_unique<LoadingIndicator>(width, height, self.gpu_.device, self.gpu_.queue,
                                                       self.gpu_.surface, self.pipelines_, clock);
  if (still) self.indicator_->offer_logo(std::move(*still));

  const std::vector<metadata::ClockElement>& elements = face.document.metadata.elements;
  // Must run before the hidden elements are removed: it needs them to find their digit layers, and
  // the next use of the list moves it away.
  BackgroundSvg background = make_background_svg(face.document, elements, face.hidden);
  self.background_svg_ = std::move(background.text);
  self.centre_x_ = background.centre_x;
  self.centre_y_ = background.centre_y;
  self.elements_ = remove_hidden_elements(std::move(face.document.metadata.elements), face.hidden);
  // A copy, because the original text is moved to the worker below while the renderer will need
  // one for later resizes.
  self.face_svg_ = face.document.text;

  auto [sender, receiver] = channel<PreviewMessage>();
  // The work is held by a shared pointer: the drawing it owns cannot be copied,
  // and a thread's function must be.
  auto work = std::make_shared<PreviewWork>(
      PreviewWork{std::move(sender), self.background_svg_, std::move(face.document.text),
                  std::move(face.document.drawing), self.elements_, width, height, self.centre_x_, self.centre_y_,
                  self.gpu_.device, self.gpu_.queue, self.pipelines_, &clock, self.stop_});
  // If no thread starts, the preparation is destroyed here and the caller gets the error instead.
  if (!self.workers_.spawn([work] { preview_worker(std::move(*work)); })) {
    return std::unexpected(RendererError::other("Failed to start the SVG preparation thread"));
  }
  self.receiver_ = std::move(receiver);
  // The indicator's first frame is drawn while the worker prepares the face: on
  // a software driver each costs tens of milliseconds, and neither needs the other.
  self.draw_indicator();
  return preparation;
}

// A failed indicator frame is logged and nothing more, since the face can still be prepared
// without it.
void SvgPreparation::draw_indicator() {
  if (auto drawn = indicator_->render_frame(); !drawn) {
    base::log::debug(kSvgPreparationLog, "Loading indicator frame not drawn: {}", drawn.error().message);
  }
}

std::optional<base::Clock::Monotonic> SvgPreparation::last_indicator_frame() const {
  return indicator_ ? indicator_->last_frame() : std::nullopt;
}

// Never waits for the worker. It gives NotReady while there is no result, then once an error or
// the finished renderer. The receiver is dropped with that answer, so later calls return NotReady
// without drawing.
FacePreparation::Poll SvgPreparation::poll() {
  if (!receiver_) return NotReady{};
  auto received = receiver_->try_receive();
  if (std::holds_alternative<Empty>(received)) {
    draw_indicator();
    return NotReady{};
  }
  // The sender went away without a message. preview_worker sends one on each of its return paths,
  // so it must have ended some other way.
  if (std::holds_alternative<Disconnected>(received)) {
    receiver_.reset();
    return RendererError::other("Renderer preparation panicked");
  }
  PreviewMessage message = std::move(std::get<PreviewMessage>(received));
  receiver_.reset();
  if (auto* error = std::get_if<RendererError>(&message)) return std::move(*error);
  auto* preview = std::get_if<Preview>(&message);
  // The message type can also carry FullSize, which the renderer's own worker sends and which has
  // no place here.
  if (preview == nullptr) return RendererError::other("Renderer preparation panicked");

  timing_.phase("preview preparation");
  timing_.total();
  // The quad has covered the whole window since the pipelines were created. The renderer's
  // constructor does not write it, so it is fitted here before the first face frame. The lower
  // bound of 1 keeps a zero height from being a divisor.
  const Quad quad = letterbox_quad(
      static_cast<float>(gpu_.configuration.width) / static_cast<float>(gpu_.configuration.height),
      static_cast<float>(preview->fitted_width) /
          static_cast<float>(std::max<std::uint32_t>(preview->fitted_height, 1)));
  if (auto written = gpu_.queue.write_buffer(pipelines_->vertex_buffer, 0, std::as_bytes(std::span(quad))); !written) {
    base::log::warn(kSvgPreparationLog, "Failed to place the background: {}", written.error().message);
  }
  auto background = gpu_context::create_texture_bind_group(gpu_.device, gpu_.queue, preview->image, "Background");
  if (!background) return std::move(background.error());

  // Hands everything over to the renderer. The GPU handles are copied because the indicator in
  // this object was built on them, while the texts and drawings are moved out. The workers go too,
  // so from here on the renderer joins the thread. The pipelines must be the ones the elements
  // were prepared with.
  SvgClockParts parts{gpu_.device,
                      gpu_.queue,
                      gpu_.surface,
                      gpu_.window_image,
                      gpu_.configuration,
                      pipelines_,
                      std::move(face_svg_),
                      std::move(background_svg_),
                      std::move(preview->face),
                      std::move(preview->background),
                      centre_x_,
                      centre_y_,
                      preview->fitted_width,
                      preview->fitted_height,
                      std::move(preview->renderers),
                      std::move(*background),
                      std::move(workers_)};
  return std::unique_ptr<ClockRenderer>(std::make_unique<SvgClockRenderer>(std::move(parts), *clock_));
}

}  // namespace morvath::renderer::svg
