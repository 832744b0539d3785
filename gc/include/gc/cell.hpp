#pragma once
// Interior mutability for arena objects.
//
// GcCell<T> is a handle (pointer-sized, copied freely) to an arena object that
// holds one T behind a run-time borrow flag. T is a plain struct with a
// `void trace(gc::Tracer&) const` (or any traceable type); it does not derive
// from gc::Object, its cell does.
//
//   struct ClipData { std::vector<gc::Gc<Child>> children; void trace(gc::Tracer& t) const { t.trace(children); } };
//   auto clip = gc::GcCell<ClipData>::make(mc);
//   clip.borrow_mut(mc)->children.push_back(child);   // write barrier, then change
//   for (auto c : clip.borrow()->children) { ... }      // shared read
//
// Any number of borrow()s may be held at once, or one borrow_mut(), never both:
// a conflicting borrow is a broken invariant and ends the process with
// "already borrowed" (borrow_mut while any borrow is held) or "already mutably
// borrowed" (borrow while a borrow_mut is held). Keep borrows short: take one,
// read or change, drop it before calling code that may borrow the same cell.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "base/fatal.hpp"
#include "gc/gc.hpp"

namespace gc {

template <class T>
class CellObject;

// A shared borrow: const access to the value while it lives.
template <class T>
class Ref {
public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
  ~Ref() {
    if (cell_) --cell_->borrows_;
  }
  const T& operator*() const { return cell_->value_; }
  const T* operator->() const { return &cell_->value_; }

private:
  friend class CellObject<T>;
  explicit Ref(const CellObject<T>* cell) : cell_(cell) {}
  const CellObject<T>* cell_;
};

// The exclusive borrow: mutable access to the value while it lives.
template <class T>
class RefMut {
public:
  RefMut(const RefMut&) = delete;
  RefMut& operator=(const RefMut&) = delete;
  RefMut(RefMut&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
  ~RefMut() {
    if (cell_) cell_->borrows_ = 0;
  }
  T& operator*() const { return cell_->value_; }
  T* operator->() const { return &cell_->value_; }

private:
  friend class CellObject<T>;
  explicit RefMut(const CellObject<T>* cell) : cell_(cell) {}
  const CellObject<T>* cell_;
};

// The arena object behind a GcCell. Engine code names it only for weak handles
// and dynamic roots of cells (GcWeak<CellObject<T>>, DynamicRoot<CellObject<T>>),
// which convert back to GcCell<T>.
template <class T>
class CellObject final : public Object {
public:
  template <class... Args>
  explicit CellObject(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}

  void trace(Tracer& tracer) const override { tracer.trace(value_); }

  // Inline everywhere: the script machines borrow on every member read.
  [[gnu::always_inline]] Ref<T> borrow() const {
    if (borrows_ < 0) [[unlikely]]
      base::fatal("already mutably borrowed");
    ++borrows_;
    return Ref<T>(this);
  }
  RefMut<T> borrow_mut() const {
    if (borrows_ != 0) [[unlikely]]
      base::fatal("already borrowed");
    borrows_ = -1;
    return RefMut<T>(this);
  }

private:
  friend class Ref<T>;
  friend class RefMut<T>;
  mutable std::intptr_t borrows_ = 0;  // > 0: shared borrows; -1: borrowed mutably
  mutable T value_;
};

template <class T>
class GcCell {
public:
  // A new cell holding a T constructed from `args`.
  template <class... Args>
  static GcCell make(Mutation& mc, Args&&... args) {
    return GcCell(mc.make<CellObject<T>>(std::in_place, std::forward<Args>(args)...));
  }

  GcCell(Gc<CellObject<T>> object) : object_(object) {}

  [[gnu::always_inline]] Ref<T> borrow() const { return object_->borrow(); }
  // Exclusive access; passes the write barrier, since the value may be given
  // new handles.
  RefMut<T> borrow_mut(Mutation& mc) const {
    RefMut<T> guard = object_->borrow_mut();
    Gc<CellObject<T>>::write(mc, object_);
    return guard;
  }

  GcWeak<CellObject<T>> downgrade(Mutation& mc) const { return object_.downgrade(mc); }
  Gc<CellObject<T>> as_gc() const { return object_; }

  static bool ptr_eq(GcCell a, GcCell b) { return a.object_ == b.object_; }
  friend bool operator==(GcCell a, GcCell b) { return a.object_ == b.object_; }

private:
  Gc<CellObject<T>> object_;
};

template <class T>
using GcWeakCell = GcWeak<CellObject<T>>;

template <class T>
struct Trace<GcCell<T>> {
  static void trace(Tracer& tracer, GcCell<T> cell) { tracer.trace_object(*cell.as_gc()); }
};

}  // namespace gc

template <class T>
struct std::hash<gc::GcCell<T>> {
  std::size_t operator()(gc::GcCell<T> cell) const noexcept {
    return std::hash<gc::Gc<gc::CellObject<T>>>{}(cell.as_gc());
  }
};
