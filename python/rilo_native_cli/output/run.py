"""What every output format is given: one evaluation's answer and its context."""


class Run:
    def __init__(self, response: dict, response_text, rules: list, project_dir: str,
                 cache_used: bool = True, left_out: int = 0, warnings=()):
        self.response = response  # the answer, its faults those to report
        # The module's answer as it came, when its faults are exactly those to report.
        self.response_text = response_text
        self.rules = rules  # catalogue entries of the selected rules, by code
        self.project_dir = project_dir
        self.cache_used = cache_used
        self.left_out = left_out  # files and models left out of the evaluation
        self.warnings = list(warnings)
        self.color = False
        self.show_path = str  # a fault's project-relative path as text and github show it
        self.quiet = False  # faults only, no summary
