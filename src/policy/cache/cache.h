// Where a result cache keeps its files, and the error of a failed file operation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "policy/errors/lifecycle_error.h"
#include "policy/files/regular_file.h"

namespace policy {

// <hex SHA-256 of the UTF-8 bytes of relative_path>.json: one file per input, and any
// text names a valid file.
std::string cache_file_name(std::string_view relative_path);
// `dir`/cache_file_name(relative_path).
std::filesystem::path cache_path(const std::filesystem::path& dir, std::string_view relative_path);

// What makes a temporary file unique: the writing process, thread and moment.
struct TemporaryStamp {
  uint64_t process_id = 0;
  uint64_t thread_id = 0;
  uint64_t nanoseconds = 0;  // since the Unix epoch; 0 before it
};

// The stamp of the calling thread, now.
TemporaryStamp current_temporary_stamp();

// The cache file path with its extension replaced by "{pid}-{thread}-{ns}.tmp", the way
// std::filesystem::path::replace_extension does it: the dot before the old extension
// stays, so "<hex>.json" becomes "<hex>.<pid>-<thread>-<ns>.tmp" in the same directory
// (a name without extension gets the dot added).
std::filesystem::path temporary_cache_path(const std::filesystem::path& path,
                                           const TemporaryStamp& stamp);
std::filesystem::path temporary_cache_path(const std::filesystem::path& path);

// A Cache error "{path}: {system error text}", or "{path}: {why the file could not be
// read}".
LifecycleError cache_error(const std::filesystem::path& path, std::error_code error);
LifecycleError cache_error(const std::filesystem::path& path, const FileError& error);

}  // namespace policy
