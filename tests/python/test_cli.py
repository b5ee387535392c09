"""The `rilo-native` command, run as the installed console script on real project folders."""
import json
import os
import pathlib
import re
import subprocess
import sys

import pytest

import _rilo_native as native

COMMAND = pathlib.Path(sys.executable).parent / "rilo-native"
EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "shop"

CLEAN_SQL = "with final as (select 1 as x) select x from final\n"
FLAT_SQL = "select 1 as x\n"
S001_MESSAGE = "model SQL must keep transformation logic in top-level CTEs"
S001_REMEDIATION = "Move transformation logic into named top-level CTEs before the terminal SELECT."


def run(*args, stdin=None, cwd=None):
    env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    return subprocess.run([str(COMMAND), *map(str, args)], capture_output=True, text=True,
                          input=stdin, cwd=cwd, env=env, timeout=120)


def write(root: pathlib.Path, files: dict) -> pathlib.Path:
    for relative, text in files.items():
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(text) if isinstance(text, bytes) else path.write_text(text)
    return root


def toml(*lines):
    return "\n".join(["[project]", 'name = "t"', "", *lines]) + "\n"


def assert_error(result, message):
    assert result.returncode == 2, result.stdout + result.stderr
    assert result.stdout == ""
    assert message in result.stderr
    assert result.stderr.startswith("rilo-native: error: ")
    assert "Traceback" not in result.stderr


@pytest.mark.parametrize("files, args, status, expected", [
    ({"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS001"]'),
      "models/a.sql": CLEAN_SQL},
     [], 0, ["No faults (1 model evaluated, cache hits 0, misses 1; 1 rule selected)."]),
    ({"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS001"]'),
      "models/b.sql": FLAT_SQL, "models/a.sql": FLAT_SQL, "models/c.sql": CLEAN_SQL},
     [], 1, [f"models/a.sql:1:1: ZEMTS001 {S001_MESSAGE}", f"    {S001_REMEDIATION}",
             f"models/b.sql:1:1: ZEMTS001 {S001_MESSAGE}",
             "Found 2 faults in 2 files (3 models evaluated, cache hits 0, misses 3; "
             "1 rule selected).", "  ZEMTS001 2  cte-only-body"]),
    # Without a project file the defaults hold, and they select no rule.
    ({"models/a.sql": FLAT_SQL}, [], 0, ["No rule is selected"]),
    ({"models/a.sql": FLAT_SQL}, ["--select", "ZEMTS001"], 1, [f"models/a.sql:1:1: ZEMTS001"]),
    ({"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS"]'), "models/a.sql": FLAT_SQL},
     ["--ignore", "ZEMTS002,ZEMTS001"], 0, ["No faults"]),
    # The model's {{ config(...) }} carries its contract; its refs become __ref calls.
    ({"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTR401"]'),
      "models/a.sql": "{{ config(contract='enforced') }}\nselect * from {{ ref('b') }}\n",
      "models/b.sql": "{{ config(contract='ENFORCED', materialized='view') }}\nselect 1\n"},
     [], 1, ["models/b.sql:1:1: ZEMTR401 models must declare an enforced output contract",
             "Found 1 fault in 1 file ("]),
])
def test_check_lines_and_status(tmp_path, files, args, status, expected):
    result = run("check", write(tmp_path, files), *args)
    assert (result.returncode, result.stderr) == (status, "")
    lines = result.stdout.splitlines()
    for line in expected:
        assert any(actual.startswith(line) for actual in lines), (line, result.stdout)


def test_check_defaults_to_the_current_directory(tmp_path):
    write(tmp_path, {"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS001"]'),
                     "models/a.sql": FLAT_SQL})
    result = run("check", cwd=tmp_path)
    assert result.returncode == 1 and "models/a.sql:1:1: ZEMTS001" in result.stdout


