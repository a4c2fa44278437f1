#include "kestu/util/os_random.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <fmt/format.h>

namespace kestu::util {
namespace {

ssize_t system_getrandom(void* buffer, std::size_t length, unsigned flags) { return ::getrandom(buffer, length, flags); }

std::atomic<detail::GetRandomFn> getrandom_in_use{&system_getrandom};

Result<> fill_from_device(std::span<std::byte> buffer, const char* path) {
  int fd = -1;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(fmt::format("failed to open {}: {}", path, std::strerror(errno)));
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(fmt::format("failed to read {}: {}", path, std::strerror(err)));
    }
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return {};
}

}  // namespace

namespace detail {

Result<> fill_random_with(std::span<std::byte> buffer, GetRandomFn getrandom_fn, const char* device_path) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t n = getrandom_fn(buffer.data() + filled, buffer.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOSYS && filled == 0) return fill_from_device(buffer, device_path);
    const int err = n < 0 ? errno : EIO;
    return fail(fmt::format("getrandom failed: {}", std::strerror(err)));
  }
  return {};
}

GetRandomFn replace_getrandom(GetRandomFn fn) { return getrandom_in_use.exchange(fn ? fn : &system_getrandom); }

}  // namespace detail

Result<> fill_random(std::span<std::byte> buffer) {
  return detail::fill_random_with(buffer, getrandom_in_use.load(), "/dev/urandom");
}

Result<std::uint32_t> random_u32() {
  std::byte bytes[4];
  if (auto filled = fill_random(bytes); !filled) return std::unexpected(filled.error());
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace kestu::util
