"""A generated project folder for the command-line benchmarks: models in import-CTE style
(40 to 120 lines each, as authored with template tags) across five domains and four layers,
one unit test for every third model, and a project file selecting every rule."""
import pathlib
import random

DOMAINS = ("sales", "finance", "marketing", "product", "ops")
LAYERS = (("stg", "staging"), ("int_clean", "intermediate/clean"),
          ("int_enriched", "intermediate/enriched"), ("mart", "mart"))


def selected_columns(rng: random.Random, columns: int, band_floor: str) -> list:
    """The select list of a model's joining CTE: each column kept, renamed, computed or banded
    at `band_floor`, at random."""
    lines = []
    for c in range(columns):
        pick = rng.randrange(4)
        if pick == 0:
            lines.append(f"        orders.column_{c},")
        elif pick == 1:
            lines.append(f"        customers.column_{c} as customer_column_{c},")
        elif pick == 2:
            lines.append(f"        coalesce(orders.column_{c}, 0) * 2 as doubled_column_{c},")
        else:
            lines.append(f"        case when orders.column_{c} > {band_floor} then 'high' "
                         f"else 'low' end as band_column_{c},")
    return lines


def model_sql(rng: random.Random, index: int) -> str:
    columns = 12 + rng.randrange(36)  # steers the length between 40 and 120 lines
    lines = ["{{ config(materialized='table', contract='enforced', audits=['not_null_order_id']) }}",
             "with", "",
             "orders as (", f"    select * from {{{{ ref('sales__stg__orders_{index % 97}') }}}}", "),", "",
             "customers as (", f"    select * from {{{{ ref('sales__stg__customers_{index % 89}') }}}}", "),", "",
             "joined_orders as (", "    -- keep completed orders with their customer", "    select"]
    lines += selected_columns(rng, columns, "10")
    lines += ["        orders.order_id", "    from orders", "    left join customers",
              "        on orders.customer_id = customers.customer_id",
              "    where orders.status = 'completed'", "),", "", "final as (", "    select"]
    lines += [f"        joined_orders.column_{c}," for c in range(columns // 2)]
    lines += ["        joined_orders.order_id", "    from joined_orders", ")", "",
              "select * from final", ""]
    return "\n".join(lines)


def write_project(root: pathlib.Path, models: int) -> int:
    """Writes the project and returns the bytes of model SQL written."""
    rng = random.Random(42)
    (root / "vantrel_project.toml").write_text('[project]\nname = "generated"\n\n[rilo]\nselect = ["ZEMT"]\n')
    total = 0
    for index in range(models):
        domain = DOMAINS[index % len(DOMAINS)]
        layer, folder = LAYERS[index % len(LAYERS)]
        name = f"{domain}__{layer}__entity_{index}"
        path = root / "models" / domain / folder / f"{name}.sql"
        path.parent.mkdir(parents=True, exist_ok=True)
        sql = model_sql(rng, index)
        path.write_text(sql)
        total += len(sql)
        if index % 3 == 0:
            test = root / "tests" / "unit" / domain / f"test_{name}__keeps_completed_orders.sql"
            test.parent.mkdir(parents=True, exist_ok=True)
            test.write_text(f'TEST(name "{name}__keeps_completed_orders");\n\n'
                            f"WITH\n__expected__{name} AS (\n  SELECT 1 AS order_id\n)\nSELECT 1\n")
    return total
