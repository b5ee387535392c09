#include "rilo/engine/project_fingerprint.h"

#include <algorithm>
#include <vector>

#include "base/pass_error.h"
#include "json/writer.h"
#include "policy/canonical/digest.h"
#include "policy/files/regular_file.h"
#include "policy/text/lossy_utf8.h"
#include "rilo/engine/path_join.h"
#include "rilo/engine/policy_files.h"
#include "rilo/records/record_writer.h"

namespace rilo {
namespace {

// Streams a file into the digest in chunks: a large project is never held in memory.
std::expected<void, policy::FileError> digest_file(const std::string& path,
                                                   policy::Sha256& digest,
                                                   std::vector<char>& buffer) {
  ASSIGN_OR_RETURN(policy::RegularFile file, policy::RegularFile::open(path));
  for (;;) {
    ASSIGN_OR_RETURN(const size_t got, file.read_some(buffer));
    if (got == 0) return {};
    digest.update(std::string_view(buffer.data(), got));
  }
}

}  // namespace

std::string fingerprint_request_facts(std::string_view seed, const EvaluateRequest& request) {
  policy::Sha256 digest;
  digest.update(seed);
  std::string facts;
  json::Writer writer(facts);
  writer.begin_array();
  write_json(writer, request.public_enums);
  write_json(writer, request.public_constants);
  write_json(writer, request.sql_tests);
  write_json(writer, request.sql_scenarios);
  writer.end_array();
  digest.update(facts);
  return policy::to_hex(digest.finish());
}

std::expected<std::string, std::string> fingerprint_project(const std::string& project_dir,
                                                            const EvaluateRequest& request) {
  ASSIGN_OR_RETURN(auto files, collect_policy_files(project_dir));
  std::sort(files.begin(), files.end(), component_less);
  policy::Sha256 digest;
  std::vector<char> buffer(64 * 1024);
  std::string relative_text;
  for (const std::string& relative : files) {
    relative_text.clear();
    policy::append_lossy_utf8(relative_text, relative);
    digest.update(relative_text);
    const std::string path = join_path(project_dir, relative);
    if (auto digested = digest_file(path, digest, buffer); !digested) {
      return std::unexpected("could not fingerprint rilo project file " + path + ": " +
                             digested.error().text());
    }
  }
  const policy::Digest seed = digest.finish();
  return fingerprint_request_facts(
      std::string_view(reinterpret_cast<const char*>(seed.data()), seed.size()), request);
}

std::expected<std::string, std::string> project_fingerprint(const EvaluateRequest& request) {
  if (request.project_fingerprint) {
    return fingerprint_request_facts(*request.project_fingerprint, request);
  }
  return fingerprint_project(request.project_dir, request);
}

}  // namespace rilo
