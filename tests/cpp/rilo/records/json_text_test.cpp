/*
 * Checks that append_json_text escapes text exactly as json::append_string does, across every byte
 * value, special characters at each offset of a 40-byte run and 500 pseudo-random texts, and that
 * write_text lets json::Writer place commas correctly.
 */
#include "rilo/records/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rilo {
namespace {

std::string reference(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

// Writing after a six-byte prefix catches output that overwrites rather than appends; substr(6)
// then drops that prefix before comparing.
std::string fast(std::string_view text) {
  std::string out = "prefix";
  append_json_text(out, text);
  EXPECT_TRUE(out.starts_with("prefix"));
  return out.substr(6);
}

TEST(JsonText, EveryByteValueEscapesLikeTheJsonWriter) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  // Twice, so each byte is seen by both the 16-byte scan and the tail loop.
  EXPECT_EQ(fast(all + all.substr(0, 7)), reference(all + all.substr(0, 7)));
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(fast(one), reference(one)) << byte;
  }
}

TEST(JsonText, SpecialsAtEveryOffsetOfAChunk) {
  for (const char special : {'"', '\\', '\n', '\x01', '\x1f'}) {
    // Forty filler bytes span two 16-byte chunks plus an eight-byte tail, so each special lands at
    // every position of both chunks and the tail; the suffix adds non-ASCII bytes, DEL, slash,
    // space and tab after it.
    for (size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text[at] = special;
      text += "é\x7f/ \t";
      EXPECT_EQ(fast(text), reference(text)) << int(special) << " at " << at;
    }
  }
}

TEST(JsonText, PseudoRandomTexts) {
  uint64_t state = 7;
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const size_t length = static_cast<size_t>(round) * 3;
    for (size_t i = 0; i < length; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // Mostly plain text with a fair share of bytes that need escaping.
      const unsigned pick = static_cast<unsigned>(state >> 56);
      // Picks 0 to 199 become lowercase letters; picks 200 to 255 are pushed as raw high bytes.
      text.push_back(pick < 200 ? static_cast<char>('a' + pick % 26) : static_cast<char>(pick));
    }
    ASSERT_EQ(fast(text), reference(text)) << round;
  }
}

TEST(JsonText, WriterPlacesCommasAroundLongTexts) {
  std::string out;
  json::Writer writer(out);
  const std::string sql(100, 'x');
  writer.begin_object().key("a");
  // The comma written before "b" shows the writer still counted the 100-character text from
  // write_text as an object value.
  write_text(writer, sql);
  writer.key("b");
  write_text(writer, "short");
  writer.end_object();
  EXPECT_EQ(out, R"({"a":")" + sql + R"(","b":"short"})");
}

}  // namespace
}  // namespace rilo
