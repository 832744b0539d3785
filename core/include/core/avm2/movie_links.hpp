#pragma once
// What the AVM2 machine keeps about the movies it plays: the frame-event
// broadcast lists, the domain each movie's code runs in, and which class
// SymbolClass tags bound to which library character.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/avm2/domain.hpp"
#include "core/avm2/object_handle.hpp"
#include "gc/gc.hpp"

namespace kestrune {
struct SwfMovie;
}

namespace kestrune::avm2 {

// The four events broadcast to every listening object, in the order of the
// lists below.
enum class BroadcastEvent : std::uint8_t { EnterFrame, ExitFrame, FrameConstructed, Render };
inline constexpr std::size_t kBroadcastEventCount = 4;

// Per broadcast event, weak references to the objects that listen for it,
// in registration order, one per object.
struct BroadcastList {
  std::array<std::vector<ObjectWeak>, kBroadcastEventCount> lists;
  void trace(gc::Tracer&) const {}
};

// A Bitmap character's class extends Bitmap or BitmapData.
enum class BitmapClassMark : std::uint8_t { None, Bitmap, BitmapData };

struct CharacterClass {
  std::weak_ptr<const SwfMovie> movie;
  std::uint16_t id = 0;
  gc::Gc<gc::Object> class_object;  // a ClassObjectData
  BitmapClassMark mark = BitmapClassMark::None;
};

struct ClassSymbol {
  gc::Gc<Class> cls;
  std::weak_ptr<const SwfMovie> movie;
  std::uint16_t id = 0;
};

struct MovieDomain {
  std::weak_ptr<const SwfMovie> movie;
  gc::Gc<Domain> domain;
  // 0 for the root movie; a loaded movie one more than the movie whose
  // Loader loaded it.
  std::uint32_t load_depth = 0;
};

struct MovieLinks {
  std::vector<MovieDomain> domains;
  // The AS3 classes of library characters other than clips (clips keep
  // theirs in their definition).
  std::vector<CharacterClass> character_classes;
  // Which character of which movie a class stands for.
  std::vector<ClassSymbol> class_symbols;

  void trace(gc::Tracer& tracer) const {
    for (const auto& d : domains) tracer.trace(d.domain);
    for (const auto& c : character_classes) tracer.trace(c.class_object);
    for (const auto& s : class_symbols) tracer.trace(s.cls);
  }
};

}  // namespace kestrune::avm2
