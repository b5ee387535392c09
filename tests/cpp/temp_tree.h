// A temporary directory tree per test, removed afterwards; the files a test writes and
// reads in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

class TempTree {
 public:
  // `prefix` starts the directory's name, to tell whose directory is left behind.
  explicit TempTree(std::string_view prefix = "rilo-test") {
    std::string name =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    root_ = name;
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string dir() const { return root_.string(); }
  std::filesystem::path at(std::string_view relative) const { return root_ / relative; }

  // Writes a file, creating its parent directories.
  void write(std::string_view relative, std::string_view content) const {
    const auto path = at(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  void mkdir(std::string_view relative) const { std::filesystem::create_directories(at(relative)); }
  // A symbolic link at `relative` whose target text is `target`, as given.
  void link(std::string_view relative, std::string_view target) const {
    std::filesystem::create_directories(at(relative).parent_path());
    std::filesystem::create_symlink(target, at(relative));
  }
  std::string read(std::string_view relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path root_;
};
