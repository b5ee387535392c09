"""One evaluation of a project's facts by the module, carried past the failures that need not
end it.

- A model that does not parse stops the module's evaluation. It becomes a fault of the
  command's own; the models after it are parsed alone, cheaply, to find any other such
  model, and the project is evaluated once more without them all. The models before it
  parsed in the failed call already.
- A cache that cannot be used (a read-only folder, a full disk, a `target` that is no
  folder) gives a warning and the same evaluation without the cache.
"""
import json
import os
import re
import time
from dataclasses import dataclass, field

import _rilo_native

from rilo_native_cli import file_faults
from rilo_native_cli.errors import CliError
from rilo_native_cli.fingerprint import project_fingerprint
from rilo_native_cli.project import ProjectFacts

CACHE_FOLDER = ("target", "rilo-cache")
CACHE_ERRORS = ("could not read rilo cache: ", "could not write rilo cache: ")
PARSE_ERROR = re.compile(r"could not parse (.*) for rilo: (.*)", re.S)
# A temporary file of the cache older than this was left by a run that was killed while
# writing it: a write takes far less.
STALE_TEMPORARY_AGE = 3600  # seconds
TEMPORARY_FILE = re.compile(r"[0-9a-f]{64}\.\d+-\d+-\d+\.tmp")
# Parsing alone: one model rule, which needs nothing but the parsed query, and no cache.
PARSE_ONLY = {"select": ["ZEMTS302"], "cache": {"enabled": False}}


@dataclass
class Evaluation:
    response_text: str  # the module's answer
    # Faults of the command's own for the files and models left out, by path.
    left_out: list = field(default_factory=list)
    cache_used: bool = True
    warnings: list = field(default_factory=list)


def evaluate_project(facts: ProjectFacts, config: dict) -> Evaluation:
    """Evaluates the project's facts under `config` (which this call may change)."""
    request = Request(facts, config)
    evaluation = Evaluation("", cache_used=config["cache"]["enabled"])
    if evaluation.cache_used:
        remove_stale_temporaries(facts.root)
    unparsable = {}  # model index to its fault
    while True:
        try:
            evaluation.response_text = _rilo_native.evaluate_json(request.text(unparsable))
            break
        except ValueError as error:
            message = str(error)
        if evaluation.cache_used and message.startswith(CACHE_ERRORS):
            evaluation.warnings.append(
                f"the result cache cannot be used, so this run goes on without it "
                f"(--no-cache skips it): {message}")
            evaluation.cache_used = False
            config["cache"]["enabled"] = False
            continue
        index, fault = request.parse_failure(message)
        unparsable[index] = fault
        unparsable.update(request.unparsable_after(index))
    by_path = {fault["path"]: fault for fault in facts.left_out}
    by_path.update((fault["path"], fault) for fault in unparsable.values())
    evaluation.left_out = [by_path[path] for path in sorted(by_path)]
    return evaluation


class Request:
    """The request of a project, with each model's JSON text made once, so that requests
    without some models, or with only some, are cut from it cheaply."""

    def __init__(self, facts: ProjectFacts, config: dict):
        self.facts = facts
        self.config = config
        self.paths = [model["relative_path"] for model in facts.models]
        self.index = {path: index for index, path in enumerate(self.paths)}
        self.models = [json.dumps(model) for model in facts.models]
        self.fingerprint = project_fingerprint({"models": facts.models})

    def text(self, left_out=()) -> str:
        head = json.dumps({
            "version": _rilo_native.API_VERSION,
            "project_dir": self.facts.root,
            "config": self.config,
            "sql_tests": self.facts.sql_tests,
            "sql_scenarios": self.facts.sql_scenarios,
            "project_fingerprint": self.fingerprint,
        })
        models = self.models if not left_out else [
            text for index, text in enumerate(self.models) if index not in left_out]
        return "".join((head[:-1], ',"models":[', ",".join(models), "]}"))

    def parse_failure(self, message: str) -> tuple:
        """The index of the model a module error says does not parse, and its fault; any
        other error ends the run."""
        failed = PARSE_ERROR.fullmatch(message)
        if failed is not None:
            # A path may itself hold " for rilo: ", so try each place the message can split.
            for split in re.finditer(" for rilo: ", message):
                path = message[len("could not parse "):split.start()]
                if path in self.index:
                    return self.index[path], file_faults.parse(path, message[split.end():])
        raise CliError(message)

    def unparsable_after(self, start: int) -> dict:
        """The models after `start` that do not parse, found by parsing them alone.

        The module stops at the first model that fails, so one call over the rest would
        find one more; each call here takes a run of models that starts right after the
        last failure and doubles in length while none fails. Every model is parsed once, and
        a failure costs a few calls plus the reading of the rest of its run."""
        found = {}
        position, length = start + 1, 1
        while position < len(self.models):
            end = min(position + length, len(self.models))
            head = json.dumps({"version": _rilo_native.API_VERSION,
                               "project_dir": self.facts.root, "config": PARSE_ONLY})
            try:
                _rilo_native.evaluate_json("".join(
                    (head[:-1], ',"models":[', ",".join(self.models[position:end]), "]}")))
                position, length = end, length * 2
            except ValueError as error:
                index, fault = self.parse_failure(str(error))
                found[index] = fault
                position, length = index + 1, 1
        return found


def remove_stale_temporaries(root: str) -> None:
    """Removes the temporary files a killed run left in the cache folder. Best effort: what
    cannot be removed stays, and the module reports a cache that cannot be used."""
    folder = os.path.join(root, *CACHE_FOLDER)
    limit = time.time() - STALE_TEMPORARY_AGE
    try:
        with os.scandir(folder) as entries:
            stale = [entry.path for entry in entries
                     if entry.name.endswith(".tmp") and TEMPORARY_FILE.fullmatch(entry.name)
                     and entry.stat(follow_symlinks=False).st_mtime < limit]
    except OSError:
        return
    for path in stale:
        try:
            os.unlink(path)
        except OSError:
            pass
