"""The project passes through evaluate_json: the domain layout of models, the declaration
role containers, and the placement and naming of SQL tests and scenarios."""
import pytest

LAYOUT = ["ZEMTR500", "ZEMTR501", "ZEMTR502", "ZEMTR503"]
CONTAINERS = ["ZEMTH301", "ZEMTH302", "ZEMTH303", "ZEMTH304", "ZEMTH305"]
SQL_TESTS = ["ZEMTT001", "ZEMTT002", "ZEMTT003", "ZEMTT004", "ZEMTT101"]
DEFAULT_LEVELS = "staging, intermediate/clean, intermediate/enriched, mart"


def fault(code, path, message, remediation):
    return {"code": code, "path": path, "line": 1, "column": 1, "message": message,
            "remediation": remediation}


def prefix_fault(code, path, count, noun, prefix):
    return fault(code, path,
                 f'{count} sibling {noun} encode the implicit owner or bucket "{prefix}"',
                 f"Consolidate these siblings beneath {prefix}/, or rename them when the shared "
                 "token prefix is not a real concern.")


def scope_index(resources=(), declarations=()):
    return {"schema_version": 2, "ownership_roots": [], "resources": list(resources),
            "declarations": list(declarations), "usages": [], "grants": [], "visibility": [],
            "inaccessible": [], "diagnostics": [], "complete": True,
            "completeness": dict.fromkeys(["discovery", "static_visibility", "runtime_usage",
                                           "relationships", "placement", "promotion_impact"],
                                          True)}


def declaration(path, kind="macro", role="macros", role_root="macros", bucket_path=None,
                scope="global"):
    record = {"identity": path, "kind": kind, "name": path, "path": path, "line": 1, "column": 1,
              "scope": scope, "role": role, "role_root": role_root, "ownership_root": "",
              "metadata": {}}
    if bucket_path is not None:
        record["bucket_path"] = bucket_path
    return record


def model_resource(name, path, root="models/sales/mart"):
    return {"identity": name, "kind": "model", "name": name, "path": path, "ownership_root": root}


def unit_test(source_path, explicit_name=None, block_index=0, targets=(), mode="model",
              tested=()):
    return {"source_path": source_path, "ownership_root": "tests/unit",
            "block_index": block_index, "name": explicit_name or "unnamed",
            "explicit_name": explicit_name, "mode": mode, "expected_model_names": [],
            "assertion_names": [], "assertion_target_model_names": [],
            "target_model_names": list(targets),
            "tested_resources": [{"kind": mode, "name": name} for name in tested]}


def scenario(source_path, description, ownership_root="tests/scenarios"):
    return {"source_path": source_path, "ownership_root": ownership_root, "name": source_path,
            "description": description, "expected_model_names": [], "assertion_names": [],
            "assertion_target_model_names": [], "target_model_names": []}


def faults(project, select, config=None, **fields):
    return project.evaluate({"select": select, **(config or {})}, **fields)["faults"]


@pytest.mark.parametrize("layout, paths, expected", [
    ({}, ["models/sales/mart/orders/order_totals.sql",
          "models/finance/intermediate/clean/fx/rates.sql"], []),
    ({}, ["models/sales/mart/orders/daily/x.sql"],
     [fault("ZEMTR502", "models/sales/mart/orders/daily/x.sql",
            'domain "sales" level "mart" has ownership depth 2; configured maximum is 1',
            "Flatten this path beneath sales/mart, promote part of it into the domain root, or "
            "set rilo.thresholds.max_subdomain_depth to at least 2.")]),
    ({}, ["models/mart/x.sql", "analysis/sales/mart/x.sql"],
     [fault("ZEMTR500", path, "model does not resolve beneath a configured domain root and level",
            f"Move this model beneath one of the configured levels: {DEFAULT_LEVELS}.")
      for path in ["analysis/sales/mart/x.sql", "models/mart/x.sql"]]),
    ({"levels": ["mart"]}, ["models/sales/mart/orders/mart/x.sql"],
     [fault("ZEMTR500", "models/sales/mart/orders/mart/x.sql",
            "model has ambiguous domain-root and level candidates: sales at mart, "
            "sales/mart/orders at mart",
            "Set rilo.layout.domain_roots to the intended normalized roots.")]),
    ({"levels": ["mart"], "domain_roots": ["sales"]}, ["models/sales/mart/orders/mart/x.sql"],
     [fault("ZEMTR502", "models/sales/mart/orders/mart/x.sql",
            'domain "sales" level "mart" has ownership depth 2; configured maximum is 1',
            "Flatten this path beneath sales/mart, promote part of it into the domain root, or "
            "set rilo.thresholds.max_subdomain_depth to at least 2.")]),
    ({"domain_roots": ["sales"]}, ["models/finance/sales/mart/x.sql"],
     [fault("ZEMTR500", "models/finance/sales/mart/x.sql",
            "model does not resolve beneath a configured domain root and level",
            f"Move this model beneath one of the configured levels: {DEFAULT_LEVELS}.")]),
    ({}, ["models/sales/mart/orders/a.sql", "models/sales/mart/orders/daily/b.sql"],
     [fault("ZEMTR501", "models/sales/mart/orders/a.sql",
            'owner "sales/mart/orders" mixes direct model "models/sales/mart/orders/a.sql" '
            'with child-owned model "models/sales/mart/orders/daily/b.sql"',
            "Keep this owner as a leaf and flatten its child models, or move every direct model "
            "into a meaningfully named child owner."),
      fault("ZEMTR502", "models/sales/mart/orders/daily/b.sql",
            'domain "sales" level "mart" has ownership depth 2; configured maximum is 1',
            "Flatten this path beneath sales/mart, promote part of it into the domain root, or "
            "set rilo.thresholds.max_subdomain_depth to at least 2.")]),
])
def test_domain_layout(project, layout, paths, expected):
    for path in paths:
        project.model(path)
    assert faults(project, LAYOUT, {"layout": layout}) == expected


