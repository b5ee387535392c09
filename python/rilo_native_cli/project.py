"""Reads a plain project folder into one evaluate request, as a minimal front end would.

Models are the `models/**/*.sql` files; SQL unit tests and scenarios are the `.sql` files
under `tests/unit/` and `tests/scenarios/`. Only what the files state without a compiler
enters the request: the TEST and SCENARIO headers' `name` and `description` strings and the
`__expected__<model>` fixtures of each block. Everything else a compiler would add (the
scope index, declarations, assertions) stays empty.
"""
import collections
import json
import pathlib
import re
import tempfile

import _rilo_native

from rilo_native_cli.errors import CliError, module_call
from rilo_native_cli.templating import compile_model

PROJECT_FILE = "vantrel_project.toml"
UNIT_TEST_ROOT = "tests/unit"
SCENARIO_ROOT = "tests/scenarios"
# Keys of a model's {{ config(...) }} that are facts of the model rather than its configuration.
MODEL_FACT_KEYS = ("columns", "audits", "enum_columns")

TEST_HEADER = re.compile(r"^[ \t]*TEST[ \t]*\(([^)]*)\)", re.I | re.M)
SCENARIO_HEADER = re.compile(r"^[ \t]*SCENARIO[ \t]*\(([^)]*)\)", re.I | re.M)
EXPECTED_FIXTURE = re.compile(r"\b__expected__([A-Za-z0-9_]+)")


def header_string(header: str, key: str):
    """The string given for `key` in a header such as TEST(name "orders__totals"), or None."""
    match = re.search(rf"\b{key}\s*[=:]?\s*(\"(?:[^\"\\]|\\.)*\"|'(?:[^']|'')*')", header, re.I)
    if match is None:
        return None
    quoted = match[1]
    if quoted.startswith('"'):
        return re.sub(r"\\(.)", r"\1", quoted[1:-1])
    return quoted[1:-1].replace("''", "'")


def load_config(project_dir: pathlib.Path) -> dict:
    """The validated `[rilo]` configuration, or the defaults when the project has no project file."""
    if (project_dir / PROJECT_FILE).exists():
        return json.loads(module_call(_rilo_native.load_config_json, str(project_dir)))
    # The module alone knows the defaults; it fills them in for an empty project file.
    with tempfile.TemporaryDirectory(prefix="rilo-native-") as empty:
        (pathlib.Path(empty) / PROJECT_FILE).write_text("")
        return json.loads(module_call(_rilo_native.load_config_json, empty))


def build_request(project_dir: pathlib.Path, config: dict) -> dict:
    if not project_dir.is_dir():
        raise CliError(f"project directory not found: {project_dir}")
    sql_tests = [fact for path in _sql_files(project_dir, UNIT_TEST_ROOT)
                 for fact in _unit_test_facts(project_dir, path)]
    models = [_model(project_dir, path) for path in _sql_files(project_dir, "models")]
    tests_per_model = collections.Counter(name for test in sql_tests
                                          for name in test["target_model_names"])
    for model in models:
        model["targeting_test_count"] = tests_per_model[model["name"]]
    return {
        "version": _rilo_native.API_VERSION,
        "project_dir": str(project_dir),
        "config": config,
        "models": models,
        "sql_tests": sql_tests,
        "sql_scenarios": [_scenario_fact(project_dir, path)
                          for path in _sql_files(project_dir, SCENARIO_ROOT)],
    }


def _sql_files(project_dir: pathlib.Path, folder: str) -> list:
    root = project_dir / folder
    return sorted(path for path in root.rglob("*.sql") if path.is_file()) if root.is_dir() else []


def _read(project_dir: pathlib.Path, path: pathlib.Path) -> tuple:
    relative = path.relative_to(project_dir).as_posix()
    try:
        return relative, path.read_text(encoding="utf-8")
    except UnicodeDecodeError as error:
        raise CliError(f"{relative}: not UTF-8 text ({error.reason} at byte {error.start})") from None
    except OSError as error:
        raise CliError(f"{relative}: {error.strerror}") from None


def _model(project_dir: pathlib.Path, path: pathlib.Path) -> dict:
    relative, authored = _read(project_dir, path)
    compiled = compile_model(authored, relative)
    config = dict(compiled.config)
    facts = {key: config.pop(key) for key in MODEL_FACT_KEYS if key in config}
    columns = facts.get("columns", {})
    audits = facts.get("audits", [])
    enum_columns = facts.get("enum_columns", [])
    if not (isinstance(columns, dict) and all(isinstance(t, str) for t in columns.values())):
        raise CliError(f"{relative}: config columns must map column names to type names")
    if not isinstance(audits, list):
        raise CliError(f"{relative}: config audits must be a list")
    if not (isinstance(enum_columns, list) and all(isinstance(c, str) for c in enum_columns)):
        raise CliError(f"{relative}: config enum_columns must be a list of column names")
    return {
        "name": path.stem,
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


def _expected_models(text: str) -> list:
    return list(dict.fromkeys(EXPECTED_FIXTURE.findall(text)))


def _unit_test_facts(project_dir: pathlib.Path, path: pathlib.Path) -> list:
    """One fact per TEST block of the file (a file without a header is one block)."""
    relative, text = _read(project_dir, path)
    headers = list(TEST_HEADER.finditer(text))
    starts = [header.start() for header in headers] or [0]
    facts = []
    for index, start in enumerate(starts):
        end = starts[index + 1] if index + 1 < len(starts) else len(text)
        explicit_name = header_string(headers[index][1], "name") if headers else None
        expected = _expected_models(text[start:end])
        facts.append({
            "source_path": relative,
            "ownership_root": UNIT_TEST_ROOT,
            "block_index": index,
            "name": explicit_name or path.stem,
            "explicit_name": explicit_name,
            "mode": "model",
            "expected_model_names": expected,
            "assertion_names": [],
            "assertion_target_model_names": [],
            "target_model_names": expected,
            "tested_resources": [],
        })
    return facts


def _scenario_fact(project_dir: pathlib.Path, path: pathlib.Path) -> dict:
    relative, text = _read(project_dir, path)
    header = SCENARIO_HEADER.search(text)
    expected = _expected_models(text)
    return {
        "source_path": relative,
        "ownership_root": SCENARIO_ROOT,
        "name": path.stem,
        "description": header_string(header[1], "description") if header else None,
        "expected_model_names": expected,
        "assertion_names": [],
        "assertion_target_model_names": [],
        "target_model_names": expected,
    }
