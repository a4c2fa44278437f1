/*
 * Parses a configured policy into ordered directives, extends them with nonces and hashes, and
 * renders them back to header text. csp_directives hands out a copy, which replace_csp_nonce
 * changes together with the HTML, one token and directive per call. render_csp has to come last,
 * or the header would lack the nonces already written into the page. Sources stay in the variant
 * form they arrived in, text or list, so the helpers handle both.
 */
#include "kestu/assets/csp.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "kestu/util/log.hpp"
#include "kestu/util/os_random.hpp"

namespace kestu {
namespace {

// A nonce that an attacker could predict would defeat its purpose, so there is no weaker
// fallback: without the OS random source the process stops.
std::uint64_t random_u64() {
  std::uint64_t value = 0;
  if (auto filled = util::fill_random(std::as_writable_bytes(std::span(&value, 1))); !filled) {
    util::fatal(fmt::format("failed to get random bytes: {}", filled.error().message));
  }
  return value;
}

// Appends in the form the directive already has: a list gains an element, a text gains a space and
// the source.
void push_source(CspSources& sources, std::string source) {
  if (auto* list = std::get_if<std::vector<std::string>>(&sources)) {
    list->push_back(std::move(source));
  } else {
    auto& text = std::get<std::string>(sources);
    text += ' ';
    text += source;
  }
}

// A list needs an element equal to 'self', quotes included; a text matches it anywhere as a
// substring.
bool contains_self(const CspSources& sources) {
  if (const auto* list = std::get_if<std::vector<std::string>>(&sources)) {
    return std::ranges::find(*list, "'self'") != list->end();
  }
  return std::get<std::string>(sources).find("'self'") != std::string::npos;
}

}  // namespace

void CspDirectives::set(std::string name, CspSources sources) {
  if (CspSources* existing = find(name)) {
    *existing = std::move(sources);
  } else {
    entries_.emplace_back(std::move(name), std::move(sources));
  }
}

// The pointer refers into entries_, so a later set() with a new name can invalidate it.
CspSources* CspDirectives::find(std::string_view name) {
  auto it = std::ranges::find(entries_, name, &Entry::first);
  return it == entries_.end() ? nullptr : &it->second;
}

const CspSources* CspDirectives::find(std::string_view name) const {
  auto it = std::ranges::find(entries_, name, &Entry::first);
  return it == entries_.end() ? nullptr : &it->second;
}

bool csp_modification_disabled(const CspModificationSwitch& off, std::string_view directive) {
  if (const bool* all = std::get_if<bool>(&off)) return *all;
  const auto& names = std::get<std::vector<std::string>>(off);
  return std::ranges::find(names, directive) != names.end();
}

CspDirectives csp_directives(const Csp& policy) {
  if (const auto* map = std::get_if<CspDirectives>(&policy)) return *map;
  CspDirectives out;
  const std::string_view text = std::get<std::string>(policy);
  std::size_t start = 0;
  // For "a b; c" (size 6) the pieces start at 0 and 4; the second ends at 6, so start becomes 7
  // and the loop stops. A start equal to the size gives one empty piece, which adds nothing.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string> words;
    std::size_t pos = start;
    while (pos < end) {
      std::size_t next = text.find(' ', pos);
      // The next space may lie in a later directive, as in "a;b c", so the word is cut at the end
      // of this piece.
      if (next == std::string_view::npos || next > end) next = end;
      std::string_view word = text.substr(pos, next - pos);
      // Words are split at spaces; other whitespace at a word's edges (tabs or line
      // breaks of a policy written over several lines) is not part of the word.
      while (!word.empty() && std::isspace(static_cast<unsigned char>(word.front()))) word.remove_prefix(1);
      while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.remove_suffix(1);
      if (!word.empty()) words.emplace_back(word);
      pos = next + 1;
    }
    // The first word is the name and the rest are its sources. A name alone gets an empty list,
    // which render_csp writes as just the name.
    if (!words.empty()) {
      std::string name = std::move(words.front());
      words.erase(words.begin());
      out.set(std::move(name), std::move(words));
    }
    start = end + 1;
  }
  return out;
}

std::string render_csp(const CspDirectives& directives) {
  std::string out;
  for (const auto& [name, sources] : directives.entries()) {
    if (!out.empty()) out += "; ";
    out += name;
    if (const auto* list = std::get_if<std::vector<std::string>>(&sources)) {
      for (const std::string& s : *list) {
        out += ' ';
        out += s;
      }
    } else {
      out += ' ';
      out += std::get<std::string>(sources);
    }
  }
  return out;
}

void replace_csp_nonce(std::string& html, std::string_view token, CspDirectives& directives,
                       std::string_view directive, std::span<const std::string_view> hashes) {
  std::vector<std::uint64_t> nonces;
  if (!token.empty()) {
    std::size_t pos = 0;
    // Each occurrence gets its own number, and the search resumes behind the inserted digits.
    while ((pos = html.find(token, pos)) != std::string::npos) {
      const std::string number = fmt::format("{}", nonces.emplace_back(random_u64()));
      html.replace(pos, token.size(), number);
      pos += number.size();
    }
  }
  if (nonces.empty() && hashes.empty()) return;

  CspSources* sources = directives.find(directive);
  if (sources == nullptr) {
    directives.set(std::string(directive), std::vector<std::string>{});
    // Looked up again because set() returns no pointer to the entry it added.
    sources = directives.find(directive);
  }
  // For a directive that was missing, nonce 7 and one hash h, the list ends up as 'self',
  // 'nonce-7', h.
  if (!contains_self(*sources)) push_source(*sources, "'self'");
  for (std::uint64_t n : nonces) push_source(*sources, fmt::format("'nonce-{}'", n));
  for (std::string_view h : hashes) push_source(*sources, std::string(h));
}

}  // namespace kestu
