#pragma once
// What the runtime's operations are lent while they run: the mutation, the
// interner, the Avm2 state and what the running method contributes. The
// interpreter's Activation widens this; natives and property access take it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/error_roles.hpp"
#include "core/avm2/movie_links.hpp"
#include "core/avm2/namespace.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/property_map.hpp"
#include "core/avm2/stack.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/vtable.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm2 {

// An error the runtime built, as the test hook sees it.
struct ConstructedError {
  ErrorClassRole role;
  std::uint32_t id;
  std::string message;
};

// What steers the parse of new XML values and the printing of their text.
struct XmlSettings {
  // Printing is pretty only when pretty_printing is on and the indent is not negative.
  std::int32_t pretty_indent = 2;
  bool ignore_comments = true;
  bool ignore_processing_instructions = true;
  bool ignore_whitespace = true;
  bool pretty_printing = true;
};

// A running call in the chain of them, held by the call's own native frame,
// so that recording a call costs two stores and nothing is made.
struct CallRecord {
  gc::Gc<Method> method;
  const CallRecord* caller;
};

// The state of the AVM2 runtime that values, names and errors need.
class Avm2 {
public:
  Avm2(gc::Mutation& mc, AvmStringInterner& interner);

  CommonNamespaces namespaces;
  PlayerRuntime player_runtime = PlayerRuntime::FlashPlayer;
  std::uint8_t root_api_version = kMaxApiVersion;
  std::uint8_t root_swf_version = 19;
  // The innermost running call: its chain holds the methods being executed.
  // (Not traced: a record lives only while its call runs, inside a
  // mutation, when nothing is collected.)
  const CallRecord* innermost_call = nullptr;
  // The methods being executed, outermost first: what an error keeps.
  CallStackSnapshot call_stack() const;
  // What every running call shares: operand and scope stacks, the call
  // depth and the time limit.
  Avm2Stack stack;
  ScopeStack scopes;
  std::uint32_t call_depth = 0;
  // The native stack position of the outermost running call.
  std::uintptr_t stack_origin = 0;
  ScriptTimeLimit time_limit;
  // The built-in library's domain, and the root movie's (its child); both
  // made with the record.
  std::optional<gc::Gc<Domain>> builtins_domain;
  std::optional<gc::Gc<Domain>> stage_domain;
  // The global object of the built-in library's top-level script.
  std::optional<avm2::Object> toplevel_global_object;
  NativeTables natives;
  // The built-in classes by role; made by the bootstrap of Object and Class,
  // filled by start-up. A runtime without the library has provisional
  // tables instead (install_provisional_classes).
  std::optional<SystemClasses> system_classes;
  // The player made for a movie without AS3 leaves the built-in library
  // unloaded until the first context over it is made (the player's gate in
  // avm2_library.hpp loads it then).
  bool library_deferred = false;
  std::optional<SystemClassDefs> system_class_defs;
  // registerClassAlias: alias to class object, and class to alias.
  std::vector<std::pair<AvmString, ClassObject>> alias_to_class_map;
  std::vector<std::pair<gc::Gc<Class>, AvmString>> class_to_alias_map;
  // SharedObject.getLocal's objects by full name, for the player's life.
  std::unordered_map<std::string, avm2::Object> shared_objects;
  // The XML settings of the player, shared by all its movies.
  XmlSettings xml_settings;
  bool optimizer_enabled = true;
  // AMF3.
  std::uint8_t default_object_encoding = 3;
  // The most bytes one ByteArray may hold; a script asking for more gets
  // Error #1000 rather than the process's memory.
  std::size_t byte_array_cap = std::size_t{1} << 30;
  std::uint8_t player_version = 32;
  // Uncaught errors go to the trace output too, and stack traces are always
  // available.
  bool is_debug = false;
  // Where `trace` lines go (the player's log backend).
  std::function<void(std::string_view)> trace_output;
  // Called for every error object the runtime constructs (tests).
  std::function<void(const ConstructedError&)> error_hook;
  // The frame-event listeners, and what the machine knows of the movies it plays.
  BroadcastList broadcast_list;
  MovieLinks movie_links;
  // The stage's own LoaderInfo (its content the root movie); none before
  // an AS3 root movie is installed.
  std::optional<avm2::Object> stage_loader_info;
  // The stage's Stage3D objects, in their order; made with the stage's object.
  std::vector<avm2::Object> stage3ds;
  // The last failure to make a Stage3D context that was logged: a backend
  // that never makes them is named once, not every frame.
  std::string context3d_failure;
  // How many script errors went uncaught (reported and dropped).
  std::uint32_t uncaught_error_count = 0;
  // The out-of-memory errors (#1000) scripts were given, and how many of them
  // went uncaught: what became of a refusal of the memory budget.
  std::uint32_t out_of_memory_errors = 0;
  std::uint32_t uncaught_out_of_memory_errors = 0;

