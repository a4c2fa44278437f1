/*
 * Parses URLs through a one-entry cache per thread; only successes are stored, so text that fails
 * is parsed again each time.
 */
#include "kestu/ipc/recent_url.hpp"

#include <optional>
#include <string>

namespace kestu::ipc {

util::Result<util::Url> parse_recent_url(std::string_view text) {
  thread_local std::string last_text;
  thread_local std::optional<util::Url> last_url;
  if (last_url && text == last_text) return *last_url;
  auto url = util::Url::parse(text);
  if (url) {
    last_text = text;
    last_url = *url;
  }
  return url;
}

}  // namespace kestu::ipc
