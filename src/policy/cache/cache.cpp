/*
 * Names cache files and their temporary siblings, and turns failed file operations into Cache
 * errors. A cache file's name is the hex SHA-256 of the input's relative path plus ".json", so any
 * path maps to a fixed-length name inside the cache directory. A temporary path swaps that
 * extension for the process id, kernel thread id and wall-clock nanoseconds. Writers in different
 * processes or threads therefore get different temporary names next to the same target.
 */
#include "policy/cache/cache.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "policy/canonical/digest.h"

namespace policy {

std::string cache_file_name(std::string_view relative_path) {
  return sha256_hex(relative_path) + ".json";
}

std::filesystem::path cache_path(const std::filesystem::path& dir,
                                 std::string_view relative_path) {
  return dir / cache_file_name(relative_path);
}

// system_clock can report a time before the epoch. That negative count is clamped to 0 rather than
// wrapping to a huge unsigned value.
TemporaryStamp current_temporary_stamp() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch);
  return TemporaryStamp{
      .process_id = static_cast<uint64_t>(::getpid()),
      // The kernel's thread id: distinct among the threads alive at one time.
      .thread_id = static_cast<uint64_t>(::gettid()),
      .nanoseconds = nanoseconds.count() > 0 ? static_cast<uint64_t>(nanoseconds.count()) : 0,
  };
}

// With stamp {12,34,56}, "dir/ab.json" becomes "dir/ab.12-34-56.tmp", in the same directory as the
// final file.
std::filesystem::path temporary_cache_path(const std::filesystem::path& path,
                                           const TemporaryStamp& stamp) {
  std::filesystem::path temporary = path;
  temporary.replace_extension(std::to_string(stamp.process_id) + "-" +
                              std::to_string(stamp.thread_id) + "-" +
                              std::to_string(stamp.nanoseconds) + ".tmp");
  return temporary;
}

std::filesystem::path temporary_cache_path(const std::filesystem::path& path) {
  return temporary_cache_path(path, current_temporary_stamp());
}

// The text is the path, ": ", then the system's message for the error code.
LifecycleError cache_error(const std::filesystem::path& path, std::error_code error) {
  return LifecycleError::Cache{path.string() + ": " + error.message()};
}

LifecycleError cache_error(const std::filesystem::path& path, const FileError& error) {
  return LifecycleError::Cache{path.string() + ": " + error.text()};
}

}  // namespace policy
