// JSON of the request records that are ever written back (fingerprints, batch facts,
// host requests). Every key is written, absent optional values as `null`, so equal
// records always give equal bytes. Writers append; nothing builds a tree.
#pragma once

#include <string>
#include <vector>

#include "json/record_fields.h"
#include "json/writer.h"
#include "rilo/records/custom_rule.h"
#include "rilo/records/model.h"
#include "rilo/records/sql_test.h"

namespace rilo {

// Declared: keys in the order of each record's definition (Column's type as `type`).
// Sorted: keys in byte-wise order at every depth, i.e. the canonical form, so that a
// record can be fingerprinted canonically without first becoming a tree.
using KeyOrder = json::KeyOrder;

void write_json(json::Writer& writer, const Reference& record, KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const Column& record, KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const DeclarationMember& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const Declaration& record,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const Model& record, KeyOrder order = KeyOrder::Declared);

void write_json(json::Writer& writer, SqlTestMode mode, KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, DirectTestResourceKind kind,
                KeyOrder order = KeyOrder::Declared);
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

// Vectors of records are written by json's array writer, in their given order.
template <class T>
concept WritableRecord = json::Writable<T>;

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
