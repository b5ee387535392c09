#include "policy/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "base/pass_error.h"
#include "policy/files/system_error.h"

namespace policy {
namespace {

std::unexpected<FileError> system_failure(int error_number) {
  return std::unexpected(FileError{.kind = FileError::Kind::System, .error_number = error_number});
}

std::unexpected<FileError> too_large(uint64_t max_bytes) {
  return std::unexpected(FileError{.kind = FileError::Kind::TooLarge, .max_bytes = max_bytes});
}

}  // namespace

std::string FileError::text() const {
  switch (kind) {
    case Kind::System: return system_error_text(error_number);
    case Kind::NotRegularFile: return std::string(kNotRegularFile);
    case Kind::TooLarge: return "file is larger than " + std::to_string(max_bytes) + " bytes";
    case Kind::NulInName: return "file name contains a NUL byte";
  }
  return "unknown file error";
}

std::expected<RegularFile, FileError> RegularFile::open(const std::string& path) {
  return open_at(AT_FDCWD, path);
}

std::expected<RegularFile, FileError> RegularFile::open_at(int directory,
                                                           const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    return std::unexpected(FileError{.kind = FileError::Kind::NulInName});
  }
  UniqueFd descriptor(
      ::openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!descriptor.is_open()) return system_failure(errno);
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) return system_failure(errno);
  if (S_ISDIR(status.st_mode)) return system_failure(EISDIR);
  if (!S_ISREG(status.st_mode)) {
    return std::unexpected(FileError{.kind = FileError::Kind::NotRegularFile});
  }
  return RegularFile(std::move(descriptor), static_cast<uint64_t>(status.st_size));
}

std::expected<size_t, FileError> RegularFile::read_some(std::span<char> chunk) {
  if (ended_) return 0;
  for (;;) {
    const ssize_t got = ::read(descriptor_.get(), chunk.data(), chunk.size());
    if (got >= 0) {
      consumed_ += static_cast<uint64_t>(got);
      // A short read of a regular file stops at its end, unless a signal cut it short
      // before the size the file had: then the next read tells.
      ended_ = static_cast<size_t>(got) < chunk.size() && consumed_ >= size_;
      return static_cast<size_t>(got);
    }
    if (errno != EINTR) return system_failure(errno);
  }
}

std::expected<std::string_view, FileError> RegularFile::read_all(uint64_t max_bytes,
                                                                 std::string& buffer) {
  if (size_ > max_bytes) return too_large(max_bytes);
  // One byte past the bound is as far as the buffer grows: holding it tells a file that
  // grew past the bound.
  const size_t capacity = static_cast<size_t>(
      std::min<uint64_t>(max_bytes, std::numeric_limits<size_t>::max() - 1) + 1);
  // One byte of room beyond the size: a read that leaves room has met the end of the
  // file, so a file that does not grow takes one read call.
  if (buffer.size() <= size_) buffer.resize(static_cast<size_t>(size_) + 1);
  size_t filled = 0;
  for (;;) {
    ASSIGN_OR_RETURN(const size_t got,
                     read_some(std::span<char>(buffer).subspan(filled)));
    filled += got;
    if (filled > max_bytes) return too_large(max_bytes);
    if (got == 0) return std::string_view(buffer.data(), filled);
    if (filled == buffer.size()) buffer.resize(std::min(buffer.size() * 2, capacity));
  }
}

std::expected<std::string_view, FileError> read_regular_file(const std::string& path,
                                                             uint64_t max_bytes,
                                                             std::string& buffer) {
  ASSIGN_OR_RETURN(RegularFile file, RegularFile::open(path));
  return file.read_all(max_bytes, buffer);
}

}  // namespace policy
