"""The `rilo-native` command, run as the installed console script on real project folders:
its options, output formats and lookup commands."""
import json
import re

import pytest

import _rilo_native as native
from rilo_native_cli import answer
from rilo_native_cli.thresholds import THRESHOLD_DEFAULTS
from cli_run import (CLEAN_SQL, EXAMPLE, FLAT_SQL, GITHUB_ANNOTATION, S001_MESSAGE,
                     S001_REMEDIATION, assert_error, json_faults, project_file, run, toml,
                     unescape_property, write)


@pytest.mark.parametrize("files, args, status, expected", [
    ({"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": CLEAN_SQL},
     [], 0, ["No faults (1 model evaluated, cache hits 0, misses 1; 1 rule selected)."]),
    ({"vantrel_project.toml": project_file("ZEMTS001"),
      "models/b.sql": FLAT_SQL, "models/a.sql": FLAT_SQL, "models/c.sql": CLEAN_SQL},
     [], 1, [f"models/a.sql:1:1: ZEMTS001 {S001_MESSAGE}", f"    {S001_REMEDIATION}",
             f"models/b.sql:1:1: ZEMTS001 {S001_MESSAGE}",
             "Found 2 faults in 2 files (3 models evaluated, cache hits 0, misses 3; "
             "1 rule selected).", "  ZEMTS001 2  cte-only-body"]),
    # The cache's counts mean nothing when it is off.
    ({"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": FLAT_SQL},
     ["--no-cache"], 1, ["Found 1 fault in 1 file (1 model evaluated; 1 rule selected)."]),
    ({"vantrel_project.toml": project_file("ZEMTS"), "models/a.sql": FLAT_SQL},
     ["--ignore", "ZEMTS002,ZEMTS001"], 0, ["No faults"]),
    # The model's {{ config(...) }} carries its contract; its refs become __ref calls.
    ({"vantrel_project.toml": project_file("ZEMTR401"),
      "models/a.sql": "{{ config(contract='enforced') }}\nselect * from {{ ref('b') }}\n",
      "models/b.sql": "{{ config(contract='ENFORCED', materialized='view') }}\nselect 1\n"},
     [], 1, ["models/b.sql:1:1: ZEMTR401 models must declare an enforced output contract",
             "Found 1 fault in 1 file ("]),
])
def test_check_lines_and_status(tmp_path, files, args, status, expected):
    result = run("check", *args, cwd=write(tmp_path, files))
    assert (result.returncode, result.stderr) == (status, "")
    lines = result.stdout.splitlines()
    for line in expected:
        assert any(actual.startswith(line) for actual in lines), (line, result.stdout)
    if "--no-cache" in args:
        assert "cache hits" not in result.stdout


@pytest.fixture
def three_rules(tmp_path):
    """A model that breaks ZEMTS001, ZEMTS002 and ZEMTR401; the project selects two of them."""
    return write(tmp_path, {
        "vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS001", "ZEMTS002"]',
                                     'ignore = ["ZEMTS002"]'),
        "models/a.sql": "with a as (select 1 as x), b as (select x from a) select x + 1 from b\n",
        "models/b.sql": FLAT_SQL,
    })


@pytest.mark.parametrize("args, codes", [
    ([], {"ZEMTS001"}),
    # --select replaces the configured list; the configured ignore list still holds.
    (["--select", "ZEMTR401"], {"ZEMTR401"}),
    (["--select", "ZEMTR401,ZEMTS002"], {"ZEMTR401"}),
    (["--select", "ZEMTR401", "--select", "ZEMTS001"], {"ZEMTR401", "ZEMTS001"}),
    # --extend-select adds to it, after a --select too.
    (["--extend-select", "ZEMTR401"], {"ZEMTS001", "ZEMTR401"}),
    (["--select", "ZEMTS002", "--extend-select", "ZEMTR401"], {"ZEMTR401"}),
    # --ignore adds to the ignore list.
    (["--extend-select", "ZEMTR401", "--ignore", "ZEMTS001"], {"ZEMTR401"}),
    (["--select", ""], set()),
])
def test_selection_options(three_rules, args, codes):
    faults = json_faults(three_rules, "--no-cache", *args)
    assert {fault["code"] for fault in faults} == codes


