#pragma once
// The client's few options, read with GLib's option parser as GNOME programs read theirs, so
// that `--help`, `--version` and a mistyped option behave as users of the desktop expect.
#include <string>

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
};

// Reads the arguments as main received them; nothing is printed or ended here.
[[nodiscard]] CommandLine read_command_line(int argc, char** argv);

// The exit status of a start that could not be made sense of, as GNU programs use it.
inline constexpr int kUsageStatus = 2;

}  // namespace tovra
