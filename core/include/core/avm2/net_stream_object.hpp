#pragma once
// NetStreamObject: the AS3 flash.net.NetStream, a script object wrapping
// one engine net stream, which reports to it and delivers script data to
// it (or to the client a script sets).
#include "core/avm2/object.hpp"
#include "core/streams/net_stream.hpp"

namespace kestrune::avm2 {

class NetStreamObjectData final : public ObjectBase {
public:
  NetStreamObjectData(gc::Gc<Class> instance_class, gc::Gc<VTable> vtable, std::optional<avm2::Object> prototype,
                      NetStreamHandle stream)
      : ObjectBase(instance_class, vtable, prototype), stream_(stream) {}
  NetStreamHandle stream() const { return stream_; }
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    tracer.trace(stream_);
  }

private:
  NetStreamHandle stream_;
};

class NetStreamObject : public TypedObject<ObjectKind::NetStreamObject, NetStreamObjectData, NetStreamObject> {
public:
  using TypedObject::TypedObject;
  NetStreamHandle stream() const { return (*this)->stream(); }
};

}  // namespace kestrune::avm2
