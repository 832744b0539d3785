#include "core/avm1/globals/style_sheet.hpp"

#include "base/result.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1::globals::style_sheet {

Result<Value> load(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const AvmString url = OSTREL_TRY(args[0].to_string(activation));
  Request request;
  request.url = url.as_wstr().to_utf8_lossy().into_string();
  activation.context().player.load_style_sheet(self, std::move(request));
  return Value(true);
}

}  // namespace kestrune::avm1::globals::style_sheet
