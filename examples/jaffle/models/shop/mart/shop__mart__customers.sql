with

customers as (
    select * from {{ ref('shop__stg__customers') }}
),

order_totals as (
    select * from {{ ref('shop__int_clean__order_totals') }}
),

joined as (
    select
        customers.customer_id,
        customers.first_name,
        order_totals.order_count
    from customers
    left join order_totals on customers.customer_id = order_totals.customer_id
)

select * from joined where order_count > 0
