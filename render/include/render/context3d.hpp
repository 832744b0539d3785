#pragma once
// The renderer's side of a Stage3D context as the render interface sees it,
// and the placement of a context's presented image in the frame.
#include <cstdint>
#include <optional>

#include "render/handles.hpp"
#include "render/transform.hpp"

namespace render {

// In the script names' order.
enum class Context3DProfile : std::uint8_t {
  Baseline,
  BaselineConstrained,
  BaselineExtended,
  Standard,
  StandardConstrained,
  StandardExtended,
};

class RenderContext3D {
public:
  virtual ~RenderContext3D() = default;
  virtual TypeId type_id() const = 0;
  virtual Context3DProfile profile() const = 0;
  // Whether the context has presented an image the frame should show.
  virtual bool should_render() const = 0;
  // The presented image.
  virtual BitmapHandle bitmap_handle() = 0;
};

// The transform of a Stage3D's image: the current transform with the stage's
// (x, y) pixel position, in twips (truncated, saturating, NaN as 0), mapped
// through its matrix and added to its translation.
Transform stage3d_layer_transform(const Transform& current, double x, double y);

}  // namespace render
