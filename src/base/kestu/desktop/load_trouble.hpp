#pragma once
// A page that could not be shown: its load failed, or the web process behind it ended.
#include <cstdint>
#include <string>

namespace kestu::runtime {

struct LoadTrouble {
  enum class Kind : std::uint8_t {
    Network,           // no network, name not resolved, connection refused or reset
    Certificate,       // the server's certificate was refused; never bypassed
    HttpStatus,        // the server answered the main document with an error status (5xx)
    WebProcessCrashed,
    WebProcessMemory,  // ended by the engine for using too much memory
    WebProcessEnded,   // ended on purpose (by the engine's own API)
  };
  Kind kind = Kind::Network;
  // The page that failed, or the one shown when the web process ended.
  std::string url;
  // The engine's own words, for the log and the offline page.
  std::string detail;
};

}  // namespace kestu::runtime
