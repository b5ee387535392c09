"""A project folder read into the facts of one evaluate request, as a minimal front end would.

Models are the `models/**/*.sql` files; SQL unit tests and scenarios are the `.sql` files
under `tests/unit/` and `tests/scenarios/`. Only what the files state without a compiler
enters the request: the TEST and SCENARIO headers' `name` and `description` strings and the
`__expected__<model>` fixtures of each block. Everything else a compiler would add (the
scope index, declarations, assertions) stays empty.

A file that cannot be read, is not UTF-8 text or holds a template tag the command cannot
compile is left out, with a fault of the command's own in its place (`file_faults`).
"""
import collections
import json
import os
import re
from dataclasses import dataclass, field

import _rilo_native

from rilo_native_cli import file_faults
from rilo_native_cli.errors import CliError, module_call
from rilo_native_cli.files import SQL_SUFFIX, IgnoreRules, sql_files
from rilo_native_cli.templating import TemplateError, compile_model

PROJECT_FILE = "vantrel_project.toml"
MODEL_ROOT = "models"
UNIT_TEST_ROOT = "tests/unit"
SCENARIO_ROOT = "tests/scenarios"
# Keys of a model's {{ config(...) }} that are facts of the model rather than its configuration.
MODEL_FACT_KEYS = ("columns", "audits", "enum_columns")

TEST_HEADER = re.compile(r"^[ \t]*TEST[ \t]*\(", re.I | re.M)
SCENARIO_HEADER = re.compile(r"^[ \t]*SCENARIO[ \t]*\(", re.I | re.M)
EXPECTED_FIXTURE = re.compile(r"\b__expected__([A-Za-z0-9_]+)")
# The string literals of a header: double-quoted with backslash escapes, or single-quoted
# with doubled quotes. Each alternative meets a distinct character next, so a literal that
# is never closed costs one pass over the header.
DOUBLE_QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"', re.S)
SINGLE_QUOTED = re.compile(r"'((?:[^']|'')*)'")


def find_project(path: str) -> str:
    """The nearest folder at or above `path` (a folder or a file, which need not exist)
    that holds the project file."""
    folder = path if os.path.isdir(path) else os.path.dirname(path)
    while True:
        if os.path.exists(os.path.join(folder, PROJECT_FILE)):
            return folder
        parent = os.path.dirname(folder)
        if parent == folder:
            raise CliError(f"no {PROJECT_FILE} in {path} or any folder above it")
        folder = parent


def load_config(root: str) -> dict:
    """The validated `[rilo]` configuration of a project, every default filled in."""
    return json.loads(module_call(_rilo_native.load_config_json, root))


@dataclass
class ProjectFacts:
    """What the files of a project state, ready to go into a request."""
    root: str
    models: list = field(default_factory=list)  # Model records, by relative path
    sql_tests: list = field(default_factory=list)
    sql_scenarios: list = field(default_factory=list)
    # One fault of the command's own per file left out, by path.
    left_out: list = field(default_factory=list)


def gather_project(root: str, excludes=(), overrides=None) -> ProjectFacts:
    """Reads the models, SQL tests and scenarios of the project at `root`.

    `overrides` maps project-relative paths to texts (or bytes) that take the place of the
    files on disk, or stand for files not yet saved: an editor's buffers, standard input."""
    overrides = overrides or {}
    reader = _Reader(root, IgnoreRules.for_project(root, list(excludes)), overrides)
    facts = ProjectFacts(root)
    for relative, text in reader.texts(UNIT_TEST_ROOT):
        facts.sql_tests += _unit_test_facts(relative, text)
    facts.sql_scenarios = [_scenario_fact(relative, text)
                           for relative, text in reader.texts(SCENARIO_ROOT)]
    tests_per_model = collections.Counter(name for test in facts.sql_tests
                                          for name in test["target_model_names"])
    for relative, text in reader.texts(MODEL_ROOT):
        try:
            model = _model(relative, text)
        except TemplateError as error:
            reader.left_out[relative] = file_faults.template(relative, text, error.offset, str(error))
            continue
        model["targeting_test_count"] = tests_per_model[model["name"]]
        facts.models.append(model)
    facts.left_out = [reader.left_out[path] for path in sorted(reader.left_out)]
    return facts


