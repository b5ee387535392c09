// A temporary project directory per test, removed afterwards.
#pragma once

#include <filesystem>
#include <string_view>

#include "temp_tree.h"

class ProjectDir : public TempTree {
 public:
  ProjectDir() : TempTree("rilo-config") {}

  const std::filesystem::path& path() const { return root(); }
  // project_file and write_project_file both resolve kProjectFile against the TempTree root, so
  // the path project_file returns names exactly the file that write_project_file writes.
  std::filesystem::path project_file() const { return at(kProjectFile); }
  void write_project_file(std::string_view text) const { write(kProjectFile, text); }

 private:
  static constexpr std::string_view kProjectFile = "vantrel_project.toml";
};
