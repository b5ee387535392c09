// A temporary project directory per test, removed afterwards.
#pragma once

#include <stdlib.h>

#include <stdexcept>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class ProjectDir {
 public:
  ProjectDir() {
    std::string name = (std::filesystem::temp_directory_path() / "rilo-config-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~ProjectDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ProjectDir(const ProjectDir&) = delete;
  ProjectDir& operator=(const ProjectDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path project_file() const { return path_ / "vantrel_project.toml"; }

  void write_project_file(std::string_view text) const {
    std::ofstream out(project_file(), std::ios::binary);
    out << text;
  }

 private:
  std::filesystem::path path_;
};
