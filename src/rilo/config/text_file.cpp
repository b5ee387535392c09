#include "rilo/config/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/pass_error.h"

namespace rilo {
namespace {

std::string os_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string too_large(uint64_t max_bytes) {
  return "file is larger than " + std::to_string(max_bytes) + " bytes";
}

// Reads into `out` itself, sized from `size_hint` and grown when the file is longer: a
// buffer on the stack would take a large share of a small thread's stack. Never holds
// more than one byte beyond `max_bytes`, which tells a file that grew past it.
std::expected<void, std::string> read_all(int fd, size_t size_hint, uint64_t max_bytes,
                                          std::string& out) {
  const size_t capacity = static_cast<size_t>(max_bytes) + 1;
  out.resize(std::min(size_hint + 1, capacity));
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) {
      if (out.size() == capacity) return std::unexpected(too_large(max_bytes));
      out.resize(std::min(out.size() * 2, capacity));
    }
    const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(os_error_text(errno));
    if (n == 0) {
      out.resize(filled);
      return {};
    }
    filled += static_cast<size_t>(n);
  }
}

// The length of the well-formed sequence that starts at `i`, or 0.
size_t utf8_sequence_length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path,
                                                       uint64_t max_bytes) {
  const std::string& name = path.native();
  // The system would read a NUL as the end of the name and open another file.
  if (name.find('\0') != std::string::npos) return std::unexpected("file name contains a NUL byte");
  // Non-blocking, so that opening a FIFO cannot wait for a writer.
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::unexpected(os_error_text(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return std::unexpected(os_error_text(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(os_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected("not a regular file");
  if (static_cast<uint64_t>(info.st_size) > max_bytes) return std::unexpected(too_large(max_bytes));
  std::string text;
  RETURN_IF_ERROR(read_all(file.get(), static_cast<size_t>(info.st_size), max_bytes, text));
  if (!is_valid_utf8(text)) return std::unexpected("stream did not contain valid UTF-8");
  return text;
}

}  // namespace rilo
