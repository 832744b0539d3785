#pragma once
// The product logo's SVG text, kept in the program (written from the asset
// morvath-core/assets/logo.svg by morvath-core/assets/embed_logo.sh).
#include <string_view>

namespace morvath::renderer::message {

std::string_view logo_svg();

}  // namespace morvath::renderer::message
