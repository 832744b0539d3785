#pragma once
// An object's variables as form values, and the requests that carry them:
// GetUrl2, and the clip and LoadVars natives that load or send variables.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune::avm1 {

// Names and values in UTF-8, in the object's enumeration order.
using FormValues = std::vector<std::pair<std::string, std::string>>;

// Every enumerable property as text by the activation's version rules; a
// failed read counts as undefined and a failed conversion gives "undefined",
// so no script error stops the collection.
FormValues locals_into_form_values(Activation& activation, Object object);

namespace request {

// application/x-www-form-urlencoded text: pairs joined by "&", name and value
// by "=", space as "+", every byte but letters, digits and "*-._" as %XX.
std::string form_urlencode(const FormValues& values);

// A request for `url` carrying the object's variables: none without a method
// (the object is not read), appended as a query for GET ("?", or "&" when the
// URL has one already, even with no variables), as the body for POST.
Request form_urlencode_object(Activation& activation, Object object, AvmString url,
                              std::optional<NavigationMethod> method);

}  // namespace request

}  // namespace kestrune::avm1
