# Shared set-up of scripts/test and scripts/run: installs the Debian packages
# that are missing, then configures and builds one preset. Sourced, not run.

ostrel_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ostrel_install_packages() {
  local wanted missing
  wanted=$(grep -vE '^\s*(#|$)' "$ostrel_root/scripts/packages.txt")
  # One dpkg query for all packages keeps an up-to-date machine fast.
  missing=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' $wanted 2>/dev/null |
            awk '$2 == "ii" { print $1 }' | sort | comm -13 - <(echo "$wanted" | tr ' ' '\n' | sort))
  if [ -n "$missing" ]; then
    echo "Installing: $(echo $missing)"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
  fi
  # The ActionScript compiler is fetched with npm. Debian ships npm apart from
  # nodejs; a nodejs from elsewhere may bring its own npm, so install it only
  # when the command is missing.
  if ! command -v npm >/dev/null; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm
  fi
}

# ostrel_build <preset>
ostrel_build() {
  local preset="$1"
  cd "$ostrel_root"
  if [ ! -f "build/$preset/build.ninja" ]; then
    cmake --preset "$preset"
  fi
  cmake --build --preset "$preset" -j "$(nproc)"
}
