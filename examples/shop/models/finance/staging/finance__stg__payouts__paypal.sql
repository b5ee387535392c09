{{ config(materialized='table', contract='enforced', audits=['not_null_payout_id'],
          columns={'payout_id': 'VARCHAR', 'amount': 'DECIMAL(12, 2)', 'payout_date': 'VARCHAR'}) }}
with

paypal_payouts as (
    select * from {{ source('paypal', 'payouts') }}
),

renamed_payouts as (
    select
        payout_id,
        batch_id,
        amount_value as amount,
        cast(time_processed as varchar) as payout_date
    from paypal_payouts
)

select payout_id, batch_id, amount, payout_date from renamed_payouts
