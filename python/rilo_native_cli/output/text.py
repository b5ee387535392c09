"""The default output: faults grouped by file, each with its remediation, then a summary.
Paths are shown relative to the current folder, so that a terminal can open them."""
from rilo_native_cli import file_faults
from rilo_native_cli.output.run import Run

BOLD, DIM, RED, GREEN, RESET = "\033[1m", "\033[2m", "\033[31m", "\033[32m", "\033[0m"


def text_report(run: Run) -> str:
    def paint(text: str, *codes: str) -> str:
        return "".join(codes) + text + RESET if run.color else text

    out = []
    append = out.append
    # Projects repeat a few dozen codes and remediations over thousands of faults: each is
    # painted and indented once.
    codes = {}  # code to its painted form
    per_code = {}
    remediations = Remediations(paint)
    shown_again = remediations.again
    path = None
    files = 0
    for fault in run.response["faults"]:
        if fault["path"] != path:
            if path is not None:
                append("\n")
            path, files = fault["path"], files + 1
            where = paint(run.show_path(path), BOLD)
        code = codes.get(fault["code"])
        if code is None:
            code = codes[fault["code"]] = paint(fault["code"], BOLD, RED)
        per_code[code] = per_code.get(code, 0) + 1
        append(f"{where}:{fault['line']}:{fault['column']}: {code} {fault['message']}\n")
        remediation = fault["remediation"]
        append(shown_again.get(remediation) or remediations.block(remediation))
    if not run.quiet:
        if files:
            append("\n")
        counted = {code: per_code[painted] for code, painted in codes.items()}
        append("\n".join(_summary(run, files, counted, paint)) + "\n")
    return "".join(out)


class Remediations:
    """A remediation of several paragraphs is printed in full once; later faults that carry
    the same text get its first paragraph only."""

    def __init__(self, paint):
        self.paint = paint
        self.first = {}  # remediation to its block in full, until it is shown
        self.again = {}  # remediation to its block once it has been shown

    def block(self, text: str) -> str:
        shown = self.again.get(text)
        if shown is not None:
            return shown
        first, _, rest = text.partition("\n\n")
        self.again[text] = self._indented(f"{first} (in full above)" if rest else text)
        return self._indented(text)

    def _indented(self, text: str) -> str:
        return "".join((self.paint("    " + line, DIM) if line else "") + "\n"
                       for line in text.split("\n"))


def _count(number: int, noun: str) -> str:
    return f"{number} {noun}" + ("" if number == 1 else "s")


def _summary(run: Run, files: int, per_code: dict, paint) -> list:
    response = run.response
    faults = response["faults"]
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
    lines = [paint(f"Found {_count(len(faults), 'fault')} in {_count(files, 'file')} {context}.", BOLD)]
    width = len(str(max(per_code.values())))
    for code in sorted(per_code):
        lines.append(f"  {code} {per_code[code]:>{width}}  {slugs.get(code, '')}".rstrip())
    return lines