def owner_paths(names):
    return [f"models/sales/mart/{name}/m.sql" for name in names]


@pytest.mark.parametrize("names, expected", [
    (["order_items", "order_returns", "customers"],
     [("order_items", 2, "order")]),
    (["order_items_daily", "order_items_weekly", "order_returns"],
     [("order_items_daily", 2, "order_items"), ("order_items_daily", 3, "order")]),
    (["order_items"], []),
])
def test_shared_prefix_examples_in_owners_and_domains(project, names, expected):
    for path in owner_paths(names) + [f"models/{name}/mart/m.sql" for name in names]:
        project.model(path)
    owner_faults = [prefix_fault("ZEMTR503", f"models/sales/mart/{name}/m.sql", count,
                                 "owner directories", prefix) for name, count, prefix in expected]
    domain_faults = [prefix_fault("ZEMTR503", f"models/{name}/mart/m.sql", count,
                                  "domain directories", prefix) for name, count, prefix in expected]
    # The response orders faults by path, then message.
    assert faults(project, ["ZEMTR503"]) == sorted(
        domain_faults + owner_faults, key=lambda f: (f["path"], f["message"]))


@pytest.mark.parametrize("minimum, reported", [(0, False), (2, True), (3, False)])
def test_shared_owner_prefix_threshold(project, minimum, reported):
    for path in owner_paths(["order_items", "order_returns"]):
        project.model(path)
    config = {"thresholds": {"min_shared_owner_prefix_directories": minimum}}
    assert bool(faults(project, ["ZEMTR503"], config)) == reported


def test_declaration_containers(project):
    declarations = [
        declaration("macros/misc/misc/a.sql", bucket_path="misc/misc"),
        declaration("macros/private/b.sql", bucket_path="private", scope="private"),
        declaration("seeds/c.sql", role="seeds", role_root="seeds"),
        *[declaration(f"enums/e{i:02}.sql", kind="enum", role="enums", role_root="enums")
          for i in range(11)],
        declaration("constants/fx/fx_rates.sql", kind="constant", role="constants",
                    role_root="constants", bucket_path="fx"),
        declaration("constants/fx/fx_spots.sql", kind="constant", role="constants",
                    role_root="constants", bucket_path="fx"),
    ]
    assert faults(project, CONTAINERS, scope_index=scope_index(declarations=declarations)) == [
        prefix_fault("ZEMTH305", "constants/fx/fx_rates.sql", 2, "declaration files", "fx"),
        fault("ZEMTH303", "enums/e00.sql",
              'declaration container "enums" has 11 files; configured maximum is 10',
              "Group these files by a meaningful concern or increase the declaration-kind "
              "container threshold explicitly."),
        fault("ZEMTH302", "macros/misc/misc/a.sql",
              'declaration role "macros" has bucket depth 2; configured maximum is 1',
              "Flatten this bucket path or set rilo.thresholds.max_role_container_depth to at "
              "least 2."),
        fault("ZEMTH304", "macros/misc/misc/a.sql",
              'declaration bucket "misc" does not name a specific concern',
              "Rename this bucket after the concrete concern it contains."),
    ]
    thresholds = {"max_enum_container_files": 11, "max_role_container_depth": 2,
                  "min_shared_container_prefix_files": 0}
    assert [f["code"] for f in faults(project, CONTAINERS, {"thresholds": thresholds},
                                      scope_index=scope_index(declarations=declarations))] == [
        "ZEMTH304"]


PIPELINE_RESOURCES = [model_resource("a", "models/sales/mart/orders/a.sql"),
                      model_resource("b", "models/sales/mart/returns/b.sql")]


