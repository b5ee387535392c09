"""Deep input on a small thread stack: Python threads may get as little as 128 KiB (the
default of musl, or threading.stack_size). Input nested as deep as the module accepts
must get its answer there, and deeper input an error; no input may crash the process.
Every call runs in a child interpreter (see child_call.py), so a crash fails one test."""
import json

import pytest

import _rilo_native as native
from child_call import call_in_child
from conftest import CLEAN_SQL, FLAT_SQL

SMALL_STACK = 128 * 1024
JSON_DEPTH_LIMIT = 128
ONLY_S001 = {"select": ["ZEMTS001"]}
# A ZEMTX rule makes the evaluation walk the project for its policy files.
WITH_PROJECT = {"select": ["ZEMTS001", "ZEMTX001"]}


def on_small_stack(function, *args):
    return call_in_child(function, *args, stack_size=SMALL_STACK)


def nested(levels, leaf=1):
    """A value of `levels` containers, arrays and objects in turn, around `leaf`."""
    value = leaf
    for level in range(levels):
        value = [value] if level % 2 else {"k": value}
    return value


def counts(response_text):
    response = json.loads(response_text)
    return response["cache_hits"], response["cache_misses"]


def test_project_of_deep_directories(project):
    project.model("models/a.sql", CLEAN_SQL)
    deepest = project.root.joinpath(*["d"] * 400)
    deepest.mkdir(parents=True)
    (deepest / "deep.sql").write_text("select 1")
    request = project.request(WITH_PROJECT)
    first = on_small_stack("evaluate_json", request)
    assert counts(first.value) == (0, 1)
    # The same answer as on the main thread's stack, which the cache now gives.
    assert json.loads(first.value) == {**json.loads(native.evaluate_json(request)),
                                       "cache_hits": 0, "cache_misses": 1}
    assert counts(on_small_stack("evaluate_json", request).value) == (1, 0)
    # The file 400 levels down is part of the project fingerprint.
    (deepest / "deep.sql").write_text("select 2")
    assert counts(on_small_stack("evaluate_json", request).value) == (0, 1)


def test_request_values_nested_to_the_limit(project):
    # The request, the list and the record hold the value: three levels of the limit.
    deep = nested(JSON_DEPTH_LIMIT - 3)
    project.model("models/a.sql", FLAT_SQL, config={"k": nested(JSON_DEPTH_LIMIT - 4)})
    enum = {"name": "status", "relative_path": "enums/status.yml", "value": deep}
    request = project.request(WITH_PROJECT, public_enums=[enum])
    # Read, fingerprinted into the cache identities, written to the cache and read back.
    first = on_small_stack("evaluate_json", request)
    second = on_small_stack("evaluate_json", request)
    assert counts(first.value) == (0, 1) and counts(second.value) == (1, 0)
    assert json.loads(first.value)["faults"] == json.loads(second.value)["faults"] != []

    enum["value"] = [deep]
    outcome = on_small_stack("evaluate_json", project.request(WITH_PROJECT, public_enums=[enum]))
    assert outcome.error.startswith("invalid rilo request: recursion limit exceeded at line 1 ")


@pytest.mark.parametrize("function", ["evaluate_json", "selected_codes_json"])
def test_configuration_nested_to_the_limit(function):
    # The request, the configuration, rule_options and the rule's table hold the value.
    options = {"ZEMTS001": {"k": nested(JSON_DEPTH_LIMIT - 4)}}
    request = {"version": 1, "config": {**ONLY_S001, "rule_options": options}, "custom_rules": []}
    assert on_small_stack(function, json.dumps(request)).error is None
    options["ZEMTS001"]["k"] = [options["ZEMTS001"]["k"]]
    assert "recursion limit exceeded" in on_small_stack(function, json.dumps(request)).error


def test_deep_unfinished_json_is_an_error():
    for deep in ["[" * 100_000, '{"a":' * 100_000, '[{"a":' * 50_000]:
        # Where any value may stand, nothing but the depth stops the reader.
        error = on_small_stack("evaluate_json", '{"public_enums":[{"value":' + deep).error
        assert error.startswith("invalid rilo request: recursion limit exceeded at line 1 ")
        for text in ['{"models":' + deep, deep]:
            assert on_small_stack("evaluate_json", text).error.startswith("invalid rilo request: ")


