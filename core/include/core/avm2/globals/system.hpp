/*
 * Binds the flash.system package to C++, with one nested namespace per class and fscommand
 * directly in the package. The nesting matters, since names such as instantiate_internal occur for
 * several classes with identical signatures.
 */
#pragma once
// The natives of flash.system: ApplicationDomain, Capabilities, Security,
// SecurityDomain, System, the worker placeholders and fscommand.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::system {

// Leaves out the closing semicolon, so each use has to supply it. The macro is undefined at the
// end to keep it out of including files.
#define OSTREL_AVM2_NATIVE(name) Result<Value> name(Context& cx, Value receiver, std::span<const Value> args)

namespace application_domain {
// A constant pointer to DomainObject's own allocator, so DomainObject has to be complete at this
// point.
inline constexpr Allocator allocate = &DomainObject::allocator;
OSTREL_AVM2_NATIVE(init);
OSTREL_AVM2_NATIVE(get_current_domain);
OSTREL_AVM2_NATIVE(get_parent_domain);
OSTREL_AVM2_NATIVE(get_definition);
OSTREL_AVM2_NATIVE(has_definition);
OSTREL_AVM2_NATIVE(get_qualified_definition_names);
OSTREL_AVM2_NATIVE(get_domain_memory);
OSTREL_AVM2_NATIVE(set_domain_memory);
}  // namespace application_domain

namespace capabilities {
OSTREL_AVM2_NATIVE(get_version);
OSTREL_AVM2_NATIVE(get_language);
OSTREL_AVM2_NATIVE(get_os);
OSTREL_AVM2_NATIVE(get_player_type);
OSTREL_AVM2_NATIVE(get_screen_resolution_x);
OSTREL_AVM2_NATIVE(get_screen_resolution_y);
OSTREL_AVM2_NATIVE(get_screen_dpi);
OSTREL_AVM2_NATIVE(get_pixel_aspect_ratio);
}  // namespace capabilities

namespace security {
OSTREL_AVM2_NATIVE(get_page_domain);
OSTREL_AVM2_NATIVE(get_sandbox_type);
}  // namespace security

namespace security_domain {
OSTREL_AVM2_NATIVE(instantiate_internal);
}  // namespace security_domain

namespace system {
OSTREL_AVM2_NATIVE(set_clipboard);
// Inside this namespace an unqualified exit finds this native before the C library function, which
// needs ::exit.
OSTREL_AVM2_NATIVE(exit);
}  // namespace system

namespace worker {
OSTREL_AVM2_NATIVE(instantiate_internal);
OSTREL_AVM2_NATIVE(create_message_channel);
}  // namespace worker

namespace worker_domain {
OSTREL_AVM2_NATIVE(instantiate_internal);
OSTREL_AVM2_NATIVE(create_worker);
}  // namespace worker_domain

OSTREL_AVM2_NATIVE(fscommand);

#undef OSTREL_AVM2_NATIVE

}  // namespace kestrune::avm2::globals::flash::system
