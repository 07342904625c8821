#!/usr/bin/python3
"""A property get from Python (`server.Name` on the test server), with and
without the member-id cache, beside the C++ typed call and call by name of
the same property (quenlow-bench's TypedCall and CallByName), all in one run:
min, median and max of several runs, in microseconds per call.

    /usr/bin/python3 bench/python_bench.py [build folder] [--runs N]
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]


def private_runtime():
    """A runtime folder and registry of this run's own, the test server registered there."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix="quenlow-python-bench."))
    (folder / "runtime").mkdir(mode=0o700)
    (folder / "registry").mkdir()
    os.environ["XDG_RUNTIME_DIR"] = str(folder / "runtime")
    os.environ["QUENLOW_COM_REGISTRY"] = str(folder / "registry")
    return folder


def python_runs(build, runs, calls, cache_ids):
    sys.path.insert(0, str(build / "python"))
    import quenlow

    server = quenlow.DispatchEx("Quenlow.TestServer", cache_ids=cache_ids)
    for _ in range(calls // 10):
        assert server.Name == "Quenlow"
    timings = []
    for _ in range(runs):
        started = time.perf_counter()
        for _ in range(calls):
            server.Name
        timings.append((time.perf_counter() - started) / calls * 1e6)
    quenlow.call(server, "Exit")
    return timings


def cpp_runs(build, runs):
    output = subprocess.run(
        [str(build / "bin" / "quenlow-bench"), "--benchmark_filter=^(TypedCall|CallByName)(/|$)",
         "--benchmark_format=json", f"--benchmark_repetitions={runs}"],
        check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}
    timings = {}
    for run in json.loads(output)["benchmarks"]:
        if run.get("run_type") == "iteration":
            timings.setdefault(run["run_name"].split("/")[0], []).append(run["real_time"] * scale[run["time_unit"]])
    return timings


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=str(ROOT / "build" / "release"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--calls", type=int, default=5000)
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build).resolve()

    folder = private_runtime()
    try:
        subprocess.run([str(build / "tests" / "quenlow-test-server"), "--regserver"], check=True)
        results = cpp_runs(build, arguments.runs)
        results["Python obj.Name, ids cached"] = python_runs(build, arguments.runs, arguments.calls, True)
        results["Python obj.Name, cache_ids=False"] = python_runs(build, arguments.runs, arguments.calls, False)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    by_name = statistics.median(results["CallByName"])
    print(f"{'microseconds per call':36} {'min':>8} {'median':>8} {'max':>8} {'/ CallByName':>13}")
    for name, timings in results.items():
        median = statistics.median(timings)
        print(f"{name:36} {min(timings):8.2f} {median:8.2f} {max(timings):8.2f} {median / by_name:12.2f}x")
    worst = max(statistics.median(results[name]) for name in results if name.startswith("Python"))
    print(f"goal: a Python get at most 1.5x the C++ call by name: {'met' if worst <= 1.5 * by_name else 'NOT met'}")


if __name__ == "__main__":
    main()
