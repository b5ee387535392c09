/*
 * Tests the cache helpers. cache_path names an entry by the SHA-256 hex digest of the input path's
 * bytes plus ".json". temporary_cache_path builds a sibling ".tmp" name from a process, thread and
 * nanosecond stamp, and cache_error wraps a system error as a Cache lifecycle error. The envelope
 * tests write a value through cache_envelope as canonical JSON with identity, schema and value
 * keys. They read it back strictly through read_cache_envelope, and is_current decides whether the
 * head read back matches the schema and identity expected.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "base/pass_error.h"
#include "json/fields.h"
#include "policy/cache/cache.h"
#include "policy/cache/cache_envelope.h"
#include "policy/canonical/digest.h"

namespace {

namespace fs = std::filesystem;

TEST(CachePath, NamesTheFileByTheDigestOfTheUtf8Path) {
  EXPECT_EQ(policy::cache_path("/p/target/rilo-cache", "models/a.sql"),
            fs::path("/p/target/rilo-cache") / (policy::sha256_hex("models/a.sql") + ".json"));
  // "é" composed and decomposed: different bytes, so different files.
  const fs::path composed = policy::cache_path("c", "models/\xc3\xa9.sql");
  // The digest covers the raw bytes without any Unicode normalisation, so the two spellings give
  // two different names.
  const fs::path decomposed = policy::cache_path("c", "models/e\xcc\x81.sql");
  EXPECT_NE(composed, decomposed);
  // The name is 64 hex digits of the digest plus the five characters of ".json".
  EXPECT_EQ(composed.filename().string().size(), 64u + 5u);
}

TEST(TemporaryCachePath, ReplacesTheExtensionNextToTheFinalFile) {
  // A fixed stamp makes the name predictable: process id, thread id and nanoseconds joined by
  // dashes, replacing the extension.
  const policy::TemporaryStamp stamp{.process_id = 41, .thread_id = 7, .nanoseconds = 1234};
  EXPECT_EQ(policy::temporary_cache_path("/c/abc.json", stamp), fs::path("/c/abc.41-7-1234.tmp"));
  // A path with no extension gets the same temporary name as one ending in ".json".
  EXPECT_EQ(policy::temporary_cache_path("/c/abc", stamp), fs::path("/c/abc.41-7-1234.tmp"));
}

TEST(TemporaryCachePath, IsUniquePerProcessAndThread) {
  const fs::path final_path = "/c/abc.json";
  const policy::TemporaryStamp here = policy::current_temporary_stamp();
  EXPECT_EQ(here.process_id, static_cast<uint64_t>(::getpid()));
  EXPECT_GT(here.nanoseconds, 0u);
  policy::TemporaryStamp there;
  // The stamp is taken on a second thread to show that the thread ids differ. Because the thread
  // id is part of the name, two threads of one process get different temporary names.
  std::thread([&] { there = policy::current_temporary_stamp(); }).join();
  EXPECT_NE(here.thread_id, there.thread_id);

  // The one-argument overload stamps the name with the current process and thread. The result
  // stays in the final file's directory and starts with its stem and the process id.
  const fs::path temporary = policy::temporary_cache_path(final_path);
  EXPECT_EQ(temporary.parent_path(), final_path.parent_path());
  EXPECT_TRUE(temporary.filename().string().starts_with("abc." + std::to_string(::getpid()) + "-"));
  EXPECT_EQ(temporary.extension(), ".tmp");
}

TEST(CacheError, NamesThePathAndTheSystemError) {
  const auto error =
      policy::cache_error("/c/abc.json", std::make_error_code(std::errc::no_such_file_or_directory));
  // The display joins the prefix, the path and the system error's message text.
  EXPECT_EQ(error.display(), "cache operation failed: /c/abc.json: No such file or directory");
  EXPECT_NE(error.get_if<policy::LifecycleError::Cache>(), nullptr);
}

// Reads an envelope whose value is a list of unsigned 32-bit numbers and copies the head out if
// asked. ASSIGN_OR_RETURN passes back any error from the envelope or from the value reader.
std::expected<std::vector<uint32_t>, json::Error> numbers(std::string_view text,
                                                          policy::CacheEnvelopeHead* head = nullptr) {
  std::vector<uint32_t> value;
  const auto read_numbers = [&](json::Reader& reader) {
    return json::read_list(reader, value, [](json::Reader& r) { return r.read_u32(); });
  };
  ASSIGN_OR_RETURN(const policy::CacheEnvelopeHead read,
                   policy::read_cache_envelope(text, read_numbers));
  if (head) *head = read;
  return value;
}

TEST(CacheEnvelope, WritesCanonicalTextAndReadsItBack) {
  const std::string text =
      policy::cache_envelope("id \"\xc3\xa9\"", [](std::string& out) { out += "[3,1]"; });
  // Keys come out sorted, the quotes in the identity are escaped, and the value text is spliced in
  // as written.
  EXPECT_EQ(text, "{\"identity\":\"id \\\"\xc3\xa9\\\"\",\"schema\":1,\"value\":[3,1]}");
  policy::CacheEnvelopeHead head;
  auto value = numbers(text, &head);
  ASSERT_TRUE(value.has_value()) << value.error().text();
  EXPECT_EQ(*value, (std::vector<uint32_t>{3, 1}));
  EXPECT_EQ(head.identity, "id \"\xc3\xa9\"");
  EXPECT_TRUE(policy::is_current(head, "id \"\xc3\xa9\""));
}

TEST(CacheEnvelope, OnlyTheSameSchemaAndIdentityAreCurrent) {
  EXPECT_TRUE(policy::is_current({.schema = 1, .identity = "abc"}, "abc"));
  EXPECT_FALSE(policy::is_current({.schema = 1, .identity = "abc"}, "ABC"));
  EXPECT_FALSE(policy::is_current({.schema = 1, .identity = "abc"}, "abc "));
  // A different schema is not current even with the same identity. The identity compares exactly,
  // with no case folding or trimming.
  EXPECT_FALSE(policy::is_current({.schema = 2, .identity = "abc"}, "abc"));
}

TEST(CacheEnvelope, ReadingIsStrict) {
  struct Case {
    const char* text;
    bool reads;
  };
  // Key order, surrounding whitespace and the schema number are free. Each of the three keys must
  // appear exactly once, with no extra key, no trailing text, the right types and a non-negative
  // schema. A missing closing brace also fails.
  const std::vector<Case> cases = {
      {R"({"identity":"i","schema":1,"value":[]})", true},
      {R"( {"value":[2],"schema":7,"identity":"i"} )", true},
      {"null", false},
      {"", false},
      {R"({"schema":1,"value":[]})", false},
      {R"({"identity":"i","value":[]})", false},
      {R"({"identity":"i","schema":1})", false},
      {R"({"identity":"i","schema":1,"value":[],"extra":0})", false},
      {R"({"identity":"i","identity":"j","schema":1,"value":[]})", false},
      {R"({"identity":"i","schema":1,"value":[]}x)", false},
      {R"({"identity":"i","schema":1,"value":[]})" "{}", false},
      {R"({"identity":1,"schema":1,"value":[]})", false},
      {R"({"identity":"i","schema":"1","value":[]})", false},
      {R"({"identity":"i","schema":-1,"value":[]})", false},
      {R"({"identity":"i","schema":1,"value":["x"]})", false},  // the caller's reader fails
      {R"({"identity":"i","schema":1,"value":[])", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numbers(c.text).has_value(), c.reads) << c.text;
  }
}

}  // namespace
