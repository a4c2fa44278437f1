#pragma once
// The per-process invoke key every call must carry.
#include <functional>
#include <string_view>

namespace kestu::ipc {

// Byte-for-byte equality whose running time does not depend on where the texts differ, so a
// page cannot find the key one byte at a time.
[[nodiscard]] bool constant_time_equals(std::string_view a, std::string_view b);

// The one line written on a mismatch: it names __KESTU_INVOKE_KEY__ and shows only the key
// that was received, quoted so that it stays one line whatever it holds. A received text
// that holds the process key (the key with something after it, say) is not shown: the line
// gives its length instead, since the process key is never written.
[[nodiscard]] std::string invoke_key_mismatch_line(std::string_view received, std::string_view expected);

using LogLine = std::function<void(std::string_view)>;
// Writes the line and a newline to standard error.
void log_to_stderr(std::string_view line);

// True when the received key is the process key. On a mismatch the caller drops the call
// without answering; this writes the line through `log`.
[[nodiscard]] bool check_invoke_key(std::string_view received, std::string_view expected,
                                    const LogLine& log = log_to_stderr);

}  // namespace kestu::ipc
