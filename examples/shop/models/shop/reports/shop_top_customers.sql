select customer_id, order_count
from {{ ref('shop__mart__customers') }}
order by order_count desc
limit 10
