/*
 * Cuts a constructor string into the eight component pattern texts in two passes. tokenize() marks
 * which characters may act as separators, then Splitter walks the tokens from left to right and
 * copies the source text between their offsets, escapes included. The protocol comes first,
 * because whether it accepts a special scheme decides how the rest is read. A slot of result_
 * stays unset until a component is written or change_state() fills it; components() turns what is
 * still unset into "*".
 */
#include "kestu/util/url_pattern_parse.hpp"

#include <glib.h>

#include <array>
#include <optional>

#include "kestu/util/special_scheme.hpp"

namespace kestu::util::url_pattern_detail {
namespace {

// The tokens that decide where one component ends: plain characters are the separators,
// while escaped characters, names, wildcards and groups never split a component.
struct Token {
  enum class Kind : std::uint8_t { Char, Escaped, Name, Asterisk, Modifier, Open, Close, Regexp, End } kind;
  std::size_t begin;
  char ch = 0;
};

Result<std::vector<Token>> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 == s.size()) return fail("a pattern cannot end with a backslash");
      out.push_back({Token::Kind::Escaped, i});
      i += 2;
    } else if (c == ':' && i + 1 < s.size() && is_name_char(s[i + 1], true)) {
      // A ":" opens a name only before a valid first character, so ":id" is one Name token, while
      // the ":" of "://" or ":8080" falls through to Char and can separate.
      out.push_back({Token::Kind::Name, i});
      ++i;
      while (i < s.size() && is_name_char(s[i], false)) ++i;
    } else if (c == '(') {
      // Kept whole so that separators inside a regular expression do not split it; the
      // component compiler then refuses it.
      const std::size_t begin = i;
      // The scan starts on the opening "(", so depth is 1 after the first pass; "(a(b)c)" goes 1,
      // 2, 1, 0 and stops at the last ")".
      int depth = 0;
      for (; i < s.size(); ++i) {
        if (s[i] == '\\') {
          ++i;
        } else if (s[i] == '(') {
          ++depth;
        } else if (s[i] == ')' && --depth == 0) {
          break;
        }
      }
      // A backslash as the last character pushes i one past the size, hence >= rather than ==.
      if (i >= s.size()) return fail("unterminated regular-expression group");
      out.push_back({Token::Kind::Regexp, begin});
      ++i;
    } else {
      Token::Kind kind = Token::Kind::Char;
      if (c == '*') kind = Token::Kind::Asterisk;
      if (c == '?' || c == '+') kind = Token::Kind::Modifier;
      if (c == '{') kind = Token::Kind::Open;
      if (c == '}') kind = Token::Kind::Close;
      out.push_back({kind, i, c});
      ++i;
    }
  }
  // The sentinel sits at s.size(), so set() can read an end offset for the last component as for
  // any other.
  out.push_back({Token::Kind::End, s.size()});
  return out;
}

// The declared order is the order in a URL; change_state() compares these values with <= and >=,
// so a new state has to go in its place.
enum class State : std::uint8_t { Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

class Splitter {
 public:
  Splitter(std::string_view source, std::vector<Token> tokens) : src_(source), tokens_(std::move(tokens)) {}

  Result<UrlComponents> run() {
    const std::optional<std::size_t> colon = find_protocol_suffix();
    if (!colon) return fail("a pattern without a protocol needs a base URL");
    set(UrlComponent::Protocol, 0, *colon);
    const std::string& protocol = *result_[static_cast<std::size_t>(UrlComponent::Protocol)];
    bool special = false;
    // The protocol is itself a pattern, so "http*" counts as special as soon as it accepts one of
    // the listed names.
    for (const auto& scheme : kSpecialSchemes) special = special || component_matches(protocol, scheme.name);
    special_ = special;

    std::size_t i = *colon + 1;
    if (is_char(i, '/') && is_char(i + 1, '/')) {
      i += 2;
    } else if (!special) {
      return finish_from(State::Protocol, i);
    }
    // Authority: user information only when an "@" comes before the end of the host.
    std::size_t at = i;
    while (!ends_host(at) && !is_char(at, '@')) ++at;
    State from = State::Protocol;
    if (is_char(at, '@')) {
      // "user:pass" reads as a user name and a password, although ":pass" could also be a
      // named group; credentials written in a pattern are far more common than groups there.
      std::size_t colon2 = i;
      while (colon2 < at && !is_char(colon2, ':') && tokens_[colon2].kind != Token::Kind::Name) ++colon2;
      set(UrlComponent::Username, i, colon2);
      if (colon2 < at) {
        // Copied by hand because the password starts inside a token: "user:pass@" yields a Name
        // token ":pass", and begin + 1 skips its colon.
        const std::size_t b = tokens_[colon2].begin + 1;
        result_[static_cast<std::size_t>(UrlComponent::Password)] =
            std::string(src_.substr(b, tokens_[at].begin - b));
      }
      i = at + 1;
      from = State::Password;
    }
    std::size_t end = i;
    // Colons inside brackets belong to an IPv6 host: "[::1]:8080" gives hostname "[::1]" and port
    // "8080".
    int brackets = 0;
    while (!ends_host(end) && !(brackets == 0 && is_char(end, ':'))) {
      if (is_char(end, '[')) ++brackets;
      if (is_char(end, ']')) --brackets;
      ++end;
    }
    change_state(from, State::Hostname);
    set(UrlComponent::Hostname, i, end);
    if (is_char(end, ':')) {
      // A colon with nothing after it writes an empty port, which stays empty, while a port never
      // written becomes "*".
      std::size_t port_end = end + 1;
      while (!ends_host(port_end)) ++port_end;
      set(UrlComponent::Port, end + 1, port_end);
      return finish_from(State::Port, port_end);
    }
    return finish_from(State::Hostname, end);
  }

