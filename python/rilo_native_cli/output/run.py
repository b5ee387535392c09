"""What every output format is given: one evaluation's answer and its context."""
from dataclasses import dataclass


@dataclass
class Run:
    response_text: str  # the module's answer, as it came
    response: dict
    rules: list  # catalogue entries of the selected rules, by code
    project_dir: str
    color: bool
