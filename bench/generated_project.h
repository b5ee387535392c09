// A generated project for the benchmarks: models in import-CTE style, 40 to 120 lines
// of SQL each, with a few references and columns, written as an evaluate request.
#pragma once

#include <cstdint>
#include <string>

#include "json/writer.h"

namespace bench {

// The three tables are indexed by model number: domains by `i % 5`, layers and folders both by `i
// % 4`, so entry k of kLayers always lives in entry k of kFolders (layer "stg" in folder
// "staging"); bench/project_rules.cpp relies on the same pairing.
inline const char* const kDomains[] = {"sales", "finance", "marketing", "product", "ops"};
inline const char* const kLayers[] = {"stg", "int_clean", "int_enriched", "mart"};
inline const char* const kFolders[] = {"staging", "intermediate/clean", "intermediate/enriched",
                                       "mart"};

// Deterministic pseudo-random numbers, so every run measures the same project.
struct Lcg {
  // The whole generator state: two Lcg values with the same seed give the same sequence, and the
  // sequence depends on the order of the `next` calls.
  uint64_t state;
  uint64_t next() {
    // uint64_t arithmetic wraps modulo 2^64, so this multiply-add never overflows in the undefined
    // sense.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Dropping the low 33 bits leaves 31 bits, so results lie in [0, 2^31); callers reduce them
    // with `%`.
    return state >> 33;
  }
};

// One model's SQL with `columns` output columns; `authored` picks how dependency calls,
// enum members and constants are written (`{{ ref('x') }}`, `@enum("e").M`,
// `@const("c")` as authored; `__ref('x')` and literals as compiled).
inline std::string model_sql(Lcg& random, int index, int columns, bool authored) {
  auto ref = [&](const std::string& name) {
    return authored ? "{{ ref('" + name + "') }}" : "__ref('" + name + "')";
  };
  const std::string band_floor = authored ? "@const(\"high_band_floor\")" : "500";
  const std::string completed = authored ? "@enum(\"order_status\").COMPLETED" : "'completed'";
  // Upstream names repeat across models: index 100 gives orders_3 (100 % 97) and customers_11 (100
  // % 89).
  const std::string upstream_a = "sales__stg__orders_" + std::to_string(index % 97);
  const std::string upstream_b = "sales__stg__customers_" + std::to_string(index % 89);
  std::string sql;
  sql += "with\n\norders as (\n    select * from " + ref(upstream_a) + "\n),\n\n";
  sql += "customers as (\n    select * from " + ref(upstream_b) + "\n),\n\n";
  sql += "joined as (\n    -- keep completed orders with their customer\n    select\n";
  for (int c = 0; c < columns; ++c) {
    // One draw per column, so each call consumes exactly `columns` numbers from `random`, and each
    // pick value 0 to 3 selects one of the four column shapes below.
    const uint64_t pick = random.next() % 4;
    const std::string column = "column_" + std::to_string(c);
    if (pick == 0) {
      sql += "        orders." + column + ",\n";
    } else if (pick == 1) {
      sql += "        customers." + column + " as customer_" + column + ",\n";
    } else if (pick == 2) {
      sql += "        coalesce(orders." + column + ", 0) * 2 as doubled_" + column + ",\n";
    } else {
      sql += "        case when orders." + column + " > " + band_floor +
             " then 'high' else 'low' end as band_" + column + ",\n";
    }
  }
  // Every column line above ends in a comma, so order_id, written without one, closes the select
  // list even when `columns` is zero.
  sql += "        orders.order_id\n    from orders\n    left join customers\n";
  sql += "        on orders.customer_id = customers.customer_id\n";
  sql += "    where orders.status = " + completed + "\n),\n\n";
  sql += "final as (\n    select\n";
  // The final CTE keeps the first half, rounded down: 13 columns give column_0 to column_5 plus
  // order_id.
  for (int c = 0; c < columns / 2; ++c) sql += "        joined.column_" + std::to_string(c) + ",\n";
  sql += "        joined.order_id\n    from joined\n)\n\nselect * from final\n";
  return sql;
}

// An evaluate request with `models` models, about 5 KB of JSON each; `reserve_bytes`
// only sizes the buffer.
inline std::string generated_request_json(int models, size_t reserve_bytes,
                                          const std::string& config_json = "{}",
                                          const std::string& project_dir = ".") {
  // A fixed seed, so calls with the same `models` differ only in the config and project_dir
  // strings.
  Lcg random{42};
  std::string out;
  // Reserving only avoids regrowth; the string still grows past `reserve_bytes` if the JSON is
  // longer.
  out.reserve(reserve_bytes);
  json::Writer writer(out);
  writer.begin_object().key("version").number(uint64_t{1});
  writer.key("project_dir").string(project_dir);
  // `raw` writes config_json unchanged, so the caller must pass valid JSON for it.
  writer.key("config").raw(config_json).key("models").begin_array();
  for (int i = 0; i < models; ++i) {
    const int layer = i % 4;
    const std::string name = std::string(kDomains[i % 5]) + "__" + kLayers[layer] + "__entity_" +
                             std::to_string(i);
    // Columns scale the SQL between 40 and 120 lines and steer the size per model.
    const int columns = 12 + static_cast<int>(random.next() % 36);
    writer.begin_object();
    writer.key("name").string(name);
    // For i = 6: "models/finance/intermediate/enriched/finance__int_enriched__entity_6.sql".
    writer.key("relative_path")
        .string("models/" + std::string(kDomains[i % 5]) + "/" + kFolders[layer] + "/" + name +
                ".sql");
    writer.key("query_sql").string(model_sql(random, i, columns, false));
    // The authored SQL is drawn after the compiled SQL from the same generator, so each model
    // consumes 1 + 2 × columns numbers, and its authored column shapes come from fresh draws
    // rather than repeating the compiled ones.
    writer.key("authored_sql").string(model_sql(random, i, columns, true));
    writer.key("config").begin_object().key("materialized").string("table");
    writer.key("contract").string("enforced").end_object();
    writer.key("references").begin_array();
    // Two references per model, both named with `i % 97`.
    for (const char* upstream : {"orders_", "customers_"}) {
      writer.begin_object().key("ref_kind").string("ref");
      writer.key("ref_name").string("sales__stg__" + std::string(upstream) + std::to_string(i % 97));
      writer.key("ref_package").null().end_object();
    }
    writer.end_array();
    writer.key("columns").begin_array();
    // Six declared columns whatever `columns` is: even c BIGINT, odd c VARCHAR, nullable at c = 0
    // and 3.
    for (int c = 0; c < 6; ++c) {
      writer.begin_object().key("name").string("column_" + std::to_string(c));
      writer.key("type").string(c % 2 ? "VARCHAR" : "BIGINT");
      writer.key("nullable").boolean(c % 3 == 0).key("audit_count").number(uint64_t{1});
      writer.end_object();
    }
    writer.end_array();
    writer.key("enum_columns").begin_array().string("status").end_array();
    writer.key("declared_audit_count").number(uint64_t{2});
    writer.key("targeting_test_count").number(uint64_t{1});
    writer.end_object();
  }
  // Closes the models array and the top object; every begin above has its end, so the writer
  // output is one complete JSON object.
  writer.end_array().end_object();
  return out;
}

}  // namespace bench
