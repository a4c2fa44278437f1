// layer: core. Accelerator texts of menu items. The input is the text. A parsed accelerator
// written again (modifier names, then the key) parses to the same value, case and spaces
// around "+" change nothing, and the outcome agrees with a reference reader of the tokens,
// down to which of the two documented messages a refusal carries.
#include <string>
#include <vector>

#include "kestu/menu/accelerator.hpp"
#include "target.hpp"

namespace accelerator_fuzz {

using kestu::fuzz::require;
using kestu::menu::Accelerator;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::uint8_t modifier(const std::string& name) {
  using namespace kestu::menu;
  static const std::vector<std::pair<std::string, std::uint8_t>> names{
      {"ALT", kAlt},         {"OPTION", kAlt},         {"CTRL", kControl},          {"CONTROL", kControl},
      {"SHIFT", kShift},     {"SUPER", kSuper},        {"CMD", kSuper},             {"COMMAND", kSuper},
      {"CMDORCTRL", kControl}, {"CMDORCONTROL", kControl}, {"COMMANDORCTRL", kControl}, {"COMMANDORCONTROL", kControl}};
  for (const auto& [n, m] : names)
    if (n == name) return m;
  return 0;
}

enum class Outcome { Parsed, EmptyToken, NoKey, TwoKeys };

// Tokens between "+", spaces at their ends dropped, read in order: modifiers until the first
// other token, which is the key and must be the last token. The first fault met decides.
Outcome reference(std::string_view text, Accelerator& out) {
  std::vector<std::string> tokens(1);
  for (const char c : text) {
    if (c == '+') tokens.emplace_back();
    else tokens.back() += c;
  }
  bool have_key = false;
  for (auto& t : tokens) {
    const auto first = t.find_first_not_of(' ');
    if (first == std::string::npos) return Outcome::EmptyToken;
    t = upper(t.substr(first, t.find_last_not_of(' ') + 1 - first));
    if (have_key) return Outcome::TwoKeys;
    if (const auto m = modifier(t)) {
      out.modifiers |= m;
    } else {
      out.key = t;
      have_key = true;
    }
  }
  return have_key ? Outcome::Parsed : Outcome::NoKey;
}

std::string write(const Accelerator& a) {
  using namespace kestu::menu;
  std::string out;
  if (a.modifiers & kAlt) out += "Alt+";
  if (a.modifiers & kControl) out += "Ctrl+";
  if (a.modifiers & kShift) out += "Shift+";
  if (a.modifiers & kSuper) out += "Super+";
  return out + a.key;
}

}  // namespace accelerator_fuzz

KESTU_FUZZ_TARGET(accelerator) {
  using namespace accelerator_fuzz;
  const std::string_view text = kestu::fuzz::text(data);
  auto parsed = kestu::menu::parse_accelerator(text);
  Accelerator expected;
  const Outcome outcome = reference(text, expected);
  require(parsed.has_value() == (outcome == Outcome::Parsed), "a text parses exactly when the reference reads it");
  if (!parsed) {
    const std::string& why = parsed.error();
    const std::string quoted(text);
    switch (outcome) {
      case Outcome::EmptyToken:
        require(why == "Found empty token while parsing accelerator: " + quoted, "an empty token gets its message");
        break;
      case Outcome::NoKey:
        require(why == "Invalid accelerator format: " + quoted + ", no main key", "a text without a key gets its message");
        break;
      case Outcome::TwoKeys:
        require(why == "Invalid accelerator format: " + quoted + ", found two main keys", "a text with two keys gets its message");
        break;
      case Outcome::Parsed: break;
    }
  } else {
    require(*parsed == expected, "the parsed accelerator is the one the reference reads");
    require(parsed->modifiers <= 0x0F && !parsed->key.empty(), "modifiers are the four bits and there is a key");
    auto again = kestu::menu::parse_accelerator(write(*parsed));
    require(again && *again == *parsed, "a written accelerator reads back as itself");
  }

  // Case and spaces around "+" are not part of the meaning.
  auto lowered = kestu::menu::parse_accelerator(lower(text));
  require(lowered.has_value() == parsed.has_value() && (!parsed || *lowered == *parsed), "case does not matter");
  std::string spaced;
  for (const char c : text) spaced += c == '+' ? std::string(" + ") : std::string(1, c);
  auto with_spaces = kestu::menu::parse_accelerator(spaced);
  require(with_spaces.has_value() == parsed.has_value() && (!parsed || *with_spaces == *parsed),
          "spaces around + do not matter");
}
