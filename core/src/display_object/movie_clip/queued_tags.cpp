/*
 * Collects the display tags that frames queue, by depth, and hands them back in stream order. A
 * list holds at most one removal and one placement, with the removal coming first. unqueue_removes
 * and unqueue_adds take out one kind and leave the other queued.
 */
#include "core/display_object/movie_clip/queued_tags.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/display_object/movie_clip/log_target.hpp"

namespace kestrune {

std::string describe(const QueuedTagAction& action) {
  return fmt::format("{}({})", action.kind == QueuedTagAction::Kind::Place ? "Place" : "Remove", action.version);
}

std::string describe(const QueuedTag& tag) {
  return fmt::format("QueuedTag {{ tag_type: {}, tag_start: {} }}", describe(tag.tag_type), tag.tag_start);
}

QueuedTagList::State QueuedTagList::state() const {
  if (remove_ && add_) return State::RemoveThenAdd;
  if (remove_) return State::Remove;
  if (add_) return State::Add;
  return State::None;
}

// With just a placement queued the first one wins; once a removal is queued as well, a later
// placement replaces the one before it.
void QueuedTagList::queue_add(const QueuedTag& tag) {
  if (add_ && !remove_) {
    base::log::warn(movie_clip_target, "Ignoring queued tag {} at same depth as {}", describe(tag), describe(*add_));
    return;
  }
  add_ = tag;
}

void QueuedTagList::queue_remove(const QueuedTag& tag) {
  if (remove_ && add_) {
    add_.reset();  // RemoveThenAdd(r, a) becomes Remove(r)
  } else if (add_) {
    add_.reset();  // the placement is cancelled
  } else {
    // There is no placement to cancel; a second removal replaces the first.
    remove_ = tag;
  }
}

std::optional<QueuedTag> QueuedTagList::take_add() { return std::exchange(add_, std::nullopt); }
std::optional<QueuedTag> QueuedTagList::take_remove() { return std::exchange(remove_, std::nullopt); }

namespace {

template <class Take>
QueuedTagEntries unqueue(QueuedTags& tags, Take take) {
  QueuedTagEntries taken;
  for (auto it = tags.begin(); it != tags.end();) {
    if (auto tag = take(it->second)) taken.emplace_back(it->first, *tag);
    // A list that still holds the other kind stays in the map.
    if (it->second.state() == QueuedTagList::State::None) {
      it = tags.erase(it);
    } else {
      ++it;
    }
  }
  // The map is keyed by depth, not by stream order: a tag at depth 5 and offset 40 must come
  // before one at depth 2 and offset 90.
  std::stable_sort(taken.begin(), taken.end(),
                   [](const auto& a, const auto& b) { return a.second.tag_start < b.second.tag_start; });
  return taken;
}

}  // namespace

QueuedTagEntries unqueue_adds(QueuedTags& tags) {
  return unqueue(tags, [](QueuedTagList& list) { return list.take_add(); });
}

QueuedTagEntries unqueue_removes(QueuedTags& tags) {
  return unqueue(tags, [](QueuedTagList& list) { return list.take_remove(); });
}

}  // namespace kestrune
