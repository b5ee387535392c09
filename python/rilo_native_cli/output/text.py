"""The default output: faults grouped by file, each with its remediation, then a summary."""
from collections import Counter

from rilo_native_cli.output.run import Run

BOLD, DIM, RED, GREEN, RESET = "\033[1m", "\033[2m", "\033[31m", "\033[32m", "\033[0m"


def text_report(run: Run) -> str:
    def paint(text: str, *codes: str) -> str:
        return "".join(codes) + text + RESET if run.color else text

    faults = run.response["faults"]
    groups = {}
    for fault in faults:
        groups.setdefault(fault["path"], []).append(fault)
    out = []
    shown = set()
    for path, group in groups.items():
        for fault in group:
            out.append(f"{paint(path, BOLD)}:{fault['line']}:{fault['column']}: "
                       f"{paint(fault['code'], BOLD, RED)} {fault['message']}")
            out.extend(paint("    " + line, DIM) if line else ""
                       for line in _remediation(fault["remediation"], shown).split("\n"))
        out.append("")
    out.extend(_summary(run, groups, paint))
    return "\n".join(out) + "\n"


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


def _summary(run: Run, groups: dict, paint) -> list:
    response = run.response
    faults = response["faults"]
    counts = (f"{_count(response['evaluated_models'], 'model')} evaluated, "
              f"cache hits {response['cache_hits']}, misses {response['cache_misses']}")
    if not run.rules:
        return [paint("No rule is selected: set select in the [rilo] table of "
                      "vantrel_project.toml, or pass --select ZEMT.", BOLD)]
    if not faults:
        return [paint(f"No faults ({counts}; {_count(len(run.rules), 'rule')} selected).", BOLD, GREEN)]
    slugs = {rule["code"]: rule["slug"] for rule in run.rules}
    lines = [paint(f"Found {_count(len(faults), 'fault')} in {_count(len(groups), 'file')} "
                   f"({counts}; {_count(len(run.rules), 'rule')} selected).", BOLD)]
    per_code = Counter(fault["code"] for fault in faults)
    width = len(str(max(per_code.values())))
    for code in sorted(per_code):
        lines.append(f"  {code} {per_code[code]:>{width}}  {slugs.get(code, '')}".rstrip())
    return lines
