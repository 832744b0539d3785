#pragma once
// Pools of GPU objects that the backend makes over and over: render textures per
// description, the viewport uniforms per target size, and read-back buffers.
// An item belongs to the PoolEntry that holds it and goes back to its pool when
// the entry is dropped; an entry may outlive its pool.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/fatal.hpp"
#include "base/result.hpp"
#include "gpu/device.hpp"
#include "render/gpu/guarded_mutex.hpp"

namespace render::gpu {

class Descriptors;

inline constexpr const char* kPoolRecursionMessage = "Should not be able to lock recursively";

// A read-back buffer: rows of `padded_bytes_per_row` (a multiple of 256) bytes.
struct BufferDimensions {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t unpadded_bytes_per_row = 0;
  std::uint32_t padded_bytes_per_row = 0;

  static BufferDimensions create(std::uint32_t width, std::uint32_t height, ::gpu::TextureFormat format);
  std::uint64_t size() const { return std::uint64_t{padded_bytes_per_row} * height; }
  bool operator==(const BufferDimensions&) const = default;
};

// Textures of one key are all alike: any free one serves.
struct AnyFit {
  bool operator==(const AnyFit&) const = default;
};

// Which free item serves a request (an index into `free`), and how many bytes a
// free item holds for the pool's cap on free bytes.
template <class Item>
std::optional<std::size_t> find_compatible(const std::vector<std::pair<Item, AnyFit>>& free, const AnyFit&) {
  return free.empty() ? std::nullopt : std::optional<std::size_t>(0);
}
// The smallest buffer large enough; the first of equal ones.
template <class Item>
std::optional<std::size_t> find_compatible(const std::vector<std::pair<Item, BufferDimensions>>& free,
                                           const BufferDimensions& wanted) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < free.size(); ++i) {
    const std::uint64_t size = free[i].second.size();
    if (size < wanted.size()) continue;
    if (!best || size < free[*best].second.size()) best = i;
  }
  return best;
}
inline std::uint64_t pooled_bytes(const AnyFit&) { return 0; }
inline std::uint64_t pooled_bytes(const BufferDimensions& d) { return d.size(); }

namespace detail {

template <class Item, class Description>
struct PoolAvailable {
  GuardedMutex mutex{kPoolRecursionMessage};
  std::vector<std::pair<Item, Description>> items;
  std::uint64_t free_bytes = 0;
  std::uint64_t free_byte_limit = std::numeric_limits<std::uint64_t>::max();

  void give_back(Item item, Description description) {
    std::lock_guard lock(mutex);
    free_bytes += pooled_bytes(description);
    items.emplace_back(std::move(item), std::move(description));
    // Over the cap, the smallest free items go first, so one large buffer keeps
    // serving the smaller requests.
    while (free_bytes > free_byte_limit && !items.empty()) {
      std::size_t smallest = 0;
      for (std::size_t i = 1; i < items.size(); ++i) {
        if (pooled_bytes(items[i].second) < pooled_bytes(items[smallest].second)) smallest = i;
      }
      free_bytes -= pooled_bytes(items[smallest].second);
      items[smallest] = std::move(items.back());
      items.pop_back();
    }
  }
};

}  // namespace detail

template <class Item, class Description>
class PoolEntry {
public:
  using Available = detail::PoolAvailable<Item, Description>;

  PoolEntry(Item item, Description description, std::weak_ptr<Available> pool)
      : item_(std::move(item)), description_(std::move(description)), pool_(std::move(pool)) {}
  PoolEntry(PoolEntry&& other) noexcept
      : item_(std::exchange(other.item_, std::nullopt)),
        description_(other.description_),
        pool_(std::move(other.pool_)) {}
  PoolEntry& operator=(PoolEntry&& other) noexcept {
    if (this != &other) {
      release();
      item_ = std::exchange(other.item_, std::nullopt);
      description_ = other.description_;
      pool_ = std::move(other.pool_);
    }
    return *this;
  }
  PoolEntry(const PoolEntry&) = delete;
  PoolEntry& operator=(const PoolEntry&) = delete;
  ~PoolEntry() { release(); }

  const Item& item() const {
    if (!item_) base::fatal("Item should exist until dropped");
    return *item_;
  }
  const Item& operator*() const { return item(); }
  const Item* operator->() const { return &item(); }
  const Description& description() const { return description_; }

private:
  void release() {
    if (!item_) return;
    Item item = std::move(*item_);
    item_.reset();
    if (std::shared_ptr<Available> pool = pool_.lock()) pool->give_back(std::move(item), description_);
  }

  std::optional<Item> item_;
  Description description_;
  std::weak_ptr<Available> pool_;
};

template <class Item, class Description>
class BufferPool {
public:
  using Entry = PoolEntry<Item, Description>;
  using Constructor = std::function<base::Result<Item, ::gpu::Error>(const Descriptors&, const Description&)>;

  explicit BufferPool(Constructor constructor,
                      std::uint64_t free_byte_limit = std::numeric_limits<std::uint64_t>::max())
      : available_(std::make_shared<detail::PoolAvailable<Item, Description>>()), constructor_(std::move(constructor)) {
    available_->free_byte_limit = free_byte_limit;
  }

