"""Times one peer tool on a list of SQL files; runs in the benchmarks' own environment.

    python peer_worker.py TOOL ROUNDS < files.json    ->    {"version": ..., "seconds": [...]}

Each file's time is the best of ROUNDS runs, in CPU seconds (user and system) of this
process and of the programs it starts; a file the tool fails on gets null and its error
kind is counted.
"""
import collections
import json
import pathlib
import resource
import shutil
import subprocess
import sys
import tempfile
import time
from importlib import metadata


def sqlglot_parse():
    import sqlglot
    return lambda text: sqlglot.parse(text)


def sqloxide_parse():
    import sqloxide
    return lambda text: sqloxide.parse_sql(sql=text, dialect="generic")


def sqlfluff_lint():
    from sqlfluff.core import FluffConfig, Linter
    linter = Linter(config=FluffConfig(overrides={"dialect": "ansi"}))
    return lambda text: linter.lint_string(text)


def sqruff_lint():
    program = shutil.which("sqruff", path=str(pathlib.Path(sys.executable).parent))
    if program is None:
        raise ImportError("no sqruff program in this environment")
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="sqruff-"))

    def lint(text):
        path = scratch / "model.sql"
        path.write_text(text)
        # Exit status 1 means "violations found"; anything else is a failure.
        result = subprocess.run([program, "lint", str(path)], capture_output=True, cwd=scratch)
        if result.returncode not in (0, 1):
            raise RuntimeError(result.stderr.decode(errors="replace")[:200])
    return lint


def sqruff_batch(files: list) -> float:
    """One sqruff process over all the files, as a user linting a folder runs it."""
    program = shutil.which("sqruff", path=str(pathlib.Path(sys.executable).parent))
    if program is None:
        raise ImportError("no sqruff program in this environment")
    with tempfile.TemporaryDirectory(prefix="sqruff-") as scratch:
        for index, name in enumerate(files):
            shutil.copyfile(name, pathlib.Path(scratch) / f"{index:04d}.sql")
        start = cpu_seconds()
        result = subprocess.run([program, "lint", scratch], capture_output=True, cwd=scratch)
        elapsed = cpu_seconds() - start
    if result.returncode not in (0, 1):
        raise RuntimeError(result.stderr.decode(errors="replace")[:200])
    return elapsed


def cpu_seconds() -> float:
    """This process's CPU time and that of the children it has waited for."""
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return time.process_time() + children.ru_utime + children.ru_stime


TOOLS = {"sqlglot": sqlglot_parse, "sqloxide": sqloxide_parse, "sqlfluff": sqlfluff_lint,
         "sqruff": sqruff_lint}


def main() -> None:
    tool, rounds = sys.argv[1], int(sys.argv[2])
    files = json.load(sys.stdin)
    if tool == "sqruff-batch":
        try:
            json.dump({"version": metadata.version("sqruff"), "total": sqruff_batch(files)}, sys.stdout)
        except Exception as error:
            json.dump({"unavailable": f"{type(error).__name__}: {error}"}, sys.stdout)
        return
    try:
        run = TOOLS[tool]()
        version = metadata.version(tool)
    except Exception as error:  # an unavailable peer is reported, not raised
        json.dump({"unavailable": f"{type(error).__name__}: {error}"}, sys.stdout)
        return
    seconds, errors = [], collections.Counter()
    for name in files:
        text = pathlib.Path(name).read_text(encoding="utf-8")
        best = None
        for _ in range(rounds):
            start = cpu_seconds()
            try:
                run(text)
            except Exception as error:
                errors[type(error).__name__] += 1
                best = None
                break
            elapsed = cpu_seconds() - start
            best = elapsed if best is None else min(best, elapsed)
        seconds.append(best)
    json.dump({"version": version, "seconds": seconds, "errors": dict(errors)}, sys.stdout)


if __name__ == "__main__":
    main()
