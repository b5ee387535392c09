TEST();

WITH
__ref__finance__int_clean__payments AS (
  SELECT 'ch_1' AS payment_id, 1 AS order_id, 19.99 AS amount,
         TIMESTAMP '2024-03-01 10:00:00' AS paid_at
),
__expected__finance__mart__monthly_revenue AS (
  SELECT DATE '2024-03-01' AS month_start, 5 AS customer_id, 19.99 AS revenue
)
SELECT 1
