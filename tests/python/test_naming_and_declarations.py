"""Names, layers and public declarations of a small warehouse project through evaluate_json."""
import pytest

NAMING_AND_PROJECT_CODES = ["ZEMTS401", "ZEMTL001", "ZEMTR001", "ZEMTR002", "ZEMTR201",
                            "ZEMTR301", "ZEMTH101", "ZEMTH201"]

CONFIG = {
    "select": NAMING_AND_PROJECT_CODES,
    "domains": ["sales", "finance"],
    "approved_source_tokens": ["erp", "stripe"],
    "retired_source_tokens": {"crm": "crm_v2"},
}

# DuckDB: casts with ::, a date_trunc and a positional GROUP BY inside a logical CTE.
ORDERS_SQL = """\
with source_orders as (
    select * from __source('erp', 'orders')
),

renamed as (
    select
        id as order_id,
        customer_id,
        ordered_at::date as order_date,
        date_trunc('month', ordered_at) as order_month,
        status
    from source_orders
)

select * from renamed
"""

# Snowflake: IFF, a NUMBER cast and QUALIFY over a window.
CLEAN_ORDERS_SQL = """\
with orders as (
    select * from __ref('sales__stg__orders__erp')
),

customers as (
    select * from __ref('sales__mart__customers')
),

crm_accounts as (
    select * from __source('crm', 'accounts')
),

deduplicated as (
    select
        orders.order_id,
        orders.customer_id,
        iff(orders.status = 'void', null, orders.amount)::number(38, 2) as amount,
        crm_accounts.account_tier
    from orders
    left join customers on orders.customer_id = customers.customer_id
    left join crm_accounts on customers.account_id = crm_accounts.account_id
    qualify row_number() over (partition by orders.order_id order by orders.loaded_at desc) = 1
)

select * from deduplicated
"""

# Snowflake again: a view over payments from two providers.
REVENUE_SQL = """\
with payments as (
    select * from __ref('sales__int_enriched__payments')
),

legacy as (
    select * from __ref('revenue_legacy')
),

stripe_charges as (
    select * from __source('stripe', 'charges')
),

paypal_charges as (
    select * from __source('paypal', 'transactions')
),

combined as (
    select payment_id, amount from payments
    union all
    select charge_id, amount_cents / 100 from stripe_charges
    union all
    select txn_id, gross from paypal_charges
    union all
    select id, total from legacy
)

select * from combined
"""

# BigQuery: backquoted names, SAFE_CAST and a struct field access.
CAMPAIGNS_SQL = """\
with touches as (
    select * from __ref('marketing__int__touches')
),

spend as (
    select
        campaign_id,
        safe_cast(cost_micros as numeric) / 1000000 as cost,
        `geo`.country as country
    from touches
)

select * from spend
"""

RETURNS_SQL = """\
with returns as (
    select * from __ref('sales__stg__returns__erp')
),

final as (
    select return_id, order_id, refunded_at from returns
)

select * from final
"""


def ref(name):
    return {"ref_kind": "ref", "ref_name": name}


def source(name):
    return {"ref_kind": "source", "ref_name": name}


def members(*pairs):
    return [{"name": name, "value": value} for name, value in pairs]


def declaration(name, path, member_pairs=()):
    return {"name": name, "relative_path": path, "members": members(*member_pairs)}


def fault(code, path, message, remediation):
    return {"code": code, "path": path, "line": 1, "column": 1, "message": message,
            "remediation": remediation}


@pytest.fixture
def warehouse(project):
    project.model("models/sales/staging/sales__stg__orders__erp.sql", ORDERS_SQL,
                  references=[source("erp")], config={"materialized": "table"})
    project.model("models/sales/intermediate/sales__int_clean__orders.sql", CLEAN_ORDERS_SQL,
                  references=[ref("sales__stg__orders__erp"), ref("sales__mart__customers"),
                              source("crm")],
                  config={"materialized": "view"})
    project.model("models/finance/mart/finance__mart_v__revenue.sql", REVENUE_SQL,
                  references=[ref("sales__int_enriched__payments"), ref("revenue_legacy"),
                              source("stripe"), source("paypal")],
                  config={"materialized": "view"},
                  enum_declarations=[declaration("revenue_state", "models/finance/mart/"
                                                 "finance__mart_v__revenue.sql",
                                                 [("BOOKED", 1), ("VOID", 0)])])
    project.model("models/marketing/mart/marketing__mart__campaigns.sql", CAMPAIGNS_SQL,
                  references=[ref("marketing__int__touches")])
    project.model("models/sales/intermediate/clean/sales__intermediate__returns.sql",
                  RETURNS_SQL, references=[ref("sales__stg__returns__erp")])
    return project


ENUMS = [
    declaration("order_status", "enums/sales/order_status.sql",
                [("OPEN", "open"), ("SHIPPED", "shipped")]),
    declaration("invoice_status", "enums/finance/invoice_status.sql",
                [("SHIPPED", "shipped"), ("OPEN", "open")]),
    declaration("ledger_state", "enums/finance/ledger_state.sql", [("BOOKED", 1), ("VOID", 0)]),
    declaration("flag", "enums/flag.sql", [("ON", 1.0), ("OFF", 0)]),
]
CONSTANTS = [
    {"name": "max_rows", "relative_path": "constants/hr/max_rows.sql", "value": 1000},
    {"name": "vat_rate", "relative_path": "constants/finance/vat_rate.sql", "value": 0.2},
]

