"""evaluate_json on a dirty project, beside the same project made clean and beside CPython's
own json.loads of the same request, through the real module.

A generated project of 10,000 models (bench/lib/dirty_project.py): dirty, every model
raises six faults from five rule families; clean, none, with the same SQL to parse.
Every built-in rule is selected. Each scenario runs in a fresh interpreter, so the peak
memory it reports is its own (the request text included), and times json.loads of the
same request after its evaluations. Times are CPU seconds of the process (user and
system), best of several rounds, so that other work on the shared machine counts little.

What is printed against its target:
- per fault: (dirty cold − clean cold) / faults, at most 0.5 µs;
- cold, cache off: at most 2.2 × json.loads;
- an empty cache: at most 25 µs more per model than cache off;
- warm, every model a cache hit: at most 1.3 × json.loads;
- peak memory: under 2 × the request + 50 MB.
Also printed, without a target: the warm run of a request that carries its own
project_fingerprint, as the rilo-native command sends it, which spares the module reading
every policy file of the project.
"""
import hashlib
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import _rilo_native

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / "lib"))
import dirty_project  # noqa: E402

# RILO_BENCH_QUICK=1 shrinks the project, to try the benchmark itself in seconds.
QUICK = os.environ.get("RILO_BENCH_QUICK") == "1"
MODELS = 300 if QUICK else 10_000
ROUNDS = {"cold": 5, "empty": 3, "warm": 5, "warm_given": 5}
REQUESTS = {"cold": "cache_off.json", "empty": "cache_on.json", "warm": "cache_on.json",
            "warm_given": "cache_on_given.json"}
ALL_RULES = {"select": ["ZEMT"]}


def cpu_seconds(work):
    start = time.process_time()
    result = work()
    return time.process_time() - start, result


def answer_digest(response: str) -> str:
    """The response without its cache counters, which are the only part that may differ
    between the scenarios."""
    return hashlib.sha256(response[:response.index(',"evaluated_models":')].encode()).hexdigest()


def reset_peak() -> None:
    """Starts the peak resident size afresh from what the process holds now. The peak the
    kernel keeps for getrusage also counts what the process held before it started this
    interpreter, and reading the request held its bytes and its text at once."""
    pathlib.Path("/proc/self/clear_refs").write_text("5")


