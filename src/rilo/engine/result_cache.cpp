#include "rilo/engine/result_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "base/pass_error.h"
#include "json/writer.h"
#include "policy/cache/cache.h"
#include "policy/cache/cache_envelope.h"
#include "policy/files/regular_file.h"
#include "policy/files/unique_fd.h"
#include "rilo/records/fault_json.h"

namespace rilo {
namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// A file of the cache: named relative to the open cache directory when there is one,
// else by its whole path (AT_FDCWD). Messages name the whole path, which is only put
// together when one is needed.
struct CacheFile {
  const std::filesystem::path& cache_directory;
  int directory;
  std::string name;  // what the file is opened by: its name, or its whole path

  CacheFile(const std::filesystem::path& cache_directory, int directory_fd,
            std::string file_name)
      : cache_directory(cache_directory),
        directory(directory_fd >= 0 ? directory_fd : AT_FDCWD),
        name(directory == AT_FDCWD ? (cache_directory / file_name).string()
                                   : std::move(file_name)) {}
  std::filesystem::path path() const {
    return directory == AT_FDCWD ? std::filesystem::path(name) : cache_directory / name;
  }
  // Another file of the same directory.
  CacheFile sibling(std::string other_name) const {
    return CacheFile(cache_directory, directory == AT_FDCWD ? -1 : directory,
                     std::move(other_name));
  }
};

// Reads the whole cache file into `buffer`, which is reused from call to call and only
// grows; the result is the bytes read, or nullopt (a miss) when the file does not exist
// or is larger than any entry a put writes. Anything but a regular file is a read error.
std::expected<std::optional<std::string_view>, policy::LifecycleError> read_cache_file(
    const CacheFile& file, std::string& buffer) {
  const auto failed = [&](const policy::FileError& error)
      -> std::expected<std::optional<std::string_view>, policy::LifecycleError> {
    if (error.not_found() || error.kind == policy::FileError::Kind::TooLarge) return std::nullopt;
    return std::unexpected(policy::cache_error(file.path(), error));
  };
  auto opened = policy::RegularFile::open_at(file.directory, file.name);
  if (!opened) return failed(opened.error());
  auto bytes = opened->read_all(kMaxCacheFileBytes, buffer);
  if (!bytes) return failed(bytes.error());
  return *bytes;
}

// Writes all of `bytes` to the open file.
std::expected<void, std::error_code> write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return {};
}

