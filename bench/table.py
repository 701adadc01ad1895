#!/usr/bin/env python3
"""Prints the engine's cost goals beside what the benchmarks measured, one row a goal.

Usage: table.py RESULT.json...  (Google Benchmark's JSON output of the taktiva_bench_* programs)
Shares are of one core's real-time budget, all threads counted (the audio thread inside its
calls, the convolvers' tail threads and the workers). A case run several times is read by the
median of its runs."""

import json
import sys


def load(paths):
    runs = {}
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as error:
            print(f"(skipped {path}: {error})", file=sys.stderr)
            continue
        for run in data.get("benchmarks", []):
            # A case run several times is read by its median, which follows its runs; the other
            # aggregates are left out.
            if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
                continue
            # "playing/512/iterations:1/repeats:3/real_time" -> ("playing", "512")
            parts = run.get("run_name", run.get("name", "")).split("/")
            args = "/".join(p for p in parts[1:] if ":" not in p and p not in ("real_time", "manual_time"))
            runs[(parts[0], args)] = run
    return runs


def counter(runs, name, args, key):
    run = runs.get((name, args))
    if run is None or key not in run:
        return None
    return float(run[key])


def percent(value):
    return "-" if value is None else f"{100.0 * value:.2f} %"


def millis(value):
    return "-" if value is None else f"{value:.2f} ms"


def main(paths):
    runs = load(paths)
    rows = []

    def add(goal, measured, limit, shown, note=""):
        verdict = "not run" if measured is None or limit is None else ("met" if measured <= limit else "MISSED")
        rows.append((goal, shown(measured), shown(limit), verdict, note))

    add("Tutorial, every section on, blocks of 512", counter(runs, "playing", "512", "cpu"), 0.02, percent)
    add("Tutorial, every section on, blocks of 64", counter(runs, "playing", "64", "cpu"), 0.03, percent)
    add("Stopped and silent, blocks of 512", counter(runs, "idle", "512", "cpu"), 0.002, percent)
    add("Stopped and silent, blocks of 64", counter(runs, "idle", "64", "cpu"), 0.002, percent)
    add("24 voices, every stage on, blocks of 512", counter(runs, "voices24", "512", "cpu"), 0.06, percent)

    for block in ("64", "512"):
        ours = counter(runs, "oursPlaying", block, "cpu")
        juce = counter(runs, "juceNonUniform1024", block, "cpu")
        add(f"Reverb convolver mean, blocks of {block}", ours, juce / 2 if juce is not None else None, percent,
            "half of JUCE's NonUniform{1024}" + ("" if juce is not None else " (not run)"))

    add("Reverb convolver worst block, blocks of 64", counter(runs, "oursPlaying", "64", "worst"), 0.25, percent,
        "of one block's time")
    add("Reverb convolver on silence, blocks of 512", counter(runs, "oursSilence", "512", "cpu"), 0.002, percent,
        "as stopped and silent")

    rerender = counter(runs, "rerenderPatternList", "16", "ms")
    add("27 patterns of 16 bars re-rendered", rerender, 2.0, millis, "after an edit of one step")
    add("  after a change of swing", counter(runs, "rerenderPatternListNewSwing", "16", "ms"), 2.0, millis,
        "every note of every pattern moves")

    def slowest(benchmark, keys):
        values = [counter(runs, benchmark, args, key) for (name, args) in runs if name == benchmark for key in keys]
        values = [v for v in values if v is not None]
        return max(values) if values else None

    add("Prepare, any rate and block size (slowest)", slowest("prepare", ("first_ms", "again_ms")), 20.0, millis,
        "wall-clock on the calling thread")
    add("  its CPU time", slowest("prepare", ("first_cpu_ms", "again_cpu_ms")), 20.0, millis)
    add("  the sampler's part (voices, reverbs)", slowest("prepareSampler", ("first_ms", "again_ms")), 20.0, millis,
        "wall-clock")
    add("  the sampler's part, its CPU time", slowest("prepareSampler", ("first_cpu_ms", "again_cpu_ms")), 20.0, millis)

    add("Pattern module build, 16 lanes x 16 bars x 8 steps", counter(runs, "patternModuleBuild", "", "build_ms"), 16.0,
        millis, "wall-clock, slowest of five rebuilds")
    add("  its CPU time", counter(runs, "patternModuleBuild", "", "build_cpu_ms"), 16.0, millis)
    for run, what in (("patternModuleIdle", "idle"), ("patternModulePlaying", "playing"),
                      ("patternModulePaste", "idle with the paste brush")):
        share = counter(runs, run, "", "cpu_percent_module")
        add(f"Open pattern module, {what}", share / 100.0 if share is not None else None, 0.02, percent,
            "message thread, beyond the loop without it")
    add("Note stroke event with its repaint", counter(runs, "patternModuleStroke", "", "stroke_ms"), 16.0,
        millis, "wall-clock, slowest event of three strokes over 64 pulses")
    add("  its CPU time", counter(runs, "patternModuleStroke", "", "stroke_cpu_ms"), 16.0, millis)

    widths = [max(len(str(row[i])) for row in rows + [("Goal", "Measured", "Limit", "", "")]) for i in range(5)]
    line = lambda cells: "  ".join(str(c).ljust(w) for c, w in zip(cells, widths)).rstrip()
    print(line(("Goal", "Measured", "Limit", "", "")))
    print(line(tuple("-" * w for w in widths[:4]) + ("",)))
    for row in rows:
        print(line(row))

    # On a shared or virtual machine every figure moves with the machine's speed of the minute; a
    # fixed piece of work run in the same minute shows how fast the machine was.
    reference = [(block, counter(runs, "juceNonUniform1024", block, "cpu")) for block in ("64", "512")]
    if all(value is not None for _, value in reference):
        print()
        print("The machine in these runs: JUCE's NonUniform{1024} on the reverb's response took "
              + " and ".join(f"{percent(value)} in blocks of {block}" for block, value in reference) + ".")

    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
