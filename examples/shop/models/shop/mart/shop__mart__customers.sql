{{ config(materialized='table', contract='enforced', audits=['unique_customer_id'],
          columns={'customer_id': 'BIGINT', 'order_count': 'BIGINT', 'first_order_date': 'DATE'}) }}
with

customer_orders as (
    select * from {{ ref('shop__int_enriched__customer_orders') }}
),

orders_per_customer as (
    -- one row per customer who ever ordered
    select
        customer_id,
        count(*) as order_count,
        min(order_date) as first_order_date
    from customer_orders
    group by customer_id
)

select customer_id, order_count, first_order_date from orders_per_customer
