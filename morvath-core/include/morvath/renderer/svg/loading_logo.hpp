#pragma once
// The loading indicator's logo as SVG text, with its rings' angles filled in
// for each frame.
#include <string>
#include <string_view>

namespace morvath::renderer::svg {

// 1300 by 1300 units; "{MIDDLE}" and "{OUTER}" are the rings' angles in degrees.
extern const std::string_view kLoadingLogoSvg;

// The logo with the middle ring at `angle` and the outer ring at -angle.
std::string loading_logo_svg(float angle);

}  // namespace morvath::renderer::svg
