SCENARIO(description "test");

WITH
__expected__shop__mart__customers AS (
  SELECT 5 AS customer_id, 1 AS order_count, DATE '2024-03-01' AS first_order_date
)
SELECT 1
