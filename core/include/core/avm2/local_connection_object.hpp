#pragma once
// LocalConnectionObject: the AS3 flash.net::LocalConnection. It keeps the
// full name it is registered under (null while not connected) and its client
// in slots of the object; the table of names is the player's, reached
// through the LocalConnection host of the player services.
#include <span>
#include <string_view>

#include "core/amf/value.hpp"
#include "core/avm2/object.hpp"
#include "wstr/common.hpp"

namespace kestrune::avm2 {

struct Context;

struct LocalConnectionObject {
  // Registers the object under the full name of `name`: false when it is
  // already connected or another connection holds that name.
  static bool connect(Context& cx, Object connection, wstr::WStr name);
  static bool is_connected(Object connection);
  // Releases the registration, when connected.
  static void close(Context& cx, Object connection);
  // "status" with the level, dispatched to the connection.
  static void send_status(Context& cx, Object connection, std::string_view level);
  // Calls the client's public method of that name with the arguments read
  // from AMF (an argument that does not read is undefined). A throw becomes
  // an "asyncError" event on the connection; an internal failure is logged.
  static void deliver_message(Context& cx, Object connection, AvmString method_name,
                              std::span<const kestrune::amf::ValueRef> arguments);
};

}  // namespace kestrune::avm2
