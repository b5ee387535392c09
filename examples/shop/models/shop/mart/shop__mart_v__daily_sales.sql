{{ config(materialized='table', contract='enforced') }}
with

web_orders as (
    select * from {{ ref('shop__int_enriched__customer_orders') }}
),

store_orders as (
    select * from {{ source('shopify', 'pos_orders') }}
),

all_orders as (
    select * from web_orders
    union all
    select * from store_orders
),

daily_sales as (
    select order_date, count(*) as order_count
    from all_orders
    group by order_date
)

select order_date, order_count from daily_sales
