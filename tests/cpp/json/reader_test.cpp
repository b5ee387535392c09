/*
 * Tests the JSON reader by reading documents and comparing either the writer's text for the result
 * or the error text, which names the fault and its line and column. The round-trip cases show how
 * values are normalized: -0 is written as 0, an integer past the unsigned 64-bit range becomes a
 * double, object keys come out in byte order, and a repeated key keeps its last value. Further
 * tests cover string decoding across buffer growth, the nesting limit, unsigned integer reads,
 * record tables with aliases and required keys, enumerations, optional values, and the writer's
 * escaping, comma placement and double format.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/pass_error.h"
#include "json/fields.h"
#include "json/reader.h"
#include "json/writer.h"

namespace {

// Reads any value as a whole document and turns the outcome into one string, "ok" or the error
// text, so each malformed case is a single string comparison.
std::string error_of(std::string_view text) {
  auto value = json::read_document(text, [](json::Reader& r) { return r.read_value(); });
  return value ? std::string("ok") : value.error().text();
}

TEST(JsonReader, ValuesRoundTripThroughTheWriter) {
  struct Case {
    std::string_view input;
    std::string_view written;
  };
  // Traced cases: 18446744073709551615 is UINT64_MAX and stays an integer, while one more becomes
  // a double and is written with ".0"; "2e3" is a double and prints as 2000.0, not 2000; "k" given
  // twice keeps 2.
  const Case cases[] = {
      {" null ", "null"},
      {"[true,false]", "[true,false]"},
      {"0", "0"},
      {"-0", "0"},
      {"-12", "-12"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "18446744073709551616.0"},
      {"1.5", "1.5"},
      {"1.0", "1.0"},
      {"2e3", "2000.0"},
      {"\"a\\u00e9\\ud83d\\ude00\\n\"", "\"a\u00e9\U0001F600\\n\""},
      {"\"\\/\\b\\f\\r\\t\\\"\\\\\"", "\"/\\b\\f\\r\\t\\\"\\\\\""},
      {"{\"b\":1,\"a\":[],\"B\":{}}", "{\"B\":{},\"a\":[],\"b\":1}"},
      {"{\"k\":1,\"k\":2}", "{\"k\":2}"},
  };
  for (const auto& c : cases) {
    auto value = json::read_document(c.input, [](json::Reader& r) { return r.read_value(); });
    // ASSERT stops at the first input that fails to read, so the writer is never given a missing
    // value.
    ASSERT_TRUE(value) << c.input << ": " << value.error().text();
    EXPECT_EQ(json::to_json(*value), c.written) << c.input;
  }
}

// Strings with escapes are decoded into a buffer that grows as it fills, 16 bytes at a
// time: every length around the growth, with escapes and UTF-8 at every offset of a
// chunk, reads back what the writer wrote.
TEST(JsonReader, DecodedStringsOfEveryShapeRoundTrip) {
  // The pieces mix a control byte, two- and four-byte UTF-8, characters the writer escapes and
  // "/", which it leaves alone, so escaped and plain bytes land at shifting offsets.
  const std::string_view pieces[] = {"a", "\n", "\"", "\\", "\x01", "\xc3\xa9", "\xf0\x9f\x98\x80", "/"};
  uint32_t seed = 7;
  // The step of 1 + length / 8 visits every length up to 8, then widens (64 goes to 72), covering
  // lengths near each buffer growth without trying all 700.
  for (size_t length = 0; length < 700; length += 1 + length / 8) {
    for (int round = 0; round < 4; ++round) {
      std::string text;
      while (text.size() < length) {
        // A linear congruential step; uint32_t wraps modulo 2^32, so seed 7 always gives the same
        // texts and a failure can be repeated.
        seed = seed * 1103515245 + 12345;
        // Mostly plain runs, as SQL is, with a special piece now and then.
        text += (seed >> 16) % 4 == 0 ? pieces[(seed >> 8) % std::size(pieces)] : "plain text ";
      }
      // Two strings in one array, the second ending in "!", show that decoding the first stops at
      // its closing quote and leaves the reader ready for the next element.
      std::string document = "[";
      json::append_string(document, text);
      document += ",";
      json::append_string(document, text + "!");
      document += "]";
      json::Reader reader(document);
      ASSERT_TRUE(reader.begin_array());
      ASSERT_TRUE(*reader.next_element());
      EXPECT_EQ(reader.read_string(), text) << document;
      ASSERT_TRUE(*reader.next_element());
      EXPECT_EQ(reader.read_string(), text + "!") << document;
    }
  }
}

TEST(JsonReader, MalformedTextNamesTheProblemAndItsPlace) {
  struct Case {
    std::string_view input;
    std::string_view error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"nul", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"01", "trailing characters at line 1 column 2"},
      {"1.", "invalid number at line 1 column 3"},
      {"-", "invalid number at line 1 column 2"},
      {"1e999", "number out of range at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 2"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 2"},
      {"\"\xff\"", "invalid UTF-8 in string at line 1 column 2"},
      {"\"\xed\xa0\x80\"", "invalid UTF-8 in string at line 1 column 2"},
      {"\"\xc0\xaf\"", "invalid UTF-8 in string at line 1 column 2"},
      {"[\n  \"\u00e9\", x]", "expected value at line 2 column 8"},
      // The same faults after an escape, where the text is decoded as it is read.
      {"\"\\nabc", "EOF while parsing a string at line 1 column 7"},
      {"\"\\n\\", "EOF while parsing a string at line 1 column 5"},
      {"\"\\na\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
      {"\"\\n\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\n\xff\"", "invalid UTF-8 in string at line 1 column 4"},
      {"\"\\n\\ud800\\n\"", "lone leading surrogate in hex escape at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.input), c.error) << c.input;
}

// Numbers too small for a double read as the nearest one, zero with the number's sign,
// as strict JSON readers do; numbers too large for one stay an error.
TEST(JsonReader, UnderflowReadsAsZeroAndOverflowFails) {
  struct Case {
    std::string_view input;
    std::string_view outcome;
  };
  // "1000e-326" shows leading digits offsetting the exponent, giving 1e-323; "0.0001e313" is 1e309
  // and overflows; in "[0, 1e400]" column 5 is where the failing number begins.
  const Case cases[] = {
      {"1e-400", "0.0"},
      {"-1e-400", "-0.0"},
      {"2e-324", "0.0"},
      {"2.4703282292062327e-324", "0.0"},
      {"2.4703282292062328e-324", "5e-324"},  // the smallest subnormal, not zero
      {"1e-310", "1e-310"},
      {"0.000000000000000000001e-310", "0.0"},
      {"1000e-326", "1e-323"},
      {"100000000000e-336", "0.0"},
      {"1E-99999999999999999999999999", "0.0"},
      {"-0.0e-999", "-0.0"},
      {"[1e-400,{\"a\":-5e-500}]", "[0.0,{\"a\":-0.0}]"},
      {"1e999", "number out of range at line 1 column 1"},
      {"-1e999", "number out of range at line 1 column 1"},
      {"1.8e308", "number out of range at line 1 column 1"},
      {"0.0001e313", "number out of range at line 1 column 1"},
      {"1000e306", "number out of range at line 1 column 1"},
      {"1e99999999999999999999999999", "number out of range at line 1 column 1"},
      {"[0, 1e400]", "number out of range at line 1 column 5"},
  };
  for (const auto& c : cases) {
    auto value = json::read_document(c.input, [](json::Reader& r) { return r.read_value(); });
    // The outcome is either the writer's text or the error text, so successes and failures share
    // one table.
    EXPECT_EQ(value ? json::to_json(*value) : value.error().text(), c.outcome) << c.input;
  }
}

// 128 nested arrays read; the 129th '[' is the one reported, at column 129.
TEST(JsonReader, NestingIsLimited) {
  const std::string ok = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(error_of(ok), "ok");
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  EXPECT_EQ(error_of(deep), "recursion limit exceeded at line 1 column 129");
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_NE(error_of(std::string(1'000'000, '[')).find("recursion limit"), std::string::npos);
  // The reader holds a view: the text must outlive it.
  const std::string braces(200, '{');
  // The text is a named string that lives through the test; skip_value on 200 unclosed braces must
  // return false.
  json::Reader skipper(braces);
  EXPECT_FALSE(skipper.skip_value());
}

// read_u32 takes only a plain non-negative integer token: "1.0" and "1e2" are type errors, not
// converted, and 4294967296 is 2^32, one past the range. Each error quotes the token as written.
TEST(JsonReader, UnsignedIntegersRejectSignFractionExponentAndOverflow) {
  struct Case {
    std::string_view input;
    std::string_view outcome;
  };
  const Case cases[] = {
      {"0", "0"},
      {"4294967295", "4294967295"},
      {"4294967296", "invalid value: integer 4294967296 is out of range, expected an unsigned 32-bit integer at line 1 column 1"},
      {"-1", "invalid type: number -1, expected an unsigned 32-bit integer at line 1 column 1"},
      {"1.0", "invalid type: number 1.0, expected an unsigned 32-bit integer at line 1 column 1"},
      {"1e2", "invalid type: number 1e2, expected an unsigned 32-bit integer at line 1 column 1"},
      {"null", "invalid type: null, expected an unsigned 32-bit integer at line 1 column 1"},
      {"\"1\"", "invalid type: a string, expected an unsigned 32-bit integer at line 1 column 1"},
  };
  for (const auto& c : cases) {
    json::Reader reader(c.input);
    auto value = reader.read_u32();
    EXPECT_EQ(value ? std::to_string(*value) : value.error().text(), c.outcome) << c.input;
  }
  // The 64-bit reader accepts exactly UINT64_MAX and fails one beyond it.
  json::Reader big("18446744073709551615");
  EXPECT_EQ(big.read_u64().value(), UINT64_MAX);
  json::Reader too_big("18446744073709551616");
  EXPECT_FALSE(too_big.read_u64());
}

struct Pair {
  std::string name;
  std::string kind;
  uint32_t count = 0;
};

// Each entry is a key, a slot and, for "name", a third flag under which a missing "name" is an
// error. "type" and "data_type" share slot 1, so either fills kind and giving both is a duplicate.
constexpr std::array<json::Field, 4> kPairFields{{
    {"name", 0, true},
    {"type", 1},
    {"data_type", 1},
    {"count", 2},
}};

// read_record calls the lambda with the slot of each key it meets; slot 2 reaches the default and
// reads count. A failed record's error is what the caller gets, as the cases below show.
std::expected<Pair, json::Error> read_pair(json::Reader& reader) {
  Pair pair;
  RETURN_IF_ERROR(json::read_record(reader, kPairFields, [&](unsigned slot) {
    switch (slot) {
      case 0: return json::read_into(reader, pair.name);
      case 1: return json::read_into(reader, pair.kind);
      default: return json::read_into(reader, pair.count);
    }
  }));
  return pair;
}

// Error places: an unknown or duplicate field points at the start of its key (data_type starts at
// column 24), while a missing field points at the closing brace, column 12 in {"type":"x"}.
TEST(JsonRecords, KeysAreCheckedAgainstTheRecord) {
  struct Case {
    std::string_view input;
    std::string_view outcome;
  };
  const Case cases[] = {
      {R"({"name":"a","type":"int"})", "a:int:0"},
      {R"({"data_type":"int","name":"a","count":3})", "a:int:3"},
      {R"({"name":"a","nmae":1})",
       "unknown field `nmae`, expected one of `name`, `type`, `data_type`, `count` at line 1 column 13"},
      {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 13"},
      {R"({"name":"a","type":"x","data_type":"y"})", "duplicate field `data_type` at line 1 column 24"},
      {R"({"type":"x"})", "missing field `name` at line 1 column 12"},
      {R"({"name":null})", "invalid type: null, expected a string at line 1 column 9"},
      {R"([])", "invalid type: an array, expected an object at line 1 column 1"},
  };
  for (const auto& c : cases) {
    auto pair = json::read_document(c.input, read_pair);
    const std::string outcome =
        pair ? pair->name + ":" + pair->kind + ":" + std::to_string(pair->count)
             : pair.error().text();
    EXPECT_EQ(outcome, c.outcome) << c.input;
  }
}

TEST(JsonRecords, EnumerationsListTheAcceptedValues) {
  constexpr std::array<std::string_view, 2> kModes{"model", "macro"};
  json::Reader good("\"macro\"");
  // read_enum yields the index of the matching name; matching is case-sensitive, so "Model" fails
  // and the message lists every accepted value.
  EXPECT_EQ(json::read_enum(good, kModes).value(), 1u);
  json::Reader bad("\"Model\"");
  EXPECT_EQ(json::read_enum(bad, kModes).error().text(),
            "unknown variant `Model`, expected one of `model`, `macro` at line 1 column 1");
}

TEST(JsonRecords, OptionalValuesAcceptNull) {
  std::optional<std::string> text = "x";
  json::Reader null_reader("null");
  // null empties the optional instead of failing; a string then fills it again.
  ASSERT_TRUE(json::read_into(null_reader, text));
  EXPECT_FALSE(text);
  json::Reader string_reader("\"y\"");
  ASSERT_TRUE(json::read_into(string_reader, text));
  EXPECT_EQ(text, "y");
}

TEST(JsonWriter, EscapesExactlyTheRequiredCharacters) {
  std::string out;
  json::append_string(out, std::string("\"\\/\b\t\n\f\r\x01\x1f\x7f\xc3\xa9", 13));
  EXPECT_EQ(out, "\"\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f\xc3\xa9\"");
}

TEST(JsonWriter, PlacesCommasForNestedRecords) {
  std::string out;
  json::Writer writer(out);
  // The writer places commas itself, between array items and before each key after the first; each
  // call returns the writer, so calls chain.
  writer.begin_object().key("a").begin_array().number(uint64_t{1}).string("x").end_array();
  writer.key("b").begin_object().end_object().key("c").null().end_object();
  EXPECT_EQ(out, R"({"a":[1,"x"],"b":{},"c":null})");
}

TEST(JsonWriter, DoublesUseTheShortestRoundTripForm) {
  // The shortest digits that read back as the same double are used; integral values keep ".0", and
  // large exponents are written with "e+".
  const std::pair<double, std::string_view> cases[] = {
      {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}, {100.0, "100.0"}, {-2.5, "-2.5"},
      {1e300, "1e+300"}, {5e-324, "5e-324"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    json::append_number(out, value);
    EXPECT_EQ(out, text);
  }
}

}  // namespace
