{{ config(materialized='table', contract='enforced', audits=['not_null_payment_id'],
          columns={'payment_id': 'VARCHAR', 'order_id': 'BIGINT', 'amount_cents': 'BIGINT',
                   'paid_at': 'TIMESTAMP'}) }}
with

stripe_charges as (
    select id, metadata_order_id, amount, created from {{ source('stripe', 'charges') }}
)

select
    id as payment_id,
    metadata_order_id as order_id,
    amount as amount_cents,
    created as paid_at
from stripe_charges
