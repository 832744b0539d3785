#pragma once
// A value inside an arena record behind a run-time borrow flag, for interior
// data that lives in the record itself rather than in a cell object of its
// own (one allocation per script object instead of three). The rules are
// GcCell's: many shared borrows or one exclusive borrow, never both; a
// conflict is the fatal "already borrowed"; the exclusive borrow passes the
// owner's write barrier first.
#include <cstdint>
#include <utility>

#include "base/fatal.hpp"
#include "gc/gc.hpp"

namespace kestrune {

template <class T>
class BorrowCell {
public:
  class Ref {
  public:
    explicit Ref(const BorrowCell* cell) : cell_(cell) { ++cell_->borrows_; }
    Ref(const Ref&) = delete;
    ~Ref() { --cell_->borrows_; }
    const T& operator*() const { return cell_->value_; }
    const T* operator->() const { return &cell_->value_; }

  private:
    const BorrowCell* cell_;
  };
  class RefMut {
  public:
    explicit RefMut(const BorrowCell* cell) : cell_(cell) { cell_->borrows_ = -1; }
    RefMut(const RefMut&) = delete;
    ~RefMut() { cell_->borrows_ = 0; }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

  private:
    const BorrowCell* cell_;
  };

  template <class... Args>
  explicit BorrowCell(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Ref borrow() const {
    if (borrows_ < 0) [[unlikely]]
      base::fatal("already mutably borrowed");
    return Ref(this);
  }
  // `owner` is the arena record that holds this cell.
  template <class Owner>
  RefMut borrow_mut(gc::Mutation& mc, gc::Gc<Owner> owner) const {
    if (borrows_ != 0) [[unlikely]]
      base::fatal("already borrowed");
    gc::Gc<Owner>::write(mc, owner);
    return RefMut(this);
  }

  void trace(gc::Tracer& tracer) const { tracer.trace(value_); }

private:
  mutable std::intptr_t borrows_ = 0;
  mutable T value_;
};

}  // namespace kestrune
