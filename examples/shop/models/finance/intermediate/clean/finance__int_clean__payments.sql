{{ config(materialized='table', contract='enforced', audits=['unique_payment_id', 'not_null_order_id'],
          columns={'payment_id': 'VARCHAR', 'order_id': 'BIGINT', 'amount': 'DECIMAL(12, 2)',
                   'paid_at': 'TIMESTAMP', 'paid_date': 'DATE'}) }}
with

payments as (
    select * from {{ ref('finance__stg__payments__stripe') }}
),

converted_payments as (
    select
        payment_id,
        order_id,
        cast(amount_cents as decimal(12, 2)) / 100 as amount,
        paid_at,
        cast(paid_at as date) as paid_date
    from payments
)

select payment_id, order_id, amount, paid_at, paid_date from converted_payments
