"""The product as users run it, measured through the Python module and the command's
front end, and set beside the tools users would otherwise run.

1. Generated projects of 1,000, 10,000 and 50,000 models: reading the folder into a request
   (the `rilo-native check` front end), then evaluate_json cold (cache off), cold with an
   empty cache, and warm (every model a cache hit); each size in a fresh process.
2. Parse throughput on ../shared/corpus, one request holding every corpus file.
3. The corpus files one at a time beside sqlglot and sqloxide (parse only) and, on a fixed
   sample, sqlfluff and sqruff (lint with their default rules); each file's time of a peer
   is divided by rilo's time for the same file in the same run.

Writes bench/results/cli_and_peers.md and bench/results/cli_and_peers.png (the plot needs
matplotlib from the benchmarks' own environment, RILO_BENCH_VENV, default build/bench-venv).
"""
import json
import os
import pathlib
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import _rilo_native

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT / "python"), str(ROOT / "bench" / "lib")]
from generated_project import write_project  # noqa: E402
from rilo_native_cli import evaluation, project  # noqa: E402

CORPUS = ROOT.parent / "shared" / "corpus"
RESULTS = ROOT / "bench" / "results"
BENCH_VENV = pathlib.Path(os.environ.get("RILO_BENCH_VENV", ROOT / "build" / "bench-venv"))
# RILO_BENCH_QUICK=1 shrinks every part, to try the benchmark itself in seconds.
QUICK = os.environ.get("RILO_BENCH_QUICK") == "1"
SIZES = (300,) if QUICK else (1_000, 10_000, 50_000)
SLOW_SAMPLE = 8 if QUICK else 200  # files for the lint peers, a fixed seeded sample of the corpus
PARSE_ONLY = {"select": ["ZEMTS302"], "cache": {"enabled": False}}  # one trivial rule: a parse
ALL_RULES = {"select": ["ZEMT"], "cache": {"enabled": False}}


def timed(work):
    """CPU seconds of this process (user and system) spent in `work`, and its result: on a
    shared machine the wall clock also counts other people's work."""
    start = time.process_time()
    result = work()
    return time.process_time() - start, result


# ---- 1. generated projects, each size in its own process ------------------------------------

def scale_child(models: int) -> dict:
    with tempfile.TemporaryDirectory(prefix="rilo-scale-") as scratch:
        root = pathlib.Path(scratch)
        sql_bytes = write_project(root, models)
        config = project.load_config(str(root))
        # The command's own steps, without its record cache: a first run's reading.
        read_s, request = timed(lambda: evaluation.Request(project.gather_project(str(root)), config))
        text = request.text
        figures = {"models": models, "sql_mb": sql_bytes / 1e6, "request_mb": len(text) / 1e6,
                   "front_end_s": read_s}
        config["cache"]["enabled"] = False
        request.set_config(config)
        off = request.text
        figures["cold_off_s"], response = timed(lambda: _rilo_native.evaluate_json(off))
        figures["faults"] = len(json.loads(response)["faults"])
        figures["cold_empty_s"], _ = timed(lambda: _rilo_native.evaluate_json(text))
        figures["warm_s"], response = timed(lambda: _rilo_native.evaluate_json(text))
        if json.loads(response)["cache_hits"] != models:
            raise SystemExit(f"warm run of {models} models was not all cache hits")
        figures["warm_wall_s"] = min(_wall(lambda: _rilo_native.evaluate_json(text)) for _ in range(3))
        figures["peak_mb"] = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
        return figures


def _wall(work) -> float:
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def scaling() -> list:
    rows = []
    for models in SIZES:
        child = subprocess.run([sys.executable, __file__, "--scale", str(models)],
                               capture_output=True, text=True, check=True)
        rows.append(json.loads(child.stdout))
        print(f"  {models} models: {rows[-1]}", flush=True)
    return rows


# ---- 2 and 3. the corpus ---------------------------------------------------------------------

def corpus_files() -> list:
    files = sorted(str(path) for path in CORPUS.rglob("*.sql"))
    return files[::12] if QUICK else files


def rilo_request(files: list, config: dict, project_dir: str) -> str:
    # Paths are the corpus files' own, so an error names the file.
    models = [{"name": pathlib.Path(f).stem, "relative_path": pathlib.Path(f).relative_to(CORPUS).as_posix(),
               "query_sql": pathlib.Path(f).read_text(encoding="utf-8")} for f in files]
    return json.dumps({"version": 1, "project_dir": project_dir, "config": config, "models": models})


def rilo_per_file(files: list, config: dict, project_dir: str, rounds: int) -> dict:
    seconds, errors = [], {}
    for name in files:
        request = rilo_request([name], config, project_dir)
        best = None
        for _ in range(rounds):
            try:
                elapsed, _ = timed(lambda: _rilo_native.evaluate_json(request))
            except ValueError as error:
                kind = str(error).split(":")[0]
                errors[kind] = errors.get(kind, 0) + 1
                best = None
                break
            best = elapsed if best is None else min(best, elapsed)
        seconds.append(best)
    return {"version": _version("rilo-native"), "seconds": seconds, "errors": errors}


