// Clip values: made from a clip's path and resolved again by path once the
// weakly cached object is gone.
#include "core/avm1/movie_clip_reference.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/number.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {

// Up to SWF 5 a non-clip stands for its nearest clip ancestor.
std::optional<DisplayHandle> nearest_clip(DisplayHost& host, DisplayHandle display) {
  std::optional<DisplayHandle> current = display;
  // The parent walk follows the display tree, which has no cycles; the bound
  // only guards against a broken host.
  for (int steps = 0; current && steps < 100000; ++steps) {
    if (host.kind(*current) == DisplayObjectKind::MovieClip) return current;
    current = host.avm1_parent(*current);
  }
  return std::nullopt;
}

}  // namespace

MovieClipPath resolve_level_prefix(AvmString full_path) {
  MovieClipPath path{0, full_path};
  const wstr::WStr text = full_path.as_wstr();
  const auto dot = text.find(static_cast<std::uint8_t>('.'));
  const wstr::WStr head = dot ? text.slice_to(*dot) : text;
  if (auto level_digits = head.strip_prefix(wstr::WStr::from_latin1("_level")))
    path.level = parse_i32_radix(*level_digits, 10).value_or(0);
  return path;
}

std::optional<wstr::WStr> MovieClipPath::names() const {
  const wstr::WStr text = full_path.as_wstr();
  const auto dot = text.find(static_cast<std::uint8_t>('.'));
  if (!dot) return std::nullopt;
  return text.slice_from(*dot + 1);
}

MovieClipReference MovieClipReference::from_path(StringContext& sc, AvmString path) {
  const AvmString copy = AvmString::new_wstr(sc.mc, path.as_wstr());
  return MovieClipReference(
      sc.mc.make<MovieClipReferenceData>(resolve_level_prefix(copy), gc::GcWeak<gc::CellObject<ObjectData>>()));
}

std::optional<MovieClipReference> MovieClipReference::try_from_object(Activation& activation, Object object) {
  DisplayHost& host = activation.context().display;
  // Every value pushed from a register passes here: plain objects leave on
  // their payload's kind.
  if (!is_display_kind(object.native_kind())) return std::nullopt;
  auto display = object.as_display_object();
  if (!display) return std::nullopt;
  if (!object.native_is(NativeKind::MovieClip)) {
    if (activation.swf_version() >= 6) return std::nullopt;
    display = nearest_clip(host, *display);
    if (!display) return std::nullopt;
  }
  const auto clip_object = host.avm1_object(*display);
  if (!clip_object) return std::nullopt;
  MovieClipPath path = resolve_level_prefix(host.path(activation.mc(), *display));
  auto data = activation.mc().make<MovieClipReferenceData>(std::move(path),
                                                           clip_object->cell().downgrade(activation.mc()));
  return MovieClipReference(data);
}

std::optional<MovieClipReference::Resolved> MovieClipReference::resolve(Activation& activation) const {
  DisplayHost& host = activation.context().display;
  const std::uint8_t v = activation.swf_version();
  if (auto cached = data_->cached_object.upgrade(activation.mc())) {
    const Object object{gc::GcCell<ObjectData>(*cached)};
    // The cached object is the clip's own (never a super object): its
    // payload names the clip.
    // The handle is read from the payload in place: an optional made by a
    // call and copied whole stalls on its read-back (see display_object).
    std::optional<DisplayHandle> display;
    {
      const auto data = object.cell().borrow();
      if (const DisplayHandle* shown = data->native.display_object_in()) display.emplace(*shown);
    }
    if (display && !host.is_removed(*display)) {
      if (v > 5) return Resolved{object, true, *display};
      if (const auto clip = nearest_clip(host, *display)) return Resolved{object, true, *clip};
      return std::nullopt;
    }
  }
  gc::Gc<MovieClipReferenceData>::write(activation.mc(), data_).cached_object = {};
  DisplayHandle current = host.get_or_create_level(activation, data_->path.level);
  if (const std::optional<wstr::WStr> names = data_->path.names()) {
    for (wstr::WStr segment : names->split('.')) {
      if (!is_container(host.kind(current))) break;
      auto child = host.child_by_name(current, segment, v >= 7);
      if (!child) return std::nullopt;
      current = *child;
    }
  }
  if (v <= 5) {
    auto clip = nearest_clip(host, current);
    if (!clip) return std::nullopt;
    current = *clip;
  }
  return Resolved{avm1_object_or_new(activation.context(), current), false, current};
}

bool MovieClipReference::resolve_linked(Activation& activation, DisplayHandle& clip,
                                        const ClipObjectLink*& link) const {
  const auto resolved = resolve(activation);
  if (!resolved) return false;
  clip = resolved->display;
  link = resolved->from_cache && activation.swf_version() > 5 ? &data_->cached_object : nullptr;
  return true;
}

AvmString MovieClipReference::to_path_string(Activation& activation) const {
  auto resolved = resolve(activation);
  if (!resolved) return activation.common().empty_string();
  if (resolved->from_cache) return activation.context().display.path(activation.mc(), resolved->display);
  return data_->path.full_path;
}

}  // namespace kestrune::avm1
