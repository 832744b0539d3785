/*
 * Runs a movie's ActionScript 3 code on a bare AVM2 machine, with no player or timeline around it.
 * The tag stream is first read into plain copies of the ABC blocks and the name bound to symbol 0.
 * Everything else happens inside one arena mutation: the built-in library is loaded, the blocks
 * run in tag order in the stage domain, and the root class is looked up there and constructed
 * last. Errors are printed as they come and turn the exit status to 1, but a failing block does
 * not keep the later ones from running.
 */
#include "avm2_runner.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/object.hpp"
#include "gc/arena.hpp"
#include "swf/tag.hpp"

namespace swfrun {

namespace {

using namespace kestrune;

// The arena root: the strings and the AVM2 machine, nothing of a player.
struct Root {
  AvmStringInterner strings;
  avm2::Avm2 avm2;
  // Both members must be traced, and so must any member added later that holds collected objects,
  // or the collector would not see what it refers to.
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
  }
  static Root make(gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    // The machine is built from the interner while it is still a local; only afterwards are both
    // moved into the root, so these steps cannot be swapped.
    avm2::Avm2 state(mc, strings);
    return Root{std::move(strings), std::move(state)};
  }
};

struct AbcBlock {
  std::vector<std::uint8_t> bytes;
  std::uint32_t flags = 0;
};

// The movie's ABC blocks in tag order, and the class name of symbol 0.
struct AbcContent {
  std::vector<AbcBlock> blocks;
  std::optional<std::string> root_class;
};

// The handler returns Continue even when a tag body cannot be parsed, so one bad block is dropped
// and the later ones are still gathered. The result of the walk itself is ignored too: a stream
// that breaks off yields whatever was read before the break.
AbcContent read_abc_content(const std::shared_ptr<const SwfMovie>& movie) {
  AbcContent content;
  const SwfSlice tags(movie);
  swf::read::Reader reader = tags.read_from(0);
  auto handler = [&](swf::read::Reader& body, std::uint16_t code, std::uint32_t) -> swf::Result<tag_utils::ControlFlow> {
    if (code == static_cast<std::uint16_t>(swf::TagCode::End)) return tag_utils::ControlFlow::Exit;
    if (code == static_cast<std::uint16_t>(swf::TagCode::DoAbc)) {
      // DoAbc carries no flags field, so its blocks get 0; the bytes are copied and do not depend
      // on the reader afterwards.
      if (auto abc = swf::read::read_do_abc(body)) content.blocks.push_back({{abc->data.begin(), abc->data.end()}, 0});
    } else if (code == static_cast<std::uint16_t>(swf::TagCode::DoAbc2)) {
      if (auto abc = swf::read::read_do_abc_2(body))
        content.blocks.push_back({{abc->data.begin(), abc->data.end()}, abc->flags});
    } else if (code == static_cast<std::uint16_t>(swf::TagCode::SymbolClass)) {
      if (auto symbols = swf::read::read_symbol_class(body))
        for (const auto& entry : symbols->classes)
          if (entry.id == 0) content.root_class = std::string(entry.name.view());
    }
    return tag_utils::ControlFlow::Continue;
  };
  (void)tag_utils::decode_tags(reader, handler);
  return content;
}


// A class whose chain reaches flash.display::DisplayObject is made by the
// timeline, not here.
bool is_display_class(gc::Gc<avm2::Class> cls) {
  // The walk starts at the class itself, so DisplayObject counts as well as its subclasses. Name
  // and namespace must both match: a movie's own class called DisplayObject in another package is
  // not taken for the built-in one.
  for (std::optional<gc::Gc<avm2::Class>> c = cls; c; c = (*c)->super_class())
    if ((*c)->name().local_name().display() == "DisplayObject" &&
        (*c)->name().ns().uri().display() == "flash.display")
      return true;
  return false;
}

}  // namespace

// Walks the whole tag stream on each call; a DoAbc tag whose body cannot be read does not count.
bool has_abc(const std::shared_ptr<const SwfMovie>& movie) { return !read_abc_content(movie).blocks.empty(); }

int run_avm2(const Options& options, const std::shared_ptr<const SwfMovie>& movie) {
  const AbcContent content = read_abc_content(movie);
  gc::Arena<Root> arena(&Root::make);
  int status = 0;
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    avm2::Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    root.avm2.trace_output = [](std::string_view line) {
      fmt::print("{}\n", line);
      std::fflush(stdout);
    };
    root.avm2.root_swf_version = movie->version();
    // The conversion cuts to whole nanoseconds: 0.5 seconds becomes 500000000.
    root.avm2.time_limit.max_duration = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(options.script_limit_s));
    root.avm2.time_limit.begin_update();
    avm2::globals::load_builtins(cx);
    const gc::Gc<avm2::Domain> domain = *root.avm2.stage_domain;
    // The library was loaded with the built-ins' domain current; the switch has to come before the
    // first block so that the movie's code runs in the stage domain.
    cx.domain = domain;
    // An uncaught error: its string form and stack, as a player logs it.
    const auto report = [&](const avm2::Error& e) {
      fmt::print(stderr, "{}\n", e.fmt(cx));
      status = 1;
    };
    for (const AbcBlock& block : content.blocks) {
      // The time limit is begun anew for each block, and once more before the root class is
      // constructed.
      root.avm2.time_limit.begin_update();
      auto entry = avm2::Avm2::do_abc(cx, block.bytes, block.flags, domain);
      if (!entry) {
        report(entry.error());
        continue;
      }
      // A block can load without an error and still give no script to run, which is not a failure.
      if (*entry)
        if (auto ran = avm2::Script::run_initializer(cx, **entry); !ran) report(ran.error());
    }
    if (!content.root_class) return;
    root.avm2.time_limit.begin_update();
    auto found = avm2::Domain::get_definition_by_name(cx, domain, AvmString::new_utf8(mc, *content.root_class));
    if (!found) {
      report(found.error());
      return;
    }
    auto class_object = avm2::ClassObject::from(*found);
    // A name that resolves to something other than a class, or to a display class, ends the run
    // quietly and leaves the status as the blocks set it.
    if (!class_object || is_display_class((*class_object)->inner_class())) return;
    if (auto made = avm2::ClassObject::construct(cx, *class_object, {}); !made) report(made.error());
  });
  return status;
}

}  // namespace swfrun
