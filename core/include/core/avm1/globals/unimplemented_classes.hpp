#pragma once
// Classes declared so that scripts find them, with no engine behind them:
// Accessibility, Microphone, PrintJob, AssetCache, RemoteLSOUsage and the
// three flash.automation classes. Every member reports a stub.
#include <cstdint>
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::unimplemented {

// The shared natives of ASnative categories 1999, 2700, 2800 and 2900.
Result<Value> accessibility(Activation& activation, Object this_object, std::span<const Value> args,
                            std::uint16_t index);
Result<Value> stage_capture(Activation& activation, Object this_object, std::span<const Value> args,
                            std::uint16_t index);
Result<Value> action_generator(Activation& activation, Object this_object, std::span<const Value> args,
                               std::uint16_t index);
Result<Value> configuration(Activation& activation, Object this_object, std::span<const Value> args,
                            std::uint16_t index);
// StageCapture's constructor: the constructor stub, answering `this`.
Result<Value> stage_capture_construct(Activation& activation, Object this_object, std::span<const Value> args);

std::span<const Declaration> accessibility_declarations();
std::span<const Declaration> microphone_prototype_declarations();
std::span<const Declaration> microphone_constructor_declarations();
std::span<const Declaration> print_job_prototype_declarations();
std::span<const Declaration> asset_cache_constructor_declarations();
std::span<const Declaration> remote_lso_usage_constructor_declarations();
std::span<const Declaration> configuration_prototype_declarations();
std::span<const Declaration> action_generator_prototype_declarations();
std::span<const Declaration> stage_capture_prototype_declarations();

}  // namespace kestrune::avm1::globals::unimplemented
