/*
 * Turns shortcut text into a modifier mask and one key. parse_accelerator splits at each "+", then
 * reads the trimmed, upper-cased tokens from left to right: modifiers add their bit until the
 * first other token, which becomes the key. The key is not compared with any list of known names.
 */
#include "kestu/menu/accelerator.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "kestu/util/ascii.hpp"

namespace kestu::menu {

namespace {

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string upper_text(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = util::ascii_upper(c);
  return out;
}

std::optional<std::uint8_t> modifier_of(std::string_view upper) {
  if (upper == "ALT" || upper == "OPTION") return kAlt;
  if (upper == "CTRL" || upper == "CONTROL") return kControl;
  if (upper == "SHIFT") return kShift;
  if (upper == "SUPER" || upper == "CMD" || upper == "COMMAND") return kSuper;
  // The command key of other desktops is control here.
  if (upper == "CMDORCTRL" || upper == "CMDORCONTROL" || upper == "COMMANDORCTRL" || upper == "COMMANDORCONTROL")
    return kControl;
  return std::nullopt;
}

}  // namespace

std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (std::size_t start = 0;;) {
    const auto plus = text.find('+', start);
    // The last token has no "+" after it and takes the rest. Empty text still gives one empty
    // token, so it fails below.
    tokens.push_back(trim_spaces(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  Accelerator out;
  bool have_key = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // "Ctrl++" splits into "Ctrl" and two empty tokens and fails here, so the plus key cannot be
    // written as "+".
    if (tokens[i].empty())
      return std::unexpected(fmt::format("Found empty token while parsing accelerator: {}", text));
    const std::string upper = upper_text(tokens[i]);
    // "Ctrl+Shift+K" gives 2 | 4 = 6 and the key "K". Once a key is set, a modifier counts as a
    // second key, so "K+Ctrl" fails.
    if (auto mod = modifier_of(upper); mod && !have_key) {
      out.modifiers |= *mod;
      continue;
    }
    if (have_key)
      return std::unexpected(fmt::format("Invalid accelerator format: {}, found two main keys", text));
    out.key = upper;
    have_key = true;
  }
  if (!have_key) return std::unexpected(fmt::format("Invalid accelerator format: {}, no main key", text));
  return out;
}

}  // namespace kestu::menu
