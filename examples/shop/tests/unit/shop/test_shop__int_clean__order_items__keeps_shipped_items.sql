TEST(name "shop__int_clean__order_items__keeps_shipped_items");

WITH
__ref__shop__stg__orders__shopify AS (
  SELECT 1 AS order_id, 'shipped' AS status
  UNION ALL
  SELECT 2 AS order_id, 'pending' AS status
),
__source__shopify_line_items AS (
  SELECT 10 AS id, 1 AS order_id, 7 AS product_id, 3 AS quantity
  UNION ALL
  SELECT 11 AS id, 2 AS order_id, 7 AS product_id, 1 AS quantity
),
__expected__shop__int_clean__order_items AS (
  SELECT 10 AS order_item_id, 1 AS order_id, 7 AS product_id, 3 AS quantity
)
SELECT 1
