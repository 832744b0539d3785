#pragma once
// Pixel Bender shaders on the GPU: a parsed shader compiled once into its two
// modules, layouts, parameter buffers and a pipeline per (sample count, target
// format), and a run that draws one full-target quad with it, recorded into
// the caller's encoder. A movie supplies the shader and its arguments, so a
// run that cannot be carried out is an error value and draws nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "gpu/staging_belt.hpp"
#include "render/error.hpp"
#include "render/handles.hpp"
#include "render/pixel_bender.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

class Descriptors;

// Only selects whether samples outside a texture read as transparent black
// (filters and blends) or clamp to its edge (shader jobs).
enum class ShaderMode : std::uint8_t { ShaderJob, Filter };

class PixelBenderGpuShader final : public TypedHandle<PixelBenderGpuShader, PixelBenderShaderHandleImpl> {
public:
  // "Failed to compile shader: ..." when the translation or a module fails.
  static base::Result<std::shared_ptr<PixelBenderGpuShader>, Error> create(const ::gpu::Device& device,
                                                                            PixelBenderShader shader);
  std::string debug() const override;

  // The pipeline drawing into targets of this sample count and format, made
  // on first request and kept.
  base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> pipeline(const ::gpu::Device& device,
                                                                    std::uint32_t sample_count,
                                                                    ::gpu::TextureFormat format);
  std::size_t pipeline_count() const { return pipelines_.size(); }

  // True the first time a failed run of this shader is reported, so a movie
  // that runs a broken shader every frame logs it once.
  bool first_failure_report() { return !std::exchange(failure_reported_, true); }

  const PixelBenderShader& shader() const { return shader_; }

  // The shader's own upload belt, held by one run at a time: a run starting
  // while another holds it is a broken invariant of the single-threaded backend.
  class BeltBorrow {
  public:
    explicit BeltBorrow(PixelBenderGpuShader& shader);
    BeltBorrow(const BeltBorrow&) = delete;
    BeltBorrow& operator=(const BeltBorrow&) = delete;
    ~BeltBorrow() { shader_.belt_borrowed_ = false; }
    ::gpu::StagingBelt& belt() { return shader_.staging_belt_; }

  private:
    PixelBenderGpuShader& shader_;
  };

  ::gpu::BindGroupLayout bind_group_layout;
  ::gpu::PipelineLayout pipeline_layout;
  ::gpu::Buffer float_parameters_buffer;
  std::uint64_t float_parameters_buffer_size = 16;
  ::gpu::Buffer int_parameters_buffer;
  std::uint64_t int_parameters_buffer_size = 16;
  ::gpu::Buffer zeroed_out_of_range_mode;

  struct Modules {
    ::gpu::ShaderModule vertex;
    std::string vertex_entry;
    ::gpu::ShaderModule fragment;
    std::string fragment_entry;
  };
  PixelBenderGpuShader(::gpu::BindGroupLayout group_layout, ::gpu::PipelineLayout pipeline_layout, Modules modules,
                       PixelBenderShader shader, ::gpu::Buffer floats, std::uint64_t floats_size, ::gpu::Buffer ints,
                       std::uint64_t ints_size, ::gpu::Buffer zeroed);

private:
  Modules modules_;
  PixelBenderShader shader_;
  std::map<std::pair<std::uint32_t, ::gpu::TextureFormat>, ::gpu::RenderPipeline> pipelines_;
  ::gpu::StagingBelt staging_belt_{8};
  // A run holds the belt from its first upload to the end of its recording.
  bool belt_borrowed_ = false;
  bool failure_reported_ = false;
};

namespace pixel_bender {

// 1 → r32float, 2 → rg32float, 3 and 4 → rgba32float; other counts:
// "Unsupported number of channels: {}".
base::Result<::gpu::TextureFormat, Error> texture_format_for_channels(std::uint32_t channels);

// The run's target and where its quad reads: the source texture's region that
// the texture coordinates span from the top-left corner to the bottom-right one.
struct RunTarget {
  const ::gpu::Texture& texture;
  ::gpu::RenderPassColorAttachment attachment;
  std::uint32_t sample_count = 1;
  FilterInput source;
  // The pixels the pass touches; all of the target when absent.
  std::optional<::gpu::PixelRect> area = std::nullopt;
};

// Records the uploads, the target copy an input may need and one render pass
// into `encoder`; they take effect when the caller submits it. Arguments are
// the movie's: a string value, an index past the parameters or naming a
// texture, an image without a texture, a bitmap of another backend, float
// pixels of a bad size or a handle of another backend fail the run before
// anything is recorded for its pass.
base::Result<void, Error> run_pixelbender_shader_impl(Descriptors& descriptors, const PixelBenderShaderHandle& shader,
                                                      ShaderMode mode,
                                                      std::span<const PixelBenderShaderArgument> arguments,
                                                      RunTarget target, ::gpu::CommandEncoder& encoder);

// Logs a failed run at error level as "{what}: {cause}", once per shader (once
// per process for a handle of another backend).
void report_failure(const PixelBenderShaderHandle& shader, std::string_view what, const Error& error);

// The texture an image input reads: a bitmap of this backend, or float pixels
// uploaded into a new texture ("Temporary PixelBender output texture").
base::Result<::gpu::Texture, Error> texture_for_input(const Descriptors& descriptors,
                                                      const PixelBenderImageTexture& input);

}  // namespace pixel_bender
}  // namespace render::gpu