  // A compatible free item, or a new one made for the description.
  base::Result<Entry, ::gpu::Error> take(const Descriptors& descriptors, const Description& description) {
    std::lock_guard lock(available_->mutex);
    auto& items = available_->items;
    if (std::optional<std::size_t> found = find_compatible(items, description)) {
      std::pair<Item, Description> pair = std::move(items[*found]);
      items[*found] = std::move(items.back());
      items.pop_back();
      available_->free_bytes -= pooled_bytes(pair.second);
      return Entry(std::move(pair.first), std::move(pair.second), available_);
    }
    Item item = OSTREL_TRY(constructor_(descriptors, description));
    return Entry(std::move(item), description, available_);
  }

  std::size_t free_count() const {
    std::lock_guard lock(available_->mutex);
    return available_->items.size();
  }
  // The free descriptions in list order.
  std::vector<Description> free_descriptions() const {
    std::lock_guard lock(available_->mutex);
    std::vector<Description> out;
    for (const auto& [item, description] : available_->items) out.push_back(description);
    return out;
  }

private:
  std::shared_ptr<detail::PoolAvailable<Item, Description>> available_;
  Constructor constructor_;
};

// The read-back buffers; free ones above this many bytes are released.
inline constexpr std::uint64_t kReadBackFreeByteLimit = 32u << 20;
using ReadBackPool = BufferPool<::gpu::Buffer, BufferDimensions>;
std::shared_ptr<ReadBackPool> make_read_back_pool();

struct TextureKey {
  ::gpu::Extent3d size;
  ::gpu::TextureUsage usage = ::gpu::TextureUsage::None;
  ::gpu::TextureFormat format = ::gpu::TextureFormat::Rgba8Unorm;
  std::uint32_t sample_count = 1;
  bool operator==(const TextureKey&) const = default;
};

// 64-bit FNV-1a over the fields in order.
class Fnv1a {
public:
  void add(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      hash_ ^= (value >> (8 * i)) & 0xFFu;
      hash_ *= 0x100000001b3ull;
    }
  }
  std::uint64_t value() const { return hash_; }

private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

struct TextureKeyHash {
  std::size_t operator()(const TextureKey& key) const;
};
struct SizeHash {
  std::size_t operator()(const std::pair<std::uint32_t, std::uint32_t>& size) const;
};

struct TextureAndView {
  ::gpu::Texture texture;
  ::gpu::TextureView view;
};
using TextureEntry = PoolEntry<TextureAndView, AnyFit>;

// The viewport transform of one target size and its bind group, and the
// Transforms record that scales the unit quad to the whole target (bound at
// dynamic offset 0), for copies and blends.
struct ViewportGlobals {
  std::array<float, 16> view_matrix{};  // column-major
  ::gpu::Buffer buffer;
  ::gpu::BindGroup bind_group;
  ::gpu::Buffer whole_target_buffer;
  ::gpu::BindGroup whole_target_bind_group;
};

class TexturePool {
public:
  base::Result<TextureEntry, ::gpu::Error> texture(const Descriptors& descriptors, ::gpu::Extent3d size,
                                                   ::gpu::TextureUsage usage, ::gpu::TextureFormat format,
                                                   std::uint32_t sample_count);
  base::Result<std::shared_ptr<const ViewportGlobals>, ::gpu::Error> globals(const Descriptors& descriptors,
                                                                             std::uint32_t width, std::uint32_t height);

  std::size_t key_count() const { return pools_.size(); }

private:
  std::unordered_map<TextureKey, BufferPool<TextureAndView, AnyFit>, TextureKeyHash> pools_;
  std::unordered_map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const ViewportGlobals>, SizeHash>
      globals_;
};

// The frame or resolve texture of a render target: pooled, or someone else's.
class TextureSlot {
public:
  struct Owned {
    ::gpu::Texture texture;
    ::gpu::TextureView view;
  };
  explicit TextureSlot(TextureEntry pooled) : slot_(std::move(pooled)) {}
  explicit TextureSlot(Owned owned) : slot_(std::move(owned)) {}

  const ::gpu::Texture& texture() const;
  const ::gpu::TextureView& view() const;

private:
  std::variant<TextureEntry, Owned> slot_;
};

// A read-back buffer with its dimensions: owned outright or lent by the pool.
class BufferSlot {
public:
  struct Owned {
    ::gpu::Buffer buffer;
    BufferDimensions dimensions;
  };
  explicit BufferSlot(ReadBackPool::Entry pooled) : slot_(std::move(pooled)) {}
  explicit BufferSlot(Owned owned) : slot_(std::move(owned)) {}

  std::pair<const ::gpu::Buffer&, const BufferDimensions&> get() const;
  // The pool's entry, or null for an owned buffer.
  ReadBackPool::Entry* pooled() { return std::get_if<ReadBackPool::Entry>(&slot_); }

private:
  std::variant<Owned, ReadBackPool::Entry> slot_;
};

}  // namespace render::gpu
