// Requests for the project passes and their faults in a comparable, printable form.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../selected_codes_fixture.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace project_test {

using rules_test::selected_codes;

// A project fault without its position, which is always (1, 1).
struct Reported {
  std::string code;
  std::string path;
  std::string message;
  std::string remediation;

  // Member-wise comparison of all four strings, so a mismatch in any field fails an EXPECT_EQ.
  friend bool operator==(const Reported&, const Reported&) = default;
  // Puts each field on its own indented line, so gtest's printout of two vectors lines up fault by
  // fault.
  friend std::ostream& operator<<(std::ostream& out, const Reported& r) {
    return out << "\n  " << r.code << " " << r.path << "\n    " << r.message << "\n    "
               << r.remediation;
  }
};

// Each fault's fields become owning strings. The position check runs per fault with its message
// attached, so a stray line or column names the fault that carries it.
inline std::vector<Reported> reported(const std::vector<rilo::Fault>& faults) {
  std::vector<Reported> out;
  for (const rilo::Fault& fault : faults) {
    EXPECT_EQ(fault.line, 1u) << fault.message;
    EXPECT_EQ(fault.column, 1u) << fault.message;
    out.push_back({std::string(fault.code), std::string(fault.path), std::string(fault.message),
                   std::string(fault.remediation)});
  }
  return out;
}

// The (code, path) pairs, for tests about which faults come and in what order.
inline std::vector<std::pair<std::string, std::string>> codes_and_paths(
    const std::vector<rilo::Fault>& faults) {
  std::vector<std::pair<std::string, std::string>> out;
  // Keeps only code and path, so tests about which faults come and in what order stay independent
  // of message wording.
  for (const rilo::Fault& fault : faults) out.emplace_back(fault.code, fault.path);
  return out;
}

// Only relative_path is set on each model. The config and the rest of the request stay default, so
// rules run against the default layout.
inline rilo::EvaluateRequest with_models(const std::vector<std::string>& paths) {
  rilo::EvaluateRequest request;
  for (const std::string& path : paths) {
    rilo::Model model;
    model.relative_path = path;
    request.models.push_back(std::move(model));
  }
  return request;
}

// identity and name both take the path; callers that need another name overwrite it after the
// call. The scope defaults to Global and the bucket path to none.
inline rilo::ScopeDeclaration declaration(std::string path, rilo::DeclarationKind kind,
                                          std::optional<std::string> role,
                                          std::optional<std::string> role_root,
                                          std::optional<std::string> bucket_path = std::nullopt,
                                          rilo::ScopeKind scope = rilo::ScopeKind::Global) {
  rilo::ScopeDeclaration made;
  made.identity = path;
  made.kind = kind;
  made.name = path;
  made.path = std::move(path);
  made.scope = scope;
  made.role = std::move(role);
  made.role_root = std::move(role_root);
  made.bucket_path = std::move(bucket_path);
  return made;
}

}  // namespace project_test
