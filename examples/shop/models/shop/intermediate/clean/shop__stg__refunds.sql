{{ config(materialized='table', contract='enforced', audits=['not_null_refund_id']) }}
with

customers as (
    select * from {{ ref('shop__mart__customers') }}
),

refunds as (
    select
        refunds.id as refund_id,
        refunds.order_id,
        customers.customer_id
    from raw_shopify.refunds as refunds
    inner join customers on refunds.customer_id = customers.customer_id
)

select refund_id, order_id, customer_id from refunds
