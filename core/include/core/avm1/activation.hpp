#pragma once
// avm1::Activation: one AVM1 stack frame on the host stack: the code's clips,
// its identifier in the chain of running frames, scope chain, `this`,
// registers, constant pool and the borrowed player context. do_next_action
// runs one action; the run loop repeats it until a return or an error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/avm1/code_cache.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "swf/avm1/read.hpp"
#include "swf/avm1/types.hpp"

namespace kestrune::avm1 {

// The arguments a call action pops: calls take a few, so they stay off the
// heap. Values need no destruction, so the inline room is left unwritten
// until a count is set (a call sets every slot it counts).
class CallArguments {
public:
  static constexpr std::size_t kInline = 8;

  CallArguments() = default;
  CallArguments(const CallArguments& other) { assign(other); }
  CallArguments& operator=(const CallArguments& other) {
    if (this != &other) assign(other);
    return *this;
  }

  // `n` slots; those past the old size are undefined.
  void resize(std::size_t n) {
    if (n > kInline) [[unlikely]] {
      if (n > heap_capacity_) {
        auto grown = std::make_unique<Value[]>(n);
        std::copy_n(data(), std::min(size_, n), grown.get());
        heap_ = std::move(grown);
        heap_capacity_ = n;
      } else if (size_ <= kInline) {
        std::copy_n(inline_values(), size_, heap_.get());
      }
      for (std::size_t i = size_; i < n; ++i) heap_[i] = Value();
    } else if (size_ > kInline) [[unlikely]] {
      std::copy_n(heap_.get(), n, inline_values());
    } else {
      for (std::size_t i = size_; i < n; ++i) ::new (inline_values() + i) Value();
    }
    size_ = n;
  }
  // `n` slots, at most kInline, of arguments that are still empty or
  // inline; none read before the caller writes it.
  [[gnu::always_inline]] Value* inline_for_overwrite(std::size_t n) {
    size_ = n;
    return inline_values();
  }
  // `n` slots, none read before the caller writes it.
  [[gnu::always_inline]] void resize_for_overwrite(std::size_t n) {
    if (n > kInline || size_ > kInline) [[unlikely]]
      return resize(n);
    size_ = n;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Value* data() { return size_ > kInline ? heap_.get() : inline_values(); }
  const Value* data() const { return size_ > kInline ? heap_.get() : inline_values(); }
  Value& operator[](std::size_t i) { return data()[i]; }
  const Value& operator[](std::size_t i) const { return data()[i]; }
  Value* begin() { return data(); }
  Value* end() { return data() + size_; }
  const Value* begin() const { return data(); }
  const Value* end() const { return data() + size_; }
  operator std::span<const Value>() const { return {data(), size_}; }

private:
  static_assert(std::is_trivially_copyable_v<Value> && std::is_trivially_destructible_v<Value>);
  Value* inline_values() { return reinterpret_cast<Value*>(inline_); }
  const Value* inline_values() const { return reinterpret_cast<const Value*>(inline_); }
  void assign(const CallArguments& other) {
    size_ = 0;
    resize_for_overwrite(other.size_);
    std::copy_n(other.data(), other.size_, data());
  }

  std::size_t size_ = 0;
  alignas(Value) std::byte inline_[kInline * sizeof(Value)];
  // Past the inline room (a pointer, not a vector: every call makes and
  // drops one of these, mostly without using it).
  std::unique_ptr<Value[]> heap_;
  std::size_t heap_capacity_ = 0;
};

// The chain of running frames, for the recursion limits and diagnostics. A
// frame's name is for diagnostics only and is not copied: it must outlive
// the frame (a literal, or a text the frame's maker keeps), so making the
// identifier of a call copies no text.
struct ActivationIdentifier {
  std::string_view name;
  const ActivationIdentifier* parent = nullptr;
  std::uint32_t property_id = 0;
  // The counts side by side, as in Call: a call's frame stores them as
  // callee_identifier made them, without reading its parent again.
  std::uint16_t depth = 0;
  std::uint16_t function_count = 0;
  std::uint8_t special_count = 0;
  ExecutionReason reason = ExecutionReason::Special;

  // A call's frame below `parent`, with the counts its limits allow.
  struct Call {
    const ActivationIdentifier* parent;
    std::uint32_t property_id;
    std::uint16_t depth;
    std::uint16_t function_count;
    std::uint8_t special_count;
    ExecutionReason reason;
  };

  ActivationIdentifier() = default;
  explicit ActivationIdentifier(const Call& call)
      : name("[Anonymous]"),
        parent(call.parent),
        property_id(call.property_id),
        depth(call.depth),
        function_count(call.function_count),
        special_count(call.special_count),
        reason(call.reason) {}

