#include "kestu/util/atomic_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kestu::util {

namespace fs = std::filesystem;

namespace {

std::string os_error(int error) { return std::strerror(error); }

// Owns a file descriptor; closing it again is the only thing a destructor may do with it.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Closes now, for the error that close(2) reports for delayed writes.
  [[nodiscard]] int close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

Result<> write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error(errno));
    }
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<> fill(Fd& fd, std::string_view contents) {
  if (auto r = write_all(fd.get(), contents); !r) return r;
  if (::fsync(fd.get()) != 0) return fail(os_error(errno));
  if (fd.close() != 0) return fail(os_error(errno));
  return {};
}

}  // namespace

Result<> write_file_atomically(const fs::path& file, std::string_view contents) {
  const fs::path directory = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return fail(fmt::format("cannot create {}: {}", directory.string(), ec.message()));

  // A name of its own for every write: two writers never share one temporary file.
  std::string temporary = file.string() + ".XXXXXX";
  Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return fail(fmt::format("cannot write {}: {}", file.string(), os_error(errno)));
  if (auto r = fill(fd, contents); !r) {
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", temporary, r.error().message));
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot replace {}: {}", file.string(), os_error(error)));
  }
  // The rename itself is an entry of the directory, on the disk once the directory is.
  Fd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0)
    return fail(fmt::format("cannot sync {}: {}", directory.string(), os_error(errno)));
  return {};
}

}  // namespace kestu::util
