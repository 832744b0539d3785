#pragma once
// Avm1: the AVM1 machine's state inside one player: the two global
// environments (code of SWF 7 and later uses one, older code the other; they
// share no built-in object), the shared operand stack, the four global
// registers, the current constant pool and the flags. It lives in the
// player's arena root and is traced with it.
#include <array>
#include <map>
#include <string>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/avm1/as_broadcaster.hpp"
#include "core/avm1/code_cache.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/key_hash_memo.hpp"
#include "core/avm1/name_lookup_cache.hpp"
#include "core/avm1/operand_stack.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/prototype_lookup_cache.hpp"
#include "core/avm1/scope.hpp"
#include "core/avm1/string_method_memo.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

using ConstantPool = gc::GcCell<std::vector<Value>>;

// The built-in prototypes and constructors of one environment, which natives
// make their result objects from (never from what the global names hold now).
// Names ending in `_constructor` are constructors, the others prototypes; the
// last three serve the boxing of primitives.
struct SystemPrototypes {
  Object button;
  Object object;
  Object object_constructor;
  Object function;
  Object movie_clip;
  Object text_field;
  Object text_format;
  Object array;
  Object array_constructor;
  Object xml_node_constructor;
  Object xml_constructor;
  Object matrix_constructor;
  Object point_constructor;
  Object rectangle;
  Object rectangle_constructor;
  Object transform_constructor;
  Object shared_object_constructor;
  Object color_transform_constructor;
  Object context_menu_constructor;
  Object context_menu_item_constructor;
  Object date_constructor;
  Object bitmap_data;
  Object file_reference;
  Object video;
  Object blur_filter;
  Object bevel_filter;
  Object glow_filter;
  Object drop_shadow_filter;
  Object color_matrix_filter;
  Object displacement_map_filter;
  Object convolution_filter;
  Object gradient_bevel_filter;
  Object gradient_glow_filter;
  Object boolean;
  Object number;
  Object string;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(button);
    tracer.trace(object);
    tracer.trace(object_constructor);
    tracer.trace(function);
    tracer.trace(movie_clip);
    tracer.trace(text_field);
    tracer.trace(text_format);
    tracer.trace(array);
    tracer.trace(array_constructor);
    tracer.trace(xml_node_constructor);
    tracer.trace(xml_constructor);
    tracer.trace(matrix_constructor);
    tracer.trace(point_constructor);
    tracer.trace(rectangle);
    tracer.trace(rectangle_constructor);
    tracer.trace(transform_constructor);
    tracer.trace(shared_object_constructor);
    tracer.trace(color_transform_constructor);
    tracer.trace(context_menu_constructor);
    tracer.trace(context_menu_item_constructor);
    tracer.trace(date_constructor);
    tracer.trace(bitmap_data);
    tracer.trace(file_reference);
    tracer.trace(video);
    tracer.trace(blur_filter);
    tracer.trace(bevel_filter);
    tracer.trace(glow_filter);
    tracer.trace(drop_shadow_filter);
    tracer.trace(color_matrix_filter);
    tracer.trace(displacement_map_filter);
    tracer.trace(convolution_filter);
    tracer.trace(gradient_bevel_filter);
    tracer.trace(gradient_glow_filter);
    tracer.trace(boolean);
    tracer.trace(number);
    tracer.trace(string);
  }
};

struct Environment {
  // Export name → class, filled by Object.registerClass.
  PropertyMap<Object> registry;
  gc::Gc<Scope> global_scope;
  SystemPrototypes prototypes;
  // The three listener functions every built-in broadcaster gets.
  BroadcasterFunctions broadcasters;

  Object global() const { return global_scope->values; }
  void trace(gc::Tracer& tracer) const {
    tracer.trace(registry);
    tracer.trace(global_scope);
    tracer.trace(prototypes);
    tracer.trace(broadcasters);
  }
};

// Builds one environment's global object and prototypes.
Environment build_globals(StringContext& sc);

class Avm1 {
public:
  static constexpr std::uint16_t kMaxRecursionDepth = 255;
  // What a top-level run may leave on the shared operand stack; a face that
  // runs for days must not grow it without end.
  static constexpr std::size_t kMaxLeftoverStack = 4096;

  Avm1(StringContext& sc, std::uint8_t player_version);

  Environment& environment(std::uint8_t swf_version) { return swf_version > 6 ? v7_ : v6_; }

  // The operand stack. Popping an empty stack warns and gives Undefined.
  [[gnu::always_inline]] Value pop() {
    if (stack_.empty()) [[unlikely]]
      return pop_empty();
    return stack_.pop_unchecked();
  }
  [[gnu::always_inline]] void push(Value value) { stack_.push(value); }
  // OperandStack::room_for and commit_to, for the run loop's Push.
  [[gnu::always_inline]] Value* stack_room_for(std::size_t n) { return stack_.room_for(n); }
  [[gnu::always_inline]] void commit_stack_to(Value* top) { stack_.commit_to(top); }
  std::size_t stack_len() const { return stack_.size(); }
  // Cuts the stack back to `len` values; a shorter stack stays as it is.
  void truncate_stack(std::size_t len) { stack_.truncate(len); }
  std::span<const Value> stack() const { return stack_.values(); }
  // The top `n` values, oldest first, for the interpreter's own actions; the
  // caller checks that the stack holds them.
  Value* top(std::size_t n) { return stack_.top(n); }
  void drop(std::size_t n) { stack_.drop(n); }
  // Drops the oldest values beyond kMaxLeftoverStack (logged once per player).
  void bound_stack();

