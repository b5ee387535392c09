"""How `rilo-native check` turns a project folder into a request: template tags, tests, scenarios."""
import json

import pytest

from rilo_native_cli import project
from rilo_native_cli.errors import CliError
from rilo_native_cli.templating import compile_model


@pytest.mark.parametrize("authored, query_sql, references", [
    ("select * from {{ ref('orders') }} o",
     "select * from __ref('orders')     o", [("ref", "orders", None)]),
    ('select * from {{ref("orders")}}', "select * from __ref('orders')  ", [("ref", "orders", None)]),
    ("from {{ ref('pkg', 'm') }}", "from __ref('m')           ", [("ref", "m", "pkg")]),
    ("from {{- source('erp', 'raw_orders') -}} x",
     "from __source('erp_raw_orders')          x", [("source", "erp", None)]),
    ("from {{ ref(\"o'x\") }}", "from __ref('o''x')   ", [("ref", "o'x", None)]),
    # Tags spanning lines keep every line break, so later lines keep their numbers.
    ("{{ config(\n  materialized='view'\n) }}\nselect 1", "          \n" + " " * 21 + "\n    \nselect 1", []),
    ("{# a note\nover lines #}select 1", "         \n             select 1", []),
    ("from {{\nref('a')\n}} t", "from __ref('a')\n        \n   t", [("ref", "a", None)]),
])
def test_template_tags_compile_in_place(authored, query_sql, references):
    compiled = compile_model(authored, "m.sql")
    assert compiled.query_sql == query_sql
    assert [len(line) for line in compiled.query_sql.split("\n")][1:] == [
        len(line) for line in authored.split("\n")][1:]
    assert [(r["ref_kind"], r["ref_name"], r["ref_package"]) for r in compiled.references] == references


def test_config_values_are_literals():
    compiled = compile_model("{{ config(materialized='view', contract='enforced', grants={'x': [1, -2.5]},"
                             " enabled=true, tags=('a', 'b'), owner=None) }}", "m.sql")
    assert compiled.config == {"materialized": "view", "contract": "enforced",
                               "grants": {"x": [1, -2.5]}, "enabled": True, "tags": ["a", "b"],
                               "owner": None}


@pytest.mark.parametrize("authored, message", [
    ("x\n  {{ this }}", "m.sql:2:3: unsupported template tag"),
    ("{{ ref(name) }}", "only literal arguments are supported, not name"),
    ("{{ source('a') }}", "source takes a source name and a table name"),
    ("{{ ref(1) }}", "ref takes string arguments only"),
    ("{{ config('table') }}", "config takes keyword arguments only"),
    ("{{ config(**opts) }}", "only literal arguments are supported"),
    ("{{ ref('a' }}", "unsupported template tag"),
    ("{% set x = 1 %}", "unsupported template statement"),
])
def test_template_errors_name_the_place(authored, message):
    with pytest.raises(CliError, match=None) as raised:
        compile_model(authored, "m.sql")
    assert message in str(raised.value)


def test_models_tests_and_scenarios_of_a_folder(tmp_path):
    files = {
        "models/shop/mart/shop__mart__orders.sql":
            "{{ config(contract='enforced', audits=['a', 'b'], enum_columns=['status'],"
            " columns={'is_paid': 'BOOLEAN'}) }}\nselect * from {{ ref('shop__stg__orders') }}\n",
        "models/shop/staging/shop__stg__orders.sql": "select * from {{ source('erp', 'orders') }}\n",
        "models/notes.txt": "not a model",
        "tests/unit/shop/test_orders.sql":
            'TEST(name "shop__mart__orders__sums");\nWITH __expected__shop__mart__orders AS (SELECT 1)'
            " SELECT 1;\n"
            "test(name 'o''brien__second');\nWITH __expected__shop__mart__orders AS (SELECT 1),\n"
            "__expected__shop__stg__orders AS (SELECT 1) SELECT 1;\n"
            "TEST();\nSELECT 1\n",
        "tests/unit/test_plain.sql": "WITH __expected__shop__stg__orders AS (SELECT 1) SELECT 1\n",
        "tests/scenarios/refunds__restore_balance.sql":
            'SCENARIO(description "Refunds restore the \\"prior\\" balance");\nSELECT 1\n',
        "tests/scenarios/bare.sql": "SELECT 1\n",
        "tests/other/test_x.sql": "SELECT 1\n",
    }
    for relative, text in files.items():
        (tmp_path / relative).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / relative).write_text(text)
    request = project.build_request(tmp_path, {"select": ["ZEMT"]})
    assert request["project_dir"] == str(tmp_path) and request["config"] == {"select": ["ZEMT"]}
    mart, staging = request["models"]
    assert (mart["name"], mart["relative_path"]) == (
        "shop__mart__orders", "models/shop/mart/shop__mart__orders.sql")
    assert mart["config"] == {"contract": "enforced"}
    assert (mart["declared_audit_count"], mart["enum_columns"], mart["columns"]) == (
        2, ["status"], [{"name": "is_paid", "type": "BOOLEAN"}])
    assert mart["authored_sql"] == files["models/shop/mart/shop__mart__orders.sql"]
    assert "__ref('shop__stg__orders')" in mart["query_sql"]
    # Three blocks name the mart model, two the staging model.
    assert (mart["targeting_test_count"], staging["targeting_test_count"]) == (2, 2)
    tests = [(t["source_path"], t["block_index"], t["explicit_name"], t["target_model_names"])
             for t in request["sql_tests"]]
    assert tests == [
        ("tests/unit/shop/test_orders.sql", 0, "shop__mart__orders__sums", ["shop__mart__orders"]),
        ("tests/unit/shop/test_orders.sql", 1, "o'brien__second",
         ["shop__mart__orders", "shop__stg__orders"]),
        ("tests/unit/shop/test_orders.sql", 2, None, []),
        ("tests/unit/test_plain.sql", 0, None, ["shop__stg__orders"]),
    ]
    assert {t["ownership_root"] for t in request["sql_tests"]} == {"tests/unit"}
    scenarios = [(s["source_path"], s["ownership_root"], s["description"])
                 for s in request["sql_scenarios"]]
    assert scenarios == [("tests/scenarios/bare.sql", "tests/scenarios", None),
                         ("tests/scenarios/refunds__restore_balance.sql", "tests/scenarios",
                          'Refunds restore the "prior" balance')]
    # The module reads what the front end built.
    import _rilo_native
    json.loads(_rilo_native.evaluate_json(json.dumps(dict(request, config={"select": ["ZEMTT"]}))))
