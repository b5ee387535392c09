"""The whole `rilo-native check` command beside the module's own evaluate_json on the same
request, on generated projects.

1. 10,000 models: the command (text output, written to a file) and evaluate_json on the
   request the command sends, each cold (no cache) and warm (every model cached), in
   alternating rounds in this one run; the command's CPU time and peak memory come from its
   own process. Targets: the command at most twice evaluate_json, cold and warm; peak memory
   under 400 MB. Then one model is edited, and a warm check must miss exactly one model.
2. Where the warm command's time goes: its steps timed one by one in this process (the
   text report both made from the answer and copied as the check before kept it).
3. 50,000 models: the command's peak memory, cold and warm (target: under 1.5 GB).
4. A model of 1 MB of unclosed `{{`: the command reads it in one pass.

Writes bench/results/check_command.md. RILO_BENCH_QUICK=1 shrinks every part.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import _rilo_native

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT / "bench" / "lib")]
from generated_project import write_project  # noqa: E402
from rilo_native_cli import catalogue, evaluation, project, reporting  # noqa: E402
from rilo_native_cli.output import FORMATS, Run  # noqa: E402
from rilo_native_cli.record_cache import RecordCache  # noqa: E402
from rilo_native_cli.report_cache import ReportCache  # noqa: E402

QUICK = os.environ.get("RILO_BENCH_QUICK") == "1"
SMALL, LARGE = (500, 1_000) if QUICK else (10_000, 50_000)
ROUNDS = 3
COMMAND = pathlib.Path(sys.executable).parent / "rilo-native"
RESULTS = ROOT / "bench" / "results"


def command(root: pathlib.Path, *args) -> dict:
    """CPU seconds and peak memory of one run of the command, its output to a file."""
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        process = subprocess.Popen([str(COMMAND), "check", str(root), *args], stdout=out)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        out.seek(0)
        text = out.read()
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise SystemExit(f"rilo-native check failed on {root}")
    return {"cpu": usage.ru_utime + usage.ru_stime, "wall": wall,
            "peak_mb": usage.ru_maxrss / 1024, "output": text}


def module(text: str) -> float:
    start = time.process_time()
    _rilo_native.evaluate_json(text)
    return time.process_time() - start


def cold(root: pathlib.Path) -> None:
    shutil.rmtree(root / "target", ignore_errors=True)


def the_request(root: pathlib.Path) -> str:
    """The request the command sends for the project, made by the command's own steps."""
    config = project.load_config(str(root))
    cache = RecordCache(str(root))
    cache.load()
    return evaluation.Request(project.gather_project(str(root), [], {}, cache), config).text


def ratios(root: pathlib.Path) -> dict:
    command(root)  # the record cache the request is made from
    text = the_request(root)
    figures = {key: [] for key in ("module_cold", "module_warm", "command_cold", "command_warm")}
    peaks = []
    for _ in range(ROUNDS):
        cold(root)
        figures["module_cold"].append(module(text))
        figures["module_warm"].append(module(text))
        cold(root)
        for key in ("command_cold", "command_warm"):
            run = command(root)
            figures[key].append(run["cpu"])
            peaks.append(run["peak_mb"])
    best = {key: min(values) for key, values in figures.items()}
    best["peak_mb"] = max(peaks)
    best["request_mb"] = len(text) / 1e6
    return best


def one_edit(root: pathlib.Path) -> dict:
    model = next((root / "models").rglob("*.sql"))
    model.write_text(model.read_text().replace("select", "select 1 as edited,", 1))
    run = command(root, "--format", "json")
    response = json.loads(run["output"])
    if response["cache_misses"] != 1:
        raise SystemExit(f"a one-model edit missed {response['cache_misses']} models")
    return {"misses": response["cache_misses"], "hits": response["cache_hits"], "cpu": run["cpu"]}


def steps(root: pathlib.Path) -> list:
    """The warm command's steps, each timed in this process."""
    marks = []

    def step(label, work):
        start = time.process_time()
        result = work()
        marks.append((label, time.process_time() - start))
        return result

    command(root)
    config = step("configuration and selected rules", lambda: project.load_config(str(root)))
    rules = catalogue.rules_of_request({"config": config})
    cache = RecordCache(str(root))
    step("record cache: read", cache.load)
    facts = step("project: walk, file status, records", lambda: project.gather_project(str(root), [], {}, cache))
    request = step("request: assembled", lambda: evaluation.Request(facts, config))
    answer = step("evaluate_json (the module)", lambda: _rilo_native.evaluate_json(request.text))
    reported = step("answer: counts read", lambda: reporting.Reported(answer, [], reporting.Scope([""])))
    step("answer: faults read, a slice at a time", lambda: sum(map(len, reported.slices())))
    run = Run(reported, rules, str(root))
    run.show_path = reporting.path_shower(str(root))
    with tempfile.TemporaryFile("w") as out:
        step("text report: made and written (the answer read again)", lambda: out.writelines(FORMATS["text"](run)))
    # What a warm check does: the faults are those of the check before, whose report it copies.
    run.report_cache = ReportCache(str(root), cache.identity, answer)
    with tempfile.TemporaryFile("w") as out:
        step("text report: copied as the last check kept it, and written",
             lambda: out.writelines(FORMATS["text"](run)))
    marks.insert(0, ("interpreter start and imports (a fresh process)", _import_cpu()))
    return marks


