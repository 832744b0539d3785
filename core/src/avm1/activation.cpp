// One AVM1 frame: registers, the run loop, the time limit and the handling
// of errors that leave a top-level run.
#include "core/avm1/activation.hpp"

#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>

#include "action_fast_paths.hpp"
#include "action_handlers.hpp"
#include "base/log.hpp"
#include "core/avm1/code_cache.hpp"
#include "core/avm1/memory_budget.hpp"
#include "core/avm1/script_limits.hpp"
#include "core/avm1/coercion.hpp"
#include "core/runtime/decode.hpp"
#include "core/avm1/value_debug.hpp"

namespace kestrune::avm1 {

namespace {
constexpr std::string_view kLogTarget = "kestrune_core::avm1::activation";
}

void Activation::make_local_scope() const {
  locals_deferred_ = false;
  const Object locals = Object::make(context_.strings, std::nullopt);
  scope_ = context_.mc.make<Scope>(locals, scope_, ScopeClass::Local);
}

DisplayHandle Activation::target_clip_or_root() const {
  if (target_clip_) return *target_clip_;
  return context_.display.avm1_root(base_clip_).value_or(base_clip_);
}

std::optional<Value> Activation::get_register(std::uint8_t n) const {
  if (!local_registers_.empty()) {
    if (n < local_registers_.size()) return local_registers_[n];
    if (n <= 3 && context_.avm1.player_version() > 10) return context_.avm1.global_registers()[n];
    return std::nullopt;
  }
  if (n <= 3) return context_.avm1.global_registers()[n];
  return std::nullopt;
}

void Activation::set_register(std::uint8_t n, Value value) {
  if (!local_registers_.empty()) {
    if (n < local_registers_.size()) {
      local_registers_[n] = value;
    } else if (n <= 3 && context_.avm1.player_version() > 10) {
      context_.avm1.global_registers()[n] = value;
    }
    return;
  }
  if (n <= 3) context_.avm1.global_registers()[n] = value;
}

AvmString Activation::decode_string(swf::SwfStr bytes) const {
  return AvmString::new_cow_wstr(context_.mc, decode_swf_string(bytes.bytes(), swf_version_));
}

// On every action: kept to a counter increment and test. A timed-out update
// holds the counter at its check (ScriptTiming::time_out), so the flag needs
// no test of its own.
[[gnu::always_inline]] inline Result<void> Activation::count_action() {
  ScriptTiming& timing = context_.timing;
  if (++timing.action_count >= ScriptTiming::kActionsPerClockCheck) [[unlikely]]
    return check_time();
  return {};
}

Result<void> Activation::check_time() { return check_script_limits(context_); }

Result<FrameControl> Activation::do_next_action(CodeCursor cursor) {
  OSTREL_TRY(count_action());
  if (cursor.reader.empty()) return FrameControl::return_implicit();
  return run_undecoded_action(cursor);
}

Result<FrameControl> Activation::run_undecoded_action(CodeCursor cursor) {
  auto action = cursor.reader.read_action();
  if (!action) [[unlikely]]
    return std::unexpected(Error::invalid_bytecode(context_.mc, action.error().message()));
  return actions::handler_of(action->kind)(*this, *action, cursor);
}

Result<FrameControl> Activation::run_actions(const SwfSlice& code) {
  return run_leased(code, context_.avm1.code_cache().lease(code), false);
}

Error Activation::system_memory_error() const { return out_of_system_memory(context_); }

Result<FrameControl> Activation::run_guarded(const SwfSlice& code, const CodeCache::Lease& lease,
                                             bool result_on_stack) {
  swf::avm1::read::Reader reader(lease ? lease.bytes() : code.data());
  CodeCursor cursor{code, reader};
  if (!lease) [[unlikely]] {
    for (;;) {
      FrameControl control = OSTREL_TRY(do_next_action(cursor));
      if (!control.is_continue()) return control;
    }
  }
  // The steps of do_next_action, with each action decoded once for all runs
  // of the code; one the cache cannot keep is read as before.
  // An action's link to the next one, when set, names a readable action
  // within the code: following it needs no end or error test, nor the
  // reader, which is moved only for a branch, a handler or a look-up.
  //
  // Each kind of action has its own block below, ending in its own step to
  // the next action (OSTREL_AVM1_NEXT): the jump to the next action's block
  // is then a branch of that kind's own, which the processor predicts from
  // what follows that kind (a Less2 is mostly followed by Not, a Not by If),
  // where one shared jump for every action would be mostly mispredicted.
  const DecodedAction* previous = nullptr;  // the action run last
  const DecodedAction* decoded = nullptr;   // the next one, when a link gave it
  Avm1& avm1 = context_.avm1;
  ScriptTiming& timing = context_.timing;
  // Where every block's handler leaves its result. Declared in each block,
  // the results would each take their own room (the blocks' lifetimes are
  // not seen to be apart across the jumps), making the frame of every
  // nested run several kilobytes, most of it never touched.
  static_assert(std::is_trivially_destructible_v<Result<FrameControl>>);
  // The clock's action counter, kept here while no handler runs: in memory,
  // its every step would be a load and a store that the stores of values
  // (whose tag byte may alias anything) keep the compiler from merging.
  // Written back before anything else can read or move it (a handler, the
  // clock check, a return) and read again after.
  std::uint32_t count = timing.action_count;
  alignas(Result<FrameControl>) std::byte handler_result[sizeof(Result<FrameControl>)];

  // By DecodedAction::block: a block per kind, then one per joined step.
#define OSTREL_AVM1_BLOCK_OF(name, ...) &&run_##name,
#define OSTREL_AVM1_JOINED_BLOCK_OF(name, kind) &&joined_##name,
  static const void* const kBlocks[] = {OSTREL_AVM1_ACTIONS(OSTREL_AVM1_BLOCK_OF) &&run_Unknown,
                                        OSTREL_AVM1_JOINED_BLOCKS(OSTREL_AVM1_JOINED_BLOCK_OF)};
#undef OSTREL_AVM1_JOINED_BLOCK_OF
#undef OSTREL_AVM1_BLOCK_OF
  static_assert(std::size(kBlocks) == static_cast<std::size_t>(actions::fast::JoinedBlock::kEnd));

  // count_action, with the counter's place read once for the run; then the
  // linked action's block, or the look-up by the reader's position.
#define OSTREL_AVM1_NEXT()                                                                            \
  do {                                                                                                \
    if (++count >= ScriptTiming::kActionsPerClockCheck) [[unlikely]]                                  \
      goto check_time;                                                                                \
    if (decoded == nullptr) goto look_up;                                                             \
    previous = decoded;                                                                               \
    goto* kBlocks[decoded->block];                                    \
  } while (false)

  // What a block does after its step: the next action's block, a return,
  // or (Declined) what follows the macro in the block.
#define OSTREL_AVM1_AFTER_STEP(step)                                                                         \
  switch (step) {                                                                                            \
      case actions::fast::Step::Ran:                                                                         \
        previous = last;                                                                                     \
        decoded = last->after;                                                                               \
        if (decoded == nullptr) reader.seek(last->next);                                                     \
        OSTREL_AVM1_NEXT();                                                                                  \
      case actions::fast::Step::Branched:                                                                    \
        previous = last;                                                                                     \
        decoded = nullptr;                                                                                   \
        OSTREL_AVM1_NEXT();                                                                                  \
      case actions::fast::Step::Linked:                                                                      \
        previous = last;                                                                                     \
        decoded = last->branch;                                                                              \
        OSTREL_AVM1_NEXT();                                                                                  \
      case actions::fast::Step::Returned:                                                                    \
        timing.action_count = count;                                                                         \
        if (result_on_stack) {                                                                               \
          /* The value stays where the caller pushes it; an empty stack pops (and reports) undefined. */    \
          if (avm1.stack_len() == 0) [[unlikely]]                                                            \
            avm1.push(avm1.pop());                                                                           \
          return Result<FrameControl>(std::in_place, FrameControl::Kind::ReturnOnStack, Value());           \
        }                                                                                                    \
        /* Made in the result: a control made apart and copied in whole stalls on its read-back. */          \
        return Result<FrameControl>(std::in_place, FrameControl::Kind::ReturnExplicit, avm1.pop());          \
      case actions::fast::Step::Called: {                                                                    \
        timing.action_count = count;                                                                         \
        Result<FrameControl>& called = *::new (static_cast<void*>(handler_result))                           \
            Result<FrameControl>(actions::call_pushed(*this, current, last));                                \
        count = timing.action_count;                                                                         \
        if (!called || !called->is_continue()) [[unlikely]]                                                  \
          return called;                                                                                     \
        previous = last;                                                                                     \
        decoded = last->after;                                                                               \
        if (decoded == nullptr) reader.seek(last->next);                                                     \
        OSTREL_AVM1_NEXT();                                                                                  \
      }                                                                                                      \
      case actions::fast::Step::Declined: break;                                                             \
    }

  // One kind's block: the run loop's own form when one applies, else the
  // kind's handler, called directly. A kind that may start a joined step
  // reads it first, once its links are known, and goes to its block.
#define OSTREL_AVM1_RUN_BLOCK(name, ...)                                                                     \
  run_##name : {                                                                                             \
    const DecodedAction& current = *previous;                                                                \
    const DecodedAction* last = previous;                                                                    \
    if constexpr (actions::fast::may_join(actions::ActionKind::name)) {                                      \
      if (current.joined.form == JoinedStep::Form::Unknown) [[unlikely]] {                                   \
        if (actions::fast::read_joined_step(current)) goto* kBlocks[current.block];                          \
      }                                                                                                      \
    }                                                                                                        \
    OSTREL_AVM1_AFTER_STEP(                                                                                  \
        actions::fast::run(*this, avm1, count, actions::ActionKind::name, current, cursor, last))            \
    reader.seek(current.next);                                                                               \
    timing.action_count = count;                                                                             \
    /* The result is tested in place: copied whole, its read-back stalls on the handler's stores. */        \
    Result<FrameControl>& ran = *::new (static_cast<void*>(handler_result))                                  \
        Result<FrameControl>(actions::handle<actions::ActionKind::name>(*this, current.action, cursor));     \
    count = timing.action_count;                                                                             \
    if (!ran || !ran->is_continue()) [[unlikely]]                                                            \
      return ran;                                                                                            \
    decoded = reader.position() == current.next ? current.after : nullptr;                                   \
    OSTREL_AVM1_NEXT();                                                                                      \
  }

