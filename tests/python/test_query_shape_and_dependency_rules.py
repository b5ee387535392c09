"""The query shape and dependency rules through evaluate_json, on models written the way
DuckDB, Snowflake and BigQuery projects write them."""
import json

import _rilo_native as native

CODES = ["ZEMTS000", "ZEMTS101", "ZEMTS201", "ZEMTS202", "ZEMTS301", "ZEMTS302", "ZEMTS501",
         "ZEMTL101"]
CONFIG = {"select": CODES, "cache": {"enabled": False}}

STAR = "SELECT * is allowed only inside dependency import CTEs"
COMMENT = "standalone SQL comments belong only on the first inner line of a CTE"
SET_STAR = "positional set operations must not use star branches"

DUCKDB_PATH = "models/sales/mart/sales__mart__order_summary.sql"
DUCKDB_SQL = """\
with

orders as (
    -- completed and pending orders from the shop
    select * from __ref('sales__stg__orders')
),

customers as (
    select * exclude (email) from __ref('sales__stg__customers')
),

tmp as (
    select
        orders.*,
        customers.customer_name
    from orders
    left join customers using (customer_id)
),

payments as (
    select * from __source('stripe_payments') where amount > 0
),

enriched as (
    select order_id, amount from tmp
    union all by name
    select * from payments
),

final as (
    select
        order_id,
        sum(amount) as total_amount  -- summed per order
    from enriched
    group by all
)

select * from final
"""

SNOWFLAKE_PATH = "models/finance/staging/finance__stg__invoices__erp.sql"
SNOWFLAKE_SQL = """\
with

invoices as (
    select * from __source('erp_invoices')
),

fx_rates as (
    select currency, rate from analytics.reference.fx_rates
    qualify row_number() over (partition by currency order by valid_from desc) = 1
),

converted as (
    -- amounts in the reporting currency
    -- (rates refreshed daily)
    select
        invoices.invoice_id,
        invoices.amount * fx_rates.rate as amount_usd,
        invoices.payload:customer_id::varchar as customer_id
    from invoices
    inner join fx_rates on invoices.currency = fx_rates.currency
),

data as (
    select invoice_id, amount_usd, customer_id from converted
    union
    select invoice_id, amount_usd, customer_id from __ref('finance__stg__credit_notes')
)

select * from data
"""

BIGQUERY_PATH = "models/marketing/intermediate/enriched/marketing__int_enriched__sessions.sql"
BIGQUERY_SQL = """\
with recursive

events as (
  select * from __ref('marketing__stg__events')
),

`sessions` as (
  with numbered as (
    select event_id, user_id, event_ts from events
  )
  select * from numbered
),

t1 as (
  select s.* from `sessions` as s
  union all
  select e.* from raw_ga4.events_backfill as e
)

select user_id, count(*) as sessions from t1 group by user_id
"""

EXPECTED = [
    (SNOWFLAKE_PATH, 8, 32, "ZEMTL101",
     'raw qualified table "analytics.reference.fx_rates" bypasses the Vantrel graph'),
    (SNOWFLAKE_PATH, 14, 1, "ZEMTS000", COMMENT),
    (SNOWFLAKE_PATH, 23, 1, "ZEMTS101", 'import CTE "data" appears after logical CTEs'),
    (SNOWFLAKE_PATH, 23, 1, "ZEMTS101", 'import CTE "data" contains transformation logic'),
    (SNOWFLAKE_PATH, 23, 1, "ZEMTS501", 'CTE "data" has a meaningless name'),
    (SNOWFLAKE_PATH, 29, 8, "ZEMTS201", STAR),
    # The WITH is recursive and one CTE has its own; the raw table in a plain set-operation
    # branch is not in the query list.
    (BIGQUERY_PATH, 1, 1, "ZEMTS202", SET_STAR),
    (BIGQUERY_PATH, 1, 1, "ZEMTS301", "CTEs must be top-level"),
    (BIGQUERY_PATH, 1, 1, "ZEMTS302", "recursive CTEs are not permitted"),
    (BIGQUERY_PATH, 11, 10, "ZEMTS201", STAR),
    (BIGQUERY_PATH, 14, 1, "ZEMTS501", 'CTE "t1" has a meaningless name'),
    # A BY NAME union may combine star branches.
    (DUCKDB_PATH, 12, 1, "ZEMTS501", 'CTE "tmp" has a meaningless name'),
    (DUCKDB_PATH, 14, 16, "ZEMTS201", STAR),
    (DUCKDB_PATH, 20, 1, "ZEMTS101", 'import CTE "payments" appears after logical CTEs'),
    (DUCKDB_PATH, 20, 1, "ZEMTS101", 'import CTE "payments" contains transformation logic'),
    (DUCKDB_PATH, 21, 12, "ZEMTS201", STAR),
    (DUCKDB_PATH, 33, 1, "ZEMTS000", COMMENT),
    (DUCKDB_PATH, 38, 8, "ZEMTS201", STAR),
]


def catalogue_remediations():
    rules = json.loads(native.catalogue_json())["rules"]
    return {rule["code"]: rule["remediation"] for rule in rules}


def test_realistic_models_get_their_complete_fault_lists(project):
    project.model(DUCKDB_PATH, DUCKDB_SQL).model(SNOWFLAKE_PATH, SNOWFLAKE_SQL)
    project.model(BIGQUERY_PATH, BIGQUERY_SQL)
    faults = project.evaluate(CONFIG)["faults"]
    assert [(f["path"], f["line"], f["column"], f["code"], f["message"]) for f in faults] == EXPECTED
    remediations = catalogue_remediations()
    assert all(f["remediation"] == remediations[f["code"]] for f in faults)


def test_star_allowance_by_path(project):
    project.model("models/mart/passthrough.sql",
                  "with final as (select 1 as id)\nselect * from final")
    project.model("models/mart/mixed.sql",
                  "with final as (select 1 as id)\nselect *, 2 as two from final")
    project.model("models/staging/other.sql",
                  "with final as (select 1 as id)\nselect * from final")
    config = {**CONFIG, "select": ["ZEMTS201"],
              "select_star_allow": [{"paths": ["models/mart/*"], "reason": "passthrough marts"}]}
    faults = project.evaluate(config)["faults"]
    assert [(f["path"], f["line"], f["column"]) for f in faults] == [
        ("models/mart/mixed.sql", 2, 8), ("models/staging/other.sql", 2, 8)]
    assert faults[0]["remediation"].startswith("SELECT *, a, b mixes a passthrough star")
    assert faults[1]["remediation"] == catalogue_remediations()["ZEMTS201"]


def test_an_invalid_star_allowance_glob_fails_the_evaluation(project):
    project.model("models/a.sql")
    config = {**CONFIG, "select_star_allow": [{"paths": ["models/{a"], "reason": "r"}]}
    assert project.error(config).startswith('invalid glob "models/{a"')
    # Without ZEMTS201 the pattern is never compiled.
    assert project.evaluate({**config, "select": ["ZEMTS000"]})["faults"] == []
