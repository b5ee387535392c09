// Random globs checked against a translation to std::regex written independently of the
// matcher: the translation works on whole path parts, the matcher on single characters.
// Each case is also run through the long-pattern engine (by adding a never-matching
// alternative of 70 characters) and with `a` spelled as the two-byte `é`.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "glob/glob.h"

namespace {

struct Atom {
  const char* glob;
  const char* default_regex;
  const char* repository_regex;
};

constexpr Atom kAtoms[] = {
    {"a", "a", "a"},
    {"b", "b", "b"},
    {"*", ".*", "[^/]*"},
    {"?", ".", "[^/]"},
    {"[ab]", "[ab]", "[ab]"},
    {"[!a]", "[^a]", "[^a/]"},
    {"{a,b*}", "(?:a|b.*)", "(?:a|b[^/]*)"},
    {"{a,}", "(?:a)", "(?:a)"},
};

struct Translated {
  std::string glob;
  std::string regex;
};

// A pattern is a list of parts joined by `/`; a part is either `**` or one to three atoms.
Translated random_pattern(std::mt19937& random, bool repository) {
  std::uniform_int_distribution<int> part_count(1, 4);
  std::uniform_int_distribution<int> atom_count(1, 3);
  std::uniform_int_distribution<size_t> atom_pick(0, std::size(kAtoms) - 1);
  std::bernoulli_distribution globstar(0.3);

  const int parts = part_count(random);
  Translated out;
  for (int i = 0; i < parts; ++i) {
    const bool last = i + 1 == parts;
    if (globstar(random)) {
      out.glob += last ? "**" : "**/";
      out.regex += last ? ".*" : "(?:.*/)?";
      continue;
    }
    const Atom* previous = nullptr;
    for (int k = atom_count(random); k > 0; --k) {
      const Atom* atom = &kAtoms[atom_pick(random)];
      // Two `*` atoms side by side would spell `**`, which has a meaning of its own.
      while (previous == &kAtoms[2] && atom == &kAtoms[2]) atom = &kAtoms[atom_pick(random)];
      previous = atom;
      out.glob += atom->glob;
      out.regex += repository ? atom->repository_regex : atom->default_regex;
    }
    if (!last) {
      out.glob += "/";
      out.regex += "/";
    }
  }
  return out;
}

std::string random_path(std::mt19937& random) {
  static constexpr char kAlphabet[] = {'a', 'b', '/'};
  std::uniform_int_distribution<int> length(0, 7);
  std::uniform_int_distribution<size_t> pick(0, 2);
  std::string path;
  for (int i = length(random); i > 0; --i) path += kAlphabet[pick(random)];
  return path;
}

std::string with_a_as_e_acute(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == 'a' ? std::string("\xc3\xa9") : std::string(1, c);
  return out;
}

std::vector<glob::Glob> variants(const std::string& pattern, const glob::Options& options) {
  std::vector<glob::Glob> globs;
  for (const std::string& text : {pattern, with_a_as_e_acute(pattern)}) {
    for (const std::string& spelled : {text, "{" + text + "," + std::string(70, 'c') + "}"}) {
      auto compiled = glob::Glob::compile(spelled, options);
      EXPECT_TRUE(compiled.has_value()) << spelled;
      if (compiled) globs.push_back(std::move(*compiled));
    }
  }
  return globs;
}

void check_random_patterns(const glob::Options& options, bool repository, unsigned seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 400; ++round) {
    const Translated pattern = random_pattern(random, repository);
    const std::vector<glob::Glob> globs = variants(pattern.glob, options);
    ASSERT_EQ(globs.size(), 4u);
    const std::regex reference(pattern.regex, std::regex::ECMAScript);
    for (int p = 0; p < 40; ++p) {
      const std::string path = random_path(random);
      const bool expected = std::regex_match(path, reference);
      for (size_t v = 0; v < globs.size(); ++v) {
        const std::string spelled = v < 2 ? path : with_a_as_e_acute(path);
        ASSERT_EQ(globs[v].is_match(spelled), expected)
            << "glob " << globs[v].pattern() << " regex " << pattern.regex << " path " << spelled;
      }
    }
  }
}

TEST(GlobDifferential, DefaultModeAgreesWithReference) {
  check_random_patterns(glob::kDefaultOptions, false, 20240601);
}

TEST(GlobDifferential, RepositoryModeAgreesWithReference) {
  check_random_patterns(glob::kRepositoryPathOptions, true, 20240602);
}

}  // namespace
