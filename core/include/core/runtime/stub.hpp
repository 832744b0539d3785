#pragma once
// Unimplemented features report themselves here; each distinct one is logged
// once per player ("Encountered stub: {}" under kestrune_core::stub), so a
// movie calling one every frame gives one warning, not thousands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

namespace kestrune {

// A text that is either a constant of the call site or owned (built at run
// time). Compared and hashed by its characters only.
class StubText {
public:
  constexpr StubText(std::string_view constant) : text_(constant) {}
  constexpr StubText(const char* constant) : text_(std::string_view(constant)) {}
  static StubText owned(std::string text) { return StubText(std::move(text)); }

  std::string_view view() const {
    return std::holds_alternative<std::string_view>(text_) ? std::get<std::string_view>(text_)
                                                           : std::string_view(std::get<std::string>(text_));
  }
  bool is_owned() const { return std::holds_alternative<std::string>(text_); }
  friend bool operator==(const StubText& a, const StubText& b) { return a.view() == b.view(); }

private:
  explicit StubText(std::string owned) : text_(std::move(owned)) {}
  std::variant<std::string_view, std::string> text_;
};

// Kinds in their fixed order; each with the fields it uses.
enum class StubKind : std::uint8_t {
  Avm1Method,       // class, member, optional detail
  Avm1Constructor,  // class
  Avm2Method,       // class, member, optional detail
  Avm2Getter,       // class, member (the property)
  Avm2Setter,       // class, member (the property)
  Avm2Constructor,  // class, optional detail
  Other,            // class holds the whole text
};

struct Stub {
  StubKind kind;
  StubText class_name;
  StubText member = std::string_view();
  std::optional<StubText> detail;

  static Stub avm1_method(StubText cls, StubText method, std::optional<StubText> detail = std::nullopt) {
    return Stub{StubKind::Avm1Method, std::move(cls), std::move(method), std::move(detail)};
  }
  static Stub avm1_constructor(StubText cls) {
    return Stub{StubKind::Avm1Constructor, std::move(cls), std::string_view(), std::nullopt};
  }
  static Stub avm2_method(StubText cls, StubText method, std::optional<StubText> detail = std::nullopt) {
    return Stub{StubKind::Avm2Method, std::move(cls), std::move(method), std::move(detail)};
  }
  static Stub avm2_getter(StubText cls, StubText property) {
    return Stub{StubKind::Avm2Getter, std::move(cls), std::move(property), std::nullopt};
  }
  static Stub avm2_setter(StubText cls, StubText property) {
    return Stub{StubKind::Avm2Setter, std::move(cls), std::move(property), std::nullopt};
  }
  static Stub avm2_constructor(StubText cls, std::optional<StubText> detail = std::nullopt) {
    return Stub{StubKind::Avm2Constructor, std::move(cls), std::string_view(), std::move(detail)};
  }
  static Stub other(StubText text) { return Stub{StubKind::Other, std::move(text), std::string_view(), std::nullopt}; }

  // The form shown in the log ("AVM2 flash.display::Stage.quality getter").
  std::string display() const;
  // A copy whose texts are all owned, safe to keep past the call site.
  Stub to_owned() const;

  friend bool operator==(const Stub&, const Stub&) = default;
};

struct StubHash {
  std::size_t operator()(const Stub& stub) const noexcept;
};

class StubTracker {
public:
  // Logs the stub the first time an equal one is met.
  void encounter(const Stub& stub);
  std::size_t size() const { return seen_.size(); }

private:
  std::unordered_set<Stub, StubHash> seen_;
};

}  // namespace kestrune
