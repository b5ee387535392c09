"""The module's smaller operations, called through the real extension."""
import importlib.metadata
import json

import pytest

import _rilo_native as native

DEFAULT_CONFIG = (
    '{"select":[],"ignore":[],"thresholds":{},"threshold_overrides":[],"rule_options":{},'
    '"rule_exceptions":[],"rule_ignores":[],"select_star_allow":[],"rule_paths":[],'
    '"rule_modules":[],"domains":[],"approved_source_tokens":[],"retired_source_tokens":{},'
    '"cte_name_whitelist":[],"cte_name_denylist":[],"sql_tests":{"pipeline_directory":"pipelines"},'
    '"layout":{"levels":["staging","intermediate/clean","intermediate/enriched","mart"],'
    '"domain_roots":[]},"cache":{"enabled":true,"require_cacheable":false}}'
)


def test_catalogue_lists_the_built_in_rules_in_code_order():
    text = native.catalogue_json()
    catalogue = json.loads(text)
    codes = [rule["code"] for rule in catalogue["rules"]]
    assert catalogue["version"] == 1
    assert len(codes) == 44 and codes == sorted(codes)
    assert codes[0] == "ZEMTH001" and codes[-1] == "ZEMTX201"
    assert json.dumps(catalogue, separators=(",", ":"), ensure_ascii=False) == text


def test_built_in_rules_carry_the_installed_package_version():
    version = importlib.metadata.version("rilo-native")
    stamps = {rule["implementation_fingerprint"] for rule in json.loads(native.catalogue_json())["rules"]}
    assert stamps == {version}


@pytest.mark.parametrize("toml, outcome", [
    ("[project]\nname = 'x'\n", DEFAULT_CONFIG),
    ("[rilo]\n", DEFAULT_CONFIG),
    ("rilo = 3\n", "rilo must be a table"),
    ("[rilo]\nzeta = 1\nalpha = 2\n", "unknown rilo config keys: alpha, zeta"),
    ("[rilo.layout]\nlevels = ['mart', 'mart/core']\n",
     "rilo.layout.levels entries must not overlap: mart, mart/core"),
    ("[rilo]\n[[rilo.rule_ignores]]\nrules = ['ZEMTS']\nreason = 'r'\n",
     "rilo.rule_ignores.paths must be a non-empty value"),
])
def test_load_config_json(tmp_path, toml, outcome):
    (tmp_path / "vantrel_project.toml").write_text(toml)
    try:
        assert native.load_config_json(str(tmp_path)) == outcome
    except ValueError as error:
        assert error.args == (outcome,)


def test_load_config_json_without_a_project_file(tmp_path):
    with pytest.raises(ValueError, match=r"^could not load rilo config from .*vantrel_project\.toml: "):
        native.load_config_json(str(tmp_path))


@pytest.mark.parametrize("select, ignore, outcome", [
    ([], [], []),
    (["XZEMTA001"], [], ["XZEMTA001", "ZEMTX201"]),
    (["XZEMTA001"], ["ZEMTX201"], ["XZEMTA001"]),
    (["ZEMTQ"], [], "rilo rule selector matches no rules: ZEMTQ"),
])
def test_selected_codes_json(select, ignore, outcome):
    custom = {"code": "XZEMTA001", "family": "custom", "slug": "a", "message": "m",
              "remediation": "r", "implementation_fingerprint": "f"}
    request = json.dumps({"version": 1, "config": {"select": select, "ignore": ignore},
                          "custom_rules": [custom]})
    try:
        assert json.loads(native.selected_codes_json(request)) == outcome
    except ValueError as error:
        assert error.args == (outcome,)


def test_owned_skill_round_trip():
    rendered = native.render_owned_skill("# Skill\nbody", "inputs-1")
    assert rendered.startswith("# Skill\nbody\n<!-- orvik-policy-skill-owner: {")
    assert rendered.endswith(" -->\n")
    assert native.skill_freshness(rendered, "inputs-1") == "fresh"
    assert native.skill_freshness(rendered, "inputs-2") == "stale"
    assert native.skill_freshness(rendered.replace("body", "edit"), "inputs-1") == "divergent"
    assert native.skill_freshness("# no marker\n", "inputs-1") == "malformed"
    with pytest.raises(ValueError, match="^generated skill content already contains an ownership marker$"):
        native.render_owned_skill(rendered, "inputs-1")
    with pytest.raises(ValueError, match="^skill owner, identity, and input fingerprint must be non-empty$"):
        native.render_owned_skill("doc", " ")
