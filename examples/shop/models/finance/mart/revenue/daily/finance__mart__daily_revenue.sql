{{ config(materialized='table', contract='enforced', audits=['not_null_paid_date']) }}
with

payments as (
    select * from {{ ref('finance__int_clean__payments') }}
),

exchange_rates as (
    select * from {{ source('stripe', 'exchange_rates') }}
),

large_payments as (
    with converted as (
        select payments.paid_date, payments.amount * exchange_rates.rate as amount_eur
        from payments
        inner join exchange_rates on true
    )
    select paid_date, amount_eur from converted where amount_eur >= 5000
),

daily_revenue as (
    select paid_date, sum(amount_eur) as revenue_eur
    from large_payments
    group by paid_date
)

select paid_date, revenue_eur from daily_revenue
