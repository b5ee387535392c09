#include "policy/files/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_tree.h"

namespace {

using policy::FileError;
using policy::RegularFile;
using policy::UniqueFd;

void append(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// The end of a file is learnt from a short read that reaches the size the file had when
// opened; a file that grew after it was opened is still read to its new end, whole or
// streamed, in chunks smaller and larger than what it grew by.
TEST(RegularFile, FileThatGrewAfterOpeningIsReadToItsNewEnd) {
  TempTree tree;
  const std::string start = "select 1";
  const std::string grown = start + std::string(5000, 'x');
  for (const size_t chunk : {size_t{3}, size_t{4096}, size_t{64 * 1024}}) {
    tree.write("f.sql", start);
    auto file = RegularFile::open(tree.at("f.sql").native());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), start.size());
    append(tree.at("f.sql"), grown.substr(start.size()));
    std::vector<char> buffer(chunk);
    std::string read;
    for (;;) {
      auto got = file->read_some(buffer);
      ASSERT_TRUE(got);
      if (*got == 0) break;
      read.append(buffer.data(), *got);
    }
    EXPECT_EQ(read, grown) << chunk;
  }
  for (const size_t reused : {size_t{0}, size_t{16}, size_t{1 << 16}}) {
    tree.write("f.sql", start);
    auto file = RegularFile::open(tree.at("f.sql").native());
    ASSERT_TRUE(file);
    append(tree.at("f.sql"), grown.substr(start.size()));
    std::string buffer(reused, '\0');
    auto read = file->read_all(1 << 20, buffer);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, grown) << reused;
    // Growing past the bound is refused like a file that was too large when opened.
    tree.write("f.sql", start);
    file = RegularFile::open(tree.at("f.sql").native());
    ASSERT_TRUE(file);
    append(tree.at("f.sql"), grown.substr(start.size()));
    auto bounded = file->read_all(grown.size() - 1, buffer);
    ASSERT_FALSE(bounded);
    EXPECT_EQ(bounded.error().kind, FileError::Kind::TooLarge);
  }
}

// A name is looked up in the open directory given, not in the working directory.
TEST(RegularFile, OpensNamesRelativeToAnOpenDirectory) {
  TempTree tree;
  tree.write("models/a.sql", "select 1");
  tree.mkdir("models/sub");
  const UniqueFd directory(::open(tree.at("models").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(directory.is_open());
  std::string buffer;
  auto file = RegularFile::open_at(directory.get(), "a.sql");
  ASSERT_TRUE(file);
  auto text = file->read_all(1024, buffer);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "select 1");

  struct Case {
    std::string name;
    std::string error;
    bool not_found;
  };
  const Case cases[] = {
      {"models/a.sql", "No such file or directory", true},
      {"sub", "Is a directory", false},
      {std::string("a.sql\0b", 7), "file name contains a NUL byte", false},
  };
  for (const Case& c : cases) {
    auto failed = RegularFile::open_at(directory.get(), c.name);
    ASSERT_FALSE(failed) << c.name;
    EXPECT_EQ(failed.error().text(), c.error) << c.name;
    EXPECT_EQ(failed.error().not_found(), c.not_found) << c.name;
  }
}

}  // namespace
