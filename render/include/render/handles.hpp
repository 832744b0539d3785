#pragma once
// The shared handles a backend hands out (bitmaps, shapes, compiled Pixel Bender
// shaders) and the boxed SyncHandle for a pending read-back. Every object behind
// a handle answers its type identity, which its backend compares before it
// reaches the concrete type, and a debug description. Counts are atomic, so a
// handle may be released on any thread.
#include <memory>
#include <string>

#include "base/fatal.hpp"

namespace render {

// One address per type: the identity a handle object reports.
using TypeId = const void*;
template <class T>
inline constexpr char TYPE_TAG = 0;
template <class T>
constexpr TypeId type_id_of() {
  return &TYPE_TAG<T>;
}

class HandleObject {
public:
  virtual ~HandleObject() = default;
  virtual TypeId type_id() const = 0;
  virtual std::string debug() const = 0;
};

// Bases per kind, so a shape handle can never stand where a bitmap is wanted.
class BitmapHandleImpl : public HandleObject {};
class ShapeHandleImpl : public HandleObject {};
class PixelBenderShaderHandleImpl : public HandleObject {};

using BitmapHandle = std::shared_ptr<BitmapHandleImpl>;
using ShapeHandle = std::shared_ptr<ShapeHandleImpl>;
using PixelBenderShaderHandle = std::shared_ptr<PixelBenderShaderHandleImpl>;

// Consumed exactly once by the backend that made it.
class SyncHandleImpl {
public:
  virtual ~SyncHandleImpl() = default;
  virtual TypeId type_id() const = 0;
};
using SyncHandle = std::unique_ptr<SyncHandleImpl>;

// Implements the identity for a concrete handle type.
template <class Derived, class Base>
class TypedHandle : public Base {
public:
  TypeId type_id() const final { return type_id_of<Derived>(); }
};

// The concrete object behind a handle of this backend; a handle of any other
// type is a programming error.
template <class Concrete, class Base>
Concrete& downcast_handle(Base& handle) {
  if (handle.type_id() != type_id_of<Concrete>()) base::fatal("Handle of another backend given to this backend");
  return static_cast<Concrete&>(handle);
}

}  // namespace render
