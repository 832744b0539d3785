/*
 * Offers FSCommands to the host's handler as UTF-8 text and logs a warning for those it does not
 * accept. Commands can also be recognised in URLs by their prefix.
 */
#include "core/runtime/external_interface.hpp"

#include "base/log.hpp"

namespace kestrune {

void ExternalInterface::invoke_fs_command(wstr::WStr command, wstr::WStr arguments) {
  if (!offer_fs_command(command, arguments)) {
    base::log::warn("kestrune_core::external", "Unhandled FSCommand: {}", command.to_utf8_lossy().view());
  }
}

bool ExternalInterface::offer_fs_command(wstr::WStr command, wstr::WStr arguments) {
  const auto command_text = command.to_utf8_lossy();
  const auto arguments_text = arguments.to_utf8_lossy();
  return fs_commands_->on_fs_command(command_text.view(), arguments_text.view());
}

// The prefix matches in any case: "FSCommand:quit" gives "quit". A bare "fscommand:" gives an
// empty command, not an absent one.
std::optional<wstr::WStr> ExternalInterface::fs_command_of(wstr::WStr url) {
  static constexpr std::string_view kPrefix = "fscommand:";
  if (url.len() < kPrefix.size()) return std::nullopt;
  if (!url.slice_to(kPrefix.size()).eq_ignore_case(wstr::WStr::from_latin1(kPrefix))) return std::nullopt;
  return url.slice_from(kPrefix.size());
}

}  // namespace kestrune
