/*
 * Keeps a container's children in two orders: a map by depth, which callers edit directly, and a
 * drawing order cut into blocks, so that an insert or removal shifts one short run. The drawing
 * order is edited through set_render_child_at, insert_into_render_list and erase_at; they keep the
 * block sizes, the total count, the name index and the children's block hints in step, then call
 * changed(). Lookups go from an index to a block and offset, or from a child to its place by way
 * of its hint. Name lookups use the index unless removals are pending, when the depth map answers
 * instead.
 */
#include "core/display_object/child_container.hpp"

#include <algorithm>
#include <utility>

#include "base/fatal.hpp"
#include "core/display_object/display_object.hpp"
#include "wstr/utils.hpp"

namespace kestrune {

namespace {
// A block this long splits in two halves.
constexpr std::size_t kBlockSplit = 128;
// Beyond this many children of one name, finding the first in drawing order
// among them costs more than one pass over the drawing order.
constexpr std::size_t kRankedNamesakes = 16;
}  // namespace

// The blocks are cloned one by one, while the joined list is shared by pointer. The children's
// hints still name the source's blocks, so the first place_of in the copy misses the hint,
// searches the blocks and points the hint at the copy. Two containers that hold the same children
// take turns at the hint.
ChildContainer::ChildContainer(const ChildContainer& other)
    : depth_list(other.depth_list),
      has_pending_removals(other.has_pending_removals),
      mouse_children(other.mouse_children),
      is_avm2(other.is_avm2),
      tab_children(other.tab_children),
      sizes_(other.sizes_),
      count_(other.count_),
      flat_(other.flat_),
      names_(other.names_) {
  blocks_.reserve(other.blocks_.size());
  for (const auto& block : other.blocks_) blocks_.push_back(std::make_unique<Block>(*block));
}

// The copy is made in a temporary and then moved in, so the old content stays whole if cloning a
// block throws.
ChildContainer& ChildContainer::operator=(const ChildContainer& other) {
  if (this != &other) *this = ChildContainer(other);
  return *this;
}

// The blocks move with their children's hints; the source is left empty.
ChildContainer::ChildContainer(ChildContainer&& other) noexcept
    : depth_list(std::move(other.depth_list)),
      has_pending_removals(other.has_pending_removals),
      mouse_children(other.mouse_children),
      is_avm2(other.is_avm2),
      tab_children(other.tab_children),
      blocks_(std::move(other.blocks_)),
      sizes_(std::move(other.sizes_)),
      count_(std::exchange(other.count_, 0)),
      flat_(std::move(other.flat_)),
      names_(std::move(other.names_)) {
  other.blocks_.clear();
  other.sizes_.clear();
  // The standard library leaves a moved-from map in an unspecified state; clearing it makes the
  // name index agree with the count of zero.
  other.names_.clear();
}

ChildContainer& ChildContainer::operator=(ChildContainer&& other) noexcept {
  // Without this test a self-move would go on to clear its own blocks and names.
  if (this == &other) return *this;
  depth_list = std::move(other.depth_list);
  has_pending_removals = other.has_pending_removals;
  mouse_children = other.mouse_children;
  is_avm2 = other.is_avm2;
  tab_children = other.tab_children;
  blocks_ = std::move(other.blocks_);
  other.blocks_.clear();
  sizes_ = std::move(other.sizes_);
  other.sizes_.clear();
  count_ = std::exchange(other.count_, 0);
  flat_ = std::move(other.flat_);
  names_ = std::move(other.names_);
  other.names_.clear();
  return *this;
}

// Joins the blocks at the first request while flat_ is null, then hands out the same list until
// flat_ is null again. The total count lets the joined list be allocated once.
const std::shared_ptr<const RenderList>& ChildContainer::flat() const {
  if (!flat_) {
    auto list = std::make_shared<RenderList>();
    list->reserve(count_);
    for (const auto& block : blocks_) list->insert(list->end(), block->children.begin(), block->children.end());
    flat_ = std::move(list);
  }
  return flat_;
}

// Takes block sizes off the index until the rest falls inside a block: with sizes 64, 70 and 10,
// index 100 gives block 1, offset 36. The loop has no end test because the sizes add up to count_,
// which the index is below.
ChildContainer::Place ChildContainer::place_of_index(std::size_t index) const {
  if (index >= count_) base::fatal("render list position beyond its length");
  for (std::size_t b = 0;; ++b) {
    const std::size_t size = sizes_[b];
    if (index < size) return {b, index};
    index -= size;
  }
}

// The inverse of place_of_index: block 1, offset 36 after a first block of 64 gives 36 + 64 = 100.
std::size_t ChildContainer::index_of_place(Place place) const {
  std::size_t index = place.offset;
  for (std::size_t b = 0; b < place.block; ++b) index += sizes_[b];
  return index;
}

// The child's block hint is only compared with this container's blocks; a
// hint that misses (another container's, or a stale one) falls back to a
// search of every block.
std::optional<ChildContainer::Place> ChildContainer::place_of(DisplayObject child) const {
  const auto find_in = [&](std::size_t b) -> std::optional<Place> {
    const auto& list = blocks_[b]->children;
    const auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) return std::nullopt;
    return Place{b, static_cast<std::size_t>(it - list.begin())};
  };
  const void* hint = child.get().base.render_block;
  for (std::size_t b = 0; b < blocks_.size(); ++b)
    if (blocks_[b].get() == hint) {
      // A matching block that lacks the child ends the hint search, and the full search below
      // takes over.
      if (const auto place = find_in(b)) return place;
      break;
    }
  for (std::size_t b = 0; b < blocks_.size(); ++b)
    if (const auto place = find_in(b)) {
      // Repairs the hint, so that the next lookup of this child searches a single block.
      child.get().base.render_block = blocks_[b].get();
      return place;
    }
  return std::nullopt;
}