def throughput(files: list, project_dir: str, per_file: dict) -> dict:
    parsed = [f for f, s in zip(files, per_file["seconds"]) if s is not None]
    request = rilo_request(parsed, PARSE_ONLY, project_dir)
    best = min(timed(lambda: _rilo_native.evaluate_json(request))[0] for _ in range(5))
    corpus_mb = sum(len(pathlib.Path(f).read_bytes()) for f in parsed) / 1e6
    return {"files": len(parsed), "of": len(files), "mb": corpus_mb, "seconds": best}


def peer(tool: str, files: list, rounds: int) -> dict:
    python = BENCH_VENV / "bin" / "python"
    if not python.exists():
        return {"unavailable": f"no benchmark environment at {BENCH_VENV} (scripts/bench_env.sh makes it)"}
    child = subprocess.run([str(python), str(ROOT / "bench" / "lib" / "peer_worker.py"), tool,
                            str(rounds)], input=json.dumps(files), capture_output=True, text=True)
    if child.returncode != 0:
        return {"unavailable": f"worker failed: {child.stderr.strip()[-300:]}"}
    return json.loads(child.stdout)


def _version(package: str) -> str:
    from importlib import metadata
    try:
        return metadata.version(package)
    except metadata.PackageNotFoundError:
        return "?"


def ratios(peer_seconds: list, rilo_seconds: list) -> dict:
    pairs = [(p, r) for p, r in zip(peer_seconds, rilo_seconds) if p and r]
    if not pairs:
        return {}
    per_file = [p / r for p, r in pairs]
    return {"files": len(pairs), "median": statistics.median(per_file),
            "geo_mean": statistics.geometric_mean(per_file), "min": min(per_file),
            "max": max(per_file), "total": sum(p for p, _ in pairs) / sum(r for _, r in pairs)}


def comparisons(files: list, project_dir: str) -> list:
    sample = sorted(random.Random(7).sample(files, min(SLOW_SAMPLE, len(files))))
    rilo_parse = rilo_per_file(files, PARSE_ONLY, project_dir, 3)
    rilo_lint = rilo_per_file(sample, ALL_RULES, project_dir, 3)
    rows = [("rilo (evaluate_json, one trivial rule)", "parse", files, rilo_parse, None),
            ("sqlglot", "parse", files, peer("sqlglot", files, 3), rilo_parse),
            ("sqloxide", "parse", files, peer("sqloxide", files, 3), rilo_parse),
            ("rilo (evaluate_json, every rule selected)", "lint", sample, rilo_lint, None),
            ("sqlfluff (ansi, default rules)", "lint", sample, peer("sqlfluff", sample, 1), rilo_lint),
            ("sqruff (ansi, default rules)", "lint", sample, peer("sqruff", sample, 1), rilo_lint)]
    out = []
    for tool, task, used, result, baseline in rows:
        row = {"tool": tool, "task": task, "attempted": len(used), **result}
        if "seconds" in result:
            ok = [s for s in result["seconds"] if s is not None]
            row["ok"] = len(ok)
            row["median_ms"] = statistics.median(ok) * 1e3 if ok else None
            row["total_s"] = sum(ok)
            if baseline is not None:
                row["ratio"] = ratios(result["seconds"], baseline["seconds"])
        print(f"  {tool}: {({k: v for k, v in row.items() if k != 'seconds'})}", flush=True)
        out.append(row)
    # One call over the whole sample: the files rilo reads, in one request and in one
    # sqruff process.
    linted = [f for f, seconds in zip(sample, rilo_lint["seconds"]) if seconds is not None]
    request = rilo_request(linted, ALL_RULES, project_dir)
    batch = {"files": len(linted),
             "rilo": min(timed(lambda: _rilo_native.evaluate_json(request))[0] for _ in range(3)),
             "sqruff": peer("sqruff-batch", linted, 1)}
    print(f"  whole sample in one call: {batch}", flush=True)
    return out, rilo_parse, batch


# ---- report ----------------------------------------------------------------------------------

def _revision() -> str:
    git = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"],
                         capture_output=True, text=True)
    return git.stdout.strip() or "unknown revision"


