#pragma once
// A parsed SVG drawing: the rasteriser's tree for one text, with its size in
// canvas units and the source index that tells which element carries an id.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "morvath/error.hpp"
#include "morvath/svg/source_index.hpp"

struct _RsvgHandle;

namespace morvath::svg {

// A box in canvas coordinates (the drawing's width and height space, every
// transform applied).
struct Box {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  bool operator==(const Box&) const = default;
};

// A drawing is used by one thread at a time; it may move between threads.
// The most nodes (elements and texts, the clock metadata left out) a drawing
// may have. The rasteriser's tree costs some 2.3 KB and 30 us a node, and a
// face keeps two or three trees of its drawing (the face, its background, its
// isolated groups): 450,000 nodes took 1 GB and 15 s a tree. Real faces hold
// a few thousand.
inline constexpr std::size_t kMaxDrawingNodes = 25'000;

class Drawing {
public:
  // Reads `text`. The drawing's size is its width and height; a percentage (or a
  // missing one, which is 100%) is taken of the viewBox, or of 100 by 100 units
  // without one. A size that is not positive and finite is an error, as are the
  // source limits of SourceIndex and a drawing of more than kMaxDrawingNodes.
  [[nodiscard]] static Result<Drawing> parse(std::string_view text);
  // The same on an index already read from `text`, which the drawing shares.
  [[nodiscard]] static Result<Drawing> from_index(std::string_view text, std::shared_ptr<const SourceIndex> source);

  Drawing(Drawing&&) noexcept;
  Drawing& operator=(Drawing&&) noexcept;
  ~Drawing();

  float width() const { return width_; }
  float height() const { return height_; }
  const SourceIndex& source() const { return *source_; }

  // Whether the rasteriser drew an element with this id.
  bool has_node(std::string_view id) const;
  // The box of the element's geometry without strokes, or nullopt when no drawn
  // element has this id.
  std::optional<Box> object_box(std::string_view id) const;
  // The box of everything the element draws, strokes and filter regions included;
  // in `tree` (from isolate) when given.
  std::optional<Box> layer_box(std::string_view id, _RsvgHandle* tree = nullptr) const;

  struct HandleDeleter {
    void operator()(_RsvgHandle* handle) const;
  };
  using Handle = std::unique_ptr<_RsvgHandle, HandleDeleter>;

  // For the rasteriser: the tree is used by one thread at a time.
  _RsvgHandle* handle() const { return handle_.get(); }

  // A tree for drawing `element` alone, in which of its ancestors only the
  // transforms count: their opacity, clipping, masks and filters are switched
  // off (the element's own stay, as do the properties it inherits). Drawings
  // that use none of those effects get the main tree. Trees are kept per parent,
  // so that sibling groups (the ten glyphs of a set) share one.
  [[nodiscard]] Result<_RsvgHandle*> isolate(const SourceNode& element) const;

private:
  Drawing(Handle handle, std::string text, std::shared_ptr<const SourceIndex> source, float width, float height);

  Handle handle_;
  std::string text_;                                            // the source, kept for isolating elements
  mutable std::unordered_map<std::uint32_t, Handle> isolated_;  // by parent index
  std::shared_ptr<const SourceIndex> source_;
  float width_ = 0;
  float height_ = 0;
};

}  // namespace morvath::svg