@pytest.mark.parametrize("args, message", [
    (["--select", "RILO001"], "RILO001 is always reported: it cannot be selected or ignored"),
    (["--ignore", "ZEMTS001,RILO001"], "RILO001 is always reported"),
    (["--select", "ZEMTQ"], "rilo rule selector matches no rules: ZEMTQ"),
    (["--extend-select", "zemt"], "malformed rilo rule selector: zemt"),
])
def test_selection_errors(three_rules, args, message):
    assert_error(run("check", three_rules, *args), message)


@pytest.mark.parametrize("args, status", [
    ([], 1), (["--exit-zero"], 0), (["--format", "json", "--exit-zero"], 0),
])
def test_exit_zero_keeps_the_report(three_rules, args, status):
    result = run("check", three_rules, *args)
    assert result.returncode == status
    assert "ZEMTS001" in result.stdout


def test_exit_zero_does_not_hide_errors(tmp_path):
    write(tmp_path, {"vantrel_project.toml": "[rilo]\nzeta = 1\n", "models/a.sql": FLAT_SQL})
    assert_error(run("check", tmp_path, "--exit-zero"), "unknown rilo config keys: zeta")


@pytest.mark.parametrize("format_", ["text", "json", "github", "sarif"])
def test_output_file_holds_what_standard_output_would(three_rules, tmp_path, format_):
    printed = run("check", three_rules, "--format", format_, "--no-cache")
    target = tmp_path / "out" / "report"
    target.parent.mkdir()
    written = run("check", three_rules, "--format", format_, "--no-cache", "--output-file", target,
                  "--color", "auto")
    assert (written.returncode, written.stdout, written.stderr) == (1, "", "")
    assert target.read_text() == printed.stdout


def test_output_file_that_cannot_be_written(three_rules, tmp_path):
    assert_error(run("check", three_rules, "--output-file", tmp_path / "absent" / "report"),
                 f"could not write {tmp_path}/absent/report: No such file or directory")


def test_quiet_prints_faults_only(three_rules):
    loud = run("check", three_rules, "--no-cache")
    quiet = run("check", three_rules, "--no-cache", "--quiet")
    assert quiet.returncode == 1
    assert loud.stdout.startswith(quiet.stdout) and "Found" not in quiet.stdout
    assert quiet.stdout.strip().splitlines()[-1].startswith("    ")  # a remediation
    clean = write(three_rules, {"models/a.sql": CLEAN_SQL, "models/b.sql": CLEAN_SQL})
    assert run("check", clean, "--quiet").stdout == ""


@pytest.fixture
def faulty(tmp_path):
    """Two files with faults, one clean model; only rules that report today are selected."""
    return write(tmp_path / "project", {
        "vantrel_project.toml": project_file("ZEMTS001", "ZEMTR401", "ZEMTS002"),
        "models/x/flat.sql": FLAT_SQL,
        "models/x/b, odd: name%.sql": "with a as (select 1 as x), b as (select x from a) select x from a\n",
        "models/x/clean.sql": "{{ config(contract='enforced') }}\n" + CLEAN_SQL,
    })


def test_json_format_is_the_response(faulty):
    result = run("check", faulty, "--format", "json")
    assert result.returncode == 1
    response = json.loads(result.stdout)
    assert list(response) == ["version", "faults", "evaluated_models", "cache_hits",
                              "cache_misses", "ruleset_fingerprint"]
    assert {(fault["code"], fault["path"]) for fault in response["faults"]} == {
        ("ZEMTS001", "models/x/flat.sql"), ("ZEMTR401", "models/x/flat.sql"),
        ("ZEMTS002", "models/x/b, odd: name%.sql"), ("ZEMTR401", "models/x/b, odd: name%.sql")}


