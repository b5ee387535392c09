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

import _rilo_native

from rilo_native_cli import file_faults
from rilo_native_cli.errors import CliError, module_call
from rilo_native_cli.files import SQL_SUFFIX, IgnoreRules, sql_files
from rilo_native_cli.record_cache import LEFT_OUT, MODEL, SCENARIO, UNIT_TESTS, RecordCache
from rilo_native_cli.templating import TemplateError, compile_model

PROJECT_FILE = "vantrel_project.toml"
MODEL_ROOT = "models"
UNIT_TEST_ROOT = "tests/unit"
SCENARIO_ROOT = "tests/scenarios"
# The folders whose .sql files the command reads.
SOURCE_FOLDERS = (MODEL_ROOT, UNIT_TEST_ROOT, SCENARIO_ROOT)
# Keys of a model's {{ config(...) }} that are facts of the model rather than its configuration.
MODEL_FACT_KEYS = ("columns", "audits", "enum_columns")

TEST_HEADER = re.compile(r"^[ \t]*TEST[ \t]*\(", re.I | re.M)
SCENARIO_HEADER = re.compile(r"^[ \t]*SCENARIO[ \t]*\(", re.I | re.M)
EXPECTED_FIXTURE = re.compile(r"\b__expected__([A-Za-z0-9_]+)")
# The string literals of a header: double-quoted with backslash escapes, or single-quoted
# with doubled quotes. Written as runs of plain characters between escapes, which can be
# matched only one way, so a literal that is never closed costs one pass over the header.
DOUBLE_QUOTED = re.compile(r'"([^"\\]*(?:\\.[^"\\]*)*)"', re.S)
SINGLE_QUOTED = re.compile(r"'([^']*(?:''[^']*)*)'")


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


def is_source_file(relative: str) -> bool:
    """Whether a project-relative path names a model, a SQL test or a scenario."""
    return relative.endswith(SQL_SUFFIX) and relative.startswith(
        tuple(f"{folder}/" for folder in SOURCE_FOLDERS))


def load_config(root: str) -> dict:
    """The validated `[rilo]` configuration of a project, every default filled in."""
    return json.loads(module_call(_rilo_native.load_config_json, root))


class ModelFacts:
    """One model of a project: its record as JSON text, ready for a request. A record taken
    unchanged from the record cache is not copied out of it: `text` is None and `span` is
    its place in the cache's request text."""
    __slots__ = ("relative_path", "test_count", "text", "span")

    def __init__(self, relative_path: str, test_count: int, text=None, span=None):
        self.relative_path = relative_path
        self.test_count = test_count
        self.text = text
        self.span = span


class ProjectFacts:
    """What the files of a project state, ready to go into a request."""

    def __init__(self, root: str):
        self.root = root
        self.models = []  # ModelFacts, by relative path
        self.sql_tests = []
        self.sql_scenarios = []
        self.left_out = []  # one fault of the command's own per file left out, by path
        self.cache = None  # the record cache the models' spans point into
        # What the record cache is to hold after this run, the models' places aside:
        # relative path to [status, kind, data].
        self.records = {}
        self.records_changed = False
        self.from_files = True  # no text given in place of a file
        self.as_stored = False  # every file as the record cache holds it

    def model_text(self, model: ModelFacts) -> str:
        return model.text if model.span is None else self.cache.request_text[slice(*model.span)]

    def model_records(self) -> list:
        return [json.loads(self.model_text(model)) for model in self.models]


def model_name(relative_path: str) -> str:
    """The file's name without its extension."""
    base = relative_path.rpartition("/")[2]
    stem, dot, _ = base.rpartition(".")
    return stem if dot and stem else base


def gather_project(root: str, excludes=(), overrides=None, cache: RecordCache = None) -> ProjectFacts:
    """Reads the models, SQL tests and scenarios of the project at `root`.

    `overrides` maps project-relative paths to texts (or bytes) that take the place of the
    files on disk, or stand for files not yet saved: an editor's buffers, standard input.
    With a record cache, files unchanged since it was written are not read again."""
    facts = ProjectFacts(root)
    facts.cache = cache
    facts.from_files = not overrides
    rules = IgnoreRules(root, list(excludes))
    found = {folder: sql_files(root, folder, rules) for folder in (UNIT_TEST_ROOT, SCENARIO_ROOT, MODEL_ROOT)}
    if cache is not None and facts.from_files and cache.from_files and _as_stored(found, cache.entries):
        _facts_as_stored(facts, cache.entries)
        return facts
    reader = _Reader(facts, overrides or {}, cache)
    for _, tests in reader.read(found, UNIT_TEST_ROOT, UNIT_TESTS, _unit_test_facts):
        facts.sql_tests += tests
    facts.sql_scenarios = [fact for _, fact in reader.read(found, SCENARIO_ROOT, SCENARIO, _scenario_fact)]
    tests_of = dict(collections.Counter(name for test in facts.sql_tests
                                        for name in test["target_model_names"])).get
    models = facts.models
    for relative, model in reader.read(found, MODEL_ROOT, MODEL, _model):
        count = tests_of(model_name(relative), 0)
        if type(model) is list:  # as stored
            if model[2] == count:
                models.append(ModelFacts(relative, count, None, (model[0], model[1])))
                continue
            # Stored with another count of tests, which the record ends with.
            stored = cache.model_text(model)
            text = stored[:stored.rindex(TEST_COUNT_KEY)] + f"{TEST_COUNT_KEY}{count}}}"
            facts.records_changed = True
        else:  # read now
            model["targeting_test_count"] = count
            text = ascii_json(model)
        models.append(ModelFacts(relative, count, text))
    facts.left_out = [reader.left_out[path] for path in sorted(reader.left_out)]
    if cache is not None and (len(facts.records) != len(cache.entries)
                              or facts.from_files and not cache.from_files):
        facts.records_changed = True
    return facts


