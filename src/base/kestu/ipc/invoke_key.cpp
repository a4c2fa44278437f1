#include "kestu/ipc/invoke_key.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "kestu/error.hpp"

namespace kestu::ipc {

bool constant_time_equals(std::string_view a, std::string_view b) {
  // Every byte of `b` is visited whatever `a` holds; only the lengths, which are no secret
  // (every key has 20 characters), change the amount of work.
  volatile unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    diff = static_cast<unsigned char>(diff | (x ^ static_cast<unsigned char>(b[i])));
  }
  return diff == 0;
}

std::string invoke_key_mismatch_line(std::string_view received, std::string_view expected) {
  std::string line =
      fmt::format("ipc: dropped a call with an invalid __KESTU_INVOKE_KEY__, received {}", debug_quote(received));
  // Judged on the line as written, so that no quoting of the received text can spell the key.
  if (expected.empty() || line.find(expected) == std::string::npos) return line;
  return fmt::format("ipc: dropped a call with an invalid __KESTU_INVOKE_KEY__, received {} bytes holding the process key",
                     received.size());
}

void log_to_stderr(std::string_view line) { fmt::print(stderr, "{}\n", line); }

bool check_invoke_key(std::string_view received, std::string_view expected, const LogLine& log) {
  if (constant_time_equals(received, expected)) return true;
  if (log) log(invoke_key_mismatch_line(received, expected));
  return false;
}

}  // namespace kestu::ipc
