// Types and globals. A type may only refer to types before it, so each type's
// facts follow from facts already known and no walk recurses.
#include <set>

#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/limits.hpp"
#include "validator_internal.hpp"

namespace render::shader_ir::detail {
namespace {

// Rounds up to the next multiple by integer division: 12 to 16 gives 27 / 16 * 16 = 16, and 16
// stays 16. `to` must not be zero, and the sum must fit in 32 bits.
constexpr std::uint32_t round_up(std::uint32_t value, std::uint32_t to) { return (value + to - 1) / to * to; }

// Relies on Bool being the last enumerator; a kind declared after it would be rejected here.
bool valid_kind(ScalarKind kind) { return kind <= ScalarKind::Bool; }

}  // namespace

// A single pass in arena order. An entry is stored only once its type has passed every check, and
// the result is indexed by type handle, which is how check_globals reads it.
base::Result<std::vector<TypeFacts>, ValidationError> check_types(const TypeArena& types) {
  std::vector<TypeFacts> facts(types.size());
  for (std::uint32_t i = 0; i < types.size(); ++i) {
    const Type& type = types[TypeHandle{i}];
    auto fail = [&](std::string what) {
      return std::unexpected(error(ValidationErrorKind::InvalidType, fmt::format("type t{}: {}", i, what)));
    };
    // A referenced type must come earlier; its facts are then known.
    auto earlier = [&](TypeHandle h) -> const TypeFacts* { return h.index < i ? &facts[h.index] : nullptr; };
    TypeFacts f;
    f.valid = true;
    if (const auto* s = std::get_if<Scalar>(&type.inner)) {
      if (!valid_kind(s->kind)) return fail("unknown scalar kind");
      f.constructible = true;
      f.host_shareable = s->kind != ScalarKind::Bool;
      f.io = s->kind != ScalarKind::Bool;
      f.align = f.size = 4;
    } else if (const auto* v = std::get_if<Vector>(&type.inner)) {
      if (!valid_kind(v->kind)) return fail("unknown scalar kind");
      if (v->size < 2 || v->size > 4) return fail(fmt::format("a vector of {} components", v->size));
      f.constructible = true;
      f.host_shareable = v->kind != ScalarKind::Bool;
      f.io = v->kind != ScalarKind::Bool;
      f.size = 4u * v->size;
      // A vector of three takes 12 bytes but aligns to 16, so a scalar member after it lands at
      // offset 12 and fills the gap.
      f.align = v->size == 2 ? 8 : 16;
    } else if (const auto* m = std::get_if<Matrix>(&type.inner)) {
      if (m->columns != m->rows || m->columns < 2 || m->columns > 4) {
        return fail(fmt::format("a {}x{} matrix", m->columns, m->rows));
      }
      f.constructible = true;
      f.host_shareable = true;
      f.align = 16;
      // Each column takes a full 16 bytes whatever the row count, so a 2x2 matrix is 32 bytes, not
      // 16.
      f.size = 16u * m->columns;
    } else if (const auto* a = std::get_if<Array>(&type.inner)) {
      // This has to come before the lookups in `types` below: a handle below i is also in range.
      const TypeFacts* base = earlier(a->base);
      if (!base) return fail(fmt::format("its element type {} does not come before it", type_text(types, a->base)));
      // Only a direct nesting is refused; an array of structs that hold arrays passes.
      if (std::holds_alternative<Array>(types[a->base].inner)) return fail("an array of arrays");
      if (base->opaque) return fail("an array of textures or samplers");
      if (a->size == 0 || a->size > kMaxArraySize) {
        return fail(fmt::format("an array of {} elements (1 to {})", a->size, kMaxArraySize));
      }
      // Arrays hold uniform data only; in a uniform the stride is the std140 one.
      f.host_shareable = base->host_shareable && a->stride == round_up(base->size, 16);
      f.align = 16;
      // Padding counts after the last element too: three 4-byte scalars take 16 * 3 = 48 bytes.
      // `constructible` stays false, which also makes any struct holding an array unfit for a
      // private variable.
      f.size = base->host_shareable ? round_up(base->size, 16) * a->size : 0;
      f.depth = base->depth + 1;
    } else if (const auto* st = std::get_if<Struct>(&type.inner)) {
      if (st->members.empty()) return fail("a struct without members");
      f.constructible = true;
      f.host_shareable = true;
      // Starting at 16 gives every struct an alignment of at least 16, even one with a single
      // scalar.
      std::uint32_t offset = 0, align = 16;
      for (const StructMember& member : st->members) {
        const TypeFacts* mf = earlier(member.type);
        if (!mf)
          return fail(fmt::format("member '{}' has the type {}, which does not come before it", member.name,
                                  type_text(types, member.type)));
        if (mf->opaque) return fail(fmt::format("member '{}' is a texture or sampler", member.name));
        f.constructible = f.constructible && mf->constructible;
        f.depth = std::max(f.depth, mf->depth + 1);
        f.host_shareable = f.host_shareable && mf->host_shareable;
        // A member without a layout adds nothing to the offset. The struct is no longer
        // host-shareable by then, so its partial size is never used as a uniform layout.
        if (mf->host_shareable) {
          // A scalar followed by a vector of three: the offset goes to 4, is rounded to 16, then
          // reaches 28, and the struct ends up 32 bytes long.
          offset = round_up(offset, mf->align) + mf->size;
          align = std::max(align, mf->align);
        }
      }
      f.align = align;
      f.size = round_up(offset, align);
      // Too large for a uniform is not an invalid type: the struct may still serve as a private
      // variable.
      if (f.size > kMaxUniformSize) f.host_shareable = false;
    } else if (const auto* im = std::get_if<Image>(&type.inner)) {
      if (im->dim > ImageDim::Cube) return fail("unknown texture dimension");
      f.opaque = true;
    } else {
      // Every remaining alternative lands here, so a new kind of type needs its own branch above
      // or it will count as opaque.
      f.opaque = true;
    }
    // A scalar has depth 1, an array of scalars 2, and a struct holding that array 3.
    if (f.depth > kMaxTypeDepth) return fail(fmt::format("types nested {} deep, more than {}", f.depth, kMaxTypeDepth));
    facts[i] = f;
  }
  return facts;
}

// `facts` must be the result of check_types for this module's own types, since handles index both.
// Stops at the first global that breaks a rule.
base::Result<void, ValidationError> check_globals(const Module& module, const std::vector<TypeFacts>& facts) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> bindings;
  for (std::size_t i = 0; i < module.globals.size(); ++i) {
    const Global& g = module.globals[i];
    auto fail = [&](ValidationErrorKind kind, std::string what) {
      return std::unexpected(error(kind, fmt::format("global g{} '{}': {}", i, g.name, what)));
    };
    // Checked first because both the facts lookup and the type names in later messages need a
    // handle in range.
    if (g.type.index >= facts.size()) {
      return fail(ValidationErrorKind::InvalidHandle, fmt::format("no type t{}", g.type.index));
    }
    const TypeFacts& f = facts[g.type.index];
    switch (g.space) {
      case AddressSpace::Uniform:
        if (!f.host_shareable) {
          return fail(ValidationErrorKind::InvalidLayout,
                      fmt::format("{} has no std140 layout (no bool, no texture, array strides of 16 bytes "
                                  "per element rounded up)",
                                  type_text(module.types, g.type)));
        }
        // Matters for types such as arrays, whose size check_types does not hold against this
        // limit; an oversized struct has already failed the test above.
        if (f.size > kMaxUniformSize) {
          return fail(ValidationErrorKind::InvalidLayout,
                      fmt::format("{} bytes is more than {}", f.size, kMaxUniformSize));
        }
        break;
      case AddressSpace::Handle:
        if (!f.opaque)
          return fail(ValidationErrorKind::InvalidGlobal, "a handle global must be a texture or a sampler");
        break;
      case AddressSpace::Private:
        if (!f.constructible) {
          return fail(ValidationErrorKind::InvalidGlobal,
                      fmt::format("{} cannot be a private variable", type_text(module.types, g.type)));
        }
        if (g.binding) return fail(ValidationErrorKind::InvalidGlobal, "a private global has no binding");
        break;
      default: return fail(ValidationErrorKind::InvalidGlobal, "unknown address space");
    }
    // Uniforms and handles share one set of slots, so a uniform and a texture both at group 0,
    // binding 1 collide.
    if (g.space != AddressSpace::Private) {
      if (!g.binding) return fail(ValidationErrorKind::InvalidGlobal, "needs a group and binding");
      if (g.binding->group > 31) return fail(ValidationErrorKind::InvalidGlobal, "groups go up to 31");
      // insert reports false in `second` when the pair is already there, so the later of two
      // globals is the one named in the error.
      if (!bindings.insert({g.binding->group, g.binding->binding}).second) {
        return fail(ValidationErrorKind::DuplicateBinding,
                    fmt::format("group {} binding {} is already taken", g.binding->group, g.binding->binding));
      }
    }
  }
  return {};
}

}  // namespace render::shader_ir::detail
