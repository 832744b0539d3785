#pragma once
// The display tags an AVM2 clip's frame queues per depth: they are read
// again from their position in the clip's tag data when they are applied, so
// only the tag's kind, version and position are kept.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrune {

struct QueuedTagAction {
  enum class Kind : std::uint8_t { Place, Remove };
  Kind kind = Kind::Place;
  std::uint8_t version = 1;  // PlaceObject 1-4, RemoveObject 1-2
  friend bool operator==(const QueuedTagAction&, const QueuedTagAction&) = default;
};

struct QueuedTag {
  QueuedTagAction tag_type;
  std::uint64_t tag_start = 0;  // the tag body's offset in the clip's tag data
  friend bool operator==(const QueuedTag&, const QueuedTag&) = default;
};

// "Place(2)", "Remove(1)".
std::string describe(const QueuedTagAction& action);
// "QueuedTag { tag_type: Place(2), tag_start: 17 }".
std::string describe(const QueuedTag& tag);

// What is queued at one depth: nothing, one placement, one removal, or a
// removal followed by a placement.
class QueuedTagList {
public:
  enum class State : std::uint8_t { None, Add, Remove, RemoveThenAdd };

  State state() const;
  const std::optional<QueuedTag>& add() const { return add_; }
  const std::optional<QueuedTag>& remove() const { return remove_; }

  // A second placement at one depth keeps the first, with a warning.
  void queue_add(const QueuedTag& tag);
  // A removal cancels a queued placement.
  void queue_remove(const QueuedTag& tag);
  // Takes the placement out (RemoveThenAdd keeps its removal), or the removal
  // (RemoveThenAdd keeps its placement).
  std::optional<QueuedTag> take_add();
  std::optional<QueuedTag> take_remove();

private:
  std::optional<QueuedTag> remove_;
  std::optional<QueuedTag> add_;
};

using QueuedTags = std::map<std::int32_t, QueuedTagList>;
using QueuedTagEntries = std::vector<std::pair<std::int32_t, QueuedTag>>;

// Every placement (or removal) taken out of `tags`, entries left empty erased;
// in stream order (ascending tag_start, stable).
QueuedTagEntries unqueue_adds(QueuedTags& tags);
QueuedTagEntries unqueue_removes(QueuedTags& tags);

}  // namespace kestrune