def test_path_patterns_nested_to_the_limit(project):
    def pattern(depth):
        return "models/" + "{a," * depth + "b" + "}" * depth + "/*.sql"

    project.model("models/b/x.sql", FLAT_SQL, on_disk=False)

    def config(depth):
        # Compiled for the threshold override and for the ignore, which removes the
        # model's fault only if the pattern matches.
        return {**ONLY_S001, "rule_ignores": [
                    {"rules": ["ZEMTS001"], "paths": [pattern(depth)], "reason": "r"}],
                "threshold_overrides": [
                    {"paths": [pattern(depth)], "thresholds": {"min_tests_per_model": 0},
                     "reason": "r"}]}

    outcome = on_small_stack("evaluate_json", project.request(config(32)))
    assert json.loads(outcome.value)["faults"] == []
    outcome = on_small_stack("evaluate_json", project.request(config(33)))
    assert "alternations nested too deeply" in outcome.error


TOML_DEPTH_LIMIT = JSON_DEPTH_LIMIT - 1
TOML_INLINE_LIMIT = 64
TOO_DEEP = f"tables and arrays nest deeper than {TOML_DEPTH_LIMIT} levels"
INLINE_TOO_DEEP = f"arrays and inline tables nest deeper than {TOML_INLINE_LIMIT} levels"


def inline_value(levels, leaf="1"):
    """An inline TOML value of `levels` inline tables and arrays in turn around `leaf`."""
    value = leaf
    for level in range(levels):
        value = f"[{value}]" if level % 2 else f"{{k = {value}}}"
    return value


def header_chain(levels, value="1"):
    """Tables opened by one header, `levels` keys below the rule's table."""
    return f"[rilo.rule_options.ZEMTS001.{'.'.join(['k'] * levels)}]\nx = {value}\n"


def array_of_tables_chain(levels):
    """Arrays of tables, each header continuing in the last element of the one before."""
    return "".join(f"[[rilo.rule_options.ZEMTS001.{'.'.join(['k'] * (i + 1))}]]\n"
                   for i in range(levels))


# Each shape at the deepest nesting the file may hold, and the error one level deeper.
# `rilo`, `rule_options` and the rule's table take the first three levels.
DEEPEST_SHAPES = [
    ("inline values",
     lambda n: f"[rilo.rule_options.ZEMTS001]\nk = {inline_value(n)}\n",
     TOML_INLINE_LIMIT, INLINE_TOO_DEEP),
    ("table headers", header_chain, TOML_DEPTH_LIMIT - 4, TOO_DEEP),
    # An empty array opens a level of the request without holding a node.
    ("headers, then inline values around an empty array",
     lambda n: header_chain(n, inline_value(TOML_INLINE_LIMIT - 1, "[]")),
     TOML_DEPTH_LIMIT - 3 - TOML_INLINE_LIMIT, TOO_DEEP),
    ("arrays of tables", array_of_tables_chain, (TOML_DEPTH_LIMIT - 3) // 2, TOO_DEEP),
]


@pytest.mark.parametrize("shape, document, deepest, too_deep", DEEPEST_SHAPES,
                         ids=[row[0] for row in DEEPEST_SHAPES])
def test_loaded_configuration_round_trips_at_the_nesting_limit(tmp_path, shape, document,
                                                               deepest, too_deep):
    project_file = tmp_path / "vantrel_project.toml"
    project_file.write_text("[rilo]\nselect = ['ZEMTS001']\n" + document(deepest))
    loaded = on_small_stack("load_config_json", str(tmp_path))
    assert loaded.error is None
    # Whatever loads is accepted back as the configuration of either request.
    request = f'{{"version":1,"config":{loaded.value},"custom_rules":[]}}'
    evaluated = on_small_stack("evaluate_json", request)
    assert evaluated.error is None and json.loads(evaluated.value)["faults"] == []
    assert on_small_stack("selected_codes_json", request).value == '["ZEMTS001"]'

    project_file.write_text("[rilo]\nselect = ['ZEMTS001']\n" + document(deepest + 1))
    assert too_deep in on_small_stack("load_config_json", str(tmp_path)).error
