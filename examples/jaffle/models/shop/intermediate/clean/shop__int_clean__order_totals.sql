with

orders as (
    select * from {{ ref('shop__stg__orders') }}
),

tmp as (
    -- completed orders only
    select
        customer_id,
        count(*) as order_count,
        min(order_date) as first_order_date
    from orders
    where status = 'completed'
    group by customer_id
)

select customer_id, order_count, first_order_date from tmp