def _as_stored(found: dict, entries: dict) -> bool:
    """Whether the files found are those of the record cache, each with the status stored
    for it, and every one of them could be read."""
    if len(entries) != sum(len(files.files) for files in found.values()) or any(
            files.problems for files in found.values()):
        return False
    get = entries.get
    for files in found.values():
        for relative, status in files.files.items():
            entry = get(relative)
            if entry is None or entry[0] != status:
                return False
    return True


def _facts_as_stored(facts: ProjectFacts, entries: dict) -> None:
    """The facts of a project whose files are all as the record cache holds them, which were
    stored from the files alone: its entries in their order, which is the order they were
    read in, and its models' counts of tests, which the unchanged tests still give."""
    models, tests, scenarios, left_out = facts.models, facts.sql_tests, facts.sql_scenarios, {}
    for relative, (_, kind, data) in entries.items():
        if kind == MODEL:
            models.append(ModelFacts(relative, data[2], None, (data[0], data[1])))
        elif kind == UNIT_TESTS:
            tests += data
        elif kind == SCENARIO:
            scenarios.append(data)
        else:
            left_out[relative] = data
    facts.left_out = [left_out[path] for path in sorted(left_out)]
    facts.records = entries
    facts.as_stored = True


TEST_COUNT_KEY = ',"targeting_test_count":'


def ascii_json(value) -> str:
    """Compact JSON in ASCII, so that the request stays one byte a character. orjson writes
    it several times faster than the standard library, and is loaded only when a file was
    read: it takes long to load."""
    import orjson
    try:
        text = orjson.dumps(value)
        if text.isascii():
            return text.decode("ascii")
    except orjson.JSONEncodeError:  # an integer beyond 64 bits, which the module reads
        pass
    return json.dumps(value, separators=(",", ":"))


class _Reader:
    """Reads the SQL files of a folder of the project, or takes what it made of them from the
    record cache; a file that cannot be read becomes a fault of the command's own instead."""

    def __init__(self, facts: ProjectFacts, overrides: dict, cache):
        self.facts = facts
        self.root = facts.root
        self.overrides = overrides
        self.cache = cache
        self.left_out = {}

    def read(self, found: dict, folder: str, kind: str, make):
        """(relative path, what `make` made of its text, or the data stored for it) for each
        file below the folder, by path, from the files `found` by folder. `make` may raise
        TemplateError."""
        found = found[folder]
        for relative, message in found.problems.items():
            if relative not in self.overrides:
                self.left_out[relative] = file_faults.unreadable(relative, message)
        files = found.files
        overrides = self.overrides
        overridden = [path for path in overrides if path.startswith(folder + "/")]
        stored = self.cache.entries if self.cache is not None else None
        records = self.facts.records
        for relative in sorted((files.keys() | overridden) if overridden else files):
            status = None if relative in overrides else files[relative]
            if status is not None and stored is not None:
                # Unchanged: the same size, times and inode as when the entry was stored.
                entry = stored.get(relative)
                if entry is not None and entry[0] == status:
                    if entry[1] == kind:
                        records[relative] = entry
                        yield relative, entry[2]
                        continue
                    if entry[1] == LEFT_OUT:
                        records[relative] = entry
                        self.left_out[relative] = entry[2]
                        continue
                self.facts.records_changed = True
            text = self._text(relative, status)
            if text is None:
                continue
            try:
                made = make(relative, text)
            except TemplateError as error:
                self._leave_out(relative, status,
                                file_faults.template(relative, text, error.offset, str(error)))
                continue
            if status is not None:
                # A model's data is its place in the request, which is known later.
                self.facts.records[relative] = [status, kind, None if kind == MODEL else made]
            yield relative, made

    def _leave_out(self, relative: str, status, fault: dict) -> None:
        self.left_out[relative] = fault
        if status is not None:
            self.facts.records[relative] = [status, LEFT_OUT, fault]

    def _text(self, relative: str, status):
        data = self.overrides.get(relative)
        if isinstance(data, str):
            return data
        if data is None:
            try:
                data = _read_file(os.path.join(self.root, relative), status[0])
            except OSError as error:
                self.left_out[relative] = file_faults.unreadable(
                    relative, f"the file cannot be read: {error.strerror}")
                return None
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError as error:
            self._leave_out(relative, status, file_faults.not_utf8(relative, data, error))
            return None


def _read_file(path: str, size: int) -> bytes:
    """The bytes of a file whose size was just seen; in one read when it is still that size.
    A FIFO put in its place in the meantime is read without waiting for a writer."""
    descriptor = os.open(path, os.O_RDONLY | os.O_CLOEXEC | os.O_NONBLOCK)
    try:
        chunks = [os.read(descriptor, size + 1)]
        while chunks[-1] and sum(map(len, chunks)) > size:
            chunks.append(os.read(descriptor, 1 << 20))
        return b"".join(chunks) if len(chunks) > 1 else chunks[0]
    finally:
        os.close(descriptor)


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
        "name": model_name(relative),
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
    stem = model_name(relative)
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
        "name": model_name(relative),
        "description": header_string(found[0][1], "description") if found else None,
        "expected_model_names": expected,
        "assertion_names": [],
        "assertion_target_model_names": [],
        "target_model_names": expected,
    }