DisplayObject ChildContainer::render_child_at(std::size_t index) const {
  const Place place = place_of_index(index);
  return blocks_[place.block]->children[place.offset];
}

void ChildContainer::set_render_child_at(std::size_t index, DisplayObject child) {
  const Place place = place_of_index(index);
  Block& block = *blocks_[place.block];
  const DisplayObject previous = block.children[place.offset];
  // The old child leaves the name index under the name it has now. Its own hint is left as it is,
  // since place_of looks inside the block before it believes a hint.
  unindex_name(previous, previous.get().base.name);
  block.children[place.offset] = child;
  index_name(child);
  child.get().base.render_block = &block;
  changed();
}

// Both children are read first, because the first write overwrites a slot. Between the writes b
// stands in both slots and is in the name index twice; the second write takes one of those entries
// out again.
void ChildContainer::swap_render_children(std::size_t first, std::size_t second) {
  const DisplayObject a = render_child_at(first), b = render_child_at(second);
  set_render_child_at(first, b);
  set_render_child_at(second, a);
}

// The target index counts positions after the removal: moving index 1 to 3 in A B C D gives A C D
// B. The erase can drop a whole block, so the target is looked up afresh by the insert.
void ChildContainer::move_render_child(std::size_t from, std::size_t to) {
  if (from == to) return;
  const Place place = place_of_index(from);
  const DisplayObject child = blocks_[place.block]->children[place.offset];
  erase_at(place);
  insert_into_render_list(to, child);
}

std::optional<std::size_t> ChildContainer::render_index_of(DisplayObject child) const {
  const auto place = place_of(child);
  if (!place) return std::nullopt;
  return index_of_place(*place);
}

void ChildContainer::push_to_render_list(DisplayObject child) { insert_into_render_list(count_, child); }

void ChildContainer::insert_into_render_list(std::size_t index, DisplayObject child) {
  if (index > count_) base::fatal("render list position beyond its length");
  // The comparison is strict, so an index on a block boundary appends to the earlier block: with
  // sizes 64 and 70, index 64 is offset 64 of the first block and index 65 is offset 1 of the
  // second.
  std::size_t b = 0, offset = index;
  while (b < sizes_.size() && offset > sizes_[b]) offset -= sizes_[b++];
  // Reached only when there are no blocks yet, since an index up to count_ otherwise stops inside
  // one.
  if (b == blocks_.size()) {
    blocks_.push_back(std::make_unique<Block>());
    sizes_.push_back(0);
  }
  Block& block = *blocks_[b];
  block.children.insert(block.children.begin() + static_cast<std::ptrdiff_t>(offset), child);
  child.get().base.render_block = &block;
  index_name(child);
  ++sizes_[b];
  ++count_;
  // At 128 children the first 64 stay and the other 64 go to a new block right behind. The
  // reference to the old block stays valid when blocks_ grows, because each block is its own
  // allocation.
  if (block.children.size() >= kBlockSplit) {
    auto upper = std::make_unique<Block>();
    const auto half = block.children.begin() + static_cast<std::ptrdiff_t>(kBlockSplit / 2);
    upper->children.assign(half, block.children.end());
    block.children.erase(half, block.children.end());
    // Without new hints the moved children would each cost a search of all blocks at their next
    // lookup.
    for (const auto& moved : upper->children) moved.get().base.render_block = upper.get();
    sizes_[b] = static_cast<std::uint32_t>(block.children.size());
    // sizes_ and blocks_ run in parallel and must gain and lose entries at the same position.
    sizes_.insert(sizes_.begin() + static_cast<std::ptrdiff_t>(b) + 1, static_cast<std::uint32_t>(upper->children.size()));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
  }
  changed();
}

void ChildContainer::erase_at(Place place) {
  auto& list = blocks_[place.block]->children;
  const DisplayObject child = list[place.offset];
  unindex_name(child, child.get().base.name);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(place.offset));
  // An emptied block is dropped at once, so no block in the list is empty. Short neighbours are
  // not merged.
  if (--sizes_[place.block] == 0) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(place.block));
    sizes_.erase(sizes_.begin() + static_cast<std::ptrdiff_t>(place.block));
  }
  --count_;
  changed();
}

