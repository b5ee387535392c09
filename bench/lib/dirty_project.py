"""A generated project written straight as an evaluate request, in two forms that parse
alike: dirty, where every model raises six faults from five rule families, and the same
project made clean, where it raises none.

The models follow bench/generated_project.h (import CTEs, 40 to 120 lines). Each fault
of the dirty form comes from one small change the clean form undoes:

- ZEMTS201: the terminal SELECT reads `*` (clean: one named column);
- ZEMTH001 and ZEMTH002: the authored SQL compares the enum column and an amount to
  literals (clean: to `@enum(...)` and `@const(...)`; the compiled SQL is the same);
- ZEMTN001: the column `is_active` is typed VARCHAR (clean: BOOLEAN);
- ZEMTR401: the contract is not enforced;
- ZEMTX001: the model declares no audits (clean: two).
"""
import json
import pathlib
import random

from generated_project import selected_columns

DOMAINS = ("sales", "finance", "marketing", "product", "ops")
LAYERS = (("stg", "staging"), ("int_clean", "intermediate/clean"),
          ("int_enriched", "intermediate/enriched"), ("mart", "mart"))
FAULTS_PER_DIRTY_MODEL = 6


def model_sql(rng: random.Random, index: int, columns: int, authored: bool, dirty: bool) -> str:
    """The compiled (`authored` false) or authored form of one model's SQL."""
    def ref(name):
        return f"{{{{ ref('{name}') }}}}" if authored else f"__ref('{name}')"
    literals = dirty or not authored
    band_floor = "500" if not authored else '@const("high_band_floor")'
    status = "'completed'" if literals else '@enum("order_status").COMPLETED'
    amount = "250" if literals else '@const("min_amount")'
    lines = ["with", "", "orders as (", f"    select * from {ref(f'sales__stg__orders_{index % 97}')}",
             "),", "", "customers as (",
             f"    select * from {ref(f'sales__stg__customers_{index % 89}')}", "),", "",
             "joined as (", "    -- keep completed orders with their customer", "    select"]
    lines += selected_columns(rng, columns, band_floor)
    lines += ["        orders.order_id", "    from orders", "    left join customers",
              "        on orders.customer_id = customers.customer_id",
              f"    where orders.status = {status}", f"        and orders.amount > {amount}",
              "),", "", "final as (", "    select"]
    lines += [f"        joined.column_{c}," for c in range(columns // 2)]
    lines += ["        joined.order_id", "    from joined", ")", "",
              "select * from final" if dirty else "select final.order_id from final", ""]
    return "\n".join(lines)


def models(count: int, dirty: bool) -> list:
    rng = random.Random(42)
    out = []
    for index in range(count):
        domain = DOMAINS[index % len(DOMAINS)]
        layer, folder = LAYERS[index % len(LAYERS)]
        name = f"{domain}__{layer}__entity_{index}"
        columns = 12 + rng.randrange(36)
        # One generator state per model, so both forms draw the same columns.
        state = rng.getstate()
        query_sql = model_sql(rng, index, columns, False, dirty)
        rng.setstate(state)
        authored_sql = model_sql(rng, index, columns, True, dirty)
        out.append({
            "name": name,
            "relative_path": f"models/{domain}/{folder}/{name}.sql",
            "query_sql": query_sql,
            "authored_sql": authored_sql,
            "config": {"materialized": "table", "contract": "advisory" if dirty else "enforced"},
            "references": [{"ref_kind": "ref", "ref_name": f"sales__stg__{upstream}_{index % 97}",
                            "ref_package": None} for upstream in ("orders", "customers")],
            "columns": [{"name": f"column_{c}", "type": "VARCHAR" if c % 2 else "BIGINT",
                         "nullable": c % 3 == 0, "audit_count": 1} for c in range(6)]
                       + [{"name": "is_active", "type": "VARCHAR" if dirty else "BOOLEAN",
                           "nullable": False, "audit_count": 1}],
            "enum_columns": ["status"],
            "declared_audit_count": 0 if dirty else 2,
            "targeting_test_count": 1,
        })
    return out


def write_project(root: pathlib.Path, count: int, dirty: bool) -> list:
    """Writes the project file and every model's authored SQL under `root`, so that the
    project fingerprint walks and hashes a realistic tree; returns the models."""
    made = models(count, dirty)
    (root / "vantrel_project.toml").write_text("[rilo]\n")
    for model in made:
        path = root / model["relative_path"]
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(model["authored_sql"])
    return made


def request_json(project_dir: pathlib.Path, made: list, config: dict,
                 project_fingerprint: str | None = None) -> str:
    """The request; with `project_fingerprint`, as a front end that fingerprints the
    project itself sends it, so that the module does not read the project's files."""
    request = {"version": 1, "project_dir": str(project_dir), "config": config}
    if project_fingerprint is not None:
        request["project_fingerprint"] = project_fingerprint
    request["models"] = made
    return json.dumps(request, separators=(",", ":"))