def peak_megabytes() -> float:
    for line in pathlib.Path("/proc/self/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    raise SystemExit("no VmHWM in /proc/self/status")


def child(variant_dir: pathlib.Path, scenario: str) -> dict:
    request = (variant_dir / REQUESTS[scenario]).read_text()
    reset_peak()
    target = variant_dir / "project" / "target"
    if scenario.startswith("warm"):
        _rilo_native.evaluate_json(request)
    best, response = None, None
    for _ in range(ROUNDS[scenario]):
        # The answer of the round before is let go first: the peak is that of one call.
        response = None
        if scenario == "empty":
            shutil.rmtree(target, ignore_errors=True)
        seconds, response = cpu_seconds(lambda: _rilo_native.evaluate_json(request))
        best = seconds if best is None else min(best, seconds)
    peak_mb = peak_megabytes()
    hits = MODELS if scenario.startswith("warm") else 0
    counts = f'"evaluated_models":{MODELS},"cache_hits":{hits},"cache_misses":{MODELS - hits}'
    if counts not in response:
        raise SystemExit(f"{scenario}: the response does not report {counts}")
    figures = {"seconds": best, "peak_mb": peak_mb, "answer": answer_digest(response),
               "faults": response.count('{"code":'), "request_mb": len(request) / 1e6}
    del response
    # After the peak is read: the tree json.loads builds is many times the text.
    figures["json_loads"] = min(cpu_seconds(lambda: json.loads(request))[0] for _ in range(3))
    return figures


def measure(variant_dir: pathlib.Path, scenario: str) -> dict:
    run = subprocess.run([sys.executable, __file__, "--child", str(variant_dir), scenario],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"{variant_dir.name} {scenario} failed: {run.stderr.strip()[-500:]}")
    return json.loads(run.stdout)


def variant(scratch: pathlib.Path, dirty: bool) -> dict:
    variant_dir = scratch / ("dirty" if dirty else "clean")
    root = variant_dir / "project"
    root.mkdir(parents=True)
    made = dirty_project.write_project(root, MODELS, dirty)
    (variant_dir / "cache_off.json").write_text(dirty_project.request_json(
        root, made, {**ALL_RULES, "cache": {"enabled": False}}))
    (variant_dir / "cache_on.json").write_text(dirty_project.request_json(root, made, ALL_RULES))
    (variant_dir / "cache_on_given.json").write_text(
        dirty_project.request_json(root, made, ALL_RULES, project_fingerprint="bench"))
    del made
    results = {scenario: measure(variant_dir, scenario) for scenario in ROUNDS}
    answers = {result["answer"] for result in results.values()}
    if len(answers) != 1:
        raise SystemExit(f"{variant_dir.name}: cold, empty-cache and warm answers differ")
    return results


def report(clean: dict, dirty: dict) -> bool:
    faults = dirty["cold"]["faults"]
    if faults != MODELS * dirty_project.FAULTS_PER_DIRTY_MODEL or clean["cold"]["faults"] != 0:
        raise SystemExit(f"expected {MODELS * dirty_project.FAULTS_PER_DIRTY_MODEL} faults dirty "
                         f"and none clean, got {faults} and {clean['cold']['faults']}")
    request_mb = dirty["cold"]["request_mb"]
    # The smallest json.loads of the dirty request over its three processes.
    loads = min(result["json_loads"] for result in dirty.values())
    per_fault_us = (dirty["cold"]["seconds"] - clean["cold"]["seconds"]) / faults * 1e6
    empty_us = (dirty["empty"]["seconds"] - dirty["cold"]["seconds"]) / MODELS * 1e6
    peak = max(result["peak_mb"] for result in dirty.values())
    peak_limit = 2 * request_mb + 50
    checks = [
        ("per fault, (dirty − clean cold) / faults", f"{per_fault_us:.2f} µs", per_fault_us <= 0.5,
         "≤ 0.5 µs"),
        ("cold, cache off / json.loads", f"{dirty['cold']['seconds'] / loads:.2f}×",
         dirty["cold"]["seconds"] <= 2.2 * loads, "≤ 2.2×"),
        ("empty cache, added per model", f"{empty_us:.1f} µs", empty_us <= 25, "≤ 25 µs"),
        ("warm, all hits / json.loads", f"{dirty['warm']['seconds'] / loads:.2f}×",
         dirty["warm"]["seconds"] <= 1.3 * loads, "≤ 1.3×"),
        ("peak memory", f"{peak:.0f} MB", peak < peak_limit, f"< {peak_limit:.0f} MB"),
    ]
    print(f"{MODELS:,} models, every built-in rule; dirty: {faults:,} faults, request "
          f"{request_mb:.1f} MB; json.loads of it {loads:.3f} s (CPU, best of 9)")
    print(f"{'':26} {'clean':>8} {'dirty':>8} {'dirty / json.loads':>19} {'peak (dirty)':>13}")
    for scenario, name in (("cold", "cold, cache off"), ("empty", "cold, cache empty"),
                           ("warm", "warm, all cache hits"),
                           ("warm_given", "warm, fingerprint given")):
        print(f"{name:26} {clean[scenario]['seconds']:7.3f}s {dirty[scenario]['seconds']:7.3f}s "
              f"{dirty[scenario]['seconds'] / loads:18.2f}× {dirty[scenario]['peak_mb']:10.0f} MB")
    met = True
    for name, value, ok, target in checks:
        print(f"  {name:42} {value:>9}  target {target:10} {'met' if ok else 'MISSED'}")
        met = met and ok
    return met


def main() -> None:
    if len(sys.argv) == 4 and sys.argv[1] == "--child":
        json.dump(child(pathlib.Path(sys.argv[2]), sys.argv[3]), sys.stdout)
        return
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="rilo-dirty-"))
    try:
        clean = variant(scratch, dirty=False)
        dirty = variant(scratch, dirty=True)
    finally:
        shutil.rmtree(scratch)
    # Targets missed are reported, not failed on: one noisy run must not stop the others.
    report(clean, dirty)


if __name__ == "__main__":
    main()
