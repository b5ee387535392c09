// JSON of the request records that are ever written back (fingerprints, batch facts,
// host requests). Every key is written, absent optional values as `null`, so equal
// records always give equal bytes. Writers append; nothing builds a tree.
#pragma once

#include <string>
#include <vector>

#include "json/writer.h"
#include "rilo/records/custom_rule.h"
#include "rilo/records/model.h"
#include "rilo/records/sql_test.h"

namespace rilo {

// Declared: keys in the order of each record's definition (Column's type as `type`).
// Sorted: keys in byte-wise order at every depth, i.e. the canonical form, so that a
// record can be fingerprinted canonically without first becoming a tree.
enum class KeyOrder { Declared, Sorted };

void write_json(json::Writer& writer, const Reference& record, KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const Column& record, KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const DeclarationMember& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const Declaration& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const Model& record, KeyOrder order = KeyOrder::Declared);

void write_json(json::Writer& writer, const SqlTestParameterFact& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const SqlTestParameterValueFact& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const TestedResource& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const SqlTestFact& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const SqlScenarioFact& record,
                KeyOrder order = KeyOrder::Declared);

void write_json(json::Writer& writer, const CustomRule& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const CustomHostSpec& record,
                KeyOrder order = KeyOrder::Declared);

// An array of records in their given order.
template <class Record>
  requires requires(json::Writer& w, const Record& r) { write_json(w, r, KeyOrder::Declared); }
void write_json(json::Writer& writer, const std::vector<Record>& records,
                KeyOrder order = KeyOrder::Declared) {
  writer.begin_array();
  for (const Record& record : records) write_json(writer, record, order);
  writer.end_array();
}

template <class T>
concept WritableRecord = requires(json::Writer& w, const T& value) {
  write_json(w, value, KeyOrder::Declared);
};

// Appends the JSON of a record, or of a vector of records, to `out`.
template <WritableRecord Recordish>
void append_json(std::string& out, const Recordish& value, KeyOrder order = KeyOrder::Declared) {
  json::Writer writer(out);
  write_json(writer, value, order);
}

template <WritableRecord Recordish>
std::string to_json(const Recordish& value, KeyOrder order = KeyOrder::Declared) {
  std::string out;
  append_json(out, value, order);
  return out;
}

}  // namespace rilo
