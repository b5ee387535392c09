"""What every output format is given: one evaluation's answer and its context."""
from dataclasses import dataclass, field


@dataclass
class Run:
    response: dict  # the answer, its faults those to report
    # The module's answer as it came, when its faults are exactly those to report.
    response_text: str
    rules: list  # catalogue entries of the rules that could report, by code
    project_dir: str
    color: bool = False
    show_path: object = str  # a fault's project-relative path as text and github show it
    cache_used: bool = True
    left_out: int = 0  # files and models left out of the evaluation
    warnings: list = field(default_factory=list)
    quiet: bool = False  # faults only, no summary
