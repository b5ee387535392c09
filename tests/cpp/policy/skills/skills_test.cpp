/*
 * Tests owned skill documents. Rendering appends one marker line holding a JSON ownership record,
 * parse_marker reads that record back, and skill_freshness compares a document with the expected
 * owner, identity and input fingerprint to classify it as fresh, stale, divergent, malformed,
 * unowned or missing.
 */
#include <gtest/gtest.h>

#include "policy/canonical/canonical.h"
#include "policy/skills/skills.h"

namespace {

using policy::SkillFreshness;

constexpr std::string_view kOwner = "vantrel";
constexpr std::string_view kIdentity = "vantrel-rilo";

// Unwraps the result, so a refused render fails the calling test at this point.
std::string render(std::string_view document, std::string_view inputs = "inputs") {
  return policy::render_owned_skill(kOwner, kIdentity, inputs, document).value();
}

SkillFreshness freshness(std::string_view document, std::string_view inputs = "inputs") {
  return policy::skill_freshness(document, kOwner, kIdentity, inputs);
}

std::string marker_with(std::string_view json) {
  return std::string(policy::kSkillMarkerPrefix) + std::string(json) +
         std::string(policy::kSkillMarkerSuffix);
}

TEST(OwnedSkills, RenderingAppendsOneMarkerLine) {
  const std::string empty = render("");
  // The empty document gains a line feed before the marker, so the marker always sits on its own
  // line; the JSON keys come in sorted order and carry schema 2.
  ASSERT_TRUE(empty.starts_with("\n<!-- orvik-policy-skill-owner: {\"content_fingerprint\":\""));
  EXPECT_TRUE(empty.ends_with(
      "\",\"identity\":\"vantrel-rilo\",\"input_fingerprint\":\"inputs\",\"owner\":\"vantrel\","
      "\"schema\":2} -->\n"));
  const std::string body = render("# Skill\nno trailing line feed");
  EXPECT_TRUE(body.starts_with("# Skill\nno trailing line feed\n<!-- "));
  // A document already ending in a line feed gets no second one.
  EXPECT_EQ(render("a\n").find("a\n<!-- "), 0u);
}

// The stored fingerprint is taken over the rendered document with its own field blank, so a
// checker can blank the field again and recompute it.
TEST(OwnedSkills, ContentFingerprintCoversTheDocumentWithAnEmptyFingerprintField) {
  const std::string rendered = render("text");
  const std::string provisional =
      "text\n" + marker_with(R"({"content_fingerprint":"","identity":"vantrel-rilo",)"
                             R"("input_fingerprint":"inputs","owner":"vantrel","schema":2})") +
      "\n";
  const auto parsed = policy::parse_marker(rendered);
  ASSERT_TRUE(parsed && parsed->ownership);
  EXPECT_EQ(parsed->ownership->content_fingerprint, policy::fingerprint_bytes(provisional));
}

TEST(OwnedSkills, FreshnessStates) {
  const std::string rendered = render("# Skill\nbody\n");
  std::string edited = rendered;
  // Changes a character of the body above the marker, leaving the marker itself intact.
  edited[2] = 'X';
  std::string crlf = rendered;
  // Puts a carriage return before the final line feed, which still parses but no longer matches
  // the fingerprint.
  crlf.insert(crlf.size() - 1, "\r");
  const std::string legacy =
      "doc\n" + marker_with(R"({"content_fingerprint":"c","identity":"i","input_fingerprint":"f","schema":1})") + "\n";
  const std::string foreign = policy::render_owned_skill("someone", kIdentity, "inputs", "doc").value();
  // Malformed covers a missing, doubled or unparsable marker, an unknown schema, an extra key and
  // a blank owner, while a schema-1 marker without an owner or a marker with another owner is
  // Unowned rather than Malformed.
  const struct {
    std::string_view name;
    std::string document;
    std::string_view inputs;
    SkillFreshness expected;
  } cases[] = {
      {"unedited", rendered, "inputs", SkillFreshness::Fresh},
      {"other inputs", rendered, "changed", SkillFreshness::Stale},
      {"edited outside the marker", edited, "inputs", SkillFreshness::Divergent},
      {"marker line ending in CR", crlf, "inputs", SkillFreshness::Divergent},
      {"no marker", "# Skill\n", "inputs", SkillFreshness::Malformed},
      {"two markers", rendered + rendered, "inputs", SkillFreshness::Malformed},
      {"marker not JSON", "x\n" + marker_with("{nope") + "\n", "inputs", SkillFreshness::Malformed},
      {"schema 3", "x\n" + marker_with(R"({"schema":3})") + "\n", "inputs", SkillFreshness::Malformed},
      {"34 characters", "x\n<!-- orvik-policy-skill-owner: -->\n", "inputs", SkillFreshness::Malformed},
      {"extra key", "x\n" + marker_with(R"({"content_fingerprint":"c","identity":"i","input_fingerprint":"f","owner":"vantrel","schema":2,"x":1})") + "\n", "inputs", SkillFreshness::Malformed},
      {"blank owner", "x\n" + marker_with(R"({"content_fingerprint":"c","identity":"i","input_fingerprint":"f","owner":" ","schema":2})") + "\n", "inputs", SkillFreshness::Malformed},
      {"legacy marker", legacy, "inputs", SkillFreshness::Unowned},
      {"other owner", foreign, "inputs", SkillFreshness::Unowned},
  };
  for (const auto& c : cases) EXPECT_EQ(freshness(c.document, c.inputs), c.expected) << c.name;
  // A document that does not exist is Missing, checked before anything is parsed.
  EXPECT_EQ(policy::skill_freshness(std::nullopt, kOwner, kIdentity, "inputs"),
            SkillFreshness::Missing);
}

// Windows line endings still yield a marker, with the line's trailing carriage return stripped.
TEST(OwnedSkills, MarkerLineWithCarriageReturnIsRecognised) {
  const std::string document =
      "x\r\n" + marker_with(R"({"content_fingerprint":"c","identity":"i","input_fingerprint":"f","owner":"o","schema":2})") + "\r\n";
  const auto parsed = policy::parse_marker(document);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->line.ends_with("\r"));
}

// An input fingerprint of only a space counts as empty, and content that already holds a marker
// prefix, broken or from an earlier render, is refused rather than marked twice.
TEST(OwnedSkills, RenderingRejectsBadInput) {
  const auto message = [](std::string_view owner, std::string_view inputs, std::string_view doc) {
    auto result = policy::render_owned_skill(owner, kIdentity, inputs, doc);
    return result ? std::string("ok") : result.error().display();
  };
  EXPECT_EQ(message(kOwner, " ", "doc"),
            "skill owner, identity, and input fingerprint must be non-empty");
  EXPECT_EQ(message("", "inputs", "doc"),
            "skill owner, identity, and input fingerprint must be non-empty");
  EXPECT_EQ(message(kOwner, "inputs", "a\n<!-- orvik-policy-skill-owner: broken\n"),
            "generated skill content already contains an ownership marker");
  EXPECT_EQ(message(kOwner, "inputs", render("doc")),
            "generated skill content already contains an ownership marker");
}

}  // namespace
