// Reading a file that must be a regular file, within a bound, the one way the system
// reads the files it is pointed at (the project file, policy files, cache files):
//
//   std::string buffer;  // reused from read to read; it only grows
//   ASSIGN_OR_RETURN(std::string_view text, read_regular_file(path, kMaxBytes, buffer));
//
//   ASSIGN_OR_RETURN(RegularFile file, RegularFile::open(path));
//   while (...) { ASSIGN_OR_RETURN(size_t got, file.read_some(chunk)); ... }  // streamed
//
//   ASSIGN_OR_RETURN(RegularFile file, RegularFile::open_at(directory_fd, name));
//
// Many files of one directory are opened by name relative to the open directory, so that
// the kernel walks one component per file rather than the whole path each time.
//
// A file is opened read-only, close-on-exec, without becoming a controlling terminal and
// without blocking, so that opening a FIFO cannot wait for a writer. Its kind is judged
// on the opened descriptor, so it cannot change between the check and the read: a
// directory is the system's "Is a directory", and any other file that is not regular (a
// device, FIFO or socket, which could block, never end or change under the reader) is
// refused as "not a regular file".
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "policy/files/unique_fd.h"

namespace policy {

inline constexpr std::string_view kNotRegularFile = "not a regular file";

// Why a file could not be read.
struct FileError {
  enum class Kind : uint8_t {
    System,          // `error_number` says what
    NotRegularFile,  // a device, FIFO or socket
    TooLarge,        // longer than `max_bytes`, when opened or by growing while read
    NulInName,       // the system would read the name only up to the NUL: another file
  };
  Kind kind = Kind::System;
  int error_number = 0;
  uint64_t max_bytes = 0;

  // The file does not exist (a cache reads that as a miss, not as a failure).
  bool not_found() const { return kind == Kind::System && error_number == ENOENT; }

  // "No such file or directory", "not a regular file", "file is larger than 4194304
  // bytes", "file name contains a NUL byte".
  std::string text() const;
};

class RegularFile {
 public:
  // `path` is the name in the system's form (std::filesystem::path::native()).
  static std::expected<RegularFile, FileError> open(const std::string& path);
  // `name` relative to the open directory `directory` (AT_FDCWD: the working directory).
  static std::expected<RegularFile, FileError> open_at(int directory, const std::string& name);

  // The size the file had when opened.
  uint64_t size() const { return size_; }

  // Reads on from where the last read stopped; 0 at the end of the file. A read that
  // leaves room in `chunk` and reaches the size the file had when opened has met its end,
  // so the next call answers 0 without asking the system; a file that has grown since is
  // read on to its new end.
  std::expected<size_t, FileError> read_some(std::span<char> chunk);

  // The rest of the file, read into `buffer` (which keeps its size for the next file, so
  // a caller reading many files allocates once) and seen through the view returned. More
  // than `max_bytes` is TooLarge, whether the file was longer when opened or grew while
  // read; the buffer then never holds more than one byte beyond the bound.
  std::expected<std::string_view, FileError> read_all(uint64_t max_bytes, std::string& buffer);

 private:
  RegularFile(UniqueFd descriptor, uint64_t size)
      : descriptor_(std::move(descriptor)), size_(size) {}

  UniqueFd descriptor_;
  uint64_t size_;
  uint64_t consumed_ = 0;
  bool ended_ = false;
};

// Opens the file and reads it whole, as RegularFile::read_all.
std::expected<std::string_view, FileError> read_regular_file(const std::string& path,
                                                             uint64_t max_bytes,
                                                             std::string& buffer);

}  // namespace policy
