// The table of LocalConnection listeners: full names, the domain of a movie,
// registration and the queue that sends fill.
#include "core/local_connection/local_connections.hpp"

#include "base/log.hpp"
#include "common/url.hpp"
#include "core/amf/codec.hpp"

namespace kestrune {

// Builds the key under which a listener is registered. A name with a colon or a leading underscore
// is only lowered; any other gets the last label of the domain as its prefix. Domain
// "games.example" and name "Chat" give "example:chat", and a domain without a dot, such as
// "localhost", gives "localhost:chat".
wstr::WString LocalConnections::connection_name(std::string_view domain, wstr::WStr name) {
  wstr::WString lowered = name.to_ascii_lowercase();
  const wstr::WStr units = lowered.as_wstr();
  if (units.contains_char(':') || units.get(0) == std::uint16_t('_')) return lowered;
  const std::size_t dot = domain.rfind('.');
  const std::string_view label = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  wstr::WString full;
  full.push_utf8(label);
  full.push_byte(':');
  full.push_str(units);
  // The name is already lowered at this point, but the label is not.
  return full.as_wstr().to_ascii_lowercase();
}

std::string LocalConnections::get_domain(std::string_view url) {
  const auto parsed = url::parse_absolute(url);
  if (!parsed) {
    base::log::error(local_connection::kLogTarget, "LocalConnection: Unable to parse movie URL: {}", url);
    return "unknown";
  }
  // These cases share one domain, so movies loaded from files can reach each other by plain names.
  if (parsed->scheme == "file" || parsed->host.empty() || url::is_address_host(parsed->host)) return "localhost";
  return parsed->host;
}

namespace {

// The bytes a message's arguments hold, near enough: their AMF0 encoding, or
// a node's worth for one that does not encode.
std::size_t arguments_bytes(const std::vector<kestrune::amf::ValueRef>& arguments) {
  constexpr std::size_t kNodeBytes = 64;
  std::size_t total = 0;
  for (const kestrune::amf::ValueRef& argument : arguments) {
    // Counted for every argument, with the encoding added on top when there is one: a null
    // argument and one that encodes to 10 bytes make 64 + 64 + 10 = 138.
    total += kNodeBytes;
    if (!argument) continue;
    if (const auto encoded = kestrune::amf::encode(*argument, kestrune::amf::Version::Amf0)) total += encoded->size();
  }
  return total;
}

}  // namespace

// Returns false only when the memory for the arguments cannot be reserved, and then queues
// nothing. An unregistered name counts as success here: the failure is queued and reaches the
// sender at delivery.
bool LocalConnections::send(gc::Mutation& mc, wstr::WString full_name, LocalConnectionHandle sender,
                            wstr::WString method_name, std::vector<kestrune::amf::ValueRef> arguments) {
  if (!lookup(full_name.as_wstr())) {
    queue_.push_back({sender, LocalConnectionFailure{std::move(method_name)}});
    return true;
  }
  const std::size_t bytes = arguments_bytes(arguments);
  if (!mc.reserve(bytes)) return false;
  queued_bytes_ += bytes;
  queue_.push_back(
      {sender, LocalConnectionDelivery{std::move(full_name), std::move(method_name), std::move(arguments)}});
  return true;
}

std::optional<LocalConnectionHandle> LocalConnections::listener(wstr::WStr full_name) const {
  const auto found = registry_.find(full_name);
  if (found == registry_.end()) return std::nullopt;
  return found->second;
}

bool LocalConnections::insert(wstr::WString full_name, LocalConnectionHandle listener) {
  // An existing listener keeps the name, and false tells the caller that it was taken.
  return registry_.try_emplace(std::move(full_name), listener).second;
}

// Removes the name as well as returning its listener, which is copied first because erase()
// destroys the stored one.
std::optional<LocalConnectionHandle> LocalConnections::entry(wstr::WStr full_name) {
  const auto found = registry_.find(full_name);
  if (found == registry_.end()) return std::nullopt;
  LocalConnectionHandle listener = found->second;
  registry_.erase(found);
  return listener;
}

void LocalConnections::trace(gc::Tracer& tracer) const {
  for (const auto& [name, listener] : registry_) tracer.trace(listener);
  for (const LocalConnectionMessage& message : queue_) tracer.trace(message.sender);
  // The queued arguments are not traced as objects; their estimated size is reported instead.
  tracer.count_external(queued_bytes_);
}

}  // namespace kestrune
