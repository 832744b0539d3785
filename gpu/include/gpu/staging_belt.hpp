#pragma once
// A staging belt: uploads many small blocks of data into GPU buffers through a
// few large host-visible chunks, recording one copy per block into an encoder.
// write_buffer while recording, finish before submitting, recall afterwards so
// that chunks the GPU is done with are used again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "gpu/buffer.hpp"
#include "gpu/command_encoder.hpp"
#include "gpu/error.hpp"

namespace gpu {

class Device;

class StagingBelt {
public:
  explicit StagingBelt(std::uint64_t chunk_size);
  StagingBelt(StagingBelt&&) noexcept;
  StagingBelt& operator=(StagingBelt&&) noexcept;
  ~StagingBelt();

  // Room for `size` bytes (a multiple of 4) that are copied to `target` at
  // `offset` (a multiple of 4) by a copy recorded now in `encoder`. Fill the span
  // before the encoder is submitted.
  base::Result<std::span<std::byte>, Error> write_buffer(CommandEncoder& encoder, const Buffer& target,
                                                         std::uint64_t offset, std::uint64_t size,
                                                         const Device& device);
  // Closes the chunks written so far; call before submitting the encoder.
  void finish();
  // Makes closed chunks whose copies the GPU has finished available again.
  void recall();

  std::size_t chunk_count() const;  // every chunk the belt owns

private:
  struct Chunk;
  std::uint64_t chunk_size_;
  std::vector<std::shared_ptr<Chunk>> active_;
  std::vector<std::shared_ptr<Chunk>> closed_;
  std::vector<std::shared_ptr<Chunk>> free_;
};

}  // namespace gpu
