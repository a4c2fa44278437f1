#pragma once
// The asset lookup's logging: debug lines for every fallback, an error line when nothing
// was found. By default they go to the framework log (util/log.hpp, filtered by KESTU_LOG)
// prefixed with their target; tests swap the sink to read them.
#include <string_view>

namespace kestu::assets {

enum class LogLevel { Debug, Error };

using LogSink = void (*)(LogLevel level, std::string_view target, std::string_view message);

// Hands the line to the sink in place; safe from any thread.
void log(LogLevel level, std::string_view target, std::string_view message);

// Installs `sink` (nullptr restores the default) and returns the previous one.
LogSink set_log_sink(LogSink sink);

}  // namespace kestu::assets