bool ChildContainer::erase_from_render_list(DisplayObject child) {
  const auto place = place_of(child);
  if (!place) return false;
  erase_at(*place);
  return true;
}

void ChildContainer::remove_depth_entry_of(DisplayObject child) {
  const auto it = depth_list.find(child.get().base.depth);
  // Another child may have taken over this depth in the meantime; its entry must stay.
  if (it != depth_list.end() && it->second == child) depth_list.erase(it);
}

std::optional<DisplayObject> ChildContainer::child_at_depth(std::int32_t depth) const {
  const auto it = depth_list.find(depth);
  if (it == depth_list.end()) return std::nullopt;
  return it->second;
}

namespace {
// A child without a name matches nothing, not even an empty name, while a child whose name is set
// but empty does match one.
bool has_name(DisplayObject child, wstr::WStr name, bool case_sensitive) {
  const auto& own = child.get().base.name;
  if (!own) return false;
  return case_sensitive ? own->as_wstr().eq(name) : own->as_wstr().eq_ignore_case(name);
}
}  // namespace

// An FNV-1a style hash over lower-cased units, so names that differ only in case land together.
// The final shift mixes high bits into the low ones.
std::size_t ChildContainer::FoldedHash::operator()(wstr::WStr s) const {
  std::uint64_t h = 0xcbf29ce484222325ull ^ s.len();
  for (std::uint32_t i = 0; i < s.len(); ++i) {
    h ^= wstr::utils::to_lower_unit(s[i]);
    h *= 0x100000001b3ull;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}

void ChildContainer::index_name(DisplayObject child) {
  const auto& name = child.get().base.name;
  if (!name) return;
  auto it = names_.find(name->as_wstr());
  if (it == names_.end()) it = names_.emplace(*name, std::vector<DisplayObject>{}).first;
  it->second.push_back(child);
}

void ChildContainer::unindex_name(DisplayObject child, const std::optional<wstr::WString>& name) {
  if (!name) return;
  const auto it = names_.find(name->as_wstr());
  if (it == names_.end()) return;
  auto& namesakes = it->second;
  const auto at = std::find(namesakes.begin(), namesakes.end(), child);
  // The last entry fills the gap, so the order of namesakes says nothing about the drawing order
  // and child_by_name has to rank them.
  if (at == namesakes.end()) return;
  *at = namesakes.back();
  namesakes.pop_back();
  // Entries with no children left are erased, so a name that is found has at least one child.
  if (namesakes.empty()) names_.erase(it);
}

// Runs after the node has its new name, which is why the old one is passed in. A child that is in
// the depth map but not in the drawing order is not indexed.
void ChildContainer::renamed(DisplayObject child, const std::optional<wstr::WString>& old_name) {
  unindex_name(child, old_name);
  if (place_of(child)) index_name(child);
}

std::optional<DisplayObject> ChildContainer::first_in_drawing_order(wstr::WStr name, bool case_sensitive) const {
  for (const auto& block : blocks_)
    for (const auto& child : block->children)
      if (has_name(child, name, case_sensitive)) return child;
  return std::nullopt;
}

std::optional<DisplayObject> ChildContainer::child_by_name(wstr::WStr name, bool case_sensitive) const {
  if (has_pending_removals) {
    // The depth list is ordered by depth: the first match has the lowest depth.
    for (const auto& [depth, child] : depth_list)
      if (has_name(child, name, case_sensitive)) return child;
    return std::nullopt;
  }
  // (The map hashes the name even when it holds none.)
  if (names_.empty()) return std::nullopt;
  const auto it = names_.find(name);
  if (it == names_.end()) return std::nullopt;
  const auto& namesakes = it->second;
  if (namesakes.size() == 1) {
    const DisplayObject only = namesakes.front();
    // The index folds case, so a case-sensitive lookup still has to compare the name itself.
    if (has_name(only, name, case_sensitive) && place_of(only)) return only;
    return std::nullopt;
  }
  if (namesakes.size() > kRankedNamesakes) return first_in_drawing_order(name, case_sensitive);
  std::optional<DisplayObject> first;
  std::size_t first_index = 0;
  // Keeps the match drawn first: namesakes at positions 7 and 3 give the one at 3.
  for (const auto& child : namesakes) {
    if (!has_name(child, name, case_sensitive)) continue;
    const auto index = render_index_of(child);
    if (!index) continue;
    if (!first || *index < first_index) {
      first = child;
      first_index = *index;
    }
  }
  return first;
}

// Both orders are traced, because a child can be in the depth map without being drawn, or drawn
// without a depth entry.
void ChildContainer::trace(gc::Tracer& tracer) const {
  for (const auto& [depth, child] : depth_list) child.trace(tracer);
  for (const auto& block : blocks_)
    for (const auto& child : block->children) child.trace(tracer);
  // The index holds only children of the drawing order; tracing it as well
  // keeps a lookup safe even if a name changed behind its back.
  for (const auto& [name, namesakes] : names_)
    for (const auto& child : namesakes) child.trace(tracer);
}

}  // namespace kestrune
