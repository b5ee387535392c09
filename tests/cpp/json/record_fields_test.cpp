// A record table drives both the reader and the writer: aliases, required keys, value
// checks of their own, nested records and both key orders.
#include "json/record_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace record_fields_test {

using json::field;
using enum json::Presence;

struct Part {
  std::string name;
  uint32_t count = 0;
};

struct Whole {
  std::string title;
  std::optional<std::string> note;
  std::vector<Part> parts;
  bool flag = false;
  json::Value extra;
};

std::expected<void, json::Error> read_title(json::Reader& reader, std::string& out) {
  const size_t start = reader.offset();
  if (auto ok = json::read_into(reader, out); !ok) return ok;
  if (out.empty()) return std::unexpected(reader.error_at(start, "invalid value: empty title"));
  return {};
}

constexpr auto kPartFields = json::record_fields(
    field("name", &Part::name, Required),
    field("label", &Part::name, Alias),
    field("count", &Part::count));

constexpr auto kWholeFields = json::record_fields(
    field("title", &Whole::title, Required, read_title),
    field("note", &Whole::note),
    field("parts", &Whole::parts),
    field("flag", &Whole::flag),
    field("extra", &Whole::extra));

// An alias shares the slot of the key before it and is not written.
static_assert(kPartFields.keys[1].slot == kPartFields.keys[0].slot);
static_assert(kPartFields.written == 2);

std::expected<void, json::Error> read_into(json::Reader& reader, Part& out) {
  return json::read_fields(reader, kPartFields, out);
}
void write_json(json::Writer& writer, const Part& part, json::KeyOrder order) {
  json::write_fields(writer, kPartFields, part, order);
}

std::string read_and_write(std::string_view text, json::KeyOrder order) {
  Whole whole;
  auto ok = json::read_document(text, [&](json::Reader& reader) {
    return json::read_fields(reader, kWholeFields, whole);
  });
  if (!ok) return ok.error().text();
  std::string out;
  json::Writer writer(out);
  json::write_fields(writer, kWholeFields, whole, order);
  return out;
}

TEST(RecordFields, OneTableReadsAndWrites) {
  using enum json::KeyOrder;
  struct Case {
    std::string_view input;
    json::KeyOrder order;
    std::string_view outcome;
  };
  const Case cases[] = {
      // Every key is written, absent ones with their values as they were.
      {R"({"title":"t"})", Declared, R"({"title":"t","note":null,"parts":[],"flag":false,"extra":null})"},
      {R"({"extra":{"b":1,"a":[]},"parts":[{"count":2,"name":"p"}],"note":"n","title":"t"})",
       Declared,
       R"({"title":"t","note":"n","parts":[{"name":"p","count":2}],"flag":false,"extra":{"a":[],"b":1}})"},
      // Sorted at every depth, nested records included.
      {R"({"title":"t","flag":true,"parts":[{"name":"p","count":2}]})", Sorted,
       R"({"extra":null,"flag":true,"note":null,"parts":[{"count":2,"name":"p"}],"title":"t"})"},
      // An alias reads into its member and is written under the main key.
      {R"({"title":"t","parts":[{"label":"q"}]})", Declared,
       R"({"title":"t","note":null,"parts":[{"name":"q","count":0}],"flag":false,"extra":null})"},
      {R"({"title":"t","parts":[{"name":"q","label":"r"}]})", Declared,
       "duplicate field `label` at line 1 column 35"},
      {R"({"title":"t","parts":[{"nmae":"q"}]})", Declared,
       "unknown field `nmae`, expected one of `name`, `label`, `count` at line 1 column 24"},
      {R"({"title":"t","parts":[{"count":1}]})", Declared,
       "missing field `name` at line 1 column 33"},
      {R"({"note":"n"})", Declared, "missing field `title` at line 1 column 12"},
      // A value with a check of its own.
      {R"({"title":""})", Declared, "invalid value: empty title at line 1 column 10"},
      {R"({"title":"t","flag":1})", Declared, "invalid type: number 1, expected a boolean at line 1 column 21"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_and_write(c.input, c.order), c.outcome) << c.input;
}

}  // namespace record_fields_test