  decoded = lease.first_readable();
  OSTREL_AVM1_NEXT();

check_time:
  timing.action_count = count;
  OSTREL_TRY(check_time());
  count = timing.action_count;
  if (decoded != nullptr) {
    previous = decoded;
    goto* kBlocks[decoded->block];
  }
look_up : {
  const std::size_t position = reader.position();
  if (reader.empty()) {
    timing.action_count = count;
    return FrameControl::return_implicit();
  }
  decoded = lease.action_at(position, previous);
  if (decoded == nullptr) [[unlikely]] {
    previous = nullptr;
    timing.action_count = count;
    FrameControl control = OSTREL_TRY(run_undecoded_action(cursor));
    count = timing.action_count;
    if (!control.is_continue()) return control;
    OSTREL_AVM1_NEXT();
  }
  if (decoded->error) [[unlikely]] {
    timing.action_count = count;
    return std::unexpected(Error::invalid_bytecode(context_.mc, *decoded->error));
  }
  previous = decoded;
  goto* kBlocks[decoded->block];
}

  // A joined step's block: the step, or its first action's kind's block.
#define OSTREL_AVM1_JOINED_BLOCK(name, kind)                                                                 \
  joined_##name : {                                                                                          \
    const DecodedAction& current = *previous;                                                                \
    const DecodedAction* last = previous;                                                                    \
    OSTREL_AVM1_AFTER_STEP(actions::fast::run_joined<actions::fast::JoinedBlock::name>(*this, avm1, count,   \
                                                                                      current, cursor, last)) \
    goto run_##kind;                                                                                         \
  }

  OSTREL_AVM1_ACTIONS(OSTREL_AVM1_RUN_BLOCK)
  OSTREL_AVM1_RUN_BLOCK(Unknown)
  OSTREL_AVM1_JOINED_BLOCKS(OSTREL_AVM1_JOINED_BLOCK)