PLACEMENT_REMEDIATION = "Move this declaration under {}/sales|finance/ at this file path."
DUPLICATE_REMEDIATION = ("Keep one public enum declaration and replace the duplicate "
                         "declaration's references with it.")
GRAMMAR_REMEDIATION = ("Rename deterministic conforming work to int_clean and cross-source "
                       "resolution work to int_enriched; express additional steps in the entity "
                       "suffix.")
FOLDER_REMEDIATION = ("Move the model beneath staging/, intermediate/, or mart/ to match its "
                      "name, or rename it for the folder that owns it.")
FORWARD_REMEDIATION = ("Move the dependency logic to the current or an earlier layer; skipping "
                       "layers forward is allowed, reaching backward from an earlier layer is "
                       "not.")
REFERENCE_REMEDIATION = ("Rename the referenced model to <domain>__<layer>__<entity>[__<source>] "
                         "and update this __ref at the current model path.")
VIEW_REMEDIATION = ("Use stg_v/int_v/mart_v for a view, or change the materialization to match "
                    "the non-view layer name.")

CLEAN_ORDERS = "models/sales/intermediate/sales__int_clean__orders.sql"
REVENUE = "models/finance/mart/finance__mart_v__revenue.sql"
CAMPAIGNS = "models/marketing/mart/marketing__mart__campaigns.sql"
RETURNS = "models/sales/intermediate/clean/sales__intermediate__returns.sql"

EXPECTED = [
    fault("ZEMTH201", "constants/hr/max_rows.sql",
          'public declaration "max_rows" has no configured domain folder',
          PLACEMENT_REMEDIATION.format("constants")),
    fault("ZEMTH101", "enums/finance/invoice_status.sql",
          'enum "invoice_status" duplicates "order_status"', DUPLICATE_REMEDIATION),
    fault("ZEMTH201", "enums/flag.sql", 'public declaration "flag" has no configured domain folder',
          PLACEMENT_REMEDIATION.format("enums")),
    fault("ZEMTH101", REVENUE, 'enum "revenue_state" duplicates "ledger_state"',
          DUPLICATE_REMEDIATION),
    fault("ZEMTR201", REVENUE, 'model "finance__mart_v__revenue" uses unapproved source token '
          '"paypal"', "Rename the source suffix to a token listed in "
          "rilo.approved_source_tokens at this model path."),
    fault("ZEMTR301", REVENUE, 'reference "revenue_legacy" does not follow rilo model grammar',
          REFERENCE_REMEDIATION),
    fault("ZEMTR001", CAMPAIGNS, 'model "marketing__mart__campaigns" uses unknown domain '
          '"marketing"', "Rename the model into a configured rilo domain, or add this domain to "
          "rilo.domains when it is an intentional project owner."),
    fault("ZEMTR301", CAMPAIGNS,
          'reference "marketing__int__touches" does not follow rilo model grammar',
          REFERENCE_REMEDIATION),
    fault("ZEMTR001", RETURNS, 'model "sales__intermediate__returns" uses unsupported '
          'intermediate layer "intermediate"', GRAMMAR_REMEDIATION),
    fault("ZEMTL001", CLEAN_ORDERS, "sales__int_clean__orders reaches forward from int_clean to "
          "mart via sales__mart__customers", FORWARD_REMEDIATION),
    fault("ZEMTR002", CLEAN_ORDERS, 'int_clean model "sales__int_clean__orders" must live under '
          'a intermediate/clean/ folder', FOLDER_REMEDIATION),
    fault("ZEMTR201", CLEAN_ORDERS, 'model "sales__int_clean__orders" uses retired source token '
          '"crm"', 'Rename the model\'s source token to "crm_v2"; update references at the same '
          'model path.'),
    fault("ZEMTS401", CLEAN_ORDERS, "view materialization and model v marker must agree",
          VIEW_REMEDIATION),
]


def test_warehouse_faults_in_report_order(warehouse):
    response = warehouse.evaluate(CONFIG, public_enums=ENUMS, public_constants=CONSTANTS)
    assert response["faults"] == EXPECTED
    assert (response["evaluated_models"], response["cache_misses"]) == (5, 5)
    # The models answer from the cache; the project-wide checks run again beside them.
    again = warehouse.evaluate(CONFIG, public_enums=ENUMS, public_constants=CONSTANTS)
    assert again["faults"] == EXPECTED
    assert again["cache_hits"] == 5


def test_only_selected_codes_report(warehouse):
    config = {**CONFIG, "select": ["ZEMTR001", "ZEMTH201"], "cache": {"enabled": False}}
    response = warehouse.evaluate(config, public_enums=ENUMS, public_constants=CONSTANTS)
    assert response["faults"] == [f for f in EXPECTED if f["code"] in ("ZEMTR001", "ZEMTH201")]


def test_unconfigured_lists_accept_every_domain_and_token(warehouse):
    config = {"select": NAMING_AND_PROJECT_CODES, "cache": {"enabled": False}}
    response = warehouse.evaluate(config, public_enums=ENUMS, public_constants=CONSTANTS)
    codes = [(f["code"], f["path"]) for f in response["faults"]]
    assert ("ZEMTR001", CAMPAIGNS) not in codes
    assert [code for code, _ in codes].count("ZEMTR201") == 0
    # Only the two-component path misses a domain folder now.
    assert [path for code, path in codes if code == "ZEMTH201"] == ["enums/flag.sql"]
