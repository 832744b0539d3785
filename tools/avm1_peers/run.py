#!/usr/bin/env python3
"""Times both script machines' benchmarks against small ECMAScript interpreters.

Each program of tools/swfrun/bench/ is run as an AVM1 movie (its .swfasm form,
assembled with swfasm), as an AVM2 movie (its .as form, which the build
compiles to <build>/tools/swfrun/bench/<Program>.swf), each through
`swfrun --frames 1`, and as ECMAScript (its .js form) through each peer:
Duktape (`duk`), MuJS (`mujs`) and `node --jitless`. Each program gives one
row per machine.
Runs alternate ours and the peer (A B A B ...), every run pinned to one core;
the table gives the median wall time of each and the ratio ours / peer
(below 1.0: ours is faster). Every run's output must be the trace the
movie's header names ("Prints ..."); a run that prints anything else stops
the script.

Usage: run.py [--build DIR] [--runs N] [--cpu N] [--script-limit S] [--peer NAME ...]
              [--machine avm1|avm2 ...] [program ...]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
BENCH = os.path.join(REPO, "tools", "swfrun", "bench")
PEERS = {"duk": ["duk"], "mujs": ["mujs"], "node-jitless": ["node", "--jitless"]}


def programs_in(folder):
    return sorted(f[: -len(".swfasm")] for f in os.listdir(folder) if f.endswith(".swfasm"))


def expected_trace(swfasm):
    with open(swfasm, encoding="utf-8") as f:
        head = "".join(line.lstrip("; ").rstrip("\n") + " " for line in f if line.startswith(";"))
    found = re.search(r'Prints "([^"]*)"', head)
    if not found:
        sys.exit(f"{swfasm}: the header comment names no trace (Prints \"...\")")
    return found.group(1)


def timed(command, cpu, expected, label):
    if cpu is not None and shutil.which("taskset"):
        command = ["taskset", "-c", str(cpu)] + command
    start = time.perf_counter()
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    lines = run.stdout.splitlines()
    if run.returncode != 0 or lines != [expected]:
        sys.exit(
            f"{label}: expected the single line {expected!r}, got exit status {run.returncode} and\n"
            f"{run.stdout}{run.stderr}"
        )
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(REPO, "build", "default"), help="the build folder")
    parser.add_argument("--runs", type=int, default=5, help="runs of each side (default 5)")
    parser.add_argument("--cpu", type=int, default=2, help="the core every run is pinned to (default 2; -1: none)")
    parser.add_argument("--script-limit", type=float, default=300,
                        help="swfrun's script time limit in seconds (default 300: a loaded machine must not end a run)")
    parser.add_argument("--peer", action="append", choices=sorted(PEERS), help="peers to run (default: all)")
    parser.add_argument("--machine", action="append", choices=["avm1", "avm2"],
                        help="script machines to run (default: both)")
    parser.add_argument("programs", nargs="*", help="programs (default: every .swfasm of the bench folder)")
    args = parser.parse_args()
    cpu = None if args.cpu < 0 else args.cpu

    swfrun = os.path.join(args.build, "tools", "swfrun", "swfrun")
    swfasm = os.path.join(args.build, "tools", "swfasm", "swfasm")
    for tool in (swfrun, swfasm):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is not built (build the swfrun and swfasm targets, or give --build)")

    programs = args.programs or programs_in(BENCH)
    machines = args.machine or ["avm1", "avm2"]
    peers = []
    for name in args.peer or sorted(PEERS):
        if shutil.which(PEERS[name][0]) is None:
            print(f"peer {name}: `{PEERS[name][0]}` is not installed; its column is left out", file=sys.stderr)
        else:
            peers.append(name)
    if not peers:
        sys.exit("no peer is installed (duk, mujs, node): nothing to compare with")

    print("%-14s" % "program" + "".join("%9s%16s%8s" % ("ours s", p + " s", "ratio") for p in peers))
    with tempfile.TemporaryDirectory() as work:
        for program in programs:
            source = os.path.join(BENCH, program + ".swfasm")
            script = os.path.join(BENCH, program + ".js")
            if not os.path.exists(source) or not os.path.exists(script):
                sys.exit(f"{program}: needs both {source} and {script}")
            expected = expected_trace(source)
            for machine in machines:
                if machine == "avm1":
                    movie = os.path.join(work, program + ".swf")
                    subprocess.run([swfasm, "-o", movie, source], check=True)
                else:
                    movie = os.path.join(args.build, "tools", "swfrun", "bench", program.capitalize() + ".swf")
                    if not os.path.exists(movie):
                        sys.exit(f"{movie} is not built (build the swfrun_bench_{program.capitalize()} target)")
                row = "%-14s" % f"{program} {machine}"
                for peer in peers:
                    ours, theirs = [], []
                    for _ in range(args.runs):
                        ours.append(timed([swfrun, "--frames", "1", "--script-limit", str(args.script_limit), movie],
                                          cpu, expected, f"{program} {machine} (swfrun)"))
                        theirs.append(timed(PEERS[peer] + [script], cpu, expected, f"{program} ({peer})"))
                    a, b = statistics.median(ours), statistics.median(theirs)
                    row += "%9.3f%16.3f%8.2f" % (a, b, a / b)
                print(row, flush=True)

if __name__ == "__main__":
    main()
