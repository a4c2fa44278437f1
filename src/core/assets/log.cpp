/*
 * Sends log messages to one process-wide sink, held in an atomic so it can be swapped while other
 * threads log.
 */
#include "core/assets/log.hpp"

#include <fmt/format.h>
#include <glib.h>

#include <atomic>
#include <string>

namespace kestu::assets {
namespace {

void default_sink(LogLevel level, std::string_view target, std::string_view message) {
  if (level == LogLevel::Error) {
    fmt::print(stderr, "[ERROR {}] {}\n", target, message);
    return;
  }
  // g_log needs null-terminated strings, which a string_view does not guarantee.
  const std::string domain(target);
  const std::string text(message);
  g_log(domain.c_str(), G_LOG_LEVEL_DEBUG, "%s", text.c_str());
}

std::atomic<LogSink> g_sink{&default_sink};

}  // namespace

void log(LogLevel level, std::string_view target, std::string_view message) {
  g_sink.load(std::memory_order_acquire)(level, target, message);
}

// Null restores the default sink; the previous one is returned.
LogSink set_log_sink(LogSink sink) {
  return g_sink.exchange(sink != nullptr ? sink : &default_sink, std::memory_order_acq_rel);
}

}  // namespace kestu::assets
