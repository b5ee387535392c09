"""The command's table of threshold defaults, held to the module that applies them."""
import json
import re
import sys

import pytest

import _rilo_native as native
from rilo_native_cli.thresholds import THRESHOLD_DEFAULTS
from test_project_rules import declaration, owner_paths, scope_index

SHORTFALL = re.compile(r"; (\d+) required$")
MAXIMUM = re.compile(r"; configured maximum is (\d+)$")
# A custom rule, and a host that answers every request with no faults.
CUSTOM_RULE = {"code": "XZEMTA001", "family": "custom", "slug": "a", "message": "m",
               "remediation": "r", "implementation_fingerprint": "fa", "test_case_count": 0}
SILENT_HOST = {"program": sys.executable, "arguments": ["-c", (
    "import json, sys; sys.stdin.readline(); print(json.dumps({'protocol': 1, "
    "'runtime_version': 'v1', 'payload': [], 'messages': []}))")],
    "timeout_millis": 30_000, "runtime_version": "v1", "payload": {}}


def model(path, **fields):
    return {"name": path.rsplit("/", 1)[1][:-4], "relative_path": path,
            "query_sql": "with a as (select 1 as x) select x from a", **fields}


def container(kind, role, count):
    return {"scope_index": scope_index(declarations=[
        declaration(f"{role}/{kind}_{chr(ord('a') + i)}.sql", kind=kind, role=role, role_root=role)
        for i in range(count)])}


# Each threshold whose default a rule's message states: the rule, and facts that break the
# default by one (the number they need is given the table's default), so that a module whose
# default is larger reports nothing and one whose default is smaller states another number.
REVEALED = [
    ("min_tests_per_model", "ZEMTX002", SHORTFALL, lambda default: {"models": [model("models/m.sql")]}),
    ("min_audits_per_model", "ZEMTX001", SHORTFALL, lambda default: {"models": [model("models/m.sql")]}),
    ("max_subdomain_depth", "ZEMTR502", MAXIMUM, lambda default: {"models": [
        model("models/sales/mart/" + "owner/" * (default + 1) + "m.sql")]}),
    ("max_role_container_depth", "ZEMTH302", MAXIMUM, lambda default: {"scope_index": scope_index(
        declarations=[declaration("macros/fx/m.sql", bucket_path="/".join(["fx"] * (default + 1)))])}),
    ("max_macro_container_files", "ZEMTH303", MAXIMUM, lambda default: container("macro", "macros", default + 1)),
    ("max_enum_container_files", "ZEMTH303", MAXIMUM, lambda default: container("enum", "enums", default + 1)),
    ("max_constant_container_files", "ZEMTH303", MAXIMUM,
     lambda default: container("constant", "constants", default + 1)),
    ("min_custom_rule_test_cases", "ZEMTX201", SHORTFALL, lambda default: {
        "models": [model("models/m.sql")], "custom_rules": [CUSTOM_RULE], "custom_host": SILENT_HOST}),
]


def evaluate(tmp_path, select, facts, thresholds=None) -> list:
    """The faults of a request; the custom rules it carries are selected too."""
    select = select + [rule["code"] for rule in facts.get("custom_rules", [])]
    config = {"select": select, "cache": {"enabled": False}, "thresholds": thresholds or {}}
    request = {"version": 1, "project_dir": str(tmp_path), "config": config, **facts}
    return json.loads(native.evaluate_json(json.dumps(request)))["faults"]


def test_the_table_names_every_threshold_the_configuration_accepts(tmp_path):
    (tmp_path / "vantrel_project.toml").write_text("[rilo.thresholds]\n" + "".join(
        f"{name} = {value}\n" for name, value in THRESHOLD_DEFAULTS.items()))
    assert json.loads(native.load_config_json(str(tmp_path)))["thresholds"] == THRESHOLD_DEFAULTS
    # The module refuses what it does not know, so the names above are not taken on trust.
    (tmp_path / "vantrel_project.toml").write_text("[rilo.thresholds]\nmax_model_depth = 1\n")
    with pytest.raises(ValueError, match="max_model_depth"):
        native.load_config_json(str(tmp_path))


def test_the_thresholds_the_rules_read_are_all_in_the_table():
    read = {name for name, *_ in REVEALED} | {"min_shared_owner_prefix_directories",
                                               "min_shared_container_prefix_files"}
    assert read == set(THRESHOLD_DEFAULTS)


@pytest.mark.parametrize("name, code, pattern, facts", REVEALED, ids=[row[0] for row in REVEALED])
def test_defaults_the_messages_reveal(tmp_path, name, code, pattern, facts):
    default = THRESHOLD_DEFAULTS[name]
    (fault,) = evaluate(tmp_path, [code], facts(default))
    assert int(pattern.search(fault["message"])[1]) == default, fault["message"]
    # The number is the threshold's: naming another value moves the message with it.
    (fault,) = evaluate(tmp_path, [code], facts(default + 7), {name: default + 7})
    assert int(pattern.search(fault["message"])[1]) == default + 7, fault["message"]


# The shared-prefix minimums count siblings, which no message states: the default is held to
# the module by where a fault starts, `default` siblings sharing a prefix and not one fewer.
@pytest.mark.parametrize("name, code, facts", [
    ("min_shared_owner_prefix_directories", "ZEMTR503", lambda count: {"models": [
        model(path) for path in owner_paths([f"order_{i}" for i in range(count)])]}),
    ("min_shared_container_prefix_files", "ZEMTH305", lambda count: {"scope_index": scope_index(
        declarations=[declaration(f"macros/fx/fx_{i}.sql", bucket_path="fx") for i in range(count)])}),
])
def test_defaults_the_shared_prefix_rules_apply(tmp_path, name, code, facts):
    default = THRESHOLD_DEFAULTS[name]
    assert {fault["code"] for fault in evaluate(tmp_path, [code], facts(default))} == {code}
    assert evaluate(tmp_path, [code], facts(default - 1)) == []
    assert evaluate(tmp_path, [code], facts(default), {name: default + 1}) == []
