#include "core/display_object/child_container.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune {

RenderList& ChildContainer::render_list_mut() {
  if (render_list_.use_count() > 1) render_list_ = std::make_shared<RenderList>(*render_list_);
  return *render_list_;
}

std::optional<std::size_t> ChildContainer::render_index_of(DisplayObject child) const {
  const auto& list = *render_list_;
  const auto it = std::find(list.begin(), list.end(), child);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

void ChildContainer::push_to_render_list(DisplayObject child) { render_list_mut().push_back(child); }

void ChildContainer::insert_into_render_list(std::size_t index, DisplayObject child) {
  if (index > render_list_->size()) base::fatal("render list position beyond its length");
  auto& list = render_list_mut();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), child);
}

bool ChildContainer::erase_from_render_list(DisplayObject child) {
  const auto index = render_index_of(child);
  if (!index) return false;
  auto& list = render_list_mut();
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

void ChildContainer::remove_depth_entry_of(DisplayObject child) {
  const auto it = depth_list.find(child.get().base.depth);
  if (it != depth_list.end() && it->second == child) depth_list.erase(it);
}

std::optional<DisplayObject> ChildContainer::child_at_depth(std::int32_t depth) const {
  const auto it = depth_list.find(depth);
  if (it == depth_list.end()) return std::nullopt;
  return it->second;
}

std::optional<DisplayObject> ChildContainer::child_by_name(wstr::WStr name, bool case_sensitive) const {
  const auto matches = [&](DisplayObject child) {
    const auto& own = child.get().base.name;
    if (!own) return false;
    return case_sensitive ? own->as_wstr().eq(name) : own->as_wstr().eq_ignore_case(name);
  };
  if (!has_pending_removals) {
    for (const auto& child : *render_list_)
      if (matches(child)) return child;
    return std::nullopt;
  }
  // The depth list is ordered by depth: the first match has the lowest depth.
  for (const auto& [depth, child] : depth_list)
    if (matches(child)) return child;
  return std::nullopt;
}

void ChildContainer::trace(gc::Tracer& tracer) const {
  for (const auto& [depth, child] : depth_list) child.trace(tracer);
  for (const auto& child : *render_list_) child.trace(tracer);
}

}  // namespace kestrune