// Writes a new file. The name must be free: a file or link planted at it is never
// followed, truncated or removed, and the write fails with EEXIST instead.
std::expected<void, std::error_code> write_new_file(const CacheFile& file,
                                                    std::string_view bytes) {
  policy::UniqueFd opened(::openat(file.directory, file.name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!opened.is_open()) return std::unexpected(last_error());
  // What this call created, it removes again when the write fails.
  const auto failed = [&](std::error_code error) -> std::expected<void, std::error_code> {
    opened.close();
    ::unlinkat(file.directory, file.name.c_str(), 0);
    return std::unexpected(error);
  };
  if (auto written = write_all(opened.get(), bytes); !written) return failed(written.error());
  // Data can reach the disk late: a failed close is a failed write.
  if (const int error = opened.close(); error != 0) {
    return failed(std::error_code(error, std::generic_category()));
  }
  return {};
}

// Where a complete entry written without a name got one.
enum class Placed {
  AtItsName,          // done
  AtTheTemporaryName, // the entry's own name was taken: it is renamed over it next
  Nowhere,            // unnamed files are not to be had here: the named way is taken
};

// Writes the entry into a file of the cache directory that has no name yet (O_TMPFILE)
// and names it only once it is complete, with a link that fails rather than replace
// anything. Readers never see it half-written, and whatever stops the process leaves no
// temporary file behind. A new entry, the most common put, then costs one name instead
// of a temporary name and a rename, which is a third of the put in the kernel. When the
// entry's name is taken, the file is named at the temporary name instead, to be renamed
// over it as the named way does.
template <class TemporaryFile>
std::expected<Placed, std::error_code> place_unnamed_file(const CacheFile& file,
                                                          const TemporaryFile& temporary_file,
                                                          std::string_view bytes) {
#ifndef O_TMPFILE
  (void)file, (void)temporary_file, (void)bytes;
  return Placed::Nowhere;  // a system without unnamed files
#else
  if (file.directory == AT_FDCWD) return Placed::Nowhere;
  // Any failure to open (no such files on this file system or kernel, and every other
  // reason) is left to the named way, which reports it in its own words.
  policy::UniqueFd opened(::openat(file.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!opened.is_open()) return Placed::Nowhere;
  RETURN_IF_ERROR(write_all(opened.get(), bytes));
  // Linking a descriptor by its /proc name needs no privilege (AT_EMPTY_PATH does).
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(opened.get());
  const auto link_at = [&](const CacheFile& name) {
    return ::linkat(AT_FDCWD, by_descriptor.c_str(), name.directory, name.name.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
  };
  Placed placed = Placed::AtItsName;
  const CacheFile* named = &file;
  if (!link_at(file)) {
    if (errno != EEXIST) return Placed::Nowhere;  // no /proc, links not allowed, ...
    placed = Placed::AtTheTemporaryName;
    named = &temporary_file();
    if (!link_at(*named)) {
      if (errno != EEXIST) return Placed::Nowhere;
      return std::unexpected(last_error());
    }
  }
  // Data can reach the disk late: a failed close is a failed write, and the name given
  // is taken back.
  if (const int error = opened.close(); error != 0) {
    ::unlinkat(named->directory, named->name.c_str(), 0);
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  return placed;
#endif
}

std::string read_error(const policy::LifecycleError& error) {
  return "could not read rilo cache: " + error.display();
}

std::string write_error(const policy::LifecycleError& error) {
  return "could not write rilo cache: " + error.display();
}

// A rename that fails because something stands at the target (a directory, on some
// systems a file) gets one retry after removing it.
std::expected<void, std::error_code> rename_into_place(const CacheFile& temporary,
                                                       const CacheFile& file) {
  if (::renameat(temporary.directory, temporary.name.c_str(), file.directory,
                 file.name.c_str()) == 0) {
    return {};
  }
  const std::error_code first = last_error();
  struct stat status {};
  if (::fstatat(file.directory, file.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      ::unlinkat(file.directory, file.name.c_str(), 0) == 0 &&
      ::renameat(temporary.directory, temporary.name.c_str(), file.directory,
                 file.name.c_str()) == 0) {
    return {};
  }
  return std::unexpected(first);
}

}  // namespace

int Cache::directory_descriptor() const {
  if (!directory_fd_.is_open()) {
    directory_fd_ = policy::UniqueFd(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  return directory_fd_.get();
}

bool Cache::directory_missing() const {
  return directory_descriptor() < 0 && ::access(directory_.c_str(), F_OK) != 0 && errno == ENOENT;
}

std::expected<bool, std::string> Cache::get(std::string_view relative_path,
                                            std::string_view identity,
                                            std::vector<Fault>& faults,
                                            const KnownFaultTexts* known) const {
  std::string name = policy::cache_file_name(relative_path);
  if (!started_absent_) started_absent_ = directory_missing();
  if (*started_absent_ && !put_names_.contains(std::hash<std::string_view>()(name))) return false;
  const CacheFile file(directory_, directory_descriptor(), std::move(name));
  ASSIGN_OR_RETURN(const std::optional<std::string_view> bytes,
                   read_cache_file(file, read_buffer_), read_error);
  if (!bytes) return false;

  // An entry as put writes it is read by matching its bytes; anything else, by the
  // strict reader.
  if (const auto value = policy::current_envelope_value(*bytes, identity);
      value && read_canonical_faults(*value, faults, known)) {
    return true;
  }
  const size_t first = faults.size();
  auto head = policy::read_cache_envelope(
      *bytes, [&](json::Reader& reader) { return read_faults_into(reader, faults, known); });
  // Unreadable or foreign content is left alone: the next put replaces it.
  if (!head || !policy::is_current(*head, identity)) {
    faults.erase(faults.begin() + static_cast<std::ptrdiff_t>(first), faults.end());
    return false;
  }
  return true;
}

SelectedRuleTexts::SelectedRuleTexts(const SelectedRuleMap& selected) {
  for (const auto& [code, rule] : selected) {
    Quoted& quoted = rules_[code];
    quoted.rule = &rule;
    json::append_string(quoted.message, rule.message);
    json::append_string(quoted.remediation, rule.remediation);
  }
  known_.rule = [this](std::string_view code) -> KnownFaultTexts::RuleTexts {
    const auto found = rules_.find(code);
    if (found == rules_.end()) return {};
    const Quoted& quoted = found->second;
    return {{&quoted.rule->message, quoted.message}, {&quoted.rule->remediation, quoted.remediation}};
  };
}

std::expected<std::optional<std::vector<Fault>>, std::string> Cache::get(
    std::string_view relative_path, std::string_view identity) const {
  std::vector<Fault> faults;
  ASSIGN_OR_RETURN(const bool hit, get(relative_path, identity, faults));
  if (!hit) return std::nullopt;
  return faults;
}

std::expected<void, std::string> Cache::put(std::string_view relative_path,
                                             std::string_view identity,
                                             std::span<const Fault> faults) const {
  return put(relative_path, identity, faults, std::nullopt);
}

std::expected<void, std::string> Cache::put(std::string_view relative_path,
                                             std::string_view identity,
                                             std::span<const Fault> faults,
                                             const policy::TemporaryStamp& stamp) const {
  return put(relative_path, identity, faults, std::optional(stamp));
}

std::expected<void, std::string> Cache::put(
    std::string_view relative_path, std::string_view identity, std::span<const Fault> faults,
    const std::optional<policy::TemporaryStamp>& given_stamp) const {
  policy::write_cache_envelope(write_buffer_, identity, [&](std::string& out) {
    append_faults_json(out, faults, KeyOrder::Sorted);
  });
  const std::string name = policy::cache_file_name(relative_path);
  if (started_absent_.value_or(false)) put_names_.insert(std::hash<std::string_view>()(name));
  // Once the directory is open it exists; until then (or should it vanish) it is made
  // first, ancestors and all.
  for (int attempt = 0;; ++attempt) {
    if (!directory_fd_.is_open()) {
      const std::filesystem::path path = directory_ / name;
      const std::filesystem::path parent = path.parent_path();
      if (parent.empty()) {
        return std::unexpected(write_error(
            policy::LifecycleError::Cache{"cache path has no parent: " + path.string()}));
      }
      std::error_code created;
      std::filesystem::create_directories(parent, created);
      if (created) return std::unexpected(write_error(policy::cache_error(parent, created)));
    }
    const CacheFile file(directory_, directory_descriptor(), name);
    // Named once, and only when the way taken needs the name: the stamp costs system
    // calls.
    std::optional<CacheFile> named_temporary;
    const auto temporary_file = [&]() -> const CacheFile& {
      if (!named_temporary) {
        const auto stamp = given_stamp.value_or(policy::current_temporary_stamp());
        named_temporary.emplace(file.sibling(
            policy::temporary_cache_path(file.name, stamp).filename().string()));
      }
      return *named_temporary;
    };
    auto placed = place_unnamed_file(file, temporary_file, write_buffer_);
    if (placed && *placed == Placed::AtItsName) return {};
    const CacheFile& temporary = temporary_file();
    if (placed && *placed == Placed::Nowhere) {
      if (auto written = write_new_file(temporary, write_buffer_); !written) {
        placed = std::unexpected(written.error());
      }
    }
    if (!placed) {
      // The open directory was removed under the evaluation: make it again, once.
      if (placed.error() == std::errc::no_such_file_or_directory && file.directory != AT_FDCWD &&
          attempt == 0) {
        forget_directory();
        continue;
      }
      return std::unexpected(write_error(policy::cache_error(temporary.path(), placed.error())));
    }
    if (auto renamed = rename_into_place(temporary, file); !renamed) {
      ::unlinkat(temporary.directory, temporary.name.c_str(), 0);
      return std::unexpected(write_error(policy::cache_error(file.path(), renamed.error())));
    }
    return {};
  }
}

}  // namespace rilo
