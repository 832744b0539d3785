#include "core/avm1/globals/pending_classes.hpp"


namespace kestrune::avm1::globals::pending {

namespace {

Declaration m(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::method(name, native, attributes);
}
// A virtual property with a getter and a setter.
Declaration p(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::property(name, native, native, attributes);
}
// A virtual property with a getter only.
Declaration g(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::property(name, native, nullptr, attributes);
}

}  // namespace

Result<Value> native(Activation&, Object, std::span<const Value>) { return Value(); }

std::span<const Declaration> local_connection_prototype() {
  static const Declaration t[] = {m("connect", DE_DD), m("send", DE_DD), m("close", DE_DD), m("domain", DE_DD),
                                  g("isPerUser", DE_DD)};
  return t;
}

std::span<const Declaration> net_stream_prototype() {
  static const Declaration t[] = {
      m("publish", DE_DD),
      m("play", DE_DD),
      m("play2", DE_DD),
      m("receiveAudio", DE_DD),
      m("receiveVideo", DE_DD),
      m("pause", DE_DD),
      m("seek", DE_DD),
      m("onPeerConnect", DE_DD),
      m("close", DE_DD),
      m("attachAudio", DE_DD),
      m("attachVideo", DE_DD),
      m("send", DE_DD),
      m("setBufferTime", DE_DD),
      m("getInfo", DE_DD),
      g("checkPolicyFile", DE_DD),
      g("maxPauseBufferTime", DE_DD),
      g("backBufferTime", DE_DD),
      g("bufferLength"),
      g("bufferTime"),
      g("bytesLoaded"),
      g("bytesTotal"),
      g("time"),
  };
  static_assert(std::size(t) == 22);
  return t;
}

std::span<const Declaration> net_connection_prototype() {
  static const Declaration t[] = {g("protocol"),         m("connect", DE_DD), m("close", DE_DD), m("call", DE_DD),
                                  m("addHeader", DE_DD), g("isConnected"),    g("uri")};
  return t;
}

std::span<const Declaration> shared_object_prototype() {
  static const Declaration t[] = {m("connect", DE_DD), m("send", DE_DD),     m("flush", DE_DD),
                                  m("close", DE_DD),   m("getSize", DE_DD),  m("setFps", DE_DD),
                                  m("clear", DE_DD),   m("onStatus", DE_DD), m("onSync", DE_DD)};
  static_assert(std::size(t) == 9);
  return t;
}

std::span<const Declaration> shared_object_constructor() {
  static const Declaration t[] = {m("deleteAll", DE), m("getDiskUsage", DE), m("getLocal"), m("getRemote")};
  return t;
}

}  // namespace kestrune::avm1::globals::pending