  static ActivationIdentifier root(std::string_view name) {
    ActivationIdentifier id;
    id.name = name;
    return id;
  }
  ActivationIdentifier child(std::string_view child_name) const {
    ActivationIdentifier id = *this;
    id.name = child_name;
    id.parent = this;
    id.depth = static_cast<std::uint16_t>(depth + 1);
    return id;
  }
};

// What an action answers: go on, or return (implicitly at the end of the
// code, or explicitly with a value). A function body run to leave its
// result on the operand stack (Activation::run_body_actions) returns
// explicitly with the value left there, on top, instead of in the control.
struct FrameControl {
  enum class Kind : std::uint8_t { Continue, ReturnImplicit, ReturnExplicit, ReturnOnStack };
  Kind kind = Kind::Continue;
  Value value;

  static FrameControl next() { return {}; }
  static FrameControl return_implicit() { return {Kind::ReturnImplicit, Value()}; }
  static FrameControl return_explicit(Value v) { return {Kind::ReturnExplicit, v}; }
  bool is_continue() const { return kind == Kind::Continue; }
};

// The code being run and the reader walking it.
struct CodeCursor {
  const SwfSlice& code;
  swf::avm1::read::Reader& reader;
};

class Activation {
public:
  Activation(Context& context, const ActivationIdentifier& id, std::uint8_t swf_version, gc::Gc<Scope> scope,
             ConstantPool constant_pool, DisplayHandle base_clip, Value this_value,
             std::optional<Object> callee = std::nullopt, std::span<Value> local_registers = {})
      : context_(context),
        id_(id),
        swf_version_(swf_version),
        scope_(scope),
        constant_pool_(constant_pool),
        base_clip_(base_clip),
        target_clip_(base_clip),
        this_(this_value),
        callee_(callee),
        local_registers_(local_registers) {}
  // A call's frame: its identifier and callee are made in place, since
  // copying them whole would read back, with wide loads, fields just stored
  // one by one, which stalls each call.
  // `base_link` is the link the base clip was resolved through
  // (call_frame::resolve_base), or null; `base_kept_at` as base_kept_at()
  // of a frame on the same clip, or kNotKept.
  // Without `locals_made`, the frame's local scope is `scope` plus a local
  // link over an empty locals object, made only when something needs it:
  // walks that read or store names see the same as with an empty link.
  // Frames of SWF 5 code always make it (whether a frame is a function's
  // matters to the rule for "this" there).
  Activation(Context& context, const ActivationIdentifier::Call& call, std::uint8_t swf_version, gc::Gc<Scope> scope,
             ConstantPool constant_pool, DisplayHandle base_clip, const ClipObjectLink* base_link,
             std::uint64_t base_kept_at, Value this_value, Object callee, std::span<Value> local_registers,
             bool locals_made)
      : context_(context),
        id_(call),
        swf_version_(swf_version),
        scope_(scope),
        locals_deferred_(!locals_made && swf_version >= 6),
        constant_pool_(constant_pool),
        base_clip_(base_clip),
        target_clip_(base_clip),
        base_link_(base_link),
        base_kept_at_(base_kept_at),
        this_(this_value),
        callee_(callee),
        local_registers_(local_registers) {
    if (!locals_made && swf_version < 6) make_local_scope();
  }
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

  Context& context() const { return context_; }
  gc::Mutation& mc() const { return context_.mc; }
  StringContext& strings() const { return context_.strings; }
  const CommonStrings& common() const { return context_.common(); }
  Avm1& avm1() const { return context_.avm1; }
  const ActivationIdentifier& id() const { return id_; }
  std::uint8_t swf_version() const { return swf_version_; }
  bool is_case_sensitive() const { return swf_version_ >= 7; }
  Environment& environment() const { return context_.avm1.environment(swf_version_); }
  SystemPrototypes& prototypes() const { return environment().prototypes; }

