#pragma once
// The base of every object that lives in a garbage-collected arena.
//
// An engine type becomes collectable by deriving from gc::Object and overriding
// trace, which must visit every handle (Gc, GcCell, a container of them, a struct
// that holds them) the object holds:
//
//   class DisplayObjectBase : public gc::Object { ... };
//   class MovieClip final : public DisplayObjectBase {
//   public:
//     void trace(gc::Tracer& tracer) const override {
//       DisplayObjectBase::trace(tracer);   // the base first
//       tracer.trace(parent_);
//       tracer.trace(children_);            // std::vector<gc::Gc<...>>
//     }
//   private:
//     std::optional<gc::Gc<DisplayObjectBase>> parent_;
//     std::vector<gc::Gc<DisplayObjectBase>> children_;
//   };
//
// A handle that trace does not visit is freed at the next collection while the
// object still points at it: a use-after-free. Tests of engine objects should
// call Arena::collect_all() between building steps and run under ASan, which
// reports such a miss at once.
//
// Objects are made only through Mutation::make (never on the stack, never with
// new) and never move, so their address is their identity. The destructor runs
// when the collector frees the object (or when the arena is destroyed); it may
// release memory and other plain resources, but must not read other arena
// objects, which may already be gone.
#include <cstdint>

namespace gc {

class Heap;
class Tracer;

class Object {
public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Visits every handle this object holds (see the header comment).
  virtual void trace(Tracer& tracer) const = 0;

protected:
  Object() = default;

private:
  friend class Heap;
  friend class Tracer;

  // The collector's bookkeeping; set by the heap after construction.
  std::uint32_t gc_size_ = 0;  // bytes taken from the allocator; 0: not in an arena
  mutable std::uint8_t gc_marked_ = 0;
  std::uint8_t gc_flags_ = 0;  // Heap::Flag bits
};

}  // namespace gc
