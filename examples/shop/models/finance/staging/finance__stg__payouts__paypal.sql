{{ config(materialized='table', contract='enforced', audits=['not_null_payout_id']) }}
with

paypal_payouts as (
    select * from {{ source('paypal', 'payouts') }}
),

renamed_payouts as (
    select
        payout_id,
        batch_id,
        amount_value as amount
    from paypal_payouts
)

select payout_id, batch_id, amount from renamed_payouts