  // The tables of built-in classes; reading one before the bootstrap made it
  // is a broken invariant.
  const SystemClasses& classes() const;
  const SystemClassDefs& class_defs() const;

  Namespace public_namespace() const { return namespaces.public_namespace(root_api_version); }

  // Loads an ABC block of a DoAbc/DoAbc2 tag of `movie` into a domain: every
  // class, then every script. The entry script (the last) is returned for
  // the caller to run, or none when the tag's lazy flag (bit 0) is set.
  static Result<std::optional<gc::Gc<Script>>> do_abc(Context& cx, std::span<const std::uint8_t> bytes,
                                                      std::uint32_t flags, gc::Gc<Domain> domain,
                                                      std::shared_ptr<const SwfMovie> movie = nullptr);
  static Result<std::optional<gc::Gc<Script>>> load_abc(Context& cx,
                                                        std::shared_ptr<const swf::avm2::types::AbcFile> abc,
                                                        std::uint32_t flags, gc::Gc<Domain> domain,
                                                        std::shared_ptr<const SwfMovie> movie = nullptr);

  void trace(gc::Tracer& tracer) const;
};

// The class object registered for an alias, or none.
std::optional<ClassObject> class_alias_lookup(const Avm2& avm2, AvmString alias);

// The domain of the movie's library: its own once one is recorded, else the
// stage domain (the root movie's).
gc::Gc<Domain> movie_domain(const Avm2& avm2, const std::shared_ptr<const SwfMovie>& movie);

// The movie that loaded the innermost running method outside the built-in
// library (whose natives and prototype functions act for their caller); none
// when no such method runs or its file came without a movie.
std::shared_ptr<const SwfMovie> calling_movie(const Avm2& avm2);
// The SWF version whose rules the running code follows: the calling movie's,
// else the root movie's.
std::uint8_t calling_swf_version(const Avm2& avm2);
// The version whose rules a method's own code follows.
std::uint8_t method_swf_version(const Avm2& avm2, const Method& method);

// Keeps a method in the chain of running calls for as long as it lives.
class RecordedCall {
public:
  RecordedCall(Avm2& avm2, gc::Gc<Method> method) : avm2_(avm2), record_{method, avm2.innermost_call} {
    avm2.innermost_call = &record_;
  }
  RecordedCall(const RecordedCall&) = delete;
  RecordedCall& operator=(const RecordedCall&) = delete;
  ~RecordedCall() { avm2_.innermost_call = record_.caller; }

private:
  Avm2& avm2_;
  CallRecord record_;
};

struct Context {
  gc::Mutation& mc;
  AvmStringInterner& interner;
  Avm2& avm2;
  // The domain class names resolve in.
  std::optional<gc::Gc<Domain>> domain{};
  // The running method is a class or script initialiser.
  bool in_initializer = false;
  // The running method's association flag (set for class-side initialisers).
  bool association_flag = false;
  // The player the code runs in (what the display natives reach the display
  // list through); none outside a player.
  PlayerServices* player = nullptr;
  // The default XML namespace of the innermost running bytecode call (set
  // for the length of the call); none outside any call.
  const std::optional<AvmString>* default_xml_namespace = nullptr;

  StringContext strings() { return StringContext{mc, interner}; }
  const CommonStrings& common() const { return interner.common(); }
  AvmString intern(std::string_view ascii) { return interner.intern_wstr(mc, wstr::WStr::from_latin1(ascii)); }
  Namespace public_namespace() const { return avm2.public_namespace(); }
  Multiname public_name(AvmString name) const { return Multiname::qualified(public_namespace(), name); }
};

}  // namespace kestrune::avm2
