{{ config(materialized='table', contract='enforced', audits=['not_null_order_item_id'],
          enum_columns=['status']) }}
with

orders as (
    select * from {{ ref('shop__stg__orders__shopify') }}
),

line_items as (
    select * from {{ source('shopify', 'line_items') }}
),

shipped_items as (
    select
        line_items.id as order_item_id,
        orders.order_id,
        line_items.product_id,
        line_items.quantity
    from orders, line_items
    where orders.order_id = line_items.order_id and orders.status = 'shipped'
)

select order_item_id, order_id, product_id, quantity from shipped_items