  DisplayHandle base_clip() const { return base_clip_; }
  // The cached link of a function frame's base clip, when the clip was found
  // through it (for calls made here to skip their own resolution); null in
  // other frames.
  const ClipObjectLink* base_link() const { return base_link_; }
  // Whether the base clip is neither removed nor pending removal. The host
  // is asked only when it has marked some object since this frame last
  // found its clip in place.
  [[gnu::always_inline]] bool base_clip_kept() {
    const std::uint64_t* marks = context_.display.removal_marks();
    if (marks != nullptr && *marks == base_kept_at_) [[likely]]
      return true;
    if (context_.display.is_removed(base_clip_)) return false;
    if (marks != nullptr) base_kept_at_ = *marks;
    return true;
  }
  // The host's removal marks when base_clip_kept() last answered true, or
  // kNotKept.
  static constexpr std::uint64_t kNotKept = ~std::uint64_t{0};
  std::uint64_t base_kept_at() const { return base_kept_at_; }
  std::optional<DisplayHandle> target_clip() const { return target_clip_; }
  void set_target_clip(std::optional<DisplayHandle> clip) { target_clip_ = clip; }
  DisplayHandle target_clip_or_root() const;
  // SetTarget's step: the new target clip, and the scope chain with its
  // target link over `scope_object` (timeline_control.cpp).
  void retarget(std::optional<DisplayHandle> clip, Object scope_object);
  Value this_value() const { return this_; }
  void set_this(Value v) { this_ = v; }
  // The innermost scope. A function frame whose locals object is still
  // empty and unseen makes it here, on first need.
  gc::Gc<Scope> scope() const {
    if (locals_deferred_) [[unlikely]]
      make_local_scope();
    return scope_;
  }
  // The innermost scope as it stands, a deferred local scope left unmade:
  // reads see the same through either (get_variable reads through this).
  gc::Gc<Scope> scope_for_reads() const { return scope_; }
  ConstantPool constant_pool() const { return constant_pool_; }
  void set_constant_pool(ConstantPool pool) { constant_pool_ = pool; }
  std::optional<Object> callee() const { return callee_; }

  // The register rule: local registers first; global ones where the rule
  // lets a number reach them; nothing otherwise.
  std::optional<Value> get_register(std::uint8_t n) const;
  void set_register(std::uint8_t n, Value value);
  // The local register set, shared with the catch and with frames.
  std::span<Value> local_registers() const { return local_registers_; }

  // ----- target paths -----
  // A slash ("/a/b", "../c") or dot ("_root.a.b") path from `start`; `root`
  // is the clip a leading "/" names. With `first_may_be_root` the first
  // segment may be "_root" or a level name; with `this_allowed` any segment
  // may be "this". Nothing when the path does not resolve; an error of a
  // segment's property read is returned.
  Result<std::optional<Object>> resolve_target_path(DisplayHandle root, Object start, AvmString path,
                                                    bool first_may_be_root, bool this_allowed);
  // "target:name" or "target.name" split into the object of the target (the
  // first scope that resolves it) and the name; a path without separator
  // names a variable of the start clip.
  Result<std::optional<std::pair<Object, AvmString>>> resolve_variable_path(DisplayHandle start, AvmString path);
  // A display object from a script object or a path text; an empty text gives
  // the start clip when `empty_means_start`.
  Result<std::optional<DisplayHandle>> resolve_target_display_object(DisplayHandle start, Value value,
                                                                     bool empty_means_start);

  // ----- variables, by plain name or by path -----
  Result<CallableValue> get_variable(AvmString path);
  Result<void> set_variable(AvmString path, Value value);
  Result<void> define_local(AvmString name, Value value);
  // Whether the name is "this" by the version's rule (exact from SWF 7,
  // without case in 6, and in 5 without case outside functions).
  bool names_this(AvmString name) const;
  // Whether the name has a path separator for this version (":" up to SWF
  // 4, ":" or "." from 5).
  bool has_path_separator(AvmString name, bool any_version) const;

  // `count` (a number, limited to the stack) arguments, the first popped
  // first; a clip value that resolves becomes its script object.
  Result<CallArguments> pop_call_arguments(Value count);
  // The same, into `args` (empty), which the caller keeps. A count as
  // compilers write it (a small whole number) of values that are no clips
  // is copied here; the rest takes the full rule.
  [[gnu::always_inline]] Result<void> pop_call_arguments(Value count, CallArguments& args) {
    if (count.is_number()) [[likely]] {
      const double n = count.as_number_unchecked();
      if (n >= 0 && n <= static_cast<double>(CallArguments::kInline) && n == static_cast<double>(static_cast<int>(n)))
        [[likely]]
        return pop_counted_arguments(static_cast<std::size_t>(n), count, args);
    }
    return pop_any_call_arguments(count, args);
  }
  // The same for `count`, known to be the whole number `n`, at most
  // CallArguments::kInline.
  [[gnu::always_inline]] Result<void> pop_counted_arguments(std::size_t n, Value count, CallArguments& args) {
    Avm1& avm1 = context_.avm1;
    const std::size_t wanted = std::min(n, avm1.stack_len());
    const Value* top = avm1.top(wanted);
    // Copied and tested in one pass; a clip among them takes the full
    // rule over the values still on the stack.
    Value* out = args.inline_for_overwrite(wanted);
    bool plain = true;
    for (std::size_t i = 0; i < wanted; ++i) {
      const Value v = top[wanted - 1 - i];
      plain &= !v.is_movie_clip();
      out[i] = v;
    }
    if (plain) [[likely]] {
      avm1.drop(wanted);
      return {};
    }
    args.inline_for_overwrite(0);
    return pop_any_call_arguments(count, args);
  }
  // The value as it is pushed: a display-object script object becomes a
  // clip value.
  Value clip_value(Value value) {
    if (!value.is_object() || !holds_display_payload(value.as_object_unchecked())) [[likely]]
      return value;
    return display_clip_value(value);
  }

