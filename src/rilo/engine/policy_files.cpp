#include "rilo/engine/policy_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/pass_error.h"
#include "policy/files/system_error.h"
#include "rilo/engine/path_join.h"

namespace rilo {
namespace {

constexpr std::string_view kPolicyExtensions[] = {"toml", "yaml", "yml", "sql", "py"};
constexpr std::string_view kSkippedDirectory = "target";

struct DirectoryId {
  dev_t device;
  ino_t inode;
  friend bool operator==(const DirectoryId&, const DirectoryId&) = default;
};

struct DirectoryIdHash {
  size_t operator()(const DirectoryId& id) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(id.inode) * 0x9E3779B97F4A7C15ULL ^
                                 static_cast<uint64_t>(id.device));
  }
};

struct ListedEntry {
  std::string name;
  unsigned char type;  // d_type; DT_UNKNOWN when the file system does not say
};

// The identity of the directory an entry resolves to (links followed), or nullopt when
// it is no directory. A failed lookup (a dangling link) counts as no directory: such an
// entry is then judged by its name like any file.
std::optional<DirectoryId> directory_id(const std::string& path, unsigned char type) {
  if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) return std::nullopt;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return DirectoryId{status.st_dev, status.st_ino};
}

// Links to directories are followed, so links can reach one directory by many routes:
// two links a level to the next level make 2^n routes through n levels. The walk enters
// each directory once, known by device and inode, and passes over it when it meets it
// again, whether by a link back into the current descent or by another route; its files
// count once, under the route the walk took first. Every entry listed counts against
// `max_entries`, so no tree, wherever its links lead, costs more than that.
//
// The descent is an explicit stack rather than recursion, so a project whose directories
// nest thousands deep cannot exhaust a small thread stack.
class PolicyFileWalk {
 public:
  PolicyFileWalk(std::vector<std::string>& files, const std::string& root, size_t max_entries)
      : files_(files), root_(root), entries_left_(max_entries), max_entries_(max_entries) {}

  std::expected<void, std::string> walk() {
    if (const auto root_id = directory_id(root_, DT_UNKNOWN)) visited_.insert(*root_id);
    RETURN_IF_ERROR(enter(root_, ""));
    while (!descent_.empty()) {
      Directory& directory = descent_.back();
      if (directory.next == directory.entries.size()) {
        descent_.pop_back();
        continue;
      }
      const ListedEntry& entry = directory.entries[directory.next++];
      std::string child_path = join_path(directory.path, entry.name);
      std::string child_relative =
          directory.relative.empty() ? entry.name : directory.relative + "/" + entry.name;
      if (const auto child_id = directory_id(child_path, entry.type)) {
        if (entry.name == kSkippedDirectory || !visited_.insert(*child_id).second) continue;
        // Invalidates `directory` and `entry`: the stack may grow.
        RETURN_IF_ERROR(enter(std::move(child_path), std::move(child_relative)));
      } else if (is_policy_file_name(entry.name)) {
        files_.push_back(std::move(child_relative));
      }
    }
    return {};
  }

 private:
  // One directory of the current descent: its listing and how far the walk has got.
  struct Directory {
    std::string path;
    std::string relative;
    std::vector<ListedEntry> entries;
    size_t next = 0;
  };

  std::expected<void, std::string> enter(std::string path, std::string relative) {
    ASSIGN_OR_RETURN(auto entries, list(path));
    descent_.push_back({std::move(path), std::move(relative), std::move(entries), 0});
    return {};
  }

  // Reads the whole listing first and closes the directory before descending, so deep
  // trees do not hold one descriptor per level.
  std::expected<std::vector<ListedEntry>, std::string> list(const std::string& path) {
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.c_str()), ::closedir);
    if (!directory) {
      return std::unexpected("could not read rilo project directory: " +
                             policy::system_error_text(errno));
    }
    std::vector<ListedEntry> entries;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(directory.get());
      if (entry == nullptr) {
        if (errno != 0) {
          return std::unexpected("could not read rilo project entry: " +
                                 policy::system_error_text(errno));
        }
        return entries;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (entries_left_ == 0) {
        return std::unexpected("could not fingerprint rilo project: more than " +
                               std::to_string(max_entries_) + " files and directories below " +
                               root_);
      }
      --entries_left_;
      entries.push_back({std::string(name), entry->d_type});
    }
  }

  std::vector<std::string>& files_;
  const std::string& root_;
  size_t entries_left_;
  const size_t max_entries_;
  std::unordered_set<DirectoryId, DirectoryIdHash> visited_;
  std::vector<Directory> descent_;
};

}  // namespace

bool is_policy_file_name(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  for (std::string_view policy : kPolicyExtensions) {
    if (extension == policy) return true;
  }
  return false;
}

bool component_less(std::string_view left, std::string_view right) {
  // With the separator ranked below every other byte, plain lexicographic order is the
  // order by components (names hold neither "/" nor NUL).
  const size_t common = std::min(left.size(), right.size());
  for (size_t i = 0; i < common; ++i) {
    if (left[i] == right[i]) continue;
    if (left[i] == '/') return true;
    if (right[i] == '/') return false;
    return static_cast<unsigned char>(left[i]) < static_cast<unsigned char>(right[i]);
  }
  return left.size() < right.size();
}

void sort_by_components(std::vector<std::string>& paths) {
  // With every separator made NUL, the lowest byte, the strings' own byte-wise order (a
  // memcmp over the long prefixes the paths of a project share) is the order by
  // components; names hold no NUL, so the separators come back unambiguously.
  const auto swap_separator = [&paths](char from, char to) {
    for (std::string& path : paths) std::ranges::replace(path, from, to);
  };
  swap_separator('/', '\0');
  std::ranges::sort(paths);
  swap_separator('\0', '/');
}

std::expected<std::vector<std::string>, std::string> collect_policy_files(
    const std::string& project_dir, size_t max_entries) {
  std::vector<std::string> files;
  PolicyFileWalk walk(files, project_dir, max_entries);
  RETURN_IF_ERROR(walk.walk());
  return files;
}

}  // namespace rilo