def _import_cpu() -> float:
    """CPU seconds of a fresh interpreter importing the command."""
    process = subprocess.Popen([sys.executable, "-c", "import rilo_native_cli.cli"])
    _, _, usage = os.wait4(process.pid, 0)
    return usage.ru_utime + usage.ru_stime


def memory(root: pathlib.Path) -> dict:
    cold(root)
    first = command(root)
    second = command(root)
    return {"cold_peak_mb": first["peak_mb"], "warm_peak_mb": second["peak_mb"],
            "cold_cpu": first["cpu"], "warm_cpu": second["cpu"]}


def hostile(root: pathlib.Path) -> dict:
    (root / "vantrel_project.toml").write_text('[rilo]\nselect = ["ZEMTS001"]\n')
    (root / "models").mkdir()
    (root / "models" / "a.sql").write_text("select 1 " + "{{ " * 350_000)
    return {"cpu": command(root, "--no-cache")["cpu"], "mb": (root / "models" / "a.sql").stat().st_size / 1e6}


def markdown(small: dict, edit: dict, marks: list, large: dict, tag: dict) -> str:
    def verdict(ok: bool) -> str:
        return "met" if ok else "**missed**"

    cold_ratio = small["command_cold"] / small["module_cold"]
    warm_ratio = small["command_warm"] / small["module_warm"]
    lines = [
        "# rilo-native check: the whole command beside the module", "",
        f"CPU seconds (user and system), best of {ROUNDS} alternating rounds in one run, on one core "
        f"of a shared {os.cpu_count()}-core machine ({time.strftime('%Y-%m-%d')}). The command runs "
        "in its own process (interpreter start included) and writes its text report to a file; "
        f"evaluate_json runs in this process on the request the command sends ({small['request_mb']:.0f} MB).", "",
        f"## {SMALL:,} generated models, every rule selected", "",
        "| | evaluate_json | rilo-native check | ratio | target |",
        "|---|---:|---:|---:|---|",
        f"| cold (no cache) | {small['module_cold']:.2f} s | {small['command_cold']:.2f} s | "
        f"{cold_ratio:.2f} | at most 2: {verdict(cold_ratio <= 2)} |",
        f"| warm (every model cached) | {small['module_warm']:.2f} s | {small['command_warm']:.2f} s | "
        f"{warm_ratio:.2f} | at most 2: {verdict(warm_ratio <= 2)} |", "",
        f"Peak memory of the command: {small['peak_mb']:.0f} MB (target under 400 MB: "
        f"{verdict(small['peak_mb'] < 400)}).", "",
        f"After one model is edited, a warm check misses {edit['misses']} model and answers "
        f"{edit['hits']:,} from the cache ({edit['cpu']:.2f} s).", "",
        "## Where the warm command's time goes", "",
        "| step | CPU seconds |", "|---|---:|",
        *[f"| {label} | {seconds:.3f} |" for label, seconds in marks], "",
        f"## {LARGE:,} generated models", "",
        f"Peak memory of the command: cold {large['cold_peak_mb']:,.0f} MB, warm {large['warm_peak_mb']:,.0f} MB "
        f"(target under 1,500 MB: {verdict(max(large['cold_peak_mb'], large['warm_peak_mb']) < 1500)}); "
        f"CPU cold {large['cold_cpu']:.1f} s, warm {large['warm_cpu']:.1f} s.", "",
        "## A hostile model", "",
        f"A model of {tag['mb']:.1f} MB of unclosed `{{{{`: the whole check takes {tag['cpu']:.2f} s.", ""]
    return "\n".join(lines)


def main() -> None:
    with tempfile.TemporaryDirectory(prefix="rilo-check-") as scratch:
        scratch = pathlib.Path(scratch)
        small_root, large_root, tag_root = scratch / "small", scratch / "large", scratch / "tag"
        for folder in (small_root, large_root, tag_root):
            folder.mkdir()
        write_project(small_root, SMALL)
        print(f"{SMALL} models: ratios", flush=True)
        small = ratios(small_root)
        print(f"  {small}", flush=True)
        marks = steps(small_root)
        edit = one_edit(small_root)
        shutil.rmtree(small_root)
        write_project(large_root, LARGE)
        print(f"{LARGE} models: memory", flush=True)
        large = memory(large_root)
        shutil.rmtree(large_root)
        tag = hostile(tag_root)
    RESULTS.mkdir(parents=True, exist_ok=True)
    report = markdown(small, edit, marks, large, tag)
    (RESULTS / "check_command.md").write_text(report)
    print(report)


if __name__ == "__main__":
    main()
