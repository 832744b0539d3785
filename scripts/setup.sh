# Shared set-up of scripts/test and scripts/run: installs the Debian packages
# that are missing, then configures and builds one preset. Sourced, not run.

ostrel_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ostrel_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The wanted packages, one per line.
ostrel_wanted_packages() {
  grep -vE '^\s*(#|$)' "$ostrel_root/scripts/packages.txt" | awk '{ print $1 }'
}

# The wanted packages that dpkg does not report as installed, one per line.
# dpkg-query exits non-zero when any name is unknown to it (the normal case on
# a fresh machine), so its status is ignored and only its output is read.
ostrel_missing_packages() {
  local wanted installed
  wanted=$(ostrel_wanted_packages | sort -u)
  installed=$( { dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' $wanted 2>/dev/null || true; } |
               awk '$2 == "ii" { sub(/:.*/, "", $1); print $1 }' | sort -u)
  comm -23 <(echo "$wanted") <(echo "$installed") | grep -v '^$' || true
}

# Of the given packages, those the package index has no installation candidate for.
ostrel_unknown_packages() {
  local name candidate
  for name in "$@"; do
    candidate=$( { apt-cache policy "$name" 2>/dev/null || true; } | awk '/Candidate:/ { print $2; exit }')
    if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then
      echo "$name"
    fi
  done
}

ostrel_install_packages() {
  local missing unknown
  missing=$(ostrel_missing_packages)
  if [ -n "$missing" ]; then
    echo "Installing: $(echo $missing)"
    ostrel_sudo apt-get update || { echo "setup: apt-get update failed" >&2; return 1; }
    unknown=$(ostrel_unknown_packages $missing)
    if [ -n "$unknown" ]; then
      echo "setup: the package index has no package named: $(echo $unknown)" >&2
      echo "setup: check scripts/packages.txt and the machine's apt sources" >&2
      return 1
    fi
    DEBIAN_FRONTEND=noninteractive ostrel_sudo apt-get install -y --no-install-recommends $missing ||
      { echo "setup: apt-get install failed for: $(echo $missing)" >&2; return 1; }
  fi
  # The ActionScript compiler is fetched with npm. Debian ships npm apart from
  # nodejs; a nodejs from elsewhere may bring its own npm, so install it only
  # when the command is missing.
  if ! command -v npm >/dev/null; then
    ostrel_sudo apt-get update || { echo "setup: apt-get update failed" >&2; return 1; }
    DEBIAN_FRONTEND=noninteractive ostrel_sudo apt-get install -y --no-install-recommends npm ||
      { echo "setup: apt-get install npm failed" >&2; return 1; }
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
