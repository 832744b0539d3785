#pragma once
// BitmapSource: how shape registration finds the bitmaps of bitmap fills by
// their 16-bit id (a library character id, or an index into a drawing's list).
#include <cstdint>
#include <optional>

#include "render/handles.hpp"

namespace render {

class RenderBackend;

struct BitmapSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const BitmapSize&) const = default;
};

class BitmapSource {
public:
  virtual ~BitmapSource() = default;
  virtual std::optional<BitmapSize> bitmap_size(std::uint16_t id) const = 0;
  // Registers the bitmap with the backend on first use.
  virtual std::optional<BitmapHandle> bitmap_handle(std::uint16_t id, RenderBackend& backend) = 0;
};

// The source of glyph shapes: it knows no bitmap.
class EmptyBitmapSource final : public BitmapSource {
public:
  std::optional<BitmapSize> bitmap_size(std::uint16_t) const override { return std::nullopt; }
  std::optional<BitmapHandle> bitmap_handle(std::uint16_t, RenderBackend&) override { return std::nullopt; }
};

}  // namespace render
