"""The default output: faults grouped by file, each with its remediation, then a summary.
Paths are shown relative to the current folder, so that a terminal can open them."""
from collections import Counter

from rilo_native_cli import file_faults
from rilo_native_cli.output.run import Run

BOLD, DIM, RED, GREEN, RESET = "\033[1m", "\033[2m", "\033[31m", "\033[32m", "\033[0m"


def text_report(run: Run) -> str:
    def paint(text: str, *codes: str) -> str:
        return "".join(codes) + text + RESET if run.color else text

    faults = run.response["faults"]
    out = []
    shown = set()
    files = 0
    path = None
    for fault in faults:
        if fault["path"] != path:
            if path is not None:
                out.append("")
            path, files = fault["path"], files + 1
            where = paint(run.show_path(path), BOLD)
        out.append(f"{where}:{fault['line']}:{fault['column']}: "
                   f"{paint(fault['code'], BOLD, RED)} {fault['message']}")
        out.extend(paint("    " + line, DIM) if line else ""
                   for line in _remediation(fault["remediation"], shown).split("\n"))
    if faults:
        out.append("")
    if not run.quiet:
        out.extend(_summary(run, files, paint))
    return "\n".join(out) + "\n" if out else ""


def _remediation(text: str, shown: set) -> str:
    """A remediation of several paragraphs is printed in full once; later faults that carry
    the same text get its first paragraph only."""
    first, _, rest = text.partition("\n\n")
    if not rest or text not in shown:
        shown.add(text)
        return text
    return f"{first} (in full above)"


def _count(number: int, noun: str) -> str:
    return f"{number} {noun}" + ("" if number == 1 else "s")


def _summary(run: Run, files: int, paint) -> list:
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
    per_code = Counter(fault["code"] for fault in faults)
    width = len(str(max(per_code.values())))
    for code in sorted(per_code):
        lines.append(f"  {code} {per_code[code]:>{width}}  {slugs.get(code, '')}".rstrip())
    return lines
