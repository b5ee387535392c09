// The string writer copies plain runs 16 bytes at a time; these tests hold it to a
// byte-by-byte statement of the escaping rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "json/kept_string.h"
#include "json/reader.h"
#include "json/writer.h"
#include "json/written_string.h"

namespace {

std::string reference(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string written(std::string_view text) {
  std::string out = "prefix";
  json::append_string(out, text);
  EXPECT_TRUE(out.starts_with("prefix"));
  return out.substr(6);
}

TEST(JsonStringEscape, EveryByteValue) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  // Each byte passes through both the 16-byte scan and the tail loop.
  EXPECT_EQ(written(all + all.substr(0, 7)), reference(all + all.substr(0, 7)));
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(written(one), reference(one)) << byte;
  }
}

TEST(JsonStringEscape, SpecialsAtEveryOffsetOfAChunk) {
  for (const char special : {'"', '\\', '\n', '\x01', '\x1f'}) {
    for (size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text[at] = special;
      text += "\xc3\xa9\x7f/ \t";
      EXPECT_EQ(written(text), reference(text)) << int(special) << " at " << at;
    }
  }
}

TEST(JsonStringEscape, PseudoRandomTexts) {
  uint64_t state = 7;
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const size_t length = static_cast<size_t>(round) * 3;
    for (size_t i = 0; i < length; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // Mostly plain text with a fair share of bytes that need escaping.
      const unsigned pick = static_cast<unsigned>(state >> 56);
      text.push_back(pick < 200 ? static_cast<char>('a' + pick % 26) : static_cast<char>(pick));
    }
    ASSERT_EQ(written(text), reference(text)) << round;
  }
}

}  // namespace

// A string read from JSON keeps its JSON exactly when writing the string gives those
// very bytes; the view then stands in for the writer. Every escape the writer would not
// use must cost the kept JSON, or a copied view would change what is fingerprinted.
TEST(JsonKeptString, KeptExactlyWhenTheWriterWritesTheSameBytes) {
  const struct {
    std::string_view json;
    bool kept;
  } cases[] = {
      {R"("plain text")", true},
      {R"("")", true},
      {R"("select\n  \"a\" from t\twhere x = '\\'")", true},
      {R"("\b\f\r\u0000\u0001\u001f\u007f")", false},  // \u007f: DEL is written as is
      {R"("\u0000\u001f\u000b")", true},
      {R"("\u001F")", false},                  // uppercase hex
      {R"("\u000a")", false},                  // has a short escape
      {R"("a\/b")", false},                    // the writer leaves / as is
      {R"("\u0041")", false},
      {R"("\u00e9 and \ud83d\ude00")", false},
      {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", true},  // UTF-8 is written as is
      {R"("ends with \/")", false},
  };
  for (const auto& c : cases) {
    json::Reader reader(c.json);
    const auto checked = reader.check_string();
    ASSERT_TRUE(checked.has_value()) << c.json;
    EXPECT_EQ(*checked, c.json);
    EXPECT_EQ(reader.string_as_written(), c.kept) << c.json;
    json::Reader again(c.json);
    const std::string text = *again.read_string();
    EXPECT_EQ(written(text) == c.json, c.kept) << c.json;
    // A KeptString keeps the JSON exactly then, and decodes the same text when asked.
    json::KeptString kept_string;
    json::Reader third(c.json);
    ASSERT_TRUE(read_into(third, kept_string)) << c.json;
    EXPECT_EQ(kept_string.json(), c.kept ? c.json : "") << c.json;
    if (c.kept) {
      EXPECT_EQ(kept_string.json().data(), c.json.data()) << "a view of the document";
    }
    EXPECT_EQ(kept_string.text(), text) << c.json;
    std::string out;
    json::Writer writer(out);
    json::write_json(writer, kept_string, json::KeyOrder::Declared);
    EXPECT_EQ(out, written(text)) << c.json;
  }
}

// A KeptString checks its JSON when it is read, before any text is asked for: a fault
// is the same error, at the same place, as reading the string would give.
TEST(JsonKeptString, FaultsAreFoundWhenRead) {
  for (const std::string_view json :
       {R"("abc)", "\"a\tb\"", R"("\x")", R"("\n\ud800")", R"("\udc00")", "\"\\n\xff\"",
        R"("\u12")", R"("\)", "17"}) {
    json::Reader as_string(json);
    const auto expected = as_string.read_string();
    ASSERT_FALSE(expected) << json;
    json::Reader as_kept(json);
    json::KeptString kept;
    const auto read = read_into(as_kept, kept);
    ASSERT_FALSE(read) << json;
    EXPECT_EQ(read.error().text(), expected.error().text()) << json;
  }
}

// Reading a second string after one that was not kept starts afresh.
TEST(JsonKeptString, EachStringIsJudgedByItself) {
  const std::string_view document = R"(["a\/b","c\nd"])";
  json::Reader reader(document);
  ASSERT_TRUE(reader.begin_array());
  ASSERT_TRUE(*reader.next_element());
  ASSERT_TRUE(reader.check_string());
  EXPECT_FALSE(reader.string_as_written());
  ASSERT_TRUE(*reader.next_element());
  EXPECT_EQ(*reader.check_string(), R"("c\nd")");
  EXPECT_TRUE(reader.string_as_written());
}

// A text let go is decoded again from the kept JSON; one without kept JSON stays.
TEST(JsonKeptString, TextLetGoComesBackFromItsJson) {
  for (const std::string_view json : {R"("a\nb \"c\"")", R"("a\/b")"}) {
    json::Reader reader(json);
    json::KeptString kept;
    ASSERT_TRUE(read_into(reader, kept)) << json;
    const std::string first = kept.text();
    kept.let_text_go();
    EXPECT_EQ(kept.text(), first) << json;
    kept.let_text_go();
    kept.let_text_go();
    EXPECT_EQ(kept, first) << json;
  }
  json::KeptString assigned = std::string("made in code");
  assigned.let_text_go();
  EXPECT_EQ(assigned, "made in code");
}

// Written strings decode to what was written: every escape the writer uses, at every
// offset of a chunk, in texts long and short, after other bytes in the output.
TEST(JsonWrittenString, DecodesWhatTheWriterWrote) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  std::vector<std::string> texts = {"", "plain", all, all + all.substr(0, 40)};
  for (const char special : {'"', '\\', '\n', '\t', '\b', '\f', '\r', '\x01', '\x1f', '\0'}) {
    for (size_t length = 1; length <= 40; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text[at] = special;
        if (at + 3 < length) text[at + 3] = '\n';  // a second escape soon after
        texts.push_back(std::move(text));
      }
    }
  }
  for (const std::string& text : texts) {
    const std::string json = written(text);
    std::string out = "before";
    json::append_written_string(json, out);
    EXPECT_EQ(out, "before" + text) << json;
  }
}
