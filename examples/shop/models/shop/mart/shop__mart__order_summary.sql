{{ config(materialized='table', contract='enforced', audits=['not_null_order_id']) }}
with

order_items as (
    select * from {{ ref('shop__int_clean__order_items') }}
),

tmp as (
    select *, quantity * 2 as weighted_quantity from order_items -- weight bulk orders
),

order_totals as (
    select order_id, sum(weighted_quantity) as total_quantity
    from tmp
    group by order_id
)

select order_id, total_quantity from order_totals where total_quantity > 500
