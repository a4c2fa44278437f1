#pragma once
// The client's few options, read with GLib's option parser as GNOME programs read theirs, so
// that `--help`, `--version` and a mistyped option behave as users of the desktop expect.
#include <string>
#include <string_view>

namespace tovra {

struct CommandLine {
  enum class Action {
    Run,               // start (or hand over to) the client
    ResetPermissions,  // forget the remembered answers and end
    Print,             // print `text` on standard output and end with 0
    Refuse,            // print `text` on standard error and end with 2
  };
  Action action = Action::Run;
  std::string text;
  // Run: the service page a link on the command line names (empty: the chat's start page).
  std::string link;
  // Run: `--background`, the window starts hidden (and a later start leaves it so).
  bool background = false;
};

// Reads the arguments as main received them; nothing is printed or ended here. A link must
// name a place of the service at `service_host` (see desktop/deep_link.hpp).
[[nodiscard]] CommandLine read_command_line(int argc, char** argv, std::string_view service_host);

// The exit status of a start that could not be made sense of, as GNU programs use it.
inline constexpr int kUsageStatus = 2;

}  // namespace tovra
