select customers.customer_id, customers.order_count, lifetime_values.lifetime_value
from {{ ref('shop__mart__customers') }} as customers
inner join {{ ref('customer_ltv') }} as lifetime_values using (customer_id)
order by customers.order_count desc
limit 10
