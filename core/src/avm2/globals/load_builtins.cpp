// Start-up: loading the built-in library.
#include "core/avm2/globals/load_builtins.hpp"

#include <memory>

#include "as3_builtins/builtins.hpp"
#include "base/fatal.hpp"
#include "base/log.hpp"
#include "common/swf_movie.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/early_classes.hpp"
#include "core/avm2/globals/native_tables.hpp"
#include "swf/asset_tags.hpp"
#include "swf/avm2/read.hpp"
#include "swf/tag_code.hpp"

namespace kestrune::avm2 {

namespace {

constexpr std::string_view kLoadLogTarget = "kestrune_core::avm2::globals";
constexpr std::uint32_t kToplevelScript = 1;
constexpr std::uint32_t kPlayerScript = 0;

Result<Value> does_nothing(Context&, Value, std::span<const Value>) { return Value(); }

}  // namespace

void load_builtin_abc(Context& cx, std::span<const std::uint8_t> abc, gc::Gc<Domain> domain) {
  auto parsed = swf::avm2::read::read_abc(abc);
  if (!parsed) base::fatal("Builtin ABC should be valid");
  const auto file = std::make_shared<const swf::avm2::types::AbcFile>(std::move(*parsed));
  const auto saved_domain = cx.domain;
  cx.domain = domain;
  const auto tu = cx.mc.make<TranslationUnit>(file, true, domain);
  if (!load_early_classes(cx, tu)) base::fatal("Early classes should load");
  // Object's constructor does nothing; the compiler still gives its body a
  // call of the superclass constructor, which Object does not have.
  const gc::Gc<Class> object = cx.avm2.class_defs().object;
  auto object_init = cx.mc.make<Method>("Object()", &does_nothing);
  gc::Gc<Method>::write(cx.mc, object_init).set_role(Method::Role::InstanceInitializer);
  Class::set_instance_init(cx.mc, object, object_init);
  for (std::uint32_t i = 0; i < file->instances.size(); ++i) {
    auto cls = TranslationUnit::load_class(cx, tu, i);
    if (!cls) base::fatal("Classes should load");
    Domain::export_class(cx.mc, domain, *cls);
  }
  globals::register_toplevel_class_defs(cx);

  auto toplevel = TranslationUnit::load_script(cx, tu, kToplevelScript);
  if (!toplevel) base::fatal("Script should load");
  const Object global = (*toplevel)->globals();
  cx.avm2.toplevel_global_object = global;
  // The static methods of Object were bound during the bootstrap over a
  // stand-in global object; from now on they see the top-level one.
  const ScopeChain toplevel_scope({Scope{Value(global), false}});
  VTable::replace_scopes_with(cx.mc, cx.avm2.classes().object->vtable(), toplevel_scope);

  // The top-level script pushes Object as a scope before it creates the
  // classes, Object's own included: the two classes made by hand are in
  // their global slots from the start.
  for (const ClassObject& early : {cx.avm2.classes().object, cx.avm2.classes().class_}) {
    const Multiname name = early->inner_class()->name().to_multiname();
    if (!Value(global).init_property(name, Value(Object(early)), cx)) base::fatal("Script should load");
  }

  globals::register_toplevel_classes(cx);
  if (!TranslationUnit::load_script(cx, tu, kPlayerScript)) base::fatal("Script should load");
  globals::load_player_globals(cx);
  cx.domain = saved_domain;
}

namespace globals {

void load_builtins_tags(swf::read::Reader& reader, const AbcLoader& load_abc) {
  while (true) {
    auto header = reader.read_tag_code_and_length();
    if (!header) return;
    const swf::Bytes rest = reader.remaining();
    if (header->length > rest.size()) {
      base::log::error(kLoadLogTarget, "Unexpected EOF when reading tag");
      (void)reader.read_slice(rest.size());
      return;
    }
    swf::read::Reader body(rest.subspan(0, header->length), reader.version());
    const auto code = swf::tag_code_from_u16(header->code);
    if (!code) {
      base::log::warn(kLoadLogTarget, "Unknown tag code: {}", header->code);
    } else if (*code == swf::TagCode::DoAbc2) {
      auto tag = swf::read::read_do_abc_2(body);
      if (!tag) base::fatal("builtins_avm2.swf should be valid");
      load_abc(std::span<const std::uint8_t>(tag->data.data(), tag->data.size()));
    } else if (*code != swf::TagCode::End) {
      base::fatal(fmt::format("builtins should only contain `DoAbc2` tag - found tag {}", swf::tag_code_name(*code)));
    }
    // Past the tag as its header declared it, whatever its handler read.
    (void)reader.read_slice(header->length);
  }
}

void load_builtins_from(Context& cx, std::span<const std::uint8_t> library_swf) {
  cx.avm2.natives = builtin_native_tables();
  auto movie = SwfMovie::from_data(library_swf, "file:///");
  if (!movie) base::fatal("builtins_avm2.swf should be valid");
  const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
  const gc::Gc<Domain> domain = *cx.avm2.builtins_domain;
  swf::read::Reader reader(swf::Bytes(shared->data.data(), shared->data.size()), shared->version());
  load_builtins_tags(reader, [&](std::span<const std::uint8_t> abc) { load_builtin_abc(cx, abc, domain); });
  Domain::init_default_domain_memory(cx, domain);
  Domain::init_default_domain_memory(cx, *cx.avm2.stage_domain);
}

void load_builtins(Context& cx) { load_builtins_from(cx, as3_builtins::library_movie()); }

}  // namespace globals

}  // namespace kestrune::avm2
