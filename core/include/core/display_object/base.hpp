#pragma once
// DisplayObjectBase: the data every display object carries, first in each
// kind's record: links, transform with its cached decomposition, filters and
// the bitmap cache (behind one borrow flag, the filter cell), name, depth and
// the flag word.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/display_object/kind.hpp"
#include "core/runtime/backend/audio.hpp"
#include "gc/gc.hpp"
#include "render/filters.hpp"
#include "render/handles.hpp"
#include "render/matrix.hpp"
#include "swf/types.hpp"
#include "wstr/buf.hpp"

namespace kestrune {

struct PerspectiveProjection {
  double field_of_view = 0.0;
  double center_x = 0.0;
  double center_y = 0.0;
  bool operator==(const PerspectiveProjection&) const = default;
};

// 0 Normal, 1 Layer ... 13 HardLight, 14 Shader.
enum class DisplayBlendMode : std::uint8_t {
  Normal = 0,
  Layer,
  Multiply,
  Screen,
  Lighten,
  Darken,
  Difference,
  Add,
  Subtract,
  Invert,
  Alpha,
  Erase,
  Overlay,
  HardLight,
  Shader,
};
// SWF codes 0 and 1 are Normal, 2..14 Layer..HardLight; others are Normal.
DisplayBlendMode blend_mode_from_swf(std::uint8_t code);

// The offscreen cache of an object; the texture is shared between copies.
// A new state has every field zero or empty, so its first drawing refreshes it.
struct BitmapCacheState {
  render::Matrix drawn_matrix;  // a..d the texture was drawn with; NaN in a marks it stale
  render::BitmapHandle texture;
  std::int32_t draw_offset_x = 0;  // whole pixels, the filter-grown area's top-left
  std::int32_t draw_offset_y = 0;
  std::uint32_t texture_width = 0;
  std::uint32_t texture_height = 0;
  std::uint32_t drawn_width = 0;  // the bounds' size in whole pixels when last drawn
  std::uint32_t drawn_height = 0;
  bool oversize_reported = false;  // the too-large warning was given for this state
};

// Three fields behind one run-time borrow flag: a write while borrowed, or a
// read while written, is a broken invariant.
class FilterCell {
public:
  struct Data {
    render::PixelBenderShaderHandle blend_shader;
    std::vector<render::Filter> filters;
    std::optional<BitmapCacheState> bitmap_cache;
  };
  class Read {
  public:
    explicit Read(const FilterCell& cell);
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    const Data* operator->() const { return &cell_.data_; }

  private:
    const FilterCell& cell_;
  };
  class Write {
  public:
    explicit Write(FilterCell& cell);
    ~Write();
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    Data* operator->() const { return &cell_.data_; }

  private:
    FilterCell& cell_;
  };

  FilterCell() = default;
  FilterCell(const FilterCell&) = delete;
  FilterCell& operator=(const FilterCell&) = delete;
  Read borrow() const { return Read(*this); }
  Write borrow_mut() { return Write(*this); }
  explicit FilterCell(Data data) : data_(std::move(data)) {}

private:
  Data data_;
  mutable std::int32_t borrows_ = 0;  // -1: written
};

class DisplayObjectNode;

// A copyable handle: kind tag and the object. Same object when both agree.
struct DisplayObject {
  DisplayObjectKind kind;
  gc::Gc<DisplayObjectNode> node;

  const DisplayObjectNode& get() const { return *node; }
  DisplayObjectNode& write(gc::Mutation& mc) const;
  friend bool operator==(const DisplayObject& a, const DisplayObject& b) {
    return a.kind == b.kind && a.node == b.node;
  }
  void trace(gc::Tracer& tracer) const;
};

struct DisplayObjectBase {
  std::optional<PerspectiveProjection> perspective_projection;
  std::optional<DisplayObject> parent;
  swf::ColorTransform color_transform;
  std::optional<DisplayObject> masker;
  std::optional<DisplayObject> maskee;
  swf::Rectangle next_scroll_rect = render::invalid_rectangle();
  swf::Rectangle scaling_grid = render::invalid_rectangle();
  FilterCell filter_cell;
  std::optional<wstr::WString> name;
  render::Matrix matrix;
  double rotation = 0.0;
  double scale_x = 100.0;
  double scale_y = 100.0;
  double skew = 0.0;
  std::int32_t depth = 0;
  std::int32_t clip_depth = 0;
  SoundTransform sound_transform;
  std::uint32_t flags = display_flags::visible;
  std::optional<swf::Rectangle> scroll_rect;
  std::uint16_t place_frame = 0;
  std::uint16_t ratio = 0;
  DisplayBlendMode blend_mode = DisplayBlendMode::Normal;
  std::optional<swf::Color> opaque_background;
  // The render list block last holding this object: a hint its container
  // checks before use, never followed on its own.
  mutable const void* render_block = nullptr;

  DisplayObjectBase() = default;
  DisplayObjectBase(const DisplayObjectBase&) = delete;
  DisplayObjectBase& operator=(const DisplayObjectBase&) = delete;
  DisplayObjectBase(DisplayObjectBase&&) = delete;

  // A base for an instance made from a library prototype: filters copied, the
  // shader and the cache texture shared, every other field copied.
  void clone_from(const DisplayObjectBase& prototype);

  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
  void set(std::uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

  // The cached rotation, scales and skew from the matrix (does not set the flag).
  void cache_scale_rotation();
  // Whether the list changed; a change rechecks the bitmap cache.
  bool set_filters(std::vector<render::Filter> filters);
  // A cache state exists exactly while filters or cacheAsBitmap ask for one.
  void recheck_bitmap_cache();
};

}  // namespace kestrune
