{{ config(materialized='table', contract='enforced', audits=['unique_month_customer']) }}
with recursive

payments as (
    select * from {{ ref('finance__int_clean__payments') }}
),

customer_orders as (
    select * from {{ ref('shop__int_enriched__customer_orders') }}
),

customers as (
    select * from {{ ref('shop__mart__customers') }}
),

months as (
    select cast('2024-01-01' as date) as month_start
    union all
    select cast(month_start + interval '1 month' as date) from months
    where month_start < cast('2025-12-01' as date)
),

customer_months as (
    select months.month_start, customers.customer_id
    from months
    cross join customers
),

customer_payments as (
    select
        customer_orders.customer_id,
        date_trunc('month', payments.paid_at) as paid_month,
        payments.amount
    from payments
    inner join customer_orders on payments.order_id = customer_orders.order_id
),

monthly_revenue as (
    select
        customer_months.month_start,
        customer_months.customer_id,
        coalesce(sum(customer_payments.amount), 0) as revenue
    from customer_months
    left join customer_payments
        on customer_months.customer_id = customer_payments.customer_id
        and customer_months.month_start = customer_payments.paid_month
    group by customer_months.month_start, customer_months.customer_id
)

select month_start, customer_id, revenue from monthly_revenue