def test_sarif_format(faulty):
    # Run from elsewhere: SARIF locations stay relative to the project folder.
    result = run("check", faulty, "--format", "sarif", cwd=faulty / "models")
    assert result.returncode == 1
    log = json.loads(result.stdout)
    assert log["version"] == "2.1.0" and "sarif-2.1.0" in log["$schema"]
    (sarif_run,) = log["runs"]
    assert sarif_run["columnKind"] == "unicodeCodePoints"
    assert sarif_run["originalUriBaseIds"]["PROJECTROOT"]["uri"] == faulty.as_uri() + "/"
    assert sarif_run["invocations"] == [{"executionSuccessful": True, "toolExecutionNotifications": []}]
    driver = sarif_run["tool"]["driver"]
    assert driver["name"] == "rilo-native"
    assert [rule["id"] for rule in driver["rules"]] == ["ZEMTR401", "ZEMTS001", "ZEMTS002"]
    catalogue = {rule["code"]: rule for rule in json.loads(native.catalogue_json())["rules"]}
    for rule in driver["rules"]:
        assert rule["help"]["text"] == catalogue[rule["id"]]["remediation"]
        assert rule["shortDescription"]["text"] == catalogue[rule["id"]]["message"]
    faults = json_faults(faulty)
    assert len(sarif_run["results"]) == len(faults)
    for result_, fault in zip(sarif_run["results"], faults):
        assert driver["rules"][result_["ruleIndex"]]["id"] == result_["ruleId"] == fault["code"]
        assert result_["message"]["text"] == fault["message"]
        location = result_["locations"][0]["physicalLocation"]
        # A URI reference: the odd characters of the name are percent-encoded.
        assert location["artifactLocation"] == {
            "uri": fault["path"].replace("%", "%25").replace(" ", "%20").replace(",", "%2C").replace(":", "%3A"),
            "uriBaseId": "PROJECTROOT"}
        assert location["region"] == {"startLine": fault["line"], "startColumn": fault["column"]}


def test_sarif_columns_count_code_points(tmp_path):
    """A fault after non-ASCII text keeps the module's column, which counts code points."""
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS201"),
                     "models/a.sql": "with a as (select 'äöü' as x, * from b) select x from a\n"})
    (fault,) = json_faults(tmp_path)
    (result,) = json.loads(run("check", tmp_path, "--format", "sarif").stdout)["runs"][0]["results"]
    region = result["locations"][0]["physicalLocation"]["region"]
    assert region["startColumn"] == fault["column"] == len("with a as (select 'äöü' as x, ") + 1


@pytest.mark.parametrize("cwd, shown", [
    (".", "project/models/x/flat.sql"),
    ("project", "models/x/flat.sql"),
    ("project/models/x", "flat.sql"),
    ("project/models/y", "../x/flat.sql"),
])
def test_text_and_github_paths_are_relative_to_the_current_folder(faulty, cwd, shown):
    folder = faulty.parent / cwd
    folder.mkdir(exist_ok=True)
    text = run("check", faulty, cwd=folder)
    assert f"\n{shown}:1:1: ZEMTS001" in "\n" + text.stdout
    github = run("check", faulty, "--format", "github", cwd=folder)
    files = {unescape_property(GITHUB_ANNOTATION.fullmatch(line)[1])
             for line in github.stdout.splitlines()}
    assert shown in files and len(files) == 2
    assert (folder / shown).is_file()


def test_github_format(faulty):
    result = run("check", faulty, "--format", "github", cwd=faulty)
    assert result.returncode == 1
    lines = result.stdout.splitlines()
    faults = json_faults(faulty)
    assert len(lines) == len(faults)
    for line, fault in zip(lines, faults):
        match = GITHUB_ANNOTATION.fullmatch(line)
        assert match, line
        assert (unescape_property(match[1]), int(match[2]), int(match[3]), match[4]) == (
            fault["path"], fault["line"], fault["column"], fault["code"])
        assert match[5] == f"{fault['code']} {fault['message']}%0A{fault['remediation']}"


def test_text_groups_by_file_and_colours_only_when_asked(faulty):
    plain = run("check", faulty, "--no-cache", cwd=faulty)
    assert "\033[" not in plain.stdout
    blocks = plain.stdout.split("\n\n")
    assert [{line.split(":")[0] for line in block.splitlines() if line.startswith("models/")}
            for block in blocks[:-1]] == [{"models/x/b, odd"}, {"models/x/flat.sql"}]
    coloured = run("check", faulty, "--no-cache", "--color", "always", cwd=faulty)
    assert coloured.returncode == 1 and "\033[1m\033[31mZEMTS001\033[0m" in coloured.stdout
    assert re.sub(r"\033\[\d+m", "", coloured.stdout) == plain.stdout


def test_text_report_of_an_answer_read_in_many_slices(tmp_path):
    """The answer is read and reported a slice at a time: every fault is reported once, in
    the answer's order, grouped by file, and a long remediation is printed in full once."""
    files = {f"models/m{index:03}.sql": FLAT_SQL for index in range(200)}
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001", "ZEMTX002"), **files})
    faults = json_faults(tmp_path)
    assert len(json.dumps(faults)) > 2 * answer.SLICE
    expected, shown = [], set()
    for index, fault in enumerate(faults):
        if index and fault["path"] != faults[index - 1]["path"]:
            expected.append("")
        expected.append(f"{fault['path']}:{fault['line']}:{fault['column']}: {fault['code']} {fault['message']}")
        first, _, rest = fault["remediation"].partition("\n\n")
        remediation = f"{first} (in full above)" if rest and fault["remediation"] in shown else fault["remediation"]
        shown.add(fault["remediation"])
        expected += [f"    {line}" if line else "" for line in remediation.split("\n")]
    lines = run("check", tmp_path, cwd=tmp_path).stdout.splitlines()
    assert lines[:len(expected)] == expected
    assert lines[len(expected) + 1].startswith(f"Found {len(faults)} faults in 200 files ")