class _Reader:
    """Reads the SQL files of a folder of the project; a file that cannot be read becomes a
    fault of the command's own instead."""

    def __init__(self, root: str, rules: IgnoreRules, overrides: dict):
        self.root = root
        self.rules = rules
        self.overrides = overrides
        self.left_out = {}

    def texts(self, folder: str):
        """(relative path, text) of each readable file below the folder, by path."""
        found = sql_files(self.root, folder, self.rules)
        for relative, message in found.problems.items():
            if relative not in self.overrides:
                self.left_out[relative] = file_faults.unreadable(relative, message)
        paths = set(found.relative_paths)
        paths.update(path for path in self.overrides if path.startswith(folder + "/"))
        for relative in sorted(paths):
            text = self._text(relative)
            if text is not None:
                yield relative, text

    def _text(self, relative: str):
        data = self.overrides.get(relative)
        if isinstance(data, str):
            return data
        if data is None:
            try:
                with open(os.path.join(self.root, relative), "rb") as file:
                    data = file.read()
            except OSError as error:
                self.left_out[relative] = file_faults.unreadable(
                    relative, f"the file cannot be read: {error.strerror}")
                return None
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError as error:
            self.left_out[relative] = file_faults.not_utf8(relative, data, error)
            return None


def _model(relative: str, authored: str) -> dict:
    compiled = compile_model(authored)
    config = dict(compiled.config)
    facts = {key: config.pop(key) for key in MODEL_FACT_KEYS if key in config}
    columns = facts.get("columns", {})
    audits = facts.get("audits", [])
    enum_columns = facts.get("enum_columns", [])
    config_tag = compiled.config_offset
    if not (isinstance(columns, dict) and all(isinstance(t, str) for t in columns.values())):
        raise TemplateError(config_tag, "config columns must map column names to type names")
    if not isinstance(audits, list):
        raise TemplateError(config_tag, "config audits must be a list")
    if not (isinstance(enum_columns, list) and all(isinstance(c, str) for c in enum_columns)):
        raise TemplateError(config_tag, "config enum_columns must be a list of column names")
    return {
        "name": os.path.splitext(os.path.basename(relative))[0],
        "relative_path": relative,
        "query_sql": compiled.query_sql,
        "authored_sql": authored,
        "config": config,
        "references": compiled.references,
        "columns": [{"name": name, "type": type_} for name, type_ in columns.items()],
        "enum_columns": enum_columns,
        "declared_audit_count": len(audits),
        "targeting_test_count": 0,
    }


def headers(text: str, opener: re.Pattern) -> list:
    """(offset, inside) of each header such as `TEST(...)`, in order. The scan ends at the
    first header that is never closed: no later one could be closed either."""
    found = []
    position = 0
    while (start := opener.search(text, position)) is not None:
        close = text.find(")", start.end())
        if close < 0:
            break
        found.append((start.start(), text[start.end():close]))
        position = close + 1
    return found


def header_string(header: str, key: str):
    """The string given for `key` in a header such as TEST(name "orders__totals"), or None."""
    for named in re.finditer(rf"\b{key}\s*(?:[=:]\s*)?(?=[\"'])", header, re.I):
        if header[named.end()] == '"':
            quoted = DOUBLE_QUOTED.match(header, named.end())
            return re.sub(r"\\(.)", r"\1", quoted[1], flags=re.S) if quoted else None
        quoted = SINGLE_QUOTED.match(header, named.end())
        return quoted[1].replace("''", "'") if quoted else None
    return None


def _expected_models(text: str) -> list:
    return list(dict.fromkeys(EXPECTED_FIXTURE.findall(text)))


def _unit_test_facts(relative: str, text: str) -> list:
    """One fact per TEST block of the file (a file without a header is one block)."""
    found = headers(text, TEST_HEADER)
    starts = [start for start, _ in found] or [0]
    stem = os.path.splitext(os.path.basename(relative))[0]
    facts = []
    for index, start in enumerate(starts):
        end = starts[index + 1] if index + 1 < len(starts) else len(text)
        explicit_name = header_string(found[index][1], "name") if found else None
        expected = _expected_models(text[start:end])
        facts.append({
            "source_path": relative,
            "ownership_root": UNIT_TEST_ROOT,
            "block_index": index,
            "name": explicit_name or stem,
            "explicit_name": explicit_name,
            "mode": "model",
            "expected_model_names": expected,
            "assertion_names": [],
            "assertion_target_model_names": [],
            "target_model_names": expected,
            "tested_resources": [],
        })
    return facts


def _scenario_fact(relative: str, text: str) -> dict:
    found = headers(text, SCENARIO_HEADER)
    expected = _expected_models(text)
    return {
        "source_path": relative,
        "ownership_root": SCENARIO_ROOT,
        "name": os.path.splitext(os.path.basename(relative))[0],
        "description": header_string(found[0][1], "description") if found else None,
        "expected_model_names": expected,
        "assertion_names": [],
        "assertion_target_model_names": [],
        "target_model_names": expected,
    }
