/*
 * Gathers the process's arguments from procfs and the two AppImage variables into an Env. When
 * either variable is set, it also compares the executable's location with the AppImage mount
 * prefix; a mismatch only logs a warning and leaves the Env unchanged.
 */
#include "kestu/process/env.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kestu/util/log.hpp"

namespace kestu {

namespace {

std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty still counts as present.
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

std::vector<std::string> split_arguments(std::string_view nul_separated) {
  std::vector<std::string> out;
  while (!nul_separated.empty()) {
    const auto end = nul_separated.find('\0');
    // Empty arguments are kept, and a last one without its NUL is still taken, because substr
    // accepts npos.
    out.emplace_back(nul_separated.substr(0, end));
    if (end == std::string_view::npos) break;
    nul_separated.remove_prefix(end + 1);
  }
  return out;
}

std::vector<std::string> process_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return split_arguments(text);
}

Env read_env() {
  Env e;
  e.args = process_arguments();
  e.appimage = variable("APPIMAGE");
  e.appdir = variable("APPDIR");
  if (e.appimage || e.appdir) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const auto mount_prefix = (std::filesystem::temp_directory_path(ec) / ".mount_").string();
    // With "/tmp" as temporary directory, "/tmp/.mount_x/usr/bin/app" passes. If the link cannot
    // be read, `exe` is empty and the warning appears.
    if (!exe.starts_with(mount_prefix)) {
      util::log_warn(
          "`APPDIR` or `APPIMAGE` environment variable found but this application was not detected as an AppImage; "
          "this might be a security issue.");
    }
  }
  return e;
}

}  // namespace kestu
