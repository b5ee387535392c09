TEST(name "shop__mart__customers__counts_orders_per_customer");

WITH
__ref__shop__int_enriched__customer_orders AS (
  SELECT 1 AS order_id, 5 AS customer_id, DATE '2024-03-01' AS order_date
  UNION ALL
  SELECT 2 AS order_id, 5 AS customer_id, DATE '2024-02-11' AS order_date
),
__expected__shop__mart__customers AS (
  SELECT 5 AS customer_id, 2 AS order_count, DATE '2024-02-11' AS first_order_date
)
SELECT 1