  // Runs one action of the code.
  Result<FrameControl> do_next_action(CodeCursor cursor);
  // Runs the code from the reader's position to a return or an error.
  Result<FrameControl> run_actions(const SwfSlice& code);
  // The same, for a slice whose decoded form the slot remembers.
  [[gnu::always_inline]] Result<FrameControl> run_actions(const SwfSlice& code, CodeCache::Slot& slot) {
    return run_leased(code, context_.avm1.code_cache().lease(code, slot), false);
  }
  // The same for a function body whose caller pushes what it returns: a
  // Return of the body's own actions leaves its value on top of the stack,
  // where the caller's push would put it, and answers ReturnOnStack (a
  // stack it finds empty gets the undefined value an empty pop gives).
  // Returns from nested runs (a Try's) still carry their value. Only for a
  // body run from within a run of decoded code (a call action's), whose
  // lease outlasts this run's: the body's lease is a nested one.
  [[gnu::always_inline]] Result<FrameControl> run_body_actions(const SwfSlice& code, CodeCache::Slot& slot) {
    return run_leased(code, context_.avm1.code_cache().nested_lease(code, slot), true);
  }
  // The slice in a nested activation over a clip (construct events, Call).
  Result<FrameControl> run_child_frame(std::string_view name, DisplayHandle clip, const SwfSlice& code);

  // Runs work(child) in a nested activation on a display object, its script
  // object as `this` and as the values of a new target scope; nothing runs
  // when the object has no script object.
  template <class Work>
  void run_with_child_frame_for_display_object(std::string_view name, DisplayHandle object, std::uint8_t version,
                                               Work&& work) {
    auto script_object = context_.display.avm1_object(object);
    if (!script_object) return;
    Environment& env = context_.avm1.environment(version);
    const auto scope = context_.mc.make<Scope>(*script_object, env.global_scope, ScopeClass::Target);
    Activation child(context_, id_.child(name), version, scope, context_.avm1.constant_pool(), object,
                     Value(*script_object));
    work(child);
  }

  // What an error that leaves a top-level run does (log, halt).
  static void handle_error(Activation& activation, const Error& error);

  // Reads and drops `count` actions (WaitForFrame and WaitForFrame2).
  static void skip_actions(swf::avm1::read::Reader& reader, std::uint8_t count);

  // The operand stack, as the action handlers use it.
  [[gnu::always_inline]] Value pop() { return context_.avm1.pop(); }
  [[gnu::always_inline]] void push(Value v) { context_.avm1.push(v); }

  // An engine string from action bytes, decoded for this code's version.
  AvmString decode_string(swf::SwfStr bytes) const;

private:
  // Counts the action against the time limit (the first step of
  // do_next_action).
  Result<void> count_action();
  // The clock read of every 2000th action, and the sticky time-out.
  Result<void> check_time();
  // Reads and runs the action at the reader (do_next_action past its count
  // and end test).
  Result<FrameControl> run_undecoded_action(CodeCursor cursor);
  // Sizes a script chooses are asked of the budget before they are taken;
  // should the system allocator fail all the same, the run ends as at the
  // budget instead of the process.
  [[gnu::always_inline]] Result<FrameControl> run_leased(const SwfSlice& code, const CodeCache::Lease& lease,
                                                         bool result_on_stack) {
    try {
      return run_guarded(code, lease, result_on_stack);
    } catch (const std::bad_alloc&) {
      return std::unexpected(system_memory_error());
    }
  }
  // The error of a run the system allocator failed.
  Error system_memory_error() const;
  Result<FrameControl> run_guarded(const SwfSlice& code, const CodeCache::Lease& lease, bool result_on_stack);
  void make_local_scope() const;
  // get_variable past the name look-up cache; `refused` as the cache said.
  Result<CallableValue> walk_variable(AvmString path, bool refused);
  // pop_call_arguments for any count and any values.
  Result<void> pop_any_call_arguments(Value count, CallArguments& args);
  // clip_value of an object with a display payload.
  Value display_clip_value(Value value);

  Context& context_;
  ActivationIdentifier id_;
  std::uint8_t swf_version_;
  mutable gc::Gc<Scope> scope_;
  mutable bool locals_deferred_ = false;
  ConstantPool constant_pool_;
  DisplayHandle base_clip_;
  std::optional<DisplayHandle> target_clip_;
  const ClipObjectLink* base_link_ = nullptr;
  std::uint64_t base_kept_at_ = kNotKept;
  Value this_;
  std::optional<Object> callee_;
  std::span<Value> local_registers_;
};

}  // namespace kestrune::avm1
