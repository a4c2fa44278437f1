/*
 * Publishes a finished download by trying a hard link, then a rename that cannot overwrite, then
 * an exclusive copy. publish_download picks a free name through unique_download_name and the
 * exists call, but that look is only a hint: the link, rename or copy itself refuses a name taken
 * in the meantime, and the loop then looks again. It reaches the file system only through
 * PublishCalls, whose real versions turn a failing -1 into its errno value.
 */
#include "tovra/service/download_publish.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>

#include "tovra/service/download_name.hpp"

namespace tovra::service {

namespace fs = std::filesystem;

namespace {

// Wraps the call directly, because another library call in between could change errno.
int errno_of(int result) { return result == 0 ? 0 : errno; }

int copy_exclusive(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  // An EEXIST from here tells publish_download that the name was taken in the meantime, so it
  // picks another instead of giving up.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  int error = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    // write may take less than it was offered: after 40000 of 65536 bytes, the next call sends the
    // remaining 25536 from offset 40000.
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t put = ::write(out, buffer + done, std::size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) error = errno;
      else done += put;
    }
    if (error) break;
  }
  // Some file systems report a failed write only at close. The caller removes the part after a
  // success, so missing that error could lose the download.
  if (::close(out) != 0 && !error) error = errno;
  ::close(in);
  // The name was created here, so removing a partial copy removes nothing of anyone else's.
  if (error) ::unlink(to.c_str());
  return error;
}

enum class Method { Link, Rename, Copy };

// A call the file system does not have at all, as opposed to one that failed.
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTTY; }

}  // namespace

PublishCalls system_publish_calls() {
  return {
      [](const fs::path& from, const fs::path& to) { return errno_of(::link(from.c_str(), to.c_str())); },
      [](const fs::path& from, const fs::path& to) {
        return errno_of(int(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)));
      },
      copy_exclusive,
      [](const fs::path& path) { return errno_of(::unlink(path.c_str())); },
      [](const fs::path& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
      },
  };
}

std::expected<fs::path, std::string> publish_download(const fs::path& part, const fs::path& directory,
                                                      const std::string& name, const PublishCalls& calls) {
  // Kept across attempts and only ever moved forward, so a call that did not work here is not
  // repeated for the next name.
  Method method = Method::Link;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto free_name = unique_download_name(name, [&](const std::string& n) { return calls.exists(directory / n); });
    if (!free_name) return std::unexpected(fmt::format("no free name for {}", name));
    const fs::path target = directory / *free_name;
    int error = 0;
    if (method == Method::Link) {
      error = calls.link(part, target);
      if (error == 0) {
        (void)calls.unlink(part);
        return target;
      }
      if (error == EEXIST) continue;
      // No hard links here (EPERM on vfat, ENOSYS on many FUSE folders, and so on).
      method = Method::Rename;
    }
    if (method == Method::Rename) {
      error = calls.rename_noreplace(part, target);
      if (error == 0) return target;
      if (error == EEXIST) continue;
      // Other errors, such as a missing part or a full disk, end the attempt here; only a missing
      // rename call leads to the copy.
      if (!unsupported(error)) return std::unexpected(fmt::format("cannot name it {}: {}", *free_name, std::strerror(error)));
      method = Method::Copy;
    }
    error = calls.copy_exclusive(part, target);
    if (error == 0) {
      (void)calls.unlink(part);
      return target;
    }
    if (error == EEXIST) continue;
    return std::unexpected(fmt::format("cannot write {}: {}", *free_name, std::strerror(error)));
  }
  return std::unexpected(fmt::format("no free name for {}", name));
}

}  // namespace tovra::service
