"""What every output format is given: one evaluation's answer and its context."""


class Run:
    def __init__(self, answer, rules: list, project_dir: str, cache_used: bool = True,
                 left_out: int = 0, warnings=()):
        self.answer = answer  # reporting.Reported: the faults to report and the answer's counts
        self.rules = rules  # catalogue entries of the selected rules, by code
        self.project_dir = project_dir
        self.cache_used = cache_used
        self.left_out = left_out  # files and models left out of the evaluation
        self.warnings = list(warnings)
        self.color = False
        self.show_path = str  # a fault's project-relative path as text and github show it
        self.quiet = False  # faults only, no summary
        self.report_cache = None  # where the text report's faults part may be kept
