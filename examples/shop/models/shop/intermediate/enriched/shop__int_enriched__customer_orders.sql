{{ config(materialized='table', contract='enforced', audits=['unique_order_id'],
          columns={'order_id': 'BIGINT', 'customer_id': 'BIGINT', 'order_date': 'DATE'}) }}
with

customers as (
    select * from {{ ref('shop__stg__customers__shopify') }}
),

orders as (
    select * from {{ ref('shop__stg__orders__shopify') }}
),

customer_orders as (
    select
        orders.order_id,
        customers.customer_id,
        customers.email,
        orders.ordered_at as order_date
    from orders
    inner join customers on orders.customer_id = customers.customer_id
)

select order_id, customer_id, email, order_date from customer_orders
