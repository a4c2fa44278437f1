/*
 * Writes log lines and the last message of a fatal exit straight to the standard error descriptor,
 * with no buffer that would need flushing. The level is read from the environment at the first
 * check and kept for the life of the process.
 */
#include "kestu/util/log.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kestu::util {

namespace {

LogLevel configured_level() {
  const char* v = std::getenv("KESTU_LOG");
  if (!v) return LogLevel::Warn;
  static constexpr std::pair<const char*, LogLevel> kNames[] = {
      {"error", LogLevel::Error}, {"warn", LogLevel::Warn}, {"info", LogLevel::Info},
      {"debug", LogLevel::Debug}, {"trace", LogLevel::Trace}};
  for (auto [name, level] : kNames)
    if (std::strcmp(v, name) == 0) return level;
  // Names are compared exactly, so `DEBUG` in capitals also ends up here.
  return LogLevel::Warn;
}

// Indexed by the value of LogLevel, so the order must follow the enum.
constexpr const char* kLabels[] = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};

}  // namespace

bool log_enabled(LogLevel level) {
  static const LogLevel configured = configured_level();
  return static_cast<int>(level) <= static_cast<int>(configured);
}

void log(LogLevel level, std::string_view message) {
  if (!log_enabled(level)) return;
  // One write per line keeps lines from different threads whole.
  const std::string line = fmt::format("[{}] {}\n", kLabels[static_cast<int>(level)], message);
  (void)!::write(STDERR_FILENO, line.data(), line.size());
}

void fatal(std::string_view message) {
  const std::string line = fmt::format("{}\n", message);
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  // Ends at once, without running destructors or atexit handlers.
  std::_Exit(101);
}

}  // namespace kestu::util