@pytest.mark.parametrize("files, args, message", [
    ({"vantrel_project.toml": "[rilo\nselect = [\n"}, [], "could not load rilo config from "),
    ({"vantrel_project.toml": "rilo = 3\n"}, [], "rilo must be a table"),
    ({"vantrel_project.toml": "[rilo]\nzeta = 1\nalpha = 2\n"}, [],
     "unknown rilo config keys: alpha, zeta"),
    ({"vantrel_project.toml": "[rilo]\nselect = ['zemt']\n"}, [],
     "malformed rilo rule selector: zemt"),
    ({"models/a.sql": CLEAN_SQL}, ["--select", "ZEMTQ"], "rilo rule selector matches no rules: ZEMTQ"),
    ({"models/a.sql": "select ((\n"}, ["--select", "ZEMTS001"], "could not parse models/a.sql for rilo: "),
    ({"models/a.sql": "select 1 from {{ var('schema') }}\n"}, [],
     "models/a.sql:1:15: unsupported template tag (only ref, source and config are compiled): "
     "{{ var('schema') }}"),
    ({"models/a.sql": "{% if true %}select 1{% endif %}\n"}, [], "models/a.sql:1:1: unsupported template statement"),
    ({"models/a.sql": "{{ config(kind=incremental) }}\nselect 1\n"}, [],
     "only literal arguments are supported, not incremental"),
    ({"models/a.sql": "{{ config(columns=['a']) }}\nselect 1\n"}, [],
     "models/a.sql: config columns must map column names to type names"),
    ({"models/a.sql": "{{ ref('a', 'b', 'c') }}\n"}, [], "ref takes a model name"),
    ({"models/a.sql": b"select '\xff'\n"}, [], "models/a.sql: not UTF-8 text"),
    ({"tests/unit/test_a__b.sql": b"\xfe\n"}, [], "tests/unit/test_a__b.sql: not UTF-8 text"),
])
def test_check_errors_exit_2_with_the_message(tmp_path, files, args, message):
    assert_error(run("check", write(tmp_path, files), *args), message)


def test_missing_project_directory(tmp_path):
    assert_error(run("check", tmp_path / "absent"), "project directory not found: ")
    assert_error(run("config", tmp_path / "absent"), "project directory not found: ")


@pytest.fixture
def faulty(tmp_path):
    """Two files with faults, one clean model; only rules that report today are selected."""
    return write(tmp_path, {
        "vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS001", "ZEMTR401", "ZEMTS002"]'),
        "models/x/flat.sql": FLAT_SQL,
        "models/x/b, odd: name.sql": "with a as (select 1 as x), b as (select x from a) select x from a\n",
        "models/x/clean.sql": "{{ config(contract='enforced') }}\n" + CLEAN_SQL,
    })


def evaluate_faults(project: pathlib.Path) -> list:
    result = run("check", project, "--format", "json")
    assert result.returncode == 1
    return json.loads(result.stdout)["faults"]


def test_json_format_is_the_response(faulty):
    result = run("check", faulty, "--format", "json")
    assert result.returncode == 1
    response = json.loads(result.stdout)
    assert list(response) == ["version", "faults", "evaluated_models", "cache_hits",
                              "cache_misses", "ruleset_fingerprint"]
    assert {(fault["code"], fault["path"]) for fault in response["faults"]} == {
        ("ZEMTS001", "models/x/flat.sql"), ("ZEMTR401", "models/x/flat.sql"),
        ("ZEMTS002", "models/x/b, odd: name.sql"), ("ZEMTR401", "models/x/b, odd: name.sql")}


def test_sarif_format(faulty):
    result = run("check", faulty, "--format", "sarif")
    assert result.returncode == 1
    log = json.loads(result.stdout)
    assert log["version"] == "2.1.0" and "sarif-2.1.0" in log["$schema"]
    (sarif_run,) = log["runs"]
    driver = sarif_run["tool"]["driver"]
    assert driver["name"] == "rilo-native"
    assert [rule["id"] for rule in driver["rules"]] == ["ZEMTR401", "ZEMTS001", "ZEMTS002"]
    catalogue = {rule["code"]: rule for rule in json.loads(native.catalogue_json())["rules"]}
    for rule in driver["rules"]:
        assert rule["help"]["text"] == catalogue[rule["id"]]["remediation"]
        assert rule["shortDescription"]["text"] == catalogue[rule["id"]]["message"]
    faults = evaluate_faults(faulty)
    assert len(sarif_run["results"]) == len(faults)
    for result_, fault in zip(sarif_run["results"], faults):
        assert driver["rules"][result_["ruleIndex"]]["id"] == result_["ruleId"] == fault["code"]
        assert result_["message"]["text"] == fault["message"]
        location = result_["locations"][0]["physicalLocation"]
        assert location["artifactLocation"]["uri"] == fault["path"]
        assert location["region"] == {"startLine": fault["line"], "startColumn": fault["column"]}
    assert sarif_run["originalUriBaseIds"]["PROJECTROOT"]["uri"] == faulty.as_uri() + "/"


