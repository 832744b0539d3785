#pragma once
// MovieClipReference: the MovieClip variant of avm1::Value. It names a clip by
// its path (level, instance names below the level's root, the full path text)
// and keeps a weak link to the clip's script object, so a value outlives the
// clip it was made for and re-finds a clip of the same path later.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/avm_string.hpp"
#include "common/string_interner.hpp"
#include "core/avm1/display_host.hpp"
#include "core/avm1/object.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm1 {

// The instance names are read from the full path when the reference is
// resolved, not kept apart: a reference is made for every clip value a script
// pushes, and a list of names per value would cost memory that grows with the
// depth of the clip.
struct MovieClipPath {
  std::int32_t level;
  AvmString full_path;
  // The instance names below the level's root, separated by "." (none for
  // the level itself).
  std::optional<wstr::WStr> names() const;
  void trace(gc::Tracer& tracer) const { tracer.trace(full_path); }
};

// A dotted path cut at its first "." into the level (the number after
// "_level", 0 when none) and the instance names after it.
MovieClipPath resolve_level_prefix(AvmString path);

// The weak link a reference keeps to its clip's script object.
using ClipObjectLink = gc::GcWeak<gc::CellObject<ObjectData>>;

class MovieClipReferenceData final : public gc::Object {
public:
  MovieClipReferenceData(MovieClipPath path, ClipObjectLink cached)
      : path(std::move(path)), cached_object(std::move(cached)) {}
  void trace(gc::Tracer& tracer) const override { tracer.trace(path); }

  MovieClipPath path;
  // The clip's own script object, set when the reference is made; cleared by
  // resolution once stale.
  ClipObjectLink cached_object;
};

class MovieClipReference {
public:
  explicit MovieClipReference(gc::Gc<MovieClipReferenceData> data) : data_(data) {}

  // A reference to the clip of a display-object script object, or nothing
  // (the clip-value conversion applied to objects before they are pushed).
  static std::optional<MovieClipReference> try_from_object(Activation& activation, Object object);
  // A reference with nothing cached, by the dotted path "_levelN.a.b".
  static MovieClipReference from_path(StringContext& sc, AvmString path);

  // The clip's script object, whether it came from the cache, and the clip.
  struct Resolved {
    Object object;
    bool from_cache;
    DisplayHandle display;
  };
  std::optional<Resolved> resolve(Activation& activation) const;
  // resolve(activation)'s clip into `clip`, and into `link` the cached link
  // it came through (null when it did not come from the cache, or came by
  // the rule of old versions). False when the reference resolves to nothing.
  bool resolve_linked(Activation& activation, DisplayHandle& clip, const ClipObjectLink*& link) const;
  AvmString to_path_string(Activation& activation) const;

  const MovieClipPath& path() const { return data_->path; }
  gc::Gc<MovieClipReferenceData> data() const { return data_; }

private:
  gc::Gc<MovieClipReferenceData> data_;
};

}  // namespace kestrune::avm1

template <>
struct gc::Trace<kestrune::avm1::MovieClipReference> {
  static void trace(gc::Tracer& tracer, kestrune::avm1::MovieClipReference ref) { tracer.trace(ref.data()); }
};
