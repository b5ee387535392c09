"""Join, column-name and comparison rules through evaluate_json on realistic models."""
import pytest

from conftest import CATALOGUE

JOIN_AND_VALUE_CODES = ["ZEMTJ001", "ZEMTJ002", "ZEMTJ101", "ZEMTN001", "ZEMTN002",
                        "ZEMTN003", "ZEMTH001", "ZEMTH002"]


# Snowflake flavoured: a source import, two model imports and logic in CTEs. The author
# wrote some decisions through @enum and @const, which compile to literals.
ORDERS_AUTHORED = """\
with

orders as (
    select * from __source('shop', 'orders')
),

customers as (
    select * from __ref('sales__stg__customers')
),

payments as (
    select * from __ref('finance__stg__payments')
),

completed as (
    select
        orders.order_id,
        orders.customer_id,
        orders.ordered_at::date as order_date,
        iff(orders.amount_cents >= 10000, 'large', 'small') as size_band,
        case when orders.status = 'returned' then true else false end as is_returned
    from orders
    where lower(orders.status) <> @enum("order_status").CANCELLED
        and orders.amount_cents > 0
),

customer_orders as (
    select
        customers.customer_id,
        completed.order_id,
        payments.amount
    from completed
    join customers on completed.customer_id = customers.customer_id
    left join payments
    cross join calendar
),

scored as (
    select
        customer_id,
        count(*) as order_count
    from customer_orders, customers
    group by customer_id
    having count(*) > @const("repeat_buyer_orders")
    qualify row_number() over (partition by customer_id order by order_count desc) = 1
)

select * from scored
"""
ORDERS_COMPILED = (ORDERS_AUTHORED
                   .replace('@enum("order_status").CANCELLED', "'cancelled'")
                   .replace('@const("repeat_buyer_orders")', "3"))
ORDERS_COLUMNS = [
    {"name": "customer_id", "type": "NUMBER"},
    {"name": "is_returned", "type": "NUMBER(1,0)"},
    {"name": "ordered_at", "type": "TIMESTAMP_NTZ"},
    {"name": "order_date", "data_type": "varchar"},
    {"name": "updated_ts", "type": "date"},
    {"name": "has_refund", "type": "BOOLEAN"},
]

# BigQuery flavoured: aliases, a join on a constant and comparisons inside CASE.
SESSIONS_SQL = """\
WITH events AS (
  SELECT * FROM __ref('product__stg__events')
),
sessions AS (
  SELECT
    e.user_id,
    e.event_type,
    CASE WHEN e.duration_seconds >= 1800 THEN 'long' ELSE 'short' END AS session_kind,
    CASE e.channel WHEN 'wébsite' THEN 1 END AS is_web
  FROM events AS e
  JOIN `analytics.users` AS u ON 1 = 1
  WHERE e.event_type = 'page_view' AND e.duration_seconds > -1
)
SELECT user_id, event_type, session_kind FROM sessions
"""


def at(sql, marker, nth=1):
    """Line and column (1-based, in code points) of the nth occurrence of marker."""
    index = -1
    for _ in range(nth):
        index = sql.index(marker, index + 1)
    before = sql[:index]
    return before.count("\n") + 1, index - (before.rfind("\n") + 1) + 1


def fault(code, path, position=(1, 1), message=None):
    line, column = position
    return (code, path, line, column, message or CATALOGUE[code]["message"])


def test_complete_fault_lists_of_realistic_models(project):
    project.model("models/sales/mart/sales__mart__orders.sql", ORDERS_COMPILED,
                  authored_sql=ORDERS_AUTHORED, columns=ORDERS_COLUMNS,
                  enum_columns=["status"])
    project.model("models/product/int/product__int_clean__sessions.sql", SESSIONS_SQL,
                  authored_sql=SESSIONS_SQL, enum_columns=["event_type", "channel"],
                  columns=[{"name": "is_web", "type": "INT64"}])
    response = project.evaluate({"select": JOIN_AND_VALUE_CODES, "cache": {"enabled": False}})
    got = [(f["code"], f["path"], f["line"], f["column"], f["message"])
           for f in response["faults"]]

    orders = "models/sales/mart/sales__mart__orders.sql"
    sessions = "models/product/int/product__int_clean__sessions.sql"
    c = ORDERS_COMPILED
    s = SESSIONS_SQL
    assert got == [
        # By path, line, column and code; the column faults have no position.
        fault("ZEMTN001", sessions,
              message='column "is_web" implies BOOLEAN but is typed INT64'),
        # ON 1 = 1 holds for every row.
        fault("ZEMTJ101", sessions, at(s, "SELECT\n    e.user_id")),
        # A typed threshold in a CASE condition, and a typed enum member in WHERE. The
        # simple CASE on an enum column holds no comparison; -1 needs no constant.
        fault("ZEMTH002", sessions, at(s, "e.duration_seconds >= 1800")),
        fault("ZEMTH001", sessions, at(s, "e.event_type = 'page_view'")),
        fault("ZEMTN001", orders,
              message='column "is_returned" implies BOOLEAN but is typed NUMBER(1,0)'),
        fault("ZEMTN002", orders,
              message='column "updated_ts" implies a timestamp but is typed DATE'),
        fault("ZEMTN003", orders,
              message='column "order_date" implies DATE but is typed VARCHAR'),
        # A typed member in a CASE condition. The source-side status normalized against
        # an @enum member, the @const threshold, and 0 and 1 pass; iff() holds no CASE.
        fault("ZEMTH001", orders, at(c, "orders.status = 'returned'")),
        fault("ZEMTJ002", orders, at(c, "select\n        customers.customer_id")),
        fault("ZEMTJ101", orders, at(c, "select\n        customers.customer_id")),
        fault("ZEMTJ001", orders, at(c, "select\n        customer_id,")),
    ]


@pytest.mark.parametrize("codes", [["ZEMTJ"], ["ZEMTN"], ["ZEMTH001", "ZEMTH002"]])
def test_every_rule_family_alone_reports_its_share(project, codes):
    project.model("models/sales/mart/sales__mart__orders.sql", ORDERS_COMPILED,
                  authored_sql=ORDERS_AUTHORED, columns=ORDERS_COLUMNS,
                  enum_columns=["status"])
    faults = project.evaluate({"select": codes, "cache": {"enabled": False}})["faults"]
    expected = {"ZEMTJ": ["ZEMTJ002", "ZEMTJ101", "ZEMTJ001"],
                "ZEMTN": ["ZEMTN001", "ZEMTN002", "ZEMTN003"],
                "ZEMTH001": ["ZEMTH001"]}[codes[0]]
    assert [f["code"] for f in faults] == expected
