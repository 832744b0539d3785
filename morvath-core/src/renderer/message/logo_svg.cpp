// Written by morvath-core/assets/embed_logo.sh from morvath-core/assets/logo.svg.
#include "morvath/renderer/message/logo_svg.hpp"

namespace morvath::renderer::message {

// The logo is part of the program, so drawing it needs no file at run time. Each rotated group
// holds two opposite marks, so the turns of 30, 60, 120 and 150 degrees give eight thin ones; with
// the four thick marks the dial has twelve. A turn of 90 would fall on the thick marks.
std::string_view logo_svg() {
  // Static, because the returned view points into the array and must outlive the call. The raw
  // string needs its own delimiter: the drawing contains a closing bracket followed by a quote, as
  // in the url fills, which would end a plain raw string early.
  static constexpr char kText[] =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2f6f9f"/>
      <stop offset="1" stop-color="#163a5c"/>
    </linearGradient>
    <radialGradient id="dial" cx="0.5" cy="0.42" r="0.6">
      <stop offset="0" stop-color="#fbfaf4"/>
      <stop offset="1" stop-color="#d9dde2"/>
    </radialGradient>
  </defs>
  <rect x="0" y="0" width="512" height="512" rx="104" fill="url(#tile)"/>
  <circle cx="256" cy="256" r="176" fill="#0d2238" opacity="0.35"/>
  <circle cx="256" cy="248" r="164" fill="url(#dial)" stroke="#f2b33d" stroke-width="14"/>
  <g stroke="#1d3347" stroke-linecap="round">
    <g stroke-width="14">
      <line x1="256" y1="104" x2="256" y2="132"/>
      <line x1="408" y1="248" x2="380" y2="248"/>
      <line x1="256" y1="392" x2="256" y2="364"/>
      <line x1="104" y1="248" x2="132" y2="248"/>
    </g>
    <g stroke-width="7" transform="rotate(30 256 248)">
      <line x1="256" y1="108" x2="256" y2="124"/>
      <line x1="256" y1="388" x2="256" y2="372"/>
    </g>
    <g stroke-width="7" transform="rotate(60 256 248)">
      <line x1="256" y1="108" x2="256" y2="124"/>
      <line x1="256" y1="388" x2="256" y2="372"/>
    </g>
    <g stroke-width="7" transform="rotate(120 256 248)">
      <line x1="256" y1="108" x2="256" y2="124"/>
      <line x1="256" y1="388" x2="256" y2="372"/>
    </g>
    <g stroke-width="7" transform="rotate(150 256 248)">
      <line x1="256" y1="108" x2="256" y2="124"/>
      <line x1="256" y1="388" x2="256" y2="372"/>
    </g>
    <line x1="256" y1="248" x2="188" y2="190" stroke-width="18"/>
    <line x1="256" y1="248" x2="350" y2="170" stroke-width="12"/>
  </g>
  <line x1="256" y1="276" x2="256" y2="142" stroke="#d8452b" stroke-width="5" stroke-linecap="round"
        transform="rotate(200 256 248)"/>
  <circle cx="256" cy="248" r="15" fill="#1d3347"/>
  <circle cx="256" cy="248" r="6" fill="#f2b33d"/>
</svg>
)svg";
  // One less than the array's size leaves out the terminating zero, which is not part of the SVG.
  return {kText, sizeof kText - 1};
}

}  // namespace morvath::renderer::message
