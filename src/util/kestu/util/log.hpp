#pragma once
// Logging to standard error, and the fatal exit of start-up failures.
#include <string_view>

namespace kestu::util {

enum class LogLevel : int { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };

// Messages above the level set by KESTU_LOG (error, warn, info, debug, trace; default warn)
// are dropped before they are formatted by the caller's message text.
[[nodiscard]] bool log_enabled(LogLevel level);
// One line on standard error, dropped when the level is above KESTU_LOG's; the shorthands below name the level.
void log(LogLevel level, std::string_view message);

inline void log_error(std::string_view m) { log(LogLevel::Error, m); }
inline void log_warn(std::string_view m) { log(LogLevel::Warn, m); }
inline void log_debug(std::string_view m) { log(LogLevel::Debug, m); }

// Writes the message and a line break to standard error and ends the process with status 101.
[[noreturn]] void fatal(std::string_view message);

// The message of a fatal failure that has no message of its own.
inline constexpr std::string_view kInternalFailure = "internal error: the application reached a state it cannot recover from";

}  // namespace kestu::util
