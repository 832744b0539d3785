#!/usr/bin/env bash
# The figures of the clock at rest, on a private X server at 1280x800:
#   - start-up: process start to the first presented frame of "ostrel /s",
#     against vulkan_start (instance, device, window surface, swap chain, one
#     clear and present) run alternately, first and second starts;
#   - the time before main (the dynamic loader's own figure) and the number
#     of shared objects loaded;
#   - the CPU of the whole process while the clock runs, with the main thread's
#     and the driver's shares and the frames presented a second, with the
#     second hand and with "--seconds false".
# Each figure is the median of RUNS runs. Needs Xvfb and xdotool.
#
#   tools/clock_figures/clock_figures.sh [BUILD_DIR] [CPU_SECONDS] [RUNS]
#
# Build first: cmake --build --preset default --target ostrel ostrel_start_timing vulkan_start
set -euo pipefail

build=${1:-build/default}
seconds=${2:-60}
runs=${3:-5}
ostrel="$build/morvath-windows/ostrel"
timing="$build/morvath-windows/ostrel_start_timing"
baseline="$build/tools/vulkan_start/vulkan_start"
for program in "$ostrel" "$timing" "$baseline"; do
  [[ -x "$program" ]] || { echo "clock_figures: $program is not built" >&2; exit 2; }
done

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== start-up of ostrel /s [program] against vulkan_start [baseline], alternately"
"$timing" --runs "$runs" --size 1280x800 --arguments /s --baseline "$baseline"

echo "== before main (the dynamic loader's start-up time), ${runs} runs"
# The loader's statistics are printed before main. Without a display the
# program shows its message card in a window of no system and waits, so each
# run is ended after a few seconds. Only the program's own lines count: a
# wrapper started through the loader would print its statistics first.
loader_statistics() {
  local out pid
  out=$(mktemp)
  env -u DISPLAY LD_DEBUG="$1" "$ostrel" /s >"$out" 2>&1 &
  pid=$!
  sleep 3
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  grep -E "^ *$pid:" "$out" || true
  rm -f "$out"
}
loader_times=()
line=""
for ((i = 0; i < runs; i++)); do
  line=$(loader_statistics statistics | grep -m1 "total startup time in dynamic loader" || true)
  echo "  $line"
  loader_times+=("$(echo "$line" | grep -oE '[0-9]+' | tail -1)")
done
unit=$(echo "$line" | grep -oE '(cycles|ns|nanoseconds)' || echo "?")
median=$(printf '%s\n' "${loader_times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "  median: $median $unit"
if [[ "$unit" == "cycles" ]]; then
  mhz=$(awk -F: '/cpu MHz/ {print $2; exit}' /proc/cpuinfo)
  awk -v c="$median" -v m="$mhz" 'BEGIN {printf "  at %.0f MHz: %.1f ms\n", m, c / (m * 1000)}'
fi
echo "  shared objects loaded: $(loader_statistics libs | grep -c 'calling init:' || true)"
echo "  toolkit libraries linked: $(ldd "$ostrel" | grep -c -E 'libgtk-3|libgdk-3' || true)"

echo "== CPU while the clock runs ${seconds} s, with the second hand"
"$timing" --runs "$runs" --cpu-seconds "$seconds" --size 1280x800 --arguments /s | grep -E "^CPU|^load"

echo "== CPU while the clock runs ${seconds} s, --seconds false"
"$timing" --runs "$runs" --cpu-seconds "$seconds" --size 1280x800 --arguments "/s --seconds false" | grep -E "^CPU|^load"
