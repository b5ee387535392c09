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

import _rilo_native

from rilo_native_cli import file_faults, record_cache, report_cache
from rilo_native_cli.errors import CliError
from rilo_native_cli.fingerprint import project_fingerprint
from rilo_native_cli.project import ProjectFacts, ascii_json
from rilo_native_cli.record_cache import MODELS_START

CACHE_FOLDER = ("target", "rilo-cache")
CACHE_ERRORS = ("could not read rilo cache: ", "could not write rilo cache: ")
CACHE_WARNING = "the result cache cannot be used, so this run goes on without it (--no-cache skips it): {}"
PARSE_ERROR = re.compile(r"could not parse (.*) for rilo: (.*)", re.S)
# A temporary file of the cache older than this was left by a run that was killed while
# writing it: a write takes far less.
STALE_TEMPORARY_AGE = 3600  # seconds
TEMPORARY_FILE = re.compile(r"[0-9a-f]{64}\.\d+-\d+-\d+\.tmp")
# The command's own files are written as "<name>.<pid>.tmp" and renamed into place.
COMMAND_TEMPORARY_FILE = re.compile(
    rf"({re.escape(record_cache.FILE_NAME)}|{re.escape(report_cache.FILE_NAME)})\.\d+\.tmp")
# The last key of a request, after its SQL tests and scenarios. It cannot occur inside a JSON
# string, where every quote is escaped, and its value is a digest.
FINGERPRINT_KEY = '"project_fingerprint":'
# Parsing alone: one model rule, which needs nothing but the parsed query, and no cache.
PARSE_ONLY = {"select": ["ZEMTS302"], "cache": {"enabled": False}}


class Evaluation:
    def __init__(self, cache_used: bool):
        self.response_text = ""  # the module's answer
        # Faults of the command's own for the files and models left out, by path.
        self.left_out = []
        self.cache_used = cache_used
        self.warnings = []


def evaluate_project(facts: ProjectFacts, config: dict) -> Evaluation:
    """Evaluates the project's facts under `config` (which this call may change). The facts'
    model texts move into the request, and the record cache is written from it: the facts
    hold no model texts afterwards."""
    evaluation = Evaluation(config["cache"]["enabled"])
    request = Request(facts, config)
    cache = facts.cache
    if cache is not None:
        entries = None
        if facts.records_changed or cache.resident:
            entries = request.record_entries(facts)
        if facts.records_changed:
            try:
                cache.save(entries, request.text, facts.from_files)
            except OSError as error:
                # The module's own cache lies in the same folder and would fail alike.
                evaluation.warnings.append(CACHE_WARNING.format(
                    f"could not write {cache.path}: {error.strerror}"))
                evaluation.cache_used = False
                config["cache"]["enabled"] = False
                request.set_config(config)
        cache.keep(entries, request.text, facts.from_files)
    for model in facts.models:  # the request holds them now; once is enough
        model.text = model.span = None
    unparsable = {}  # model index to its fault
    while True:
        try:
            evaluation.response_text = _rilo_native.evaluate_json(request.text_without(unparsable))
            break
        except ValueError as error:
            message = str(error)
        if evaluation.cache_used and message.startswith(CACHE_ERRORS):
            evaluation.warnings.append(CACHE_WARNING.format(message))
            evaluation.cache_used = False
            config["cache"]["enabled"] = False
            request.set_config(config)
            continue
        index, fault = request.parse_failure(message)
        if index in unparsable:
            raise CliError(message)
        unparsable[index] = fault
        unparsable.update(request.unparsable_after(index))
    by_path = {fault["path"]: fault for fault in facts.left_out}
    by_path.update((fault["path"], fault) for fault in unparsable.values())
    evaluation.left_out = [by_path[path] for path in sorted(by_path)]
    return evaluation


