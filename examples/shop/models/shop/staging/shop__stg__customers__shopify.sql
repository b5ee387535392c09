{{ config(materialized='table', contract='enforced', audits=['not_null_customer_id', 'unique_customer_id'],
          columns={'customer_id': 'BIGINT', 'email': 'VARCHAR', 'signed_up_at': 'TIMESTAMP'}) }}
with

shopify_customers as (
    select * from {{ source('shopify', 'customers') }}
),

renamed_customers as (
    select
        id as customer_id,
        lower(email) as email,
        created_at as signed_up_at
    from shopify_customers
)

select customer_id, email, signed_up_at from renamed_customers
