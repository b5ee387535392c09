TEST(name "shop__int_enriched__customer_orders__attaches_customer_email");

WITH
__ref__shop__stg__customers__shopify AS (
  SELECT 5 AS customer_id, 'ada@example.com' AS email
),
__ref__shop__stg__orders__shopify AS (
  SELECT 1 AS order_id, 5 AS customer_id, DATE '2024-03-01' AS ordered_at
),
__expected__shop__int_enriched__customer_orders AS (
  SELECT 1 AS order_id, 5 AS customer_id, 'ada@example.com' AS email, DATE '2024-03-01' AS order_date
)
SELECT 1
