#!/usr/bin/env bash
# Tests the package check of scripts/setup.sh against stand-in dpkg-query,
# apt-get, apt-cache, sudo and npm: which packages it asks to install for an
# empty, a partial and a full package database, and what it says about a name
# the package index does not know.
#   scripts/tests/setup_test.sh [SETUP_SCRIPT]   (default: scripts/setup.sh)
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script_under_test="$(realpath "${1:-$here/../setup.sh}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The stand-ins read their state from files in $work/state:
#   dpkg      "name status" per line (status as ${db:Status-Abbrev}, e.g. "ii")
#   index     names the package index has a candidate for, one per line
#   calls     every apt-get / sudo call, one per line (written by the stand-ins)
stubs="$work/bin"
mkdir -p "$stubs"

# Only the stand-ins and the plain tools the script needs are on PATH, so the
# machine's own package tools (and npm) can never be reached by mistake.
for tool in bash sh grep awk sort comm cat tr dirname basename mkdir rm realpath \
            id env sed head tail wc uniq printf echo cut; do
  path="$(command -v "$tool" 2>/dev/null)" || continue
  case "$path" in /*) ln -sf "$path" "$stubs/$tool" ;; esac
done

cat > "$stubs/dpkg-query" <<'EOF'
#!/bin/bash
# Like dpkg-query -W -f=FORMAT NAMES...: prints "name status" for the names it
# knows, complains about the others and then exits 1.
status=0
for arg in "$@"; do
  case "$arg" in -W|-f=*|--showformat=*) continue ;; esac
  line=$(grep -E "^$arg " "$OSTREL_TEST_STATE/dpkg" 2>/dev/null | head -n 1)
  if [ -n "$line" ]; then
    echo "$line "
  else
    echo "dpkg-query: no packages found matching $arg" >&2
    status=1
  fi
done
exit $status
EOF

cat > "$stubs/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >> "$OSTREL_TEST_STATE/calls"
case "$1" in
  update) exit 0 ;;
  install) [ -z "${OSTREL_TEST_INSTALL_FAILS:-}" ] ;;
  *) exit 100 ;;
esac
EOF

cat > "$stubs/apt-cache" <<'EOF'
#!/bin/bash
# Like apt-cache policy NAME: nothing at all for a name the index lacks.
[ "$1" = policy ] || exit 100
if grep -qx "$2" "$OSTREL_TEST_STATE/index"; then
  printf '%s:\n  Installed: (none)\n  Candidate: 1.0-1\n' "$2"
fi
EOF

cat > "$stubs/sudo" <<'EOF'
#!/bin/bash
echo "sudo $*" >> "$OSTREL_TEST_STATE/calls"
exec "$@"
EOF

# A user that is not root goes through sudo.
mkdir -p "$work/as-user"
cat > "$work/as-user/id" <<'EOF'
#!/bin/bash
[ "$1" = -u ] && { echo 1000; exit 0; }
exit 1
EOF

mkdir -p "$work/with-npm"
printf '#!/bin/bash\nexit 0\n' > "$work/with-npm/npm"
chmod +x "$stubs"/dpkg-query "$stubs"/apt-get "$stubs"/apt-cache "$stubs"/sudo \
         "$work/as-user/id" "$work/with-npm/npm"

wanted="cmake ninja-build libfmt-dev libpng-dev zlib1g-dev"

passed=0
failed=0
fail() { echo "FAIL: $case_name: $*"; case_failed=1; }

# run_case NAME [--user] [--no-npm] [--install-fails]
# Lays out a project root holding the script under test and the package list
# $packages, sources the script as scripts/test does and runs the install.
run_case() {
  case_name="$1"; shift
  local user_path="" npm_path="$work/with-npm:" install_fails=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --user) user_path="$work/as-user:" ;;
      --no-npm) npm_path="" ;;
      --install-fails) install_fails=1 ;;
    esac
    shift
  done
  local root="$work/root-$case_name"
  mkdir -p "$root/scripts"
  cp "$script_under_test" "$root/scripts/setup.sh"
  printf '# test list\n\n%s\n' "$(echo "$packages" | tr ' ' '\n')" > "$root/scripts/packages.txt"
  : > "$state/calls"
  env -i PATH="$user_path$npm_path$stubs" OSTREL_TEST_STATE="$state" \
      OSTREL_TEST_INSTALL_FAILS="$install_fails" HOME="$work" \
      bash -c 'set -euo pipefail; source "$1/scripts/setup.sh"; ostrel_install_packages' _ "$root" \
      > "$work/out" 2> "$work/err"
  status=$?
  installed=$(awk '$1 == "apt-get" && $2 == "install" {
                     for (i = 3; i <= NF; i++) if ($i !~ /^-/) print $i }' "$state/calls" | sort | tr '\n' ' ')
  case_failed=0
}

finish_case() {
  if [ "$case_failed" -eq 0 ]; then
    echo "ok: $case_name"; passed=$((passed + 1))
  else
    echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"
    echo "--- calls"; cat "$state/calls"
    failed=$((failed + 1))
  fi
}

sorted() { echo "$@" | tr ' ' '\n' | grep -v '^$' | sort | tr '\n' ' '; }

state="$work/state"
mkdir -p "$state"
packages="$wanted"
echo "$wanted" | tr ' ' '\n' > "$state/index"

# An empty package database: everything is installed, after an index update.
: > "$state/dpkg"
run_case empty-database
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ "$installed" = "$(sorted $wanted)" ] || fail "installed [$installed], expected [$(sorted $wanted)]"
[ "$(head -n 1 "$state/calls")" = "apt-get update" ] || fail "apt-get update did not come first"
finish_case

# A partial one: only the packages not fully installed ("rc" is removed with
# its configuration left, dpkg still knows the name) are asked for.
printf 'cmake ii\nlibfmt-dev rc\nzlib1g-dev ii\nunrelated ii\n' > "$state/dpkg"
run_case partial-database
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
expected="$(sorted libfmt-dev libpng-dev ninja-build)"
[ "$installed" = "$expected" ] || fail "installed [$installed], expected [$expected]"
finish_case

# A full one: no apt-get call at all, not even an update.
for name in $wanted; do echo "$name ii"; done > "$state/dpkg"
run_case full-database
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ ! -s "$state/calls" ] || fail "apt-get was called: $(tr '\n' ';' < "$state/calls")"
grep -q Installing "$work/out" && fail "announced an installation"
finish_case

# Not root: the same installation goes through sudo.
: > "$state/dpkg"
run_case through-sudo --user
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ "$installed" = "$(sorted $wanted)" ] || fail "installed [$installed], expected [$(sorted $wanted)]"
grep -q '^sudo apt-get install' "$state/calls" || fail "apt-get install did not go through sudo"
finish_case

# npm missing while every listed package is there: only npm is installed.
for name in $wanted; do echo "$name ii"; done > "$state/dpkg"
run_case npm-missing --no-npm
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ "$installed" = "npm " ] || fail "installed [$installed], expected [npm ]"
finish_case

# A name the package index does not know: a message naming it, a non-zero
# status, and nothing installed.
packages="$wanted no-such-package"
: > "$state/dpkg"
run_case unknown-package
[ "$status" -ne 0 ] || fail "exit status 0, expected non-zero"
grep -q 'no-such-package' "$work/err" || fail "the message does not name no-such-package"
[ -z "$installed" ] || fail "installed [$installed] despite the unknown name"
finish_case

# A failing apt-get install is reported, not passed over.
packages="$wanted"
run_case install-fails --install-fails
[ "$status" -ne 0 ] || fail "exit status 0, expected non-zero"
grep -q 'apt-get install failed' "$work/err" || fail "no message about the failed installation"
finish_case

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
