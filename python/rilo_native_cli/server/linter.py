"""One project as the language server lints it, again and again: the command's own gathering
and evaluation, with the texts of the editor's open files in place of the files on disk.

Between lints the record cache stays in memory with the last request made from it, so a lint
reads only the files whose status changed and the open files' texts, and the module answers
every unchanged model from its result cache: an edit to one model costs that model.
"""
import copy
import os

from rilo_native_cli import catalogue, project
from rilo_native_cli.answer import faults_of
from rilo_native_cli.evaluation import evaluate_project, remove_stale_temporaries
from rilo_native_cli.files import file_status
from rilo_native_cli.record_cache import RecordCache


class Linted:
    def __init__(self, faults: dict, warnings: list):
        self.faults = faults  # project-relative path to its faults, the module's order
        self.warnings = warnings


class ProjectLinter:
    def __init__(self, root: str):
        self.root = root
        self.cache = None  # the record cache, read at the first lint that uses it
        # The configuration (evaluating changes a copy of it), whether it selects any rule,
        # and the status of the project file it was read from.
        self.loaded_config = None
        self.selects_rules = True
        self.config_status = None

    def config(self) -> dict:
        """The project's configuration, read again only when the project file changed."""
        try:
            status = file_status(os.stat(os.path.join(self.root, project.PROJECT_FILE)))
        except OSError:
            status = None  # the module says what is wrong
        if self.loaded_config is None or status != self.config_status:
            self.loaded_config = project.load_config(self.root)
            self.selects_rules = bool(catalogue.selected_codes(self.loaded_config))
            self.config_status = status
        return copy.deepcopy(self.loaded_config)

    def lint(self, texts: dict) -> Linted:
        """Evaluates the project with `texts` (project-relative path to text) in place of
        the files, and returns the faults of those paths. Raises CliError for a module
        error."""
        config = self.config()
        cache = None
        if config["cache"]["enabled"]:
            if self.cache is None:
                remove_stale_temporaries(self.root)
                self.cache = RecordCache(self.root, resident=True)
                self.cache.load()
            cache = self.cache
        facts = project.gather_project(self.root, (), texts, cache)
        evaluation = evaluate_project(facts, config)
        faults = {path: faults_of(evaluation.response_text, path) for path in texts}
        for fault in evaluation.left_out:
            if fault["path"] in faults:
                faults[fault["path"]].append(fault)
        warnings = list(evaluation.warnings)
        if not self.selects_rules:
            warnings.append("no rule is selected: set select in the [rilo] table of "
                            f"{project.PROJECT_FILE}")
        return Linted(faults, warnings)