@pytest.mark.parametrize("path, name, expected", [
    ("tests/unit/pipelines/test_sales_pipeline__reconciles_totals.sql",
     "sales_pipeline__reconciles_totals", []),
    ("tests/unit/pipelines/test_sales__reconciles_totals.sql", "sales__reconciles_totals",
     [("ZEMTT004", "unit test block 0 the TEST subject 'sales' does not identify its resolved "
                   "target; expected pipeline",
       'Add name "pipeline__<expected_behavior>" to this TEST header.')]),
    ("tests/unit/sales/test_sales_pipeline__reconciles_totals.sql",
     "sales_pipeline__reconciles_totals",
     [("ZEMTT003", "unit test block 0 resolves to resources mirrored by tests/unit/pipelines/",
       "Move this test file beneath tests/unit/pipelines/.")]),
])
def test_pipeline_subject(project, path, name, expected):
    tests = [unit_test(path, name, targets=["a", "b"])]
    assert faults(project, SQL_TESTS, sql_tests=tests,
                  scope_index=scope_index(resources=PIPELINE_RESOURCES)) == [
        fault(code, path, message, remediation) for code, message, remediation in expected]


@pytest.mark.parametrize("header, remediation", [
    ("orders__totals_for_refunds", None),
    ("orders__refund_totals", "Rename this file to test_orders__refund_totals.sql."),
    ("Ördér İtems__Grosse ẞumme", "Rename this file to test_ördér_i_tems__grosse_ßumme.sql."),
    ("ΚΑΤΑΛΟΓΟΣ__ΤΕΛΙΚΟΣ ΕΛΕΓΧΟΣ", "Rename this file to test_καταλογος__τελικος_ελεγχος.sql."),
])
def test_file_names_follow_headers_with_unicode_slugs(project, header, remediation):
    path = "tests/unit/test_orders__totals.sql"
    expected = [] if remediation is None else [fault(
        "ZEMTT002", path,
        "unit test block 0 filename does not follow test_<subject>__<behavior>.sql", remediation)]
    assert faults(project, ["ZEMTT002"], sql_tests=[unit_test(path, header)]) == expected


def test_each_block_of_a_file_is_reported(project):
    tests = [unit_test("tests/unit/test_orders__totals.sql", None, block) for block in (2, 0, 1)]
    assert [f["message"] for f in faults(project, ["ZEMTT004"], sql_tests=tests)] == [
        f"unit test block {block} the TEST block has no explicit name" for block in (0, 1, 2)]


@pytest.mark.parametrize("file, description, reported", [
    ("refunds__restore_balance.sql", "Refunds restore the prior balance", False),
    ("refunds__restore_balance.sql", "Test", True),
    ("refunds__case_3.sql", "Refunds restore the prior balance", True),
    ("refunds__restore_balance.sql", None, True),
])
def test_scenario_descriptions(project, file, description, reported):
    scenarios = [scenario(f"tests/scenarios/{file}", description)]
    assert bool(faults(project, ["ZEMTT101"], sql_scenarios=scenarios)) == reported


def test_scenario_roots_and_names(project):
    scenarios = [scenario("scenarios/refunds.sql", "Refunds restore the prior balance",
                          ownership_root="scenarios")]
    assert [f["code"] for f in faults(project, SQL_TESTS, sql_scenarios=scenarios)] == [
        "ZEMTT001", "ZEMTT002"]


def test_project_rules_run_on_every_evaluation_beside_the_cache(project):
    project.model("models/mart/x.sql").model("models/sales/mart/a.sql")
    declarations = [declaration("macros/misc/a.sql", bucket_path="misc")]
    select = ["ZEMTR500", "ZEMTH304"]
    first = project.evaluate({"select": select}, scope_index=scope_index(declarations=declarations))
    second = project.evaluate({"select": select},
                              scope_index=scope_index(declarations=declarations))
    assert (second["cache_hits"], second["cache_misses"]) == (2, 0)
    assert [f["code"] for f in first["faults"]] == ["ZEMTH304", "ZEMTR500"]
    assert second["faults"] == first["faults"]
    # Only the scope index changes: the models still come from the cache, the project
    # faults follow the new index.
    third = project.evaluate({"select": select}, scope_index=scope_index(
        declarations=[declaration("macros/fx/a.sql", bucket_path="fx")]))
    assert [f["code"] for f in third["faults"]] == ["ZEMTR500"]


def test_project_faults_are_suppressible(project):
    project.model("models/mart/x.sql").model("models/y.sql")
    exception = {"rule": "ZEMTR500", "path": "models/mart/x.sql", "reason": "legacy"}
    ignore = {"rules": ["ZEMTR"], "paths": ["models/*.sql"], "reason": "flat"}
    assert faults(project, ["ZEMTR500"], {"rule_exceptions": [exception],
                                          "rule_ignores": [ignore]}) == []
    assert [f["path"] for f in faults(project, ["ZEMTR500"], {"rule_ignores": [ignore]})] == [
        "models/mart/x.sql"]


def test_unselected_project_rules_report_nothing(project):
    project.model("models/x.sql")
    tests = [unit_test("elsewhere/x.sql")]
    assert faults(project, ["ZEMTS001"], sql_tests=tests,
                  sql_scenarios=[scenario("x.sql", None, "x")]) == []