def test_github_format(faulty):
    result = run("check", faulty, "--format", "github")
    assert result.returncode == 1
    lines = result.stdout.splitlines()
    faults = evaluate_faults(faulty)
    assert len(lines) == len(faults)
    annotation = re.compile(r"::error file=([^,:]+),line=(\d+),col=(\d+),title=(ZEMT\w\d{3})::(.+)")
    for line, fault in zip(lines, faults):
        match = annotation.fullmatch(line)
        assert match, line
        path = match[1].replace("%2C", ",").replace("%3A", ":").replace("%25", "%")
        assert (path, int(match[2]), int(match[3]), match[4]) == (
            fault["path"], fault["line"], fault["column"], fault["code"])
        assert match[5] == f"{fault['code']} {fault['message']}%0A{fault['remediation']}"


def test_text_groups_by_file_and_colours_only_when_asked(faulty):
    plain = run("check", faulty, "--no-cache")
    assert "\033[" not in plain.stdout
    blocks = plain.stdout.split("\n\n")
    assert [{line.split(":")[0] for line in block.splitlines() if line.startswith("models/")}
            for block in blocks[:-1]] == [{"models/x/b, odd"}, {"models/x/flat.sql"}]
    coloured = run("check", faulty, "--no-cache", "--color", "always")
    assert coloured.returncode == 1 and "\033[1m\033[31mZEMTS001\033[0m" in coloured.stdout
    assert re.sub(r"\033\[\d+m", "", coloured.stdout) == plain.stdout


def test_evaluate_runs_a_request_from_a_file_or_stdin(faulty, tmp_path):
    from rilo_native_cli import project
    request = project.build_request(faulty, project.load_config(faulty))
    request["config"]["cache"]["enabled"] = False
    text = json.dumps(request)
    (tmp_path / "request.json").write_text(text)
    expected = native.evaluate_json(text) + "\n"
    from_file = run("evaluate", tmp_path / "request.json", "--format", "json")
    from_stdin = run("evaluate", "-", "--format", "json", stdin=text)
    assert (from_file.returncode, from_file.stdout) == (1, expected)
    assert (from_stdin.returncode, from_stdin.stdout) == (1, expected)
    as_text = run("evaluate", tmp_path / "request.json")
    assert as_text.returncode == 1 and "ZEMTS001 model SQL must keep" in as_text.stdout


@pytest.mark.parametrize("request_text, message", [
    ("{", "invalid rilo request: "),
    ('{"version": 2}', "unsupported rilo native API version 2; expected 1"),
    ('{"models": [{"nmae": "x"}]}', "invalid rilo request: "),
])
def test_evaluate_errors(tmp_path, request_text, message):
    assert_error(run("evaluate", "-", stdin=request_text), message)


def test_evaluate_unreadable_request(tmp_path):
    assert_error(run("evaluate", tmp_path / "absent.json"), "could not read request ")


def test_cache_hits_and_no_cache(tmp_path):
    write(tmp_path, {"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS001"]'),
                     "models/a.sql": FLAT_SQL, "models/b.sql": CLEAN_SQL})
    uncached = json.loads(run("check", tmp_path, "--format", "json", "--no-cache").stdout)
    assert (uncached["cache_hits"], uncached["cache_misses"]) == (0, 2)
    assert not (tmp_path / "target").exists()
    first = run("check", tmp_path)
    second = run("check", tmp_path)
    assert "cache hits 0, misses 2" in first.stdout and "cache hits 2, misses 0" in second.stdout
    assert first.stdout.replace("hits 0, misses 2", "hits 2, misses 0") == second.stdout


def test_tests_count_for_the_models_they_expect(tmp_path):
    """A unit test's __expected__<model> fixture counts as a test targeting that model."""
    filtered = "{{ config(audits=['not_null_x']) }}\nwith a as (select 1 as x) select x from a where x > 0\n"
    write(tmp_path, {"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTX"]'),
                     "models/s__mart__tested.sql": filtered,
                     "models/s__mart__untested.sql": filtered.replace("audits=['not_null_x']", ""),
                     "tests/unit/test_s__mart__tested__keeps_positive.sql":
                         'TEST(name "s__mart__tested__keeps_positive");\n'
                         "WITH __expected__s__mart__tested AS (SELECT 1 AS x) SELECT 1\n"})
    faults = {(f["code"], f["path"], f["message"]) for f in evaluate_faults(tmp_path)}
    assert faults == {
        ("ZEMTX001", "models/s__mart__untested.sql", 'model "s__mart__untested" has 0 audits; 1 required'),
        ("ZEMTX002", "models/s__mart__untested.sql", 'model "s__mart__untested" has 0 tests; 1 required'),
    }


