/*
 * Turns the argument vector into a CommandLine value that says what to do, without printing or
 * exiting. GLib's parser takes the options out first, then the leftover words are counted and a
 * link is checked, and only then is an action chosen. A bad option, a surplus word or a bad link
 * therefore gives Refuse even beside --help.
 */
#include "tovra/command_line.hpp"

#include <fmt/format.h>
#include <glib.h>

#include <memory>
#include <vector>

#include "kestu/util/glib.hpp"
#include "tovra/config.hpp"
#include "tovra/desktop/deep_link.hpp"

namespace tovra {

namespace {

struct OptionContextFree {
  void operator()(GOptionContext* context) const { g_option_context_free(context); }
};

// A process can be started with an empty argument vector, hence the fallback. Otherwise the last
// path element is used, so /usr/bin/tovra shows as tovra in messages.
std::string program_name(int argc, char** argv) {
  if (argc < 1 || !argv[0]) return "tovra";
  g_autofree char* base = g_path_get_basename(argv[0]);
  return base;
}

}  // namespace

CommandLine read_command_line(int argc, char** argv, std::string_view service_host) {
  // These are gboolean and not bool because the parser writes a whole int through the pointers in
  // the table.
  gboolean help = FALSE;
  gboolean version = FALSE;
  gboolean reset = FALSE;
  gboolean background = FALSE;
  // GLib's own help option ends the process from inside the parser; this one is ours, so the
  // caller decides and a test can read the text.
  const GOptionEntry entries[] = {
      {"help", 'h', G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &help, "Show this help and exit", nullptr},
      {"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &version, "Show the version and exit", nullptr},
      {"reset-permissions", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &reset,
       "Forget the remembered answers about microphone, camera and screen sharing", nullptr},
      {"background", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &background,
       "Start with the window hidden (as at login)", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  std::unique_ptr<GOptionContext, OptionContextFree> context(g_option_context_new("[LINK]"));
  g_option_context_set_help_enabled(context.get(), FALSE);
  g_option_context_set_summary(context.get(), "Desktop client of the Tovra chat service.");
  g_option_context_set_description(
      context.get(),
      "A start while Tovra runs brings its window forward instead of opening a second one.\n"
      "LINK is a tovra:// link or an https address of the Tovra service; that page opens in Tovra.");
  // The entries point at the locals above, so parsing has to happen before this function returns.
  g_option_context_add_main_entries(context.get(), entries, nullptr);

  const std::string name = program_name(argc, argv);
  // The parser takes a copy of the vector's pointers out of it; the strings stay main's.
  std::vector<char*> args(argv, argv + argc);
  int count = argc;
  char** view = args.data();
  kestu::util::GErrorPtr error;
  if (!g_option_context_parse(context.get(), &count, &view, error.out())) {
    std::string text = fmt::format("{}: {}\nTry '{} --help' for more information.\n", name,
                                   kestu::util::message_of(error, "cannot read the command line"), name);
    return {CommandLine::Action::Refuse, std::move(text)};
  }
  auto unexpected = [&](std::string_view argument, std::string_view why) {
    return CommandLine{CommandLine::Action::Refuse,
                       fmt::format("{}: unexpected argument '{}'{}{}\nTry '{} --help' for more information.\n", name,
                                   argument, why.empty() ? "" : ": ", why, name)};
  };
  // Only a start takes a link, and one at a time: the desktop hands one over per click.
  if (count > 2 || (count > 1 && (version || reset))) return unexpected(view[count > 2 ? 2 : 1], "");
  std::string link;
  // view[0] is still the program name, so one link means a count of 2.
  if (count > 1) {
    auto target = deep_link_target(view[1], service_host);
    if (!target) return unexpected(view[1], target.error());
    link = std::move(*target);
  }
  // Help wins when version or reset is given too, and a valid link beside it is dropped.
  if (help) {
    g_autofree char* text = g_option_context_get_help(context.get(), TRUE, nullptr);
    return {CommandLine::Action::Print, text};
  }
  if (version) {
    const auto config = make_config();
    return {CommandLine::Action::Print,
            fmt::format("{} {}\n", config.product_name.value_or("Tovra"), config.version.value_or(""))};
  }
  // A --background given with the reset is ignored, since no window is started.
  if (reset) return {CommandLine::Action::ResetPermissions, {}};
  CommandLine run;
  run.link = std::move(link);
  run.background = background == TRUE;
  return run;
}

}  // namespace tovra
