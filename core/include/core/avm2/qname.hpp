#pragma once
// A namespace (never any) and a local name: the key of every stored trait and
// definition.
#include <string>

#include "common/avm_string.hpp"
#include "core/avm2/namespace.hpp"

namespace kestrune::avm2 {

struct Context;
class Multiname;

class QName {
public:
  QName(Namespace ns, AvmString name) : ns_(ns), name_(name) {}

  // "a.b::C" and "a.b.C" alike: the last "::", else the last "."; no
  // separator means the public namespace of version 70.
  static QName from_qualified_name(Context& cx, AvmString name);

  Namespace ns() const { return ns_; }
  AvmString local_name() const { return name_; }

  // "uri::name", or the name itself in a namespace with an empty URI.
  AvmString to_qualified_name(gc::Mutation& mc) const;
  std::string to_qualified_name_text() const;
  // "uri.name", or the name itself.
  AvmString to_dotted_name(gc::Mutation& mc) const;
  Multiname to_multiname() const;

  void trace(gc::Tracer& tracer) const {
    tracer.trace(ns_);
    tracer.trace(name_);
  }

private:
  Namespace ns_;
  AvmString name_;
};

}  // namespace kestrune::avm2
