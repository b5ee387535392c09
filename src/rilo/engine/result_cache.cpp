#include "rilo/engine/result_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "base/pass_error.h"
#include "json/writer.h"
#include "policy/cache/cache.h"
#include "policy/cache/cache_envelope.h"
#include "rilo/engine/file_descriptor.h"
#include "rilo/engine/system_error.h"
#include "rilo/records/fault_json.h"

namespace rilo {
namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Reads the whole cache file into `buffer`, which is reused from call to call and only
// grows; the result is the bytes read, or nullopt (a miss) when the file does not exist
// or is larger than any entry a put writes. Only a regular file is read: a device, FIFO
// or socket could block, never end or change under the reader, and the kind is judged
// on the opened descriptor so that it cannot change between the check and the read.
std::expected<std::optional<std::string_view>, policy::LifecycleError> read_cache_file(
    const std::filesystem::path& path, std::string& buffer) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.is_open()) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(policy::cache_error(path, last_error()));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return std::unexpected(policy::cache_error(path, last_error()));
  }
  if (S_ISDIR(status.st_mode)) {
    return std::unexpected(
        policy::cache_error(path, std::make_error_code(std::errc::is_a_directory)));
  }
  if (!S_ISREG(status.st_mode)) {
    return std::unexpected(
        policy::LifecycleError::Cache{path.string() + ": " + std::string(kNotRegularFile)});
  }
  const auto size = static_cast<uint64_t>(status.st_size);
  if (size > kMaxCacheFileBytes) return std::nullopt;
  // One byte of room beyond the size: a read that leaves room has met the end of the
  // file, so a cache file takes one read call. A file that grows while it is read is
  // read on, up to one byte past the bound.
  if (buffer.size() <= size) buffer.resize(size + 1);
  size_t filled = 0;
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(policy::cache_error(path, last_error()));
    }
    filled += static_cast<size_t>(got);
    if (filled > kMaxCacheFileBytes) return std::nullopt;
    if (filled < buffer.size()) return std::string_view(buffer.data(), filled);
    buffer.resize(std::min<size_t>(buffer.size() * 2, kMaxCacheFileBytes + 1));
  }
}

// Writes a new file. The name must be free: a file or link planted at it is never
// followed, truncated or removed, and the write fails with EEXIST instead.
std::expected<void, std::error_code> write_new_file(const std::filesystem::path& path,
                                                    std::string_view bytes) {
  FileDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.is_open()) return std::unexpected(last_error());
  // What this call created, it removes again when the write fails.
  const auto failed = [&](std::error_code error) -> std::expected<void, std::error_code> {
    file.close();
    ::unlink(path.c_str());
    return std::unexpected(error);
  };
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(file.get(), bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return failed(last_error());
    }
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  // Data can reach the disk late: a failed close is a failed write.
  if (const int error = file.close(); error != 0) {
    return failed(std::error_code(error, std::generic_category()));
  }
  return {};
}

std::string read_error(const policy::LifecycleError& error) {
  return "could not read rilo cache: " + error.display();
}

std::string write_error(const policy::LifecycleError& error) {
  return "could not write rilo cache: " + error.display();
}

// A rename that fails because something stands at the target (a directory, on some
// systems a file) gets one retry after removing it.
std::expected<void, std::error_code> rename_into_place(const std::filesystem::path& temporary,
                                                       const std::filesystem::path& path) {
  if (::rename(temporary.c_str(), path.c_str()) == 0) return {};
  const std::error_code first = last_error();
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && ::unlink(path.c_str()) == 0 &&
      ::rename(temporary.c_str(), path.c_str()) == 0) {
    return {};
  }
  return std::unexpected(first);
}

}  // namespace

std::expected<std::optional<std::vector<Fault>>, std::string> Cache::get(
    std::string_view relative_path, std::string_view identity) const {
  const std::filesystem::path path = policy::cache_path(directory_, relative_path);
  ASSIGN_OR_RETURN(const std::optional<std::string_view> bytes,
                   read_cache_file(path, read_buffer_), read_error);
  if (!bytes) return std::nullopt;

  std::vector<Fault> faults;
  auto head = policy::read_cache_envelope(
      *bytes,
      [&](json::Reader& reader) -> std::expected<void, json::Error> {
        ASSIGN_OR_RETURN(faults, read_faults(reader));
        return {};
      });
  // Unreadable or foreign content is left alone: the next put replaces it.
  if (!head || !policy::is_current(*head, identity)) return std::nullopt;
  return faults;
}

std::expected<void, std::string> Cache::put(std::string_view relative_path,
                                             std::string_view identity,
                                             std::span<const Fault> faults) const {
  return put(relative_path, identity, faults, policy::current_temporary_stamp());
}

std::expected<void, std::string> Cache::put(std::string_view relative_path,
                                             std::string_view identity,
                                             std::span<const Fault> faults,
                                             const policy::TemporaryStamp& stamp) const {
  const std::filesystem::path path = policy::cache_path(directory_, relative_path);
  const std::filesystem::path parent = path.parent_path();
  if (parent.empty()) {
    return std::unexpected(
        write_error(policy::LifecycleError::Cache{"cache path has no parent: " + path.string()}));
  }
  std::error_code created;
  std::filesystem::create_directories(parent, created);
  if (created) return std::unexpected(write_error(policy::cache_error(parent, created)));

  const std::string envelope = policy::cache_envelope(
      identity, [&](std::string& out) { append_faults_json(out, faults, KeyOrder::Sorted); });
  const std::filesystem::path temporary = policy::temporary_cache_path(path, stamp);
  if (auto written = write_new_file(temporary, envelope); !written) {
    return std::unexpected(write_error(policy::cache_error(temporary, written.error())));
  }
  if (auto renamed = rename_into_place(temporary, path); !renamed) {
    ::unlink(temporary.c_str());
    return std::unexpected(write_error(policy::cache_error(path, renamed.error())));
  }
  return {};
}

}  // namespace rilo
