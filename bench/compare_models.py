#!/usr/bin/env python3
"""Runs the same model files natively and in the WebAssembly module, each case in a fresh process,
and prints the first run and the steady state (median of the later runs) side by side. Each case
runs in several processes, native and module in turn, and the median process is printed. Every
process runs on the same processor (the first this one may use, unless told otherwise): processors
of a virtual machine may differ in speed (on one of ours the second ran every case 1.6 times slower
than the first, natively and in the module alike), and a process left to the system's choice shows
the speed of whichever it landed on. The same processor's speed also drifts over minutes with what
else the host runs, so each native process is followed at once by a module process, and the ratio
printed is the median of these pairs' ratios rather than the ratio of the two medians."""
import argparse
import glob
import json
import os
import subprocess
import sys

SCENARIOS = ["plain", "manufacturing", "edit"]


def timing(cmd, cpu):
    pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, preexec_fn=pin).stdout
    return json.loads(out.strip().splitlines()[-1])


def median_of(results, key):
    values = sorted(r[key] for r in results)
    return values[len(values) // 2]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True, help="the model_timings program")
    parser.add_argument("--wasm", required=True, help="the node build of the core (.cjs)")
    parser.add_argument("--runs", type=int, default=40, help="runs per process, at least")
    parser.add_argument("--seconds", type=float, default=3,
                        help="seconds per process, at least: the module's optimising tier needs "
                             "a few hundred runs of a small edit to take over")
    parser.add_argument("--processes", type=int, default=3, help="fresh processes per case")
    parser.add_argument("--cpu", type=int, default=min(os.sched_getaffinity(0)),
                        help="the processor every process runs on; -1 leaves it to the system")
    parser.add_argument("models", nargs="*")
    args = parser.parse_args()
    cpu = None if args.cpu < 0 else args.cpu
    models = args.models or sorted(glob.glob(os.path.join(here, "models", "*.varkel")))
    node = ["node", "--no-experimental-fetch", os.path.join(here, "model_timings.cjs"),
            args.wasm]

    print("%-18s %-14s %10s %10s %7s %10s %10s %7s %10s" % (
        "model", "case", "native 1st", "wasm 1st", "ratio", "native ms", "wasm ms", "ratio",
        "decode ms"))
    worst = 0.0
    counts = [str(args.runs), str(args.seconds)]
    for model in models:
        for scenario in SCENARIOS:
            natives, modules = [], []
            for _ in range(max(1, args.processes)):
                natives.append(timing([args.native, model, scenario, *counts], cpu))
                modules.append(timing(node + [model, scenario, *counts], cpu))
            n = {key: median_of(natives, key) for key in ("first", "steady")}
            w = {key: median_of(modules, key) for key in ("first", "steady", "decode")}
            pairs = [{"first": m["first"] / a["first"], "steady": m["steady"] / a["steady"]}
                     for a, m in zip(natives, modules)]
            steady = median_of(pairs, "steady")
            worst = max(worst, steady)
            print("%-18s %-14s %10.2f %10.2f %6.2fx %10.3f %10.3f %6.2fx %10.3f" % (
                os.path.basename(model), scenario, n["first"], w["first"], median_of(pairs, "first"),
                n["steady"], w["steady"], steady, w["decode"]))
            sys.stdout.flush()
    print("steady state: WebAssembly at most %.2f times native (%d processes per case, each "
          "running at least %d times and %g s on %s, the median process shown; 1st is the first "
          "run in a fresh process; ratios are medians of the ratios of pairs of processes run one "
          "after the other; ms is the median of the later half of the runs until the reply is "
          "ready; decode ms is the page turning the reply's bytes into text, timed apart, not in "
          "either)" % (worst, max(1, args.processes), args.runs, args.seconds,
                       "processor %d" % cpu if cpu is not None else "any processor"))


if __name__ == "__main__":
    main()
