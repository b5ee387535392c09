#include "rilo/engine/project_fingerprint.h"

#include <fcntl.h>

#include <algorithm>
#include <string_view>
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
// The file is `name` in the directory `directory` (AT_FDCWD for a whole path). Without a
// digest the file is only opened: opening judges it (missing, unreadable, a dangling
// link, not a regular file), and its bytes would go nowhere.
std::expected<void, policy::FileError> digest_file(int directory, const std::string& name,
                                                   policy::Sha256* digest,
                                                   std::vector<char>& buffer) {
  ASSIGN_OR_RETURN(policy::RegularFile file, policy::RegularFile::open_at(directory, name));
  if (digest == nullptr) return {};
  for (;;) {
    ASSIGN_OR_RETURN(const size_t got, file.read_some(buffer));
    if (got == 0) return {};
    digest->update(std::string_view(buffer.data(), got));
  }
}

// The directory of the file being read, kept open while the files of one directory
// follow each other (they do, sorted by components), so that each file is opened by
// its name alone rather than by a path the kernel walks from the root.
class ParentDirectory {
 public:
  explicit ParentDirectory(const std::string& project_dir) : project_dir_(project_dir) {}

  // Sets `name` to what `relative` is opened by in the directory returned: its last
  // component in the open parent, or, when the parent cannot be opened, its whole path
  // in AT_FDCWD.
  int locate(std::string_view relative, std::string& name) {
    const size_t slash = relative.rfind('/');
    const std::string_view parent = slash == std::string_view::npos ? "" : relative.substr(0, slash);
    if (!descriptor_.is_open() || parent != parent_) {
      parent_.assign(parent);
      descriptor_ = policy::UniqueFd(::open(join_path(project_dir_, parent_).c_str(),
                                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!descriptor_.is_open()) {
      name = join_path(project_dir_, relative);
      return AT_FDCWD;
    }
    name.assign(relative.substr(slash == std::string_view::npos ? 0 : slash + 1));
    return descriptor_.get();
  }

 private:
  const std::string& project_dir_;
  std::string parent_;
  policy::UniqueFd descriptor_;
};

// Reads every policy file below `project_dir` in component order, feeding each one's
// relative path and contents to `digest` when there is one; the first error stops it.
std::expected<void, std::string> read_policy_files(const std::string& project_dir,
                                                   policy::Sha256* digest) {
  ASSIGN_OR_RETURN(auto files, collect_policy_files(project_dir));
  sort_by_components(files);
  std::vector<char> buffer(64 * 1024);
  std::string relative_text;
  std::string name;
  ParentDirectory parent(project_dir);
  for (const std::string& relative : files) {
    if (digest != nullptr) {
      relative_text.clear();
      policy::append_lossy_utf8(relative_text, relative);
      digest->update(relative_text);
    }
    const int directory = parent.locate(relative, name);
    if (auto digested = digest_file(directory, name, digest, buffer); !digested) {
      return std::unexpected("could not fingerprint rilo project file " +
                             join_path(project_dir, relative) + ": " + digested.error().text());
    }
  }
  return {};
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
  policy::Sha256 digest;
  RETURN_IF_ERROR(read_policy_files(project_dir, &digest));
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

std::expected<void, std::string> check_project_fingerprint(const EvaluateRequest& request) {
  if (request.project_fingerprint) return {};
  return read_policy_files(request.project_dir, nullptr);
}

}  // namespace rilo