  std::array<Value, 4>& global_registers() { return registers_; }
  ConstantPool constant_pool() const { return constant_pool_; }
  void set_constant_pool(ConstantPool pool) { constant_pool_ = pool; }

  bool halted() const { return halted_; }
  // Whether halting says so in the log.
  enum class HaltNotice : std::uint8_t { Logged, Quiet };
  // Sets the flag and logs "No more actions will be executed in this movie."
  // once (unless Quiet: an ActionScript 3 movie whose own scripts go on).
  void halt(HaltNotice notice = HaltNotice::Logged);
  bool has_mouse_listener() const { return has_mouse_listener_; }
  void set_has_mouse_listener(bool on) { has_mouse_listener_ = on; }
  bool use_new_invalid_bounds_value() const { return new_invalid_bounds_; }
  void set_use_new_invalid_bounds_value(bool on) { new_invalid_bounds_ = on; }

  std::uint8_t player_version() const { return player_version_; }
  std::uint16_t max_recursion_depth() const { return max_recursion_depth_; }
  void set_max_recursion_depth(std::uint16_t depth) { max_recursion_depth_ = depth; }
  // Nested with, try, catch, finally and frame-call bodies each take host
  // stack frames of their own; past this depth the run ends like the
  // recursion limits, so hostile nesting cannot overflow the host stack.
  static constexpr std::uint16_t kMaxBodyNesting = 255;
  std::uint16_t& body_nesting() { return body_nesting_; }
  // Natives that call back into script values (join's toString of each
  // element, valueOf of an operand) nest on the host stack with no frame of
  // their own: their depth counts against the function recursion limit, so a
  // structure nested 10^6 deep ends with that error instead of the stack.
  std::uint16_t& native_nesting() { return native_nesting_; }

  // Code slices decoded once for all their runs.
  CodeCache& code_cache() { return code_cache_; }
  // Where plain names read through scope chains were found.
  NameLookupCache& name_lookup_cache() { return name_lookup_cache_; }
  // Where members read through prototype chains were found.
  PrototypeLookupCache& prototype_lookup_cache() { return prototype_lookup_cache_; }
  // Where the members of string values were found.
  StringMethodMemo& string_method_memo() { return string_method_memo_; }
  // The hashes of the member names hashed last.
  KeyHashMemo& key_hash_memo() { return key_hash_memo_; }
  // Forgets what the look-up caches and the memo remember, and the objects
  // they keep alive (before a full collection).
  void clear_lookup_caches() {
    name_lookup_cache_.clear();
    prototype_lookup_cache_.clear();
    string_method_memo_.clear();
    key_hash_memo_.clear();
  }

  void register_constructor(std::uint8_t swf_version, AvmString name, std::optional<Object> constructor);
  std::optional<Object> registered_constructor(std::uint8_t swf_version, wstr::WStr name);

  // The sounds playing and the global sound transform.

  // The shared objects getLocal opened, by storage key, for the life of
  // the player.
  std::map<std::string, Object>& shared_objects() { return shared_objects_; }

  // The methods ExternalInterface.addCallback offered the host, by name:
  // the `this` they run with and the function.
  struct ExternalCallback {
    Value instance;
    Object method;
    void trace(gc::Tracer& tracer) const {
      tracer.trace(instance);
      tracer.trace(method);
    }
  };
  std::map<std::string, ExternalCallback, std::less<>> external_callbacks;

  void trace(gc::Tracer& tracer) const {
    for (const auto& [key, object] : shared_objects_) tracer.trace(object);
    for (const auto& [name, callback] : external_callbacks) callback.trace(tracer);
    tracer.trace(v6_);
    tracer.trace(v7_);
    tracer.trace(stack_);
    tracer.trace(registers_);
    tracer.trace(constant_pool_);
    name_lookup_cache_.trace(tracer);
    prototype_lookup_cache_.trace(tracer);
    string_method_memo_.trace(tracer);
    key_hash_memo_.trace(tracer);
  }

private:
  Environment v6_;
  Environment v7_;
  std::map<std::string, Object> shared_objects_;
  Value pop_empty();

  OperandStack stack_;
  std::array<Value, 4> registers_{};
  ConstantPool constant_pool_;
  bool halted_ = false;
  bool has_mouse_listener_ = false;
  bool new_invalid_bounds_ = false;
  bool stack_trim_logged_ = false;
  std::uint8_t player_version_;
  std::uint16_t max_recursion_depth_ = kMaxRecursionDepth;
  std::uint16_t body_nesting_ = 0;
  std::uint16_t native_nesting_ = 0;
  CodeCache code_cache_;
  NameLookupCache name_lookup_cache_;
  PrototypeLookupCache prototype_lookup_cache_;
  StringMethodMemo string_method_memo_;
  KeyHashMemo key_hash_memo_;
};

// ----- runners: one piece of code or one call in a fresh top-level activation -----

void run_stack_frame_for_action(Context& context, DisplayHandle clip, std::string_view name, const SwfSlice& code);
void run_stack_frame_for_init_action(Context& context, DisplayHandle clip, const SwfSlice& code);
void run_stack_frame_for_method(Context& context, DisplayHandle clip, Object object, AvmString name,
                                std::span<const Value> args);
// One DoAction body of the built-in movie, in both environments.
void load_builtins(Context& context, const SwfSlice& code);

// Runs "onConstruct" of a new clip's script object (prototype methods
// included, no __resolve), errors handled like a top-level run's.
void call_on_construct(Context& context, DisplayHandle clip);

// The clip's script object, or a new empty object without prototype.
Object avm1_object_or_new(Context& context, DisplayHandle clip);

}  // namespace kestrune::avm1
