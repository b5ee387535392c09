SCENARIO(description "A refunded order no longer counts towards the month's revenue");

WITH
__expected__finance__mart__monthly_revenue AS (
  SELECT DATE '2024-03-01' AS month_start, 5 AS customer_id, 0 AS revenue
)
SELECT 1
