#pragma once
// RecordingContext3D: a Stage3D context for tests that keeps nothing on a GPU
// but refuses what the GPU context refuses (texture sides of 0 or past 4096,
// buffers past the device's 256 MiB, programs the AGAL reader rejects,
// uploads and draws past a buffer's end) and writes every call it gets as one
// line of stable text: "Context3D#1 Clear 0 0 0 1 1 0 4294967295". The
// resources it makes are numbered in order within the context
// ("IndexBuffer#1", "Texture#2"). Lines go to a shared log, which the
// backend that made the context (and whoever it lends the log to) reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/context3d.hpp"

namespace render::testing {

// The lines of every context a backend made, in the order they were written;
// `sink`, when set, also hears each line as it is written.
struct Context3DLog {
  std::vector<std::string> lines;
  std::function<void(std::string_view)> sink;
  void write(std::string line);
};

struct RecordingContext3DLimits {
  std::uint32_t max_texture_side = 4096;
  std::uint64_t max_buffer_bytes = 268435456;
};

class RecordingContext3D final : public RenderContext3D {
public:
  RecordingContext3D(std::uint32_t number, Context3DProfile profile, std::shared_ptr<Context3DLog> log,
                     RecordingContext3DLimits limits = {});

  TypeId type_id() const override { return type_id_of<RecordingContext3D>(); }
  Context3DProfile profile() const override { return profile_; }
  bool should_render() const override { return presented_; }
  BitmapHandle bitmap_handle() override { return image_; }

  IndexBuffer3DHandle create_index_buffer(std::uint32_t num_indices) override;
  VertexBuffer3DHandle create_vertex_buffer(std::uint32_t num_vertices, std::uint8_t data32_per_vertex) override;
  base::Result<Texture3DHandle, Error> create_texture(std::uint32_t width, std::uint32_t height,
                                                      Context3DTextureFormat format,
                                                      bool optimize_for_render_to_texture,
                                                      std::uint32_t streaming_levels) override;
  base::Result<Texture3DHandle, Error> create_cube_texture(std::uint32_t size, Context3DTextureFormat format,
                                                           bool optimize_for_render_to_texture,
                                                           std::uint32_t streaming_levels) override;
  base::Result<void, Program3DError> create_program(std::optional<Program3DHandle>& target,
                                                    std::span<const std::uint8_t> vertex_agal,
                                                    std::span<const std::uint8_t> fragment_agal) override;
  void process_command(Context3DCommand command) override;
  void present() override;

  // Lines this context wrote, and how many draws it accepted.
  std::size_t draws() const { return draws_; }

private:
  void write(std::string_view text);
  std::uint32_t next_number() { return ++counter_; }
  base::Result<Texture3DHandle, Error> make_texture(std::string_view what, std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t layers, Context3DTextureFormat format,
                                                    std::uint32_t streaming_levels);
  std::string run(const context3d_command::UploadToIndexBuffer& c);
  std::string run(const context3d_command::UploadToVertexBuffer& c);
  std::string run(const context3d_command::DrawTriangles& c);
  std::string run(const context3d_command::ConfigureBackBuffer& c);

  const std::uint32_t number_;
  const Context3DProfile profile_;
  std::shared_ptr<Context3DLog> log_;
  const RecordingContext3DLimits limits_;
  const std::string prefix_;  // "Context3D#1 "
  std::uint32_t counter_ = 0;
  std::size_t draws_ = 0;
  bool has_back_buffer_ = false;
  bool presented_ = false;
  BitmapHandle image_;
};

}  // namespace render::testing
