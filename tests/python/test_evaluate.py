"""evaluate_json end to end: the checks of the pipeline, its order and its answer."""
import hashlib
import json

import pytest

import _rilo_native as native
from conftest import CATALOGUE, CLEAN_SQL, FLAT_SQL, UNPARSABLE_SQL

ONLY_S001 = {"select": ["ZEMTS001"]}
S001_MESSAGE = CATALOGUE["ZEMTS001"]["message"]


def exception(rule, path):
    return {"rule": rule, "path": path, "reason": "legacy"}


def test_response_keys_counts_and_fault_order(project):
    project.model("models/b.sql", FLAT_SQL).model("models/a.sql", FLAT_SQL)
    project.model("models/c.sql", CLEAN_SQL).model("models/B.sql", FLAT_SQL)
    response = project.evaluate(ONLY_S001)
    assert list(response) == ["version", "faults", "evaluated_models", "cache_hits",
                              "cache_misses", "ruleset_fingerprint"]
    assert [fault["path"] for fault in response["faults"]] == [
        "models/B.sql", "models/a.sql", "models/b.sql"]
    assert {fault["message"] for fault in response["faults"]} == {S001_MESSAGE}
    counts = (response["evaluated_models"], response["cache_hits"], response["cache_misses"])
    assert counts == (4, 0, 4)


def test_version_must_be_1(project):
    assert project.error({}, version=2) == "unsupported rilo native API version 2; expected 1"


@pytest.mark.parametrize("config, message", [
    ({"rule_exceptions": [exception("ZEMTQ999", "a.sql"), exception("ZEMTA000", "b.sql"),
                          exception("ZEMTQ999", "c.sql"), exception("ZEMTS001", "d.sql")]},
     "rilo exceptions target unknown rules: ZEMTA000, ZEMTQ999"),
    # Only selectors that the configuration accepts reach the matching check.
    ({"rule_ignores": [{"rules": ["ZEMTS", "XZEMTB"], "paths": ["*.sql"], "reason": "r"},
                       {"rules": ["ZEMTQ"], "paths": ["*.sql"], "reason": "r"}]},
     "rilo rule-ignore selector matches no rules: XZEMTB"),
    ({"rule_ignores": [{"rules": ["ZEMTS0010"], "paths": ["*.sql"], "reason": "r"}]},
     "malformed rilo rule selector: ZEMTS0010"),
])
def test_exceptions_and_ignores_must_name_known_rules(project, config, message):
    assert project.error(config) == message


def test_exceptions_may_name_unselected_and_custom_rules(project):
    custom = {"code": "XZEMTA001", "family": "custom", "slug": "a", "message": "m",
              "remediation": "r", "implementation_fingerprint": "f"}
    project.model("models/a.sql")
    config = {"rule_exceptions": [exception("XZEMTA001", "models/a.sql"),
                                  exception("ZEMTJ001", "models/a.sql")],
              "rule_ignores": [{"rules": ["XZEMTA"], "paths": ["*.sql"], "reason": "r"}]}
    # Neither rule ran, so neither exception is stale.
    assert project.evaluate(config, custom_rules=[custom])["faults"] == []


def test_no_rule_selected_does_no_model_work(project):
    (project.root / "vantrel_project.toml").write_text("[rilo]\n")
    config_json = native.load_config_json(str(project.root))
    project.model("models/a.sql", UNPARSABLE_SQL).model("/abs.sql", UNPARSABLE_SQL, on_disk=False)
    response = project.evaluate({})
    expected_fingerprint = hashlib.sha256(f"[[],{config_json}]".encode()).hexdigest()
    assert response == {"version": 1, "faults": [], "evaluated_models": 0, "cache_hits": 0,
                        "cache_misses": 0, "ruleset_fingerprint": expected_fingerprint}
    assert not (project.root / "target").exists()


@pytest.mark.parametrize("exceptions, message", [
    ([exception("ZEMTS001", "models")], "rilo exception path does not exist: models"),
    ([exception("ZEMTS001", "models/gone.sql")],
     "rilo exception path does not exist: models/gone.sql"),
    # Checked in order, and even when no rule is selected.
    ([exception("ZEMTS002", "models/a.sql"), exception("ZEMTS001", "models")],
     "rilo exception path does not exist: models"),
])
@pytest.mark.parametrize("select", [["ZEMTS001"], []])
def test_exception_paths_must_be_files(project, exceptions, message, select):
    project.model("models/a.sql", FLAT_SQL)
    assert project.error({"select": select, "rule_exceptions": exceptions}) == message


