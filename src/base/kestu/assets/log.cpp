#include "kestu/assets/log.hpp"

#include <fmt/format.h>

#include <atomic>

#include "kestu/util/log.hpp"

namespace kestu::assets {
namespace {

void default_sink(LogLevel level, std::string_view target, std::string_view message) {
  const util::LogLevel util_level = level == LogLevel::Error ? util::LogLevel::Error : util::LogLevel::Debug;
  if (!util::log_enabled(util_level)) return;
  util::log(util_level, fmt::format("{}: {}", target, message));
}

std::atomic<LogSink> g_sink{&default_sink};

}  // namespace

void log(LogLevel level, std::string_view target, std::string_view message) {
  g_sink.load(std::memory_order_acquire)(level, target, message);
}

LogSink set_log_sink(LogSink sink) {
  return g_sink.exchange(sink != nullptr ? sink : &default_sink, std::memory_order_acq_rel);
}

}  // namespace kestu::assets