class Request:
    """The request of a project as one text, its models first, with the place of each, so
    that requests without some models, or with only some, are cut from it cheaply. Models
    taken unchanged from the record cache are copied out of it in runs, not one by one."""

    def __init__(self, facts: ProjectFacts, config: dict):
        self.root = facts.root
        self.paths = [model.relative_path for model in facts.models]
        self._index = None
        # This front end sends no enum declarations and no custom rules.
        self.fingerprint = project_fingerprint({}, [])
        cache = facts.cache
        cached = cache.request_text if cache is not None else ""
        if cache is not None and not facts.records_changed and facts.models and all(
                model.span is not None for model in facts.models):
            # The project is as the cache holds it; unless the rest of the request changed
            # too, it is the stored request.
            self.spans = [model.span for model in facts.models]
            self.models_start, self.models_end = len(MODELS_START), self.spans[-1][1]
            head = self._head(config)
            tests_start = self.models_end + 1 + len(head) + 1
            tests_end = cached.rfind(FINGERPRINT_KEY) - 1
            if (facts.as_stored and tests_start <= tests_end
                    and cached.startswith(head + ",", self.models_end + 1)):
                # Every file as stored: so are the tests and scenarios after the head.
                self.tests_text = cached[tests_start:tests_end]
            else:
                self.tests_text = _tests_text(facts)
            tail = self._tail(config)
            if len(cached) == self.models_end + 1 + len(tail) and cached.endswith(tail):
                self.text = cached
            else:
                self.text = "".join((cached[:self.models_end + 1], tail))
            return
        self.tests_text = _tests_text(facts)
        parts = [MODELS_START]
        self.spans = []  # (start, end) of each model's record in the text
        position = len(MODELS_START)
        run = None  # [start, end] in the cached text of the models being copied as one
        for index, model in enumerate(facts.models):
            if index:
                position += 1  # the comma before it
            if model.span is not None and run is not None and model.span[0] == run[1] + 1:
                run[1] = model.span[1]
            else:
                if run is not None:
                    parts.append(cached[run[0]:run[1]])
                    run = None
                if index:
                    parts.append(",")
                if model.span is not None:
                    run = list(model.span)
                else:
                    parts.append(model.text)
            length = len(model.text) if model.span is None else model.span[1] - model.span[0]
            self.spans.append((position, position + length))
            position += length
        if run is not None:
            parts.append(cached[run[0]:run[1]])
        del run, cached
        self.models_start, self.models_end = len(MODELS_START), position
        parts.append("]")
        parts.append(self._tail(config))
        self.text = "".join(parts)

    def record_entries(self, facts: ProjectFacts) -> dict:
        """The record cache's entries for this request: each file's, a model's with its
        place in the request's text."""
        entries = dict(facts.records)
        for model, (start, end) in zip(facts.models, self.spans):
            entry = entries.get(model.relative_path)
            if entry is not None:
                entries[model.relative_path] = [entry[0], entry[1], [start, end, model.test_count]]
        return entries

    def _tail(self, config: dict) -> str:
        """What follows the models: the request's other keys, the SQL tests and scenarios
        between the small ones."""
        return f"{self._head(config)},{self.tests_text},{FINGERPRINT_KEY}{json.dumps(self.fingerprint)}}}"

    def _head(self, config: dict) -> str:
        """The keys that follow the models first. Small: written by the standard library's
        writer, which is loaded already."""
        head = json.dumps({"version": _rilo_native.API_VERSION, "project_dir": self.root,
                           "config": config}, separators=(",", ":"))
        return f",{head[1:-1]}"

    @property
    def index(self) -> dict:
        """Each model's place in the request by its path: for the rare failed parse."""
        if self._index is None:
            self._index = {path: index for index, path in enumerate(self.paths)}
        return self._index

    def set_config(self, config: dict) -> None:
        self.text = self.text[:self.models_end + 1] + self._tail(config)

    def text_without(self, left_out) -> str:
        if not left_out:
            return self.text
        kept = [self.text[start:end] for index, (start, end) in enumerate(self.spans)
                if index not in left_out]
        return "".join((MODELS_START, ",".join(kept), self.text[self.models_end:]))

    def parse_failure(self, message: str) -> tuple:
        """The index of the model a module error says does not parse, and its fault; any
        other error ends the run."""
        if PARSE_ERROR.fullmatch(message) is not None:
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
        tail = json.dumps({"version": _rilo_native.API_VERSION, "project_dir": self.root,
                           "config": PARSE_ONLY})
        position, length = start + 1, 1
        while position < len(self.spans):
            end = min(position + length, len(self.spans))
            models = self.text[self.spans[position][0]:self.spans[end - 1][1]]
            try:
                _rilo_native.evaluate_json("".join((MODELS_START, models, "],", tail[1:])))
                position, length = end, length * 2
            except ValueError as error:
                index, fault = self.parse_failure(str(error))
                found[index] = fault
                position, length = index + 1, 1
        return found


def _tests_text(facts: ProjectFacts) -> str:
    """The request's SQL tests and scenarios as JSON members, the bulk of what follows the
    models."""
    return ascii_json({"sql_tests": facts.sql_tests, "sql_scenarios": facts.sql_scenarios})[1:-1]


def remove_stale_temporaries(root: str) -> None:
    """Removes the temporary files a killed run left: the module's in its cache folder, and
    the command's own (its record cache and kept report, tens of megabytes each on a large
    project) in its folder. Best effort: what cannot be removed stays, and the module reports
    a cache that cannot be used."""
    limit = time.time() - STALE_TEMPORARY_AGE
    for folder_parts, pattern in ((CACHE_FOLDER, TEMPORARY_FILE),
                                  (record_cache.FOLDER, COMMAND_TEMPORARY_FILE)):
        _remove_older(os.path.join(root, *folder_parts), pattern, limit)


def _remove_older(folder: str, pattern: re.Pattern, limit: float) -> None:
    try:
        # Names alone: the module's folder holds a file per model, and temporaries are rare.
        temporaries = [name for name in os.listdir(folder)
                       if name.endswith(".tmp") and pattern.fullmatch(name)]
    except OSError:
        return
    for name in temporaries:
        path = os.path.join(folder, name)
        try:
            if os.lstat(path).st_mtime < limit:
                os.unlink(path)
        except OSError:
            pass