def test_rules_table_and_json():
    table = run("rules")
    catalogue = json.loads(native.catalogue_json())["rules"]
    assert table.returncode == 0
    assert [line.split()[0] for line in table.stdout.splitlines()] == [r["code"] for r in catalogue]
    assert all(rule["message"] in table.stdout for rule in catalogue)
    raw = run("rules", "--json")
    assert (raw.returncode, raw.stdout) == (0, native.catalogue_json() + "\n")


@pytest.mark.parametrize("rilo_table, tier", [
    (None, "not selected"),
    ('select = ["ZEMTX"]', "blocking"),
    ('select = ["ZEMT"]\nignore = ["ZEMTX"]', "ignored"),
])
def test_rule_explains_one_rule_and_its_tier(tmp_path, rilo_table, tier):
    if rilo_table:
        write(tmp_path, {"vantrel_project.toml": toml("[rilo]", rilo_table)})
    result = run("rule", "zemtx002", "--project", tmp_path)
    assert result.returncode == 0, result.stderr
    entry = next(r for r in json.loads(native.catalogue_json())["rules"] if r["code"] == "ZEMTX002")
    assert result.stdout.startswith("ZEMTX002  minimum-tests\n")
    assert f"tier:        {tier} in {tmp_path}" in result.stdout
    assert f"message:     {entry['message']}" in result.stdout
    assert "    Prove the test is failable" in result.stdout  # the remediation's last paragraph


def test_rule_unknown_code():
    assert_error(run("rule", "ZEMTQ999"), "unknown rule code: ZEMTQ999")


def test_config_prints_the_loaded_configuration(tmp_path):
    assert json.loads(run("config", tmp_path).stdout)["select"] == []
    write(tmp_path, {"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS"]',
                                                  "[rilo.thresholds]", "min_tests_per_model = 2")})
    result = run("config", tmp_path)
    assert result.returncode == 0
    assert json.loads(result.stdout) == json.loads(native.load_config_json(str(tmp_path)))


def test_usage_errors_exit_2():
    for args in ([], ["check", "--format", "xml"], ["lint"]):
        result = run(*args)
        assert result.returncode == 2 and "usage: rilo-native" in result.stderr


def test_example_project_shows_faults_of_the_rules_that_report():
    result = run("check", EXAMPLE, "--format", "json", "--no-cache")
    assert result.returncode == 1, result.stderr
    faults = {(fault["code"], fault["path"]) for fault in json.loads(result.stdout)["faults"]}
    assert {("ZEMTS001", "models/shop/reports/shop_top_customers.sql"),
            ("ZEMTR401", "models/shop/reports/shop_top_customers.sql"),
            ("ZEMTS001", "models/shop/mart/shop__mart__order_summary.sql"),
            ("ZEMTX001", "models/shop/mart/shop__mart_v__daily_sales.sql"),
            ("ZEMTX002", "models/shop/mart/shop__mart__order_summary.sql")} <= faults
    tested = {"models/shop/mart/shop__mart__customers.sql",
              "models/finance/intermediate/clean/finance__int_clean__payments.sql"}
    assert not {(code, path) for code, path in faults if code == "ZEMTX002" and path in tested}


def test_example_project_shows_every_rule_family_and_keeps_its_clean_models_clean():
    result = run("check", EXAMPLE, "--format", "json", "--no-cache")
    faults = json.loads(result.stdout)["faults"]
    # ZEMT + the family letter: S query shape, L layers, R naming and layout, J joins,
    # N column names, H decisions, T SQL tests, X audits and tests.
    assert {fault["code"][4] for fault in faults} == set("SLRJNHTX")
    clean = {"models/shop/staging/shop__stg__customers__shopify.sql",
             "models/shop/intermediate/enriched/shop__int_enriched__customer_orders.sql",
             "models/shop/mart/shop__mart__customers.sql",
             "models/finance/staging/finance__stg__payments__stripe.sql",
             "models/finance/intermediate/clean/finance__int_clean__payments.sql"}
    assert not [fault for fault in faults if fault["path"] in clean]
