#!/usr/bin/env python3
"""Runs the same model files natively and in the WebAssembly module, each case in a fresh process,
and prints the first run and the steady state (median of the later runs) side by side."""
import argparse
import glob
import json
import os
import subprocess
import sys

SCENARIOS = ["plain", "manufacturing", "edit"]


def timing(cmd):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True, help="the model_timings program")
    parser.add_argument("--wasm", required=True, help="the node build of the core (.cjs)")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("models", nargs="*")
    args = parser.parse_args()
    models = args.models or sorted(glob.glob(os.path.join(here, "models", "*.varkel")))
    node = ["node", "--no-experimental-fetch", os.path.join(here, "model_timings.cjs"),
            args.wasm]

    print("%-18s %-14s %10s %10s %7s %10s %10s %7s %10s" % (
        "model", "case", "native 1st", "wasm 1st", "ratio", "native ms", "wasm ms", "ratio",
        "decode ms"))
    worst = 0.0
    for model in models:
        for scenario in SCENARIOS:
            n = timing([args.native, model, scenario, str(args.runs)])
            w = timing(node + [model, scenario, str(args.runs)])
            steady = w["steady"] / n["steady"]
            worst = max(worst, steady)
            print("%-18s %-14s %10.2f %10.2f %6.2fx %10.3f %10.3f %6.2fx %10.3f" % (
                os.path.basename(model), scenario, n["first"], w["first"], w["first"] / n["first"],
                n["steady"], w["steady"], steady, w["decode"]))
            sys.stdout.flush()
    print("steady state: WebAssembly at most %.2f times native (%d runs per case; 1st is the "
          "first run in a fresh process; ms is the median of the later runs until the reply is "
          "ready; decode ms is the page turning the reply's bytes into text, not in either)"
          % (worst, args.runs))


if __name__ == "__main__":
    main()
