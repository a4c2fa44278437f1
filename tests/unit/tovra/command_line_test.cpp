// What the client makes of its command line before anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tovra/command_line.hpp"

namespace {

using Action = tovra::CommandLine::Action;

// Takes the arguments by value because argv holds pointers into these very strings. The program
// name goes in first: inserting after the pointers were gathered could move the strings and leave
// the pointers dangling. The closing null pointer is what main() receives too, and it is not
// counted in argc, so "--help" alone gives argc 2 and three pointers.
tovra::CommandLine read(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/tovra");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return tovra::read_command_line(static_cast<int>(args.size()), argv.data(), "chat.example");
}

// A lone link counts as an ordinary start, so even the bare "tovra:" runs. A second link, a stray
// word or a link to another host is refused.
TEST(CommandLine, OptionsChooseWhatTheProgramDoes) {
  struct Case {
    std::vector<std::string> args;
    Action want;
    std::vector<std::string> text_holds;  // pieces the printed text must contain
  };
  const std::vector<Case> cases = {
      {{}, Action::Run, {}},
      {{"--reset-permissions"}, Action::ResetPermissions, {}},
      {{"--help"}, Action::Print, {"Usage:", "tovra [OPTION", "--version", "--reset-permissions", "-h, --help"}},
      {{"-h"}, Action::Print, {"Usage:"}},
      // Help wins over what it is asked beside, as in most programs.
      {{"--reset-permissions", "--help"}, Action::Print, {"Usage:"}},
      {{"--version"}, Action::Print, {"Tovra 0.1.0\n"}},
      {{"--bogus"}, Action::Refuse, {"tovra: Unknown option --bogus", "Try 'tovra --help'"}},
      {{"-x"}, Action::Refuse, {"Unknown option -x"}},
      {{"https://example.com/"}, Action::Refuse, {"unexpected argument 'https://example.com/'"}},
      {{"--reset-permissions", "now"}, Action::Refuse, {"unexpected argument 'now'"}},
      {{"--background"}, Action::Run, {}},
      {{"--help"}, Action::Print, {"--background", "[LINK]"}},
      {{"tovra://chat.html", "tovra://other"}, Action::Refuse, {"unexpected argument 'tovra://other'"}},
      {{"--version", "tovra://chat.html"}, Action::Refuse, {"unexpected argument 'tovra://chat.html'"}},
      {{"tovra:"}, Action::Run, {}},
      {{"https://chat.example.evil/"}, Action::Refuse, {"not a Tovra link", "https://chat.example/"}},
  };
  for (const auto& c : cases) {
    // The label is the first argument only, so both "--help" rows report under the same name. The
    // check for an empty list matters because front() on an empty vector is undefined.
    const std::string label = c.args.empty() ? "(none)" : c.args.front();
    const auto got = read(c.args);
    EXPECT_EQ(got.action, c.want) << label;
    // The pieces are searched for one by one, in no set order, and rows that expect no text check
    // nothing here.
    for (const auto& piece : c.text_holds) EXPECT_NE(got.text.find(piece), std::string::npos) << label << ": " << got.text;
  }
}

// The link comes out already turned into an https address on the host that read() passes in.
TEST(CommandLine, AStartCarriesItsLinkAndWhetherItIsHidden) {
  struct Case {
    std::vector<std::string> args;
    std::string link;
    bool background;
  };
  const std::vector<Case> cases = {
      {{}, "", false},
      {{"--background"}, "", true},
      {{"tovra://chat.html?room=7"}, "https://chat.example/chat.html?room=7", false},
      {{"--background", "https://chat.example/chat.html#m"}, "https://chat.example/chat.html#m", true},
  };
  for (const auto& c : cases) {
    const auto got = read(c.args);
    EXPECT_EQ(got.action, Action::Run) << got.text;
    EXPECT_EQ(got.link, c.link);
    EXPECT_EQ(got.background, c.background);
  }
}

}  // namespace
