#!/bin/sh
# Writes the logo's SVG text into the program's sources. Run it after changing
# logo.svg; a test fails while the two differ.
set -eu
here=$(dirname "$0")
out="$here/../src/renderer/message/logo_svg.cpp"
{
  echo '// Written by morvath-core/assets/embed_logo.sh from morvath-core/assets/logo.svg.'
  echo '#include "morvath/renderer/message/logo_svg.hpp"'
  echo
  echo 'namespace morvath::renderer::message {'
  echo
  echo 'std::string_view logo_svg() {'
  printf '  static constexpr char kText[] = R"svg('
  cat "$here/logo.svg"
  echo ')svg";'
  echo '  return {kText, sizeof kText - 1};'
  echo '}'
  echo
  echo '}  // namespace morvath::renderer::message'
} > "$out"