def test_cache_counts_across_runs(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"),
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
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTX"),
                     "models/s__mart__tested.sql": filtered,
                     "models/s__mart__untested.sql": filtered.replace("audits=['not_null_x']", ""),
                     "tests/unit/test_s__mart__tested__keeps_positive.sql":
                         'TEST(name "s__mart__tested__keeps_positive");\n'
                         "WITH __expected__s__mart__tested AS (SELECT 1 AS x) SELECT 1\n"})
    faults = {(f["code"], f["path"], f["message"]) for f in json_faults(tmp_path)}
    assert faults == {
        ("ZEMTX001", "models/s__mart__untested.sql", 'model "s__mart__untested" has 0 audits; 1 required'),
        ("ZEMTX002", "models/s__mart__untested.sql", 'model "s__mart__untested" has 0 tests; 1 required'),
    }


def test_evaluate_runs_a_request_from_a_file_or_stdin(faulty, tmp_path):
    from rilo_native_cli import project
    facts = project.gather_project(str(faulty))
    config = project.load_config(str(faulty))
    config["cache"]["enabled"] = False
    text = json.dumps({"project_dir": str(faulty), "config": config, "models": facts.model_records()})
    (tmp_path / "request.json").write_text(text)
    expected = native.evaluate_json(text) + "\n"
    from_file = run("evaluate", tmp_path / "request.json", "--format", "json")
    from_stdin = run("evaluate", "-", "--format", "json", stdin=text)
    assert (from_file.returncode, from_file.stdout) == (1, expected)
    assert (from_stdin.returncode, from_stdin.stdout) == (1, expected)
    as_text = run("evaluate", tmp_path / "request.json", cwd=faulty)
    assert as_text.returncode == 1 and "models/x/flat.sql:1:1: ZEMTS001 model SQL must keep" in as_text.stdout
    assert run("evaluate", tmp_path / "request.json", "--exit-zero", "--quiet").returncode == 0


@pytest.mark.parametrize("request_text, message", [
    ("{", "invalid rilo request: "),
    ('{"version": 2}', "unsupported rilo native API version 2; expected 1"),
    ('{"models": [{"nmae": "x"}]}', "invalid rilo request: "),
])
def test_evaluate_errors(request_text, message):
    assert_error(run("evaluate", "-", stdin=request_text), message)


def test_evaluate_unreadable_request(tmp_path):
    assert_error(run("evaluate", tmp_path / "absent.json"), "could not read request ")


def test_rules_table_and_json():
    table = run("rules")
    catalogue = json.loads(native.catalogue_json())["rules"]
    assert table.returncode == 0
    header, *rows = table.stdout.splitlines()
    assert header.split() == ["CODE", "FAMILY", "SCOPE", "SLUG", "MESSAGE"]
    assert [row.split()[0] for row in rows] == ["RILO001"] + [r["code"] for r in catalogue]
    assert all(rule["message"] in table.stdout for rule in catalogue)
    # The columns line up under the header.
    assert {row.index(row.split()[1]) for row in rows} == {header.index("FAMILY")}
    raw = run("rules", "--json")
    assert (raw.returncode, raw.stdout) == (0, native.catalogue_json() + "\n")


@pytest.mark.parametrize("rilo_table, tier", [
    ("", "not selected"),
    ('select = ["ZEMTX"]', "blocking"),
    ('select = ["ZEMT"]\nignore = ["ZEMTX"]', "ignored"),
])
def test_rule_explains_one_rule_and_its_tier(tmp_path, rilo_table, tier):
    write(tmp_path, {"vantrel_project.toml": toml("[rilo]", rilo_table), "models/a/b.sql": ""})
    for args, cwd in ((["--project", tmp_path], None), ([], tmp_path / "models" / "a")):
        result = run("rule", "zemtx002", *args, cwd=cwd)
        assert result.returncode == 0, result.stderr
        entry = next(r for r in json.loads(native.catalogue_json())["rules"] if r["code"] == "ZEMTX002")
        assert result.stdout.startswith("ZEMTX002  minimum-tests\n")
        assert f"tier:        {tier} in {tmp_path}\n" in result.stdout
        assert f"message:     {entry['message']}" in result.stdout
        assert "    Prove the test is failable" in result.stdout  # the remediation's last paragraph


