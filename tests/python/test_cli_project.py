"""How `rilo-native check` turns a project folder into a request: template tags, tests, scenarios."""
import json

import pytest

from rilo_native_cli import project
from rilo_native_cli.templating import TemplateError, compile_model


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
    compiled = compile_model(authored)
    assert compiled.query_sql == query_sql
    assert [len(line) for line in compiled.query_sql.split("\n")][1:] == [
        len(line) for line in authored.split("\n")][1:]
    assert [(r["ref_kind"], r["ref_name"], r["ref_package"]) for r in compiled.references] == references


def test_config_values_are_literals():
    compiled = compile_model("{{ config(materialized='view', contract='enforced', grants={'x': [1, -2.5]},"
                             " enabled=true, tags=('a', 'b'), owner=None) }}")
    assert compiled.config == {"materialized": "view", "contract": "enforced",
                               "grants": {"x": [1, -2.5]}, "enabled": True, "tags": ["a", "b"],
                               "owner": None}


@pytest.mark.parametrize("authored, offset, message", [
    ("x\n  {{ this }}", 4, "unsupported template tag (only ref, source and config are compiled): {{ this }}"),
    ("{{ ref(name) }}", 0, "only literal arguments are supported, not name"),
    ("{{ config(x=a.b + 1) }}", 0, "only literal arguments are supported, not a.b + 1"),
    ("{{ source('a') }}", 0, "source takes a source name and a table name"),
    ("{{ ref(1) }}", 0, "ref takes string arguments only"),
    ("{{ config('table') }}", 0, "config takes keyword arguments only"),
    ("{{ config(**opts) }}", 0, "only literal arguments are supported"),
    ("{{ ref('a' }}", 0, "unsupported template tag"),
    ("select 1 {% set x = 1 %}", 9, "unsupported template statement"),
    ("select {{ ref('a') }} from {{ ref('b')", 27, "template tag {{ is never closed"),
    ("{# note", 0, "template tag {# is never closed"),
    # Nested deeper than a request may carry, or longer than the expression reader goes.
    ("{{ config(x=" + "[" * 40 + "]" * 40 + ") }}", 0, "config values nest at most 32 levels deep"),
    ("{{ config(x=" + "+".join(["1"] * 100_000) + ") }}", 0, "{{ config(x=1+1+1"),
])
def test_template_errors_name_the_place(authored, offset, message):
    with pytest.raises(TemplateError) as raised:
        compile_model(authored)
    assert raised.value.offset == offset
    assert message in str(raised.value)
    assert len(str(raised.value)) < 300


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
    request = project.gather_project(str(tmp_path))
    assert request.root == str(tmp_path) and request.left_out == []
    mart, staging = request.model_records()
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
             for t in request.sql_tests]
    assert tests == [
        ("tests/unit/shop/test_orders.sql", 0, "shop__mart__orders__sums", ["shop__mart__orders"]),
        ("tests/unit/shop/test_orders.sql", 1, "o'brien__second",
         ["shop__mart__orders", "shop__stg__orders"]),
        ("tests/unit/shop/test_orders.sql", 2, None, []),
        ("tests/unit/test_plain.sql", 0, None, ["shop__stg__orders"]),
    ]
    assert {t["ownership_root"] for t in request.sql_tests} == {"tests/unit"}
    scenarios = [(s["source_path"], s["ownership_root"], s["description"])
                 for s in request.sql_scenarios]
    assert scenarios == [("tests/scenarios/bare.sql", "tests/scenarios", None),
                         ("tests/scenarios/refunds__restore_balance.sql", "tests/scenarios",
                          'Refunds restore the "prior" balance')]
    # The module reads what the front end built.
    import _rilo_native
    json.loads(_rilo_native.evaluate_json(json.dumps({
        "project_dir": str(tmp_path), "config": {"select": ["ZEMTT"]},
        "models": request.model_records(), "sql_tests": request.sql_tests,
        "sql_scenarios": request.sql_scenarios})))