#undef OSTREL_AVM1_JOINED_BLOCK
#undef OSTREL_AVM1_AFTER_STEP
#undef OSTREL_AVM1_RUN_BLOCK
#undef OSTREL_AVM1_NEXT
}

Result<FrameControl> Activation::run_child_frame(std::string_view name, DisplayHandle clip, const SwfSlice& code) {
  const std::uint8_t version = context_.display.swf_version(clip);
  Environment& env = context_.avm1.environment(version);
  const Object object = avm1_object_or_new(context_, clip);
  const auto scope = context_.mc.make<Scope>(object, env.global_scope, ScopeClass::Target);
  Activation child(context_, id_.child(name), version, scope, context_.avm1.constant_pool(), clip,
                   Value(object));
  return child.run_actions(code);
}

void Activation::handle_error(Activation& activation, const Error& error) {
  switch (error.kind()) {
    case Error::Kind::ThrownValue: {
      const Value thrown = error.thrown_value();
      base::log::warn(kLogTarget, "Uncaught AVM1 error: {}", value_debug(thrown));
      auto text = thrown.to_string(activation);
      const std::string shown = text ? text->display() : std::string("[type Object]");
      activation.context().player.avm_warning(fmt::format("Uncaught exception, {}", shown));
      return;
    }
    case Error::Kind::InvalidBytecode:
      base::log::error(kLogTarget, "{}: {}", error.message(), error.reader_error());
      break;
    case Error::Kind::HostInterrupt: base::log::info(kLogTarget, "{}", error.message()); break;
    default: base::log::error(kLogTarget, "{}", error.message()); break;
  }
  activation.avm1().halt();
}

void Activation::skip_actions(swf::avm1::read::Reader& reader, std::uint8_t count) {
  for (std::uint8_t i = 0; i < count; ++i) {
    if (auto action = reader.read_action(); !action)
      base::log::warn(kLogTarget, "Couldn't skip action: {}", action.error().message());
  }
}

}  // namespace kestrune::avm1