def test_exception_through_a_link_to_a_file(project):
    project.model("models/a.sql", FLAT_SQL)
    (project.root / "linked.sql").symlink_to(project.root / "models" / "a.sql")
    project.model("linked.sql", FLAT_SQL, on_disk=False)
    config = {**ONLY_S001, "rule_exceptions": [exception("ZEMTS001", "linked.sql")]}
    response = project.evaluate(config)
    assert [fault["path"] for fault in response["faults"]] == ["models/a.sql"]


def test_exceptions_suppress_and_must_not_be_stale(project):
    project.model("models/a.sql", FLAT_SQL).model("models/b.sql", CLEAN_SQL)
    used = {**ONLY_S001, "rule_exceptions": [exception("ZEMTS001", "models/a.sql")]}
    assert project.evaluate(used)["faults"] == []
    stale = {**ONLY_S001, "rule_exceptions": [exception("ZEMTS001", "models/b.sql")]}
    assert project.error(stale) == (
        "stale rilo exception suppresses no fault: ZEMTS001 at models/b.sql")
    doubled = {**ONLY_S001, "rule_exceptions": [exception("ZEMTS001", "models/a.sql")] * 2}
    assert project.error(doubled) == (
        "invalid rilo lifecycle: overlapping exact suppressions for ZEMTS001 at models/a.sql")


def test_scoped_ignore_drops_matching_faults_only(project):
    project.model("models/a.sql", FLAT_SQL).model("models/x/b.sql", FLAT_SQL)
    ignore = {"rules": ["ZEMTS"], "paths": ["models/*.sql"], "reason": "generated"}
    response = project.evaluate({**ONLY_S001, "rule_ignores": [ignore]})
    assert [fault["path"] for fault in response["faults"]] == ["models/x/b.sql"]


def test_models_are_evaluated_in_path_order(project):
    # b comes first in the request, a first in path order: the evaluation stops at a.
    project.model("models/b.sql", UNPARSABLE_SQL).model("models/a.sql", UNPARSABLE_SQL)
    for cache in (True, False):
        message = project.error({**ONLY_S001, "cache": {"enabled": cache}})
        assert message.startswith("could not parse models/a.sql for rilo: ")


@pytest.mark.parametrize("path", ["/abs/a.sql", "", "models/../a.sql", "./a.sql"])
def test_model_paths_must_be_repository_relative_when_caching(project, path):
    project.model(path, CLEAN_SQL, on_disk=False)
    assert project.error(ONLY_S001) == (
        f"invalid rilo lifecycle: path must be repository-relative POSIX text: {path}")
    # Without the cache there is no identity to compute; a clean model passes.
    assert project.evaluate({**ONLY_S001, "cache": {"enabled": False}})["faults"] == []


def test_a_fault_on_an_invalid_path_fails_suppression(project):
    project.model("/abs/a.sql", FLAT_SQL, on_disk=False)
    assert project.error({**ONLY_S001, "cache": {"enabled": False}}) == (
        "invalid rilo lifecycle: path must be repository-relative POSIX text: /abs/a.sql")


CUSTOM = {"code": "XZEMTA001", "family": "custom", "slug": "a", "message": "m", "remediation": "r",
          "implementation_fingerprint": "f"}
HOST = {"program": "/bin/false", "arguments": [], "timeout_millis": 1000, "runtime_version": "1",
        "payload": {}}


@pytest.mark.parametrize("select, host, message", [
    (["XZEMTA001"], None, "selected custom rilo rules require a custom host"),
    (["XZEMTA001"], {**HOST, "payload": [1]}, "custom rilo host payload must be an object"),
    (["XZEMTA001"], HOST,
     "invalid rilo lifecycle: custom host failed: process exited with exit status: 1"),
])
def test_selected_custom_rules_are_never_skipped(project, select, host, message):
    fields = {"custom_rules": [CUSTOM]}
    if host is not None:
        fields["custom_host"] = host
    assert project.error({"select": select}, **fields).startswith(message)


def test_unselected_custom_rules_need_no_host(project):
    project.model("models/a.sql", FLAT_SQL)
    response = project.evaluate(ONLY_S001, custom_rules=[CUSTOM])
    assert [fault["code"] for fault in response["faults"]] == ["ZEMTS001"]