def test_rule_outside_any_project_and_the_command_s_own(tmp_path):
    result = run("rule", "ZEMTS001", cwd=tmp_path)
    assert result.returncode == 0 and "tier:" not in result.stdout
    own = run("rule", "RILO001", cwd=tmp_path)
    assert own.returncode == 0 and "tier:        always reported" in own.stdout


@pytest.mark.parametrize("args, message", [
    (["ZEMTQ999"], "unknown rule code: ZEMTQ999"),
    (["ZEMTS001", "--project", "/nonexistent"], "no such folder: /nonexistent"),
])
def test_rule_errors(args, message):
    assert_error(run("rule", *args), message)


def test_config_shows_every_value_and_marks_the_defaults(tmp_path):
    write(tmp_path, {"vantrel_project.toml": toml(
        "[rilo]", 'select = ["ZEMTS"]', "[rilo.thresholds]", "min_tests_per_model = 2",
        "[rilo.cache]", "enabled = true"), "models/a/b.sql": ""})
    result = run("config", cwd=tmp_path / "models" / "a")
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0].startswith(f"# The [rilo] table of {tmp_path}/vantrel_project.toml")
    assert 'select = ["ZEMTS"]' in lines and "ignore = []  # default" in lines
    assert "thresholds.min_tests_per_model = 2" in lines
    assert "cache.enabled = true  # default" in lines
    assert 'layout.levels = ["staging", "intermediate/clean", "intermediate/enriched", "mart"]  # default' in lines
    for name, value in THRESHOLD_DEFAULTS.items():
        if name != "min_tests_per_model":
            assert f"thresholds.{name} = {value}  # default" in lines
    as_json = json.loads(run("config", tmp_path, "--json").stdout)
    loaded = json.loads(native.load_config_json(str(tmp_path)))
    assert as_json == dict(loaded, thresholds=dict(THRESHOLD_DEFAULTS, min_tests_per_model=2))


@pytest.mark.parametrize("args, message", [
    (["/nonexistent"], "no such folder: /nonexistent"),
    ([], "no vantrel_project.toml in "),
])
def test_config_errors(tmp_path, args, message):
    assert_error(run("config", *args, cwd=tmp_path), message)


def test_usage_errors_exit_2():
    for args in ([], ["check", "--format", "xml"], ["lint"]):
        result = run(*args)
        assert result.returncode == 2 and "usage: rilo-native" in result.stderr


def test_example_project_shows_faults_of_the_rules_that_report():
    faults = {(fault["code"], fault["path"]) for fault in json_faults(EXAMPLE, "--no-cache")}
    assert {("ZEMTS001", "models/shop/reports/shop_top_customers.sql"),
            ("ZEMTR401", "models/shop/reports/shop_top_customers.sql"),
            ("ZEMTS001", "models/shop/mart/shop__mart__order_summary.sql"),
            ("ZEMTX001", "models/shop/mart/shop__mart_v__daily_sales.sql"),
            ("ZEMTX002", "models/shop/mart/shop__mart__order_summary.sql")} <= faults
    tested = {"models/shop/mart/shop__mart__customers.sql",
              "models/finance/intermediate/clean/finance__int_clean__payments.sql"}
    assert not {(code, path) for code, path in faults if code == "ZEMTX002" and path in tested}


def test_example_project_shows_every_rule_family_and_keeps_its_clean_models_clean():
    faults = json_faults(EXAMPLE, "--no-cache")
    # ZEMT + the family letter: S query shape, L layers, R naming and layout, J joins,
    # N column names, H decisions, T SQL tests, X audits and tests.
    assert {fault["code"][4] for fault in faults} == set("SLRJNHTX")
    clean = {"models/shop/staging/shop__stg__customers__shopify.sql",
             "models/shop/intermediate/enriched/shop__int_enriched__customer_orders.sql",
             "models/shop/mart/shop__mart__customers.sql",
             "models/finance/staging/finance__stg__payments__stripe.sql",
             "models/finance/intermediate/clean/finance__int_clean__payments.sql"}
    assert not [fault for fault in faults if fault["path"] in clean]

