{{ config(materialized='table', contract='enforced', audits=['not_null_order_id'],
          columns={'order_id': 'BIGINT', 'customer_id': 'BIGINT', 'status': 'VARCHAR',
                   'ordered_at': 'DATE', 'is_gift': 'VARCHAR'}) }}
with

shopify_orders as (
    select * from {{ source('shopify', 'orders') }} where test_order = false
),

renamed_orders as (
    select
        id as order_id,
        customer as customer_id,
        financial_status as status,
        cast(created_at as date) as ordered_at,
        cast(gift as varchar) as is_gift
    from shopify_orders
)

select order_id, customer_id, status, ordered_at, is_gift from renamed_orders