def markdown(scale: list, rate: dict, compared: list, batch: dict) -> str:
    lines = ["# rilo-native: evaluation as users run it, and peers", "",
             "Times are CPU seconds (user and system) of the measuring process, or of the peer's "
             f"process; one run on one core of a shared {os.cpu_count()}-core machine "
             f"({time.strftime('%Y-%m-%d')}); rilo-native {_version('rilo-native')} at "
             f"{_revision()}, called through its Python module.", "",
             "## Generated projects (every rule selected)", "",
             "| models | model SQL | request JSON | faults | front end: folder to request | cold, cache off "
             "| cold, cache empty | warm, all hits | warm models/s | warm, wall clock (best of 3) | peak memory |",
             "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for r in scale:
        lines.append(f"| {r['models']:,} | {r['sql_mb']:.0f} MB | {r['request_mb']:.0f} MB "
                     f"| {r['faults']:,} | {r['front_end_s']:.2f} s | {r['cold_off_s']:.2f} s | {r['cold_empty_s']:.2f} s "
                     f"| {r['warm_s']:.2f} s | {r['models'] / r['warm_s']:,.0f} | {r['warm_wall_s']:.2f} s "
                     f"| {r['peak_mb']:.0f} MB |")
    lines += ["", "## Parse throughput on the shared corpus", "",
              f"One evaluate_json request holding {rate['files']} of the {rate['of']} corpus files "
              f"({rate['mb']:.2f} MB) as models, one trivial rule selected (so each file is parsed "
              f"and walked once), cache off: best of 5 is {rate['seconds'] * 1e3:.1f} ms, "
              f"{rate['mb'] / rate['seconds']:.1f} MB/s.", "",
              "## The same files beside peers", "",
              "Per-file ratio: a peer's time for a file divided by rilo's time for the same file "
              "in this run (over the files both handled); above 1 means rilo is faster. Parse rows "
              "use every corpus file (best of 3 each); lint rows a fixed sample "
              f"of {SLOW_SAMPLE} (peers one run each, rilo best of 3).", "",
              "| tool | task | version | files handled | median per file | total | per-file ratio: "
              "median | geometric mean | range | ratio of totals |",
              "|---|---|---|---:|---:|---:|---:|---:|---:|---:|"]
    notes = []
    for r in compared:
        if "unavailable" in r:
            lines.append(f"| {r['tool']} | {r['task']} | — | skipped | | | | | | |")
            notes.append(f"- {r['tool']} skipped: {r['unavailable']}")
            continue
        q = r.get("ratio") or {}
        ratio_cells = (f"{q['median']:.1f}× | {q['geo_mean']:.1f}× | {q['min']:.1f}–{q['max']:.0f}× "
                       f"| {q['total']:.1f}×" if q else "— | — | — | —")
        lines.append(f"| {r['tool']} | {r['task']} | {r['version']} | {r['ok']}/{r['attempted']} "
                     f"| {r['median_ms']:.2f} ms | {r['total_s']:.2f} s | {ratio_cells} |")
        if r.get("errors"):
            notes.append(f"- {r['tool']} failed on {sum(r['errors'].values())} file(s): "
                         + ", ".join(f"{k} ({v})" for k, v in sorted(r["errors"].items())))
    sqruff_batch = batch.get("sqruff", {})
    if "total" in sqruff_batch:
        lines += ["", f"The {batch['files']} sample files rilo reads, in one call: rilo one evaluate_json request "
                  f"{batch['rilo'] * 1e3:.1f} ms, sqruff one process over the folder "
                  f"{sqruff_batch['total'] * 1e3:.0f} ms (ratio "
                  f"{sqruff_batch['total'] / batch['rilo']:.0f}×)."]
    elif sqruff_batch:
        notes.append(f"- sqruff over the whole sample skipped: {sqruff_batch['unavailable']}")
    lines += ["", "Notes:", "- rilo's per-file time is one evaluate_json call: reading the JSON "
              "request, validating the configuration, selecting the rules, parsing and checking; "
              "sqloxide's includes building its Python tree, sqruff's one process per file.",
              "- The tools do different amounts of work: sqlfluff and sqruff run their own rule "
              "sets, rilo its 44 rules; the ratios say what a user waits, not work per rule.",
              *notes, ""]
    return "\n".join(lines)


def plot(figures: dict) -> str:
    python = BENCH_VENV / "bin" / "python"
    if not python.exists():
        return "plot skipped: no benchmark environment"
    child = subprocess.run([str(python), str(ROOT / "bench" / "lib" / "plot.py"),
                            str(RESULTS / "cli_and_peers.png")],
                           input=json.dumps(figures), capture_output=True, text=True)
    return child.stdout.strip() or child.stderr.strip()[-300:]


def main() -> None:
    if len(sys.argv) == 3 and sys.argv[1] == "--scale":
        json.dump(scale_child(int(sys.argv[2])), sys.stdout)
        return
    RESULTS.mkdir(parents=True, exist_ok=True)
    print("generated projects:", flush=True)
    scale = scaling()
    files = corpus_files()
    if not files:
        print(f"no corpus at {CORPUS}; corpus benchmarks skipped")
        compared, rate, batch = [], {"files": 0, "of": 0, "mb": 0, "seconds": 1}, {}
    else:
        project_dir = tempfile.mkdtemp(prefix="rilo-corpus-")
        try:
            print("corpus beside peers:", flush=True)
            compared, rilo_parse, batch = comparisons(files, project_dir)
            rate = throughput(files, project_dir, rilo_parse)
        finally:
            shutil.rmtree(project_dir)
    (RESULTS / "cli_and_peers.md").write_text(markdown(scale, rate, compared, batch))
    print(plot({"scale": scale, "compared": compared}))
    print((RESULTS / "cli_and_peers.md").read_text())


if __name__ == "__main__":
    main()
