#include "rilo/engine/result_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "json/writer.h"
#include "policy/lifecycle/cache.h"
#include "policy/lifecycle/cache_envelope.h"
#include "rilo/engine/file_descriptor.h"
#include "rilo/records/fault_json.h"

namespace rilo {
namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Reads the whole file into `buffer`, which is reused from call to call and only grows;
// the result is the number of bytes read, or nullopt when the file does not exist. A
// read that leaves room in the buffer has met the end of the file, so a cache file takes
// one read call. Should a read ever come back short early, the text is cut off, does not
// parse, and the entry is merely a miss.
std::expected<std::optional<size_t>, std::error_code> read_file(const char* path,
                                                               std::string& buffer) {
  // Non-blocking, so a FIFO put in the file's place cannot hang the evaluation.
  FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(last_error());
  }
  size_t filled = 0;
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    filled += static_cast<size_t>(got);
    if (filled < buffer.size()) return filled;
    buffer.resize(buffer.size() * 2);
  }
}

std::expected<void, std::error_code> write_file(const std::filesystem::path& path,
                                                std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.is_open()) return std::unexpected(last_error());
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(file.get(), bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  // Data can reach the disk late: a failed close is a failed write.
  if (const int error = file.close(); error != 0) {
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  return {};
}

std::string read_error(const std::filesystem::path& path, std::error_code error) {
  return "could not read rilo cache: " + policy::cache_error(path, error).display();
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
  auto size = read_file(path.c_str(), read_buffer_);
  if (!size) return std::unexpected(read_error(path, size.error()));
  if (!*size) return std::nullopt;

  std::vector<Fault> faults;
  auto head = policy::read_cache_envelope(
      std::string_view(read_buffer_.data(), **size),
      [&](json::Reader& reader) -> std::expected<void, json::Error> {
        auto read = read_faults(reader);
        if (!read) return std::unexpected(std::move(read.error()));
        faults = std::move(*read);
        return {};
      });
  // Unreadable or foreign content is left alone: the next put replaces it.
  if (!head || !policy::is_current(*head, identity)) return std::nullopt;
  return faults;
}

std::expected<void, std::string> Cache::put(std::string_view relative_path,
                                             std::string_view identity,
                                             std::span<const Fault> faults) const {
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
  const std::filesystem::path temporary = policy::temporary_cache_path(path);
  if (auto written = write_file(temporary, envelope); !written) {
    ::unlink(temporary.c_str());
    return std::unexpected(write_error(policy::cache_error(temporary, written.error())));
  }
  if (auto renamed = rename_into_place(temporary, path); !renamed) {
    ::unlink(temporary.c_str());
    return std::unexpected(write_error(policy::cache_error(path, renamed.error())));
  }
  return {};
}

}  // namespace rilo
