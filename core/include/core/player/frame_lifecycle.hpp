#pragma once
// The AVM2 frame phases over the display tree, for a whole frame and for the
// catch-up after a goto.
#include <span>

#include "gc/arena.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::frame_lifecycle {

// Enter (with "enterFrame"), construct, "frameConstructed", frame scripts,
// "exitFrame", pending load events, Stage3D context events, pruning. Nothing
// for a stage whose movie is not an AVM2 movie.
void run_all_phases_avm2(UpdateContext& context);

// The phases run right after a goto in an AVM2 movie: construct, frame
// scripts (stage first, then the objects the goto handed over) and exit. The
// phase in progress is restored afterwards.
void run_goto_frame_phases(UpdateContext& context, std::span<const gc::Gc<gc::Object>> objects,
                           gc::Gc<gc::Object> clip);

}  // namespace kestrune::frame_lifecycle
