#include <fmt/format.h>

#include <string>

#include "morvath/renderer/svg/loading_logo.hpp"

namespace morvath::renderer::svg {

// Two open rings with gaps and a central arc, drawn about the canvas centre
// (650, 650): the group is moved by (447.92, 475.03), so the rings turn about
// (202.08, 174.97) in its own units.
const std::string_view kLoadingLogoSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1300" height="1300" viewBox="0 0 1300 1300">
  <g transform="translate(447.92 475.03)" fill-rule="evenodd">
    <g transform="rotate({MIDDLE} 202.08 174.97)">
      <path fill="#0F98B7" d="M 202.08 -155.03 A 330 330 0 1 1 -127.92 174.97 L -67.92 174.97 A 270 270 0 1 0 202.08 -95.03 Z"/>
    </g>
    <path fill="#00C0E8" d="M 202.08 -15.03 A 190 190 0 0 1 392.08 174.97 L 332.08 174.97 A 130 130 0 0 0 202.08 44.97 Z"/>
    <g transform="rotate({OUTER} 202.08 174.97)">
      <path fill="#1C7592" d="M 202.08 644.97 A 470 470 0 1 1 672.08 174.97 L 612.08 174.97 A 410 410 0 1 0 202.08 584.97 Z"/>
    </g>
  </g>
</svg>
)svg";

std::string loading_logo_svg(float angle) {
  std::string text(kLoadingLogoSvg);
  auto put = [&text](std::string_view placeholder, float value) {
    if (auto at = text.find(placeholder); at != std::string::npos) {
      text.replace(at, placeholder.size(), fmt::format("{:.1f}", value));
    }
  };
  put("{MIDDLE}", angle);
  put("{OUTER}", -angle);
  return text;
}

}  // namespace morvath::renderer::svg
