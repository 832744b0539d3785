/*
 * Logs a warning for each distinct stub the first time it is met. StubTracker looks the stub up in
 * its set, logs the text from display() and then stores an owned copy. The set needs equal stubs
 * to hash alike, so StubHash works on the viewed text, whether borrowed or owned.
 */
#include "core/runtime/stub.hpp"

#include <functional>

#include <fmt/format.h>

#include "base/log.hpp"

namespace kestrune {

namespace {
constexpr std::string_view kStubLog = "kestrune_core::stub";

std::optional<StubText> owned_copy(const std::optional<StubText>& text) {
  if (!text) return std::nullopt;
  return StubText::owned(std::string(text->view()));
}
}  // namespace

std::string Stub::display() const {
  const std::string_view cls = class_name.view();
  const std::string_view mem = member.view();
  switch (kind) {
    case StubKind::Avm1Method:
      return detail ? fmt::format("AVM1 {}.{}() {}", cls, mem, detail->view()) : fmt::format("AVM1 {}.{}()", cls, mem);
    case StubKind::Avm1Constructor: return fmt::format("AVM1 {}() constructor", cls);
    case StubKind::Avm2Method:
      return detail ? fmt::format("AVM2 {}.{}() {}", cls, mem, detail->view()) : fmt::format("AVM2 {}.{}()", cls, mem);
    case StubKind::Avm2Getter: return fmt::format("AVM2 {}.{} getter", cls, mem);
    case StubKind::Avm2Setter: return fmt::format("AVM2 {}.{} setter", cls, mem);
    case StubKind::Avm2Constructor:
      return detail ? fmt::format("AVM2 {} constructor {}", cls, detail->view())
                    : fmt::format("AVM2 {} constructor", cls);
    case StubKind::Other: return std::string(cls);
  }
  return std::string(cls);
}

// Copies the text of every field, so the result doesn't depend on how long the caller's strings
// live.
Stub Stub::to_owned() const {
  return Stub{kind, StubText::owned(std::string(class_name.view())), StubText::owned(std::string(member.view())),
              owned_copy(detail)};
}

std::size_t StubHash::operator()(const Stub& stub) const noexcept {
  std::size_t h = std::hash<std::string_view>{}(stub.class_name.view());
  h = h * 31 + std::hash<std::string_view>{}(stub.member.view());
  // An absent detail leaves the hash as it is, so a method with a detail and the same one without
  // normally differ.
  if (stub.detail) h = h * 31 + std::hash<std::string_view>{}(stub.detail->view()) + 1;
  return h * 31 + static_cast<std::size_t>(stub.kind);
}

void StubTracker::encounter(const Stub& stub) {
  // Looks up with the stub as passed in; the strings are copied only on a first encounter, so
  // repeats stay cheap.
  if (seen_.contains(stub)) return;
  base::log::warn(kStubLog, "Encountered stub: {}", stub.display());
  seen_.insert(stub.to_owned());
}

}  // namespace kestrune