 private:
  bool is_char(std::size_t i, char c) const {
    return i < tokens_.size() && tokens_[i].kind == Token::Kind::Char && tokens_[i].ch == c;
  }
  bool is_end(std::size_t i) const { return i >= tokens_.size() || tokens_[i].kind == Token::Kind::End; }
  // A "?" starts the search unless it modifies the group or wildcard just before it.
  bool is_search_prefix(std::size_t i) const {
    if (i >= tokens_.size() || tokens_[i].kind != Token::Kind::Modifier || tokens_[i].ch != '?') return false;
    if (i == 0) return true;
    const Token::Kind prev = tokens_[i - 1].kind;
    return prev != Token::Kind::Name && prev != Token::Kind::Regexp && prev != Token::Kind::Close &&
           prev != Token::Kind::Asterisk;
  }
  bool ends_host(std::size_t i) const { return is_end(i) || is_char(i, '/') || is_search_prefix(i) || is_char(i, '#'); }

  std::optional<std::size_t> find_protocol_suffix() const {
    for (std::size_t i = 0; !is_end(i); ++i) {
      if (is_char(i, ':')) return i;
    }
    return std::nullopt;
  }

  void set(UrlComponent c, std::size_t first_token, std::size_t end_token) {
    // end_token is exclusive and both indexes may name the End token, so a trailing "?" gives an
    // empty search instead of a read past the tokens.
    const std::size_t b = tokens_[first_token].begin;
    const std::size_t e = tokens_[end_token].begin;
    result_[static_cast<std::size_t>(c)] = std::string(src_.substr(b, e > b ? e - b : 0));
  }
  bool has(UrlComponent c) const { return result_[static_cast<std::size_t>(c)].has_value(); }
  void set_if_absent(UrlComponent c, std::string value) {
    if (!has(c)) result_[static_cast<std::size_t>(c)] = std::move(value);
  }

  // What the standard fills in when a later component follows an earlier one that was never written.
  void change_state(State from, State to) {
    // components() later widens an empty or "/" path and an empty search to "*", so of these fills
    // the empty hostname is the one that lasts, as for a scheme without an authority.
    const bool before_host = from <= State::Password;
    const bool before_path = from <= State::Port;
    if (before_host && to >= State::Port && to <= State::Hash) set_if_absent(UrlComponent::Hostname, "");
    if (before_path && (to == State::Search || to == State::Hash)) {
      set_if_absent(UrlComponent::Pathname, special_ ? "/" : "");
    }
    if (from <= State::Pathname && to == State::Hash) set_if_absent(UrlComponent::Search, "");
  }

  // Pathname, search and hash, starting at token i.
  Result<UrlComponents> finish_from(State from, std::size_t i) {
    // state stays at `from` when there is no path, which is how change_state() learns that the
    // path was skipped.
    State state = from;
    if (!is_end(i) && !is_search_prefix(i) && !is_char(i, '#')) {
      change_state(state, State::Pathname);
      std::size_t end = i;
      while (!is_end(end) && !is_search_prefix(end) && !is_char(end, '#')) ++end;
      set(UrlComponent::Pathname, i, end);
      state = State::Pathname;
      i = end;
    } else if (from == State::Protocol) {
      change_state(state, State::Pathname);
    }
    if (is_search_prefix(i)) {
      change_state(state, State::Search);
      std::size_t end = i + 1;
      while (!is_end(end) && !is_char(end, '#')) ++end;
      set(UrlComponent::Search, i + 1, end);
      state = State::Search;
      i = end;
    }
    if (is_char(i, '#')) {
      change_state(state, State::Hash);
      std::size_t end = i + 1;
      while (!is_end(end)) ++end;
      set(UrlComponent::Hash, i + 1, end);
    }
    return components();
  }

  UrlComponents components() const {
    UrlComponents out;
    for (std::size_t k = 0; k < kUrlComponentCount; ++k) out.values[k] = result_[k].value_or("*");
    // A capability that names a site means the whole site, not only its root page.
    std::string& path = out[UrlComponent::Pathname];
    if (path.empty() || path == "/") path = "*";
    for (UrlComponent c : {UrlComponent::Search, UrlComponent::Hash}) {
      if (out[c].empty()) out[c] = "*";
    }
    return out;
  }

  std::string_view src_;
  std::vector<Token> tokens_;
  // Unset means never written, which differs from written as empty.
  std::array<std::optional<std::string>, kUrlComponentCount> result_;
  bool special_ = false;
};

}  // namespace

bool is_name_char(char c, bool first) {
  const auto u = static_cast<unsigned char>(c);
  // Each byte of a non-ASCII UTF-8 character is 0x80 or above, so such names pass without being
  // decoded.
  return g_ascii_isalpha(c) || c == '_' || c == '$' || u >= 0x80 || (!first && g_ascii_isdigit(c));
}

Result<UrlComponents> parse_constructor_string(std::string_view pattern) {
  auto tokens = tokenize(pattern);
  if (!tokens) return std::unexpected(tokens.error());
  Splitter splitter(pattern, std::move(*tokens));
  return splitter.run();
}

}  // namespace kestu::util::url_pattern_detail
