#include "kestu/plugins/opener/launch.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace kestu::opener {

namespace {

// The file that exec would run, or the errno of not finding one. Done before forking:
// between fork and exec only async-signal-safe calls are allowed.
std::expected<std::string, int> find_program(const std::string& name) {
  if (name.empty()) return std::unexpected(ENOENT);
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  int last = ENOENT;
  while (true) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (errno == EACCES) last = EACCES;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::unexpected(last);
}

void write_errno_and_exit(int fd) noexcept {
  const int error = errno;
  (void)!::write(fd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

Result<> spawn_detached(const std::vector<std::string>& args) {
  if (args.empty()) return fail(Error::io(EINVAL));
  auto file = find_program(args.front());
  if (!file) return fail(Error::io(file.error()));

  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return fail(Error::io(errno));
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(null_fd);
    return fail(Error::io(error));
  }

  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(null_fd);
    ::close(report[0]);
    ::close(report[1]);
    return fail(Error::io(error));
  }
  if (child == 0) {
    // Intermediate: starts the grandchild and exits at once, so nothing is left to reap.
    const pid_t grandchild = ::fork();
    if (grandchild < 0) write_errno_and_exit(report[1]);
    if (grandchild > 0) ::_exit(0);
    ::setsid();
    if (::dup2(null_fd, 0) < 0 || ::dup2(null_fd, 1) < 0 || ::dup2(null_fd, 2) < 0) write_errno_and_exit(report[1]);
    // Nothing else of this process goes with the handler; the report pipe closes on exec.
    (void)::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
    (void)::signal(SIGPIPE, SIG_DFL);
    ::execve(file->c_str(), argv.data(), environ);
    write_errno_and_exit(report[1]);
  }

  ::close(null_fd);
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // End of file without a word: exec succeeded and closed the pipe.
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) return fail(Error::io(error));
  return {};
}

Result<> open_target(const std::string& target, const std::optional<std::string>& with) {
  if (with && *with != kInAppBrowser) return spawn_detached({*with, target});
  static const std::vector<std::vector<std::string>> handlers = {
      {"xdg-open"}, {"gio", "open"}, {"gnome-open"}, {"kde-open"}};
  Result<> last = fail(Error::io(ENOENT));
  for (const auto& handler : handlers) {
    auto argv = handler;
    argv.push_back(target);
    last = spawn_detached(argv);
    if (last) return last;
  }
  return last;
}

}  // namespace kestu::opener
