/*
 * Reads the files of a drop into memory and encodes them as JSON for the page. read_dropped_files
 * passes what is left of the budget to read_file_within as each file's limit, and collects
 * failures beside the files that could be read. dropped_files_json then turns the contents into
 * base64, so its text is about a third larger than the bytes the budget counts.
 */
#include "tovra/service/dropped_files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace tovra::service {

namespace {

std::unexpected<kestu::Error> io_error(const std::filesystem::path& path, std::string_view why) {
  return kestu::fail(kestu::ErrorKind::Io, fmt::format("cannot read {}: {}", path.string(), why));
}

// Owns the descriptor, so that each early return in read_file_within closes it. Copying is deleted
// because two owners would close the same number twice.
class ReadOnlyFd {
 public:
  explicit ReadOnlyFd(int fd) : fd_(fd) {}
  ReadOnlyFd(const ReadOnlyFd&) = delete;
  ReadOnlyFd& operator=(const ReadOnlyFd&) = delete;
  ~ReadOnlyFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

std::string to_base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const auto n = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                   std::uint8_t(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(n >> shift) & 63];
  }
  // One or two bytes left over are padded to a full group of four: the single byte "M" (0x4D)
  // gives the digits 19 and 16, so "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += rest == 2 ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

kestu::Result<std::string> read_file_within(const std::filesystem::path& path, std::uintmax_t limit) {
  // Opened without waiting, so that a pipe's writer is never waited for; fstat then tells a
  // regular file from the rest on the very file that was opened.
  ReadOnlyFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return io_error(path, std::strerror(errno));
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return io_error(path, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return io_error(path, "not a regular file");
  if (std::uintmax_t(st.st_size) > limit) return io_error(path, fmt::format("larger than {} bytes", limit));
  std::string bytes;
  bytes.resize(std::size_t(st.st_size));
  std::size_t got = 0;
  // The file may grow while it is read: one byte beyond the limit is enough to tell.
  for (;;) {
    // Also runs once the size fstat gave has been read, since only a read returning 0 proves the
    // end. With a limit of 10 and a 10-byte file the buffer grows to 11: a read of 0 ends the
    // loop, while an eleventh byte makes the file too large. Growing first also keeps an empty
    // file from asking for zero bytes.
    if (got == bytes.size()) {
      if (got > limit) return io_error(path, fmt::format("larger than {} bytes", limit));
      bytes.resize(got + std::min<std::uintmax_t>(limit + 1 - got, 1 << 16));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return io_error(path, std::strerror(errno));
    if (n == 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

DropContents read_dropped_files(const std::vector<std::filesystem::path>& paths, std::uintmax_t budget) {
  DropContents out;
  for (const auto& path : paths) {
    auto bytes = read_file_within(path, budget);
    if (!bytes) {
      out.skipped.push_back(std::move(bytes.error()));
      continue;
    }
    // Cannot wrap below zero, as read_file_within returns at most `budget` bytes. Skipped files
    // cost nothing: of 40, 30 and 20 MiB within 64, the second is skipped and the third still fits
    // in the 24 left.
    budget -= bytes->size();
    out.files.push_back({path.filename().string(), {}, std::move(*bytes)});
  }
  return out;
}

std::string dropped_files_json(const DropContents& contents) {
  auto files = nlohmann::json::array();
  for (const auto& f : contents.files)
    files.push_back({{"name", f.name}, {"type", f.type}, {"data", to_base64(f.bytes)}});
  // The default handler would throw on a name that is not UTF-8, and the whole drop would go
  // unanswered.
  return files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tovra::service
