"""The default output: faults grouped by file, each with its remediation, then a summary.
Paths are shown relative to the current folder, so that a terminal can open them.

A large project has tens of thousands of faults; the report is made a slice of the answer at
a time, with as little work per fault as the format allows: everything that depends only on
the file, the code or the remediation is made once and looked up."""
import os
from collections import Counter
from operator import itemgetter

from rilo_native_cli import file_faults
from rilo_native_cli.output.run import Run
from rilo_native_cli.report_cache import Tally

BOLD, DIM, RED, GREEN, RESET = "\033[1m", "\033[2m", "\033[31m", "\033[32m", "\033[0m"
CODE = itemgetter("code")


def text_report(run: Run):
    tally = Tally()
    if run.report_cache is None:
        yield from _faults_part(run, tally)
    else:
        settings = {"format": "text", "color": run.color, "project_dir": run.project_dir,
                    "current_folder": os.getcwd()}
        yield from run.report_cache.pieces(settings, lambda tally: _faults_part(run, tally), tally)
    if not run.quiet:
        yield ("\n" if tally.files else "") + "\n".join(_summary(run, tally, _painter(run))) + "\n"


def _painter(run: Run):
    def paint(text: str, *codes: str) -> str:
        return "".join(codes) + text + RESET if run.color else text
    return paint


def _faults_part(run: Run, tally: Tally):
    """Each fault with its remediation, grouped by file."""
    paint = _painter(run)
    # Projects repeat a few dozen codes and remediations over thousands of faults: each is
    # painted and indented once.
    codes = Painted(lambda code: paint(code, BOLD, RED))
    remediations = Remediations(paint)
    per_code = Counter()
    path = None
    for faults in run.answer.slices():
        out = []
        append = out.append
        for fault in faults:
            if fault["path"] != path:
                if path is not None:
                    append("\n")
                path = fault["path"]
                tally.files += 1
                where = paint(run.show_path(path), BOLD)
            append(f"{where}:{fault['line']}:{fault['column']}: {codes[fault['code']]} {fault['message']}\n")
            append(remediations[fault["remediation"]])
        per_code.update(map(CODE, faults))
        tally.faults += len(faults)
        yield "".join(out)
    tally.per_code = dict(per_code)


class Painted(dict):
    """A text to its painted form, made at its first use."""

    def __init__(self, paint):
        super().__init__()
        self.paint = paint

    def __missing__(self, text: str) -> str:
        painted = self[text] = self.paint(text)
        return painted


class Remediations(dict):
    """A remediation to the block to print under a fault. A remediation of several
    paragraphs is printed in full once; later faults that carry the same text get its first
    paragraph only."""

    def __init__(self, paint):
        super().__init__()
        self.paint = paint

    def __missing__(self, text: str) -> str:
        first, _, rest = text.partition("\n\n")
        self[text] = self._indented(f"{first} (in full above)" if rest else text)
        return self._indented(text)

    def _indented(self, text: str) -> str:
        return "".join((self.paint("    " + line, DIM) if line else "") + "\n"
                       for line in text.split("\n"))


def _count(number: int, noun: str) -> str:
    return f"{number} {noun}" + ("" if number == 1 else "s")


def _summary(run: Run, tally: Tally, paint) -> list:
    response = run.answer.response
    faults, files, per_code = tally.faults, tally.files, tally.per_code
    counts = [f"{_count(response['evaluated_models'], 'model')} evaluated"]
    if run.left_out:
        counts.append(f"{_count(run.left_out, 'file')} left out")
    if run.cache_used and run.rules:
        counts.append(f"cache hits {response['cache_hits']}, misses {response['cache_misses']}")
    selected = _count(len(run.rules), "rule") + " selected" if run.rules else "no rule selected"
    context = f"({', '.join(counts)}; {selected})"
    if not faults:
        return [paint(f"No faults {context}.", BOLD, GREEN)]
    slugs = {rule["code"]: rule["slug"] for rule in (*run.rules, file_faults.RULE)}
    lines = [paint(f"Found {_count(faults, 'fault')} in {_count(files, 'file')} {context}.", BOLD)]
    width = len(str(max(per_code.values())))
    for code in sorted(per_code):
        lines.append(f"  {code} {per_code[code]:>{width}}  {slugs.get(code, '')}".rstrip())
    return lines
