// The string writer copies plain runs 16 bytes at a time; these tests hold it to a
// byte-by-byte statement of the escaping rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/writer.h"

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
