#!/usr/bin/env bash
# The CPU of the running clock shown through the window's shared image (an X
# server with MIT-SHM) against the same program through the driver's swap
# chain (a server without it), in turn, RUNS times each, at 1280x800; then the
# median of each. Extra words after RUNS go to ostrel as its arguments.
#
#   tools/clock_figures/present_paths.sh [BUILD_DIR] [CPU_SECONDS] [RUNS] [CORES] [ARGUMENTS...]
#
# Build first: cmake --build --preset default --target ostrel ostrel_start_timing
set -euo pipefail

build=${1:-build/default}
seconds=${2:-60}
runs=${3:-5}
cores=${4:-0,1}
shift $(($# < 4 ? $# : 4))
arguments=${*:-/s}
timing="$build/morvath-windows/ostrel_start_timing"
[[ -x "$timing" ]] || { echo "present_paths: $timing is not built" >&2; exit 2; }

measure() {
  taskset -c "$cores" "$timing" --starts 0 --runs 1 --cpu-seconds "$seconds" --size 1280x800 \
    --arguments "$arguments" "$@" | grep -E "^CPU while running" || echo "CPU while running: not measured"
}
shared=() plain=()
for ((i = 0; i < runs; i++)); do
  line=$(measure)
  echo "shared image: $line"
  shared+=("$(echo "$line" | grep -oE '[0-9.]+% of one core' | grep -oE '^[0-9.]+' || true)")
  line=$(measure --server "-extension MIT-SHM")
  echo "swap chain:   $line"
  plain+=("$(echo "$line" | grep -oE '[0-9.]+% of one core' | grep -oE '^[0-9.]+' || true)")
done
median() { printf '%s\n' "$@" | grep . | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }
echo "median of ${runs}: shared image $(median "${shared[@]}")%, swap chain $(median "${plain[@]}")% of one core;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
