#pragma once
// Start-up: the built-in library's native tables, its movie walked tag by
// tag, its ABC block loaded into the built-in domain, and the registration
// of the system classes at fixed points of that loading. Every failure is a
// broken invariant of our own library and ends the process.
#include <cstdint>
#include <functional>
#include <span>

#include "core/avm2/domain.hpp"
#include "swf/read.hpp"

namespace kestrune::avm2 {

struct Context;

// Loads the library's ABC block into `domain`: Object and Class by hand,
// every class exported, then the top-level script and the other one, with
// the three registration steps between them.
void load_builtin_abc(Context& cx, std::span<const std::uint8_t> abc, gc::Gc<Domain> domain);

namespace globals {

// Start-up with the library the program stores.
void load_builtins(Context& cx);
// The same with another library movie (a whole SWF file).
void load_builtins_from(Context& cx, std::span<const std::uint8_t> library_swf);

// The tag walk over the library movie's tags: each DoAbc2 tag's ABC bytes
// go to `load_abc`; End is passed over; an unknown code is warned about and
// skipped; a tag longer than the data left ends the walk with an error
// logged; any other tag is fatal.
using AbcLoader = std::function<void(std::span<const std::uint8_t> abc)>;
void load_builtins_tags(swf::read::Reader& reader, const AbcLoader& load_abc);

// The registration steps (their order is load_builtin_abc's).
void register_toplevel_class_defs(Context& cx);
void register_toplevel_classes(Context& cx);
void load_player_globals(Context& cx);

}  // namespace globals

}  // namespace kestrune::avm2
