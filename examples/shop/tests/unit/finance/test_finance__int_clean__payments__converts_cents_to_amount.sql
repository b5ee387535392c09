TEST(name "finance__int_clean__payments__converts_cents_to_amount");

WITH
__ref__finance__stg__payments__stripe AS (
  SELECT 'ch_1' AS payment_id, 1 AS order_id, 1999 AS amount_cents,
         TIMESTAMP '2024-03-01 10:00:00' AS paid_at
),
__expected__finance__int_clean__payments AS (
  SELECT 'ch_1' AS payment_id, 1 AS order_id, 19.99 AS amount,
         TIMESTAMP '2024-03-01 10:00:00' AS paid_at, DATE '2024-03-01' AS paid_date
)
SELECT 1
