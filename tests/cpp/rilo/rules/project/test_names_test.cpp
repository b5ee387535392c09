#include "rilo/rules/project/test_names.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <optional>
#include <string>
#include <vector>

#include "rilo/rules/project/unicode_text.h"

namespace {

using rilo::project::slug;

TEST(Slug, LowerCasesAndKeepsLettersAndDigits) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"Order Items--Daily", "order_items_daily"},
      {"   ", ""},
      {"", ""},
      {"--a--", "a"},
      {"a1 2b", "a1_2b"},
      {"ÄPFEL Straße", "äpfel_straße"},
      // Lower-casing, not case folding: capital sharp s becomes ß, never "ss".
      {"ẞ", "ß"},
      {"GROẞE Zahl", "große_zahl"},
      // Full lower-casing turns İ into i and a combining dot, which is no letter.
      {"İstanbul", "i_stanbul"},
      // Final sigma in context.
      {"ΟΔΟΣ", "οδος"},
      {"ΣΑΣ ΣΑΣ", "σας_σας"},
      // Letters of every script, with the vowel signs that belong to their words.
      {"हिंदी नमूना", "हिंदी_नमूना"},
      {"日本語テスト", "日本語テスト"},
      {"Ⅻ Kings", "ⅻ_kings"},
      // Decimal digits of any script count; superscripts and fractions do not.
      {"٣ apples", "٣_apples"},
      {"x² ½", "x"},
      {"emoji 🎉 party", "emoji_party"},
      {"a\u00a0b\u200bc", "a_b_c"},
      {"tab\tand\nnewline", "tab_and_newline"},
  };
  for (const Case& c : cases) EXPECT_EQ(slug(c.text), c.expected) << c.text;
}

// ASCII text takes a shorter road than the rest; a trailing "é" sends the same text
// through ICU, and both must agree on every ASCII character.
TEST(Slug, AsciiAgreesWithTheUnicodePath) {
  for (int c = 0; c < 0x80; ++c) {
    const std::string text = std::string("x") + static_cast<char>(c) + "Y";
    const std::string through_icu = slug(text + "\u00e9");
    ASSERT_TRUE(through_icu.ends_with("\u00e9")) << c;
    EXPECT_EQ(slug(text), through_icu.substr(0, through_icu.size() - 2)) << c;
  }
}

TEST(Slug, IgnoresTheDefaultLocale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string before = uloc_getDefault();
  uloc_setDefault("tr_TR", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  // Not ASCII, so the text goes through ICU, where a Turkish locale would give "tıtle".
  const std::string lowered = slug("TITLE \u00c9");
  uloc_setDefault(before.c_str(), &status);
  EXPECT_EQ(lowered, "title_\u00e9");
}

TEST(TestNames, Generic) {
  struct Case {
    std::string text;
    bool generic;
  };
  const Case cases[] = {
      {"works", true},     {"Works!", true},        {"test", true},     {"TEST", true},
      {"case", true},      {"basic", true},         {"scenario", true}, {"case_12", true},
      {"Case 12", true},   {"CASE-3", true},        {"case_", true},    {"case_study", false},
      {"case_12a", false}, {"case_١٢", false},      {"", false},        {"   ", false},
      {"testing", false},  {"computes_totals", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rilo::project::generic(c.text), c.generic) << c.text;
}

TEST(TestNames, CanonicalIdentity) {
  struct Case {
    std::string text;
    bool canonical;
  };
  const Case cases[] = {
      {"order_totals", true}, {"a", true},       {"a1", true},      {"a__b", true},
      {"Orders", false},      {"orders_", false}, {"1orders", false}, {"order-totals", false},
      {"", false},            {"é", false},      {"_a", false},     {"a b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rilo::project::canonical_identity(c.text), c.canonical) << c.text;
  }
}

TEST(TestNames, StructuredName) {
  struct Case {
    std::string text;
    std::vector<std::string_view> subjects;
    std::optional<std::pair<std::string, std::string>> expected;
  };
  using P = std::pair<std::string, std::string>;
  const Case cases[] = {
      {"orders__totals", {}, P{"orders", "totals"}},
      {"orders", {}, std::nullopt},
      {"orders__", {}, std::nullopt},
      {"__totals", {}, std::nullopt},
      {" orders __ totals ", {}, P{"orders", "totals"}},
      {"sales__orders__totals", {}, P{"sales", "orders__totals"}},
      {"sales__orders__totals", {"sales__orders"}, P{"sales__orders", "totals"}},
      {"sales__orders__totals", {"sales", "sales__orders"}, P{"sales__orders", "totals"}},
      {"sales__orders__totals", {"sales__orders", "sales"}, P{"sales__orders", "totals"}},
      {"sales__orders__totals", {"other"}, P{"sales", "orders__totals"}},
      // A subject needs a character after its "__"; otherwise the first "__" splits.
      {"a__b", {"a__b"}, P{"a", "b"}},
      {"orders__", {"orders"}, std::nullopt},
      // A matched subject is final even when its behaviour trims to nothing.
      {"x__y__ ", {"x__y"}, std::nullopt},
      {"ünï__côdé", {}, P{"ünï", "côdé"}},
  };
  for (const Case& c : cases) {
    const auto name = rilo::project::structured_name(c.text, c.subjects);
    std::optional<P> got;
    if (name) got = P{std::string(name->subject), std::string(name->behavior)};
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

}  // namespace
