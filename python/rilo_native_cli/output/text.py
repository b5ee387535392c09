"""The default output: faults grouped by file, each with its remediation, then a summary.
Paths are shown relative to the current folder, so that a terminal can open them.

A large project has tens of thousands of faults; the report is made a slice of the answer at
a time, with as little work per fault as the format allows: everything that depends only on
the file, the code or the remediation is made once and looked up."""
from collections import Counter
from operator import itemgetter

from rilo_native_cli import file_faults
from rilo_native_cli.output.run import Run

BOLD, DIM, RED, GREEN, RESET = "\033[1m", "\033[2m", "\033[31m", "\033[32m", "\033[0m"
CODE = itemgetter("code")


def text_report(run: Run):
    def paint(text: str, *codes: str) -> str:
        return "".join(codes) + text + RESET if run.color else text

    # Projects repeat a few dozen codes and remediations over thousands of faults: each is
    # painted and indented once.
    codes = Painted(lambda code: paint(code, BOLD, RED))
    remediations = Remediations(paint)
    per_code = Counter()
    path = None
    files = faults_count = 0
    for faults in run.answer.slices():
        out = []
        append = out.append
        for fault in faults:
            if fault["path"] != path:
                if path is not None:
                    append("\n")
                path, files = fault["path"], files + 1
                where = paint(run.show_path(path), BOLD)
            append(f"{where}:{fault['line']}:{fault['column']}: {codes[fault['code']]} {fault['message']}\n")
            append(remediations[fault["remediation"]])
        per_code.update(map(CODE, faults))
        faults_count += len(faults)
        yield "".join(out)
    if not run.quiet:
        yield ("\n" if files else "") + "\n".join(_summary(run, faults_count, files, per_code, paint)) + "\n"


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


def _summary(run: Run, faults: int, files: int, per_code: dict, paint) -> list:
    response = run.answer.response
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
